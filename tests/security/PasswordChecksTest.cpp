/*
 * Checks the order in which the two password dialogs refuse their input, and that wiping a secret
 * string does not reach other strings sharing its text. A refusal is an optional message; nullopt
 * means the input is accepted.
 */
#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "security/PasswordChecks.h"
#include "core/SecretText.h"

namespace {

using namespace PasswordChecks;

// The order is: empty new password, wrong old password (change only), empty re-entry, mismatch. So
// "new" with a wrong old password and no re-entry gives NoReEntry the first time but
// WrongOldPassword on a change.
TEST(PasswordChecks, EachDialogNamesTheFirstFailingTest)
{
    const struct {
        const char* newPassword;
        bool oldRight;
        const char* reEntered;
        std::optional<QString> firstTime;
        std::optional<QString> change;
        bool oldAsked;  // whether the change dialog tests the old password at all
    } cases[] = {
        {"", false, "", NoNewPassword, NoNewPassword, false},
        {"", true, "x", NoNewPassword, NoNewPassword, false},
        {"new", false, "", NoReEntry, WrongOldPassword, true},
        {"new", false, "new", std::nullopt, WrongOldPassword, true},
        {"new", true, "", NoReEntry, NoReEntry, true},
        {"new", true, "New", NotMatching, NotMatching, true},
        {"new", true, "new ", NotMatching, NotMatching, true},
        {" new", true, " new", std::nullopt, std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.newPassword + "' / '" + c.reEntered + "'");
        const QString newPassword = QString::fromUtf8(c.newPassword);
        const QString reEntered = QString::fromUtf8(c.reEntered);
        EXPECT_EQ(FirstTimeRefusal(newPassword, reEntered), c.firstTime);
        int asked = 0;
        // Passed as a callable so that the old password is tested only on demand; the counter
        // shows whether that happened.
        const auto oldIsRight = [&] {
            ++asked;
            return c.oldRight;
        };
        EXPECT_EQ(ChangeRefusal(newPassword, oldIsRight, reEntered), c.change);
        EXPECT_EQ(asked, c.oldAsked ? 1 : 0) << "the slow test runs once, and only when reached";
    }
}

TEST(SecretText, WipingACopyLeavesTheOtherHolderAlone)
{
    const QString field = QStringLiteral("typed secret");
    // Both strings share one buffer after this copy, so overwriting it in place would destroy
    // field too.
    QString copy = field;
    SecretText::Wipe(copy);
    EXPECT_TRUE(copy.isEmpty());
    EXPECT_EQ(field, QStringLiteral("typed secret"));

    // The concatenation has a buffer of its own, which covers wiping a string with no other
    // holder.
    QString own = field + QStringLiteral("!");
    SecretText::Wipe(own);
    EXPECT_TRUE(own.isEmpty());
}

}  // namespace
