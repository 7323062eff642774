#pragma once

#include <QString>
#include <functional>
#include <optional>

// The tests that the master password dialogs run on what was typed, in their fixed order.
// Each answers the message of the first test that fails, or nullopt when all pass.
namespace PasswordChecks {

inline const QString NoNewPassword = QStringLiteral("Please Enter Your New Password!");
inline const QString NoReEntry = QStringLiteral("Please Re-Enter Your New Password!");
inline const QString NotMatching = QStringLiteral("Password not matching!");
inline const QString WrongOldPassword = QStringLiteral("Please Enter Correct Old Password!");

// First time: a new password, its re-entry, the two the same.
std::optional<QString> FirstTimeRefusal(const QString& newPassword, const QString& reEntered);

// Change: a new password first, then the old one (oldIsRight, which is slow, runs only when
// that test is reached), then as the first time.
std::optional<QString> ChangeRefusal(const QString& newPassword,
                                     const std::function<bool()>& oldIsRight,
                                     const QString& reEntered);

}  // namespace PasswordChecks
