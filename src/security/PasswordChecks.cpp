/*
 * Judges typed passwords by early return, so a later test runs only when the earlier ones passed.
 */
#include "security/PasswordChecks.h"

namespace PasswordChecks {

std::optional<QString> FirstTimeRefusal(const QString& newPassword, const QString& reEntered)
{
    if (newPassword.isEmpty()) return NoNewPassword;
    if (reEntered.isEmpty()) return NoReEntry;
    // Exact: blanks and letter case are part of a password.
    if (reEntered != newPassword) return NotMatching;
    return std::nullopt;
}

std::optional<QString> ChangeRefusal(const QString& newPassword,
                                     const std::function<bool()>& oldIsRight,
                                     const QString& reEntered)
{
    if (newPassword.isEmpty()) return NoNewPassword;
    if (!oldIsRight()) return WrongOldPassword;
    // The new password is known to be non-empty here, so this call adds the re-entry and the
    // match.
    return FirstTimeRefusal(newPassword, reEntered);
}

}  // namespace PasswordChecks
