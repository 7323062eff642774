// The quit of the application object itself, as another part of the desktop asks for it: what
// was typed in the editor is saved if the rules allow, nobody is asked anything, and a save that
// fails leaves nothing half done for the quit's own commit.
#include <QCoreApplication>
#include <QTimer>
#include <functional>
#include <ostream>
#include <string>

#include "../editing/EditingFixture.h"
#include "ReadLock.h"
#include "UserActions.h"

namespace {

class QuitTest : public EditingFixture {
protected:
    void SetUp() override { start(standardEntries()); }

    QStringList storedEntries()
    {
        return storedRows(EntriesStore::FileName,
                          QStringLiteral("SELECT Name, Comment FROM ListTable ORDER BY rowid"));
    }

    // Runs the quit from inside the event loop; the loop's exit code (99: it never ended).
    static int quitWith(const std::function<void()>& quit)
    {
        QObject scope;
        QTimer::singleShot(0, &scope, quit);
        return execUntilQuit();
    }

    const QStringList storedAtStart{"Bank|c", " x|c", "x|c", "Mail|c", "Shop|c"};
};

struct BareQuit {
    const char* name;
    // QCoreApplication::quit closes the windows first; exit (a signal at the session's end)
    // ends the loop at once.
    std::function<void()> quit;
    bool allowed;  // the typed change is one the save rules allow
};

void PrintTo(const BareQuit& quit, std::ostream* out) { *out << quit.name; }

std::string quitName(const ::testing::TestParamInfo<BareQuit>& quit) { return quit.param.name; }

class BareQuitTest : public QuitTest, public ::testing::WithParamInterface<BareQuit> {};

TEST_P(BareQuitTest, SavesWhatTheRulesAllowAndAsksNothing)
{
    const BareQuit& c = GetParam();
    loadBank();
    if (c.allowed) {
        typeInto(win->tfComment, QStringLiteral(" typed"));
    } else {
        replaceText(win->TFName, QStringLiteral("Mail"));  // another entry's name
    }
    ASSERT_EQ(storedEntries(), storedAtStart) << "not yet saved";

    EXPECT_EQ(quitWith(c.quit), 0) << "the program ended";
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(app->DataDB->IsConnected()) << "committed and closed";
    QStringList expected = storedAtStart;
    if (c.allowed) expected[0] = QStringLiteral("Bank|c typed");
    EXPECT_EQ(storedEntries(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Quits, BareQuitTest,
    ::testing::Values(BareQuit{"QuitAllowed", [] { QCoreApplication::quit(); }, true},
                      BareQuit{"QuitRefused", [] { QCoreApplication::quit(); }, false},
                      BareQuit{"ExitAllowed", [] { QCoreApplication::exit(0); }, true},
                      BareQuit{"ExitRefused", [] { QCoreApplication::exit(0); }, false}),
    quitName);

// Another program reads the store all through the quit, so the quiet save's commit fails: the
// save is rolled back, so the quit's own commit finds nothing half done to write or to report.
TEST_F(QuitTest, AQuietSaveThatFailsAtTheQuitIsRolledBack)
{
    loadBank();
    typeInto(win->tfComment, QStringLiteral(" typed"));
    {
        const ReadLock reader(folder.file(EntriesStore::FileName));
        ASSERT_TRUE(reader.held());
        EXPECT_EQ(quitWith([] { QCoreApplication::quit(); }), 0);
        EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(app->DataDB->IsConnected());
    }
    // The store as it was, and it takes writes again.
    EXPECT_EQ(storedEntries(), storedAtStart);
    WriteUnderneath(folder.file(EntriesStore::FileName),
                    QStringLiteral("UPDATE ListTable SET Comment='later' WHERE Name='Mail'"));
    EXPECT_EQ(storedEntries()[3], QStringLiteral("Mail|later"));
}

}  // namespace
