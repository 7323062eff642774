// The data folder is held, not its name: when it is renamed or removed while the program runs
// and another copy makes a new folder at the name, nothing this copy does reaches the other
// copy's folder. A save says why it was refused and keeps the typing; with the folder back at
// its name, it saves there.
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <map>
#include <string>

#include "../editing/EditingFixture.h"
#include "LoginSteps.h"
#include "SealedStores.h"
#include "app/ProcessGuards.h"
#include "security/WinAppPassword.h"

namespace {

const QString Ours = QStringLiteral("open sesame");

struct Way {
    const char* name;
    bool sealed;   // the store runs under a master password
    bool removed;  // the folder is removed rather than renamed
};

void PrintTo(const Way& way, std::ostream* out) { *out << way.name; }

class MovedFolderTest : public EditingFixture, public ::testing::WithParamInterface<Way> {
protected:
    void SetUp() override
    {
        start(standardEntries());
        if (GetParam().sealed) {
            ASSERT_TRUE(app->RewriteMasterPassword(Ours));
            app->StoragesGetUpdate();
        }
    }

    // The folder leaves its name, renamed (to moved) or removed.
    void folderGoes(bool removed)
    {
        if (removed) {
            ASSERT_TRUE(QDir(folder.path()).removeRecursively());
        } else {
            ASSERT_TRUE(QDir().rename(folder.path(), moved));
        }
    }

    // Another copy starts over the same data folder: it makes the folder anew, holds it and makes
    // its stores there, the entries store under its own password when sealed.
    void secondCopyStarts(const QString& password)
    {
        ASSERT_TRUE(ProcessGuards::MakeDataFolder(folder.path()));
        second = std::make_unique<InstanceLock>(folder.path());
        ASSERT_EQ(second->Take(), InstanceLock::Result::Taken);
        const QString store = folder.file(EntriesStore::FileName);
        if (password.isEmpty()) {
            Database data(store);
            ASSERT_TRUE(data.CreateDatabaseFile());
            ASSERT_TRUE(EntriesStore::EnsureTables(data));
            ASSERT_TRUE(SealedStores::addEntries(data, {QStringLiteral("Theirs")}));
            ASSERT_TRUE(data.Commit());
        } else {
            ASSERT_TRUE(SealedStores::makeSealed(store, password, {QStringLiteral("Theirs")}));
        }
        Database settings(folder.file(SettingsStore::FileName));
        ASSERT_TRUE(settings.CreateDatabaseFile());
        ASSERT_TRUE(SettingsStore::CreateInitialTable(settings));
        ASSERT_TRUE(settings.Commit());
    }

    // The other copy quits and its folder goes aside; the folder held comes back to its name.
    void folderBack()
    {
        second.reset();
        ASSERT_TRUE(QDir().rename(folder.path(), elsewhere.file(QStringLiteral("theirs"))));
        ASSERT_TRUE(QDir().rename(moved, folder.path()));
    }

    // Name and comment of every entry as the store held holds them.
    QStringList storedEntries()
    {
        const QString sql = QStringLiteral(
            "SELECT Name || '|' || Comment AS r FROM ListTable "
            "ORDER BY rowid");
        Database db(folder.file(EntriesStore::FileName));
        const bool opened = GetParam().sealed
                                ? db.ConnectSealed(SealedStores::keyFor(db.DatabaseFile(), Ours))
                                : db.Connect();
        EXPECT_TRUE(opened) << db.ErrorMessage().toStdString();
        QStringList rows;
        auto rs = db.SQLSelect(sql);
        for (; rs && !rs->Eof(); rs->MoveNext()) rows << rs->Field(QStringLiteral("r"));
        return rows;
    }

    QString movedReport() const
    {
        return QStringLiteral("DataQ Error: %1\n\n").arg(SQLITE_READONLY_DBMOVED) +
               HeldFolder{folder.path(), 0, 0}.MovedMessage();
    }

    TempFolder elsewhere;
    QString moved = elsewhere.file(QStringLiteral("moved"));
    std::unique_ptr<InstanceLock> second;
    const QStringList storedAtStart{"Bank|c", " x|c", "x|c", "Mail|c", "Shop|c"};
};

TEST_P(MovedFolderTest, ASaveWritesNothingOutsideTheFolderHeldAndKeepsTheTyping)
{
    const Way way = GetParam();
    loadBank();
    typeInto(win->tfComment, QStringLiteral(" typed"));
    ASSERT_NO_FATAL_FAILURE(folderGoes(way.removed));
    const auto held = FolderContents(moved);
    ASSERT_NO_FATAL_FAILURE(
        secondCopyStarts(way.sealed ? QStringLiteral("their password") : QString()));
    const auto theirs = FolderContents(folder.path());

    tabOut(win->tfComment);
    EXPECT_EQ(fake.messages, QStringList{movedReport()});
    EXPECT_EQ(win->tfComment->text(), QStringLiteral("c typed")) << "the typing is kept";
    EXPECT_EQ(win->TFName->text(), QStringLiteral("Bank"));
    EXPECT_EQ(FolderContents(folder.path()), theirs) << "the other copy's folder is untouched";
    EXPECT_EQ(FolderContents(moved), held) << "and so is the folder held";
    // Another save fares the same.
    fake.messages.clear();
    chooseEntry(QStringLiteral("x"));
    EXPECT_EQ(fake.messages, QStringList{movedReport()});
    EXPECT_EQ(selectedEntry(), QStringLiteral("Bank")) << "the gate held";
    EXPECT_EQ(FolderContents(folder.path()), theirs);
    if (way.removed) return;

    // Back at its name, the folder held takes the typing.
    ASSERT_NO_FATAL_FAILURE(folderBack());
    fake.messages.clear();
    win->tfComment->setFocus(Qt::OtherFocusReason);
    tabOut(win->tfComment);
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join(QLatin1Char('\n')).toStdString();
    QStringList expected = storedAtStart;
    expected[0] = QStringLiteral("Bank|c typed");
    EXPECT_EQ(storedEntries(), expected);
}

const Way Ways[] = {
    {"SealedRenamed", true, false},
    {"SealedRemoved", true, true},
    {"PlainRenamed", false, false},
    {"PlainRemoved", false, true},
};

std::string wayName(const ::testing::TestParamInfo<Way>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(Ways, MovedFolderTest, ::testing::ValuesIn(Ways), wayName);

// After Lock, a login never opens what bears the name now: another copy's store under the same
// password stays closed and untouched. With the folder back, the login opens the entries held.
class MovedFolderLoginTest : public MovedFolderTest {};

TEST_P(MovedFolderLoginTest, ALoginOpensOnlyTheStoreInTheFolderHeld)
{
    const Way way = GetParam();
    click(win->bbLock);
    auto* login = Windows::Live<WinAppPassword>();
    ASSERT_NE(login, nullptr);
    ASSERT_NO_FATAL_FAILURE(folderGoes(way.removed));
    ASSERT_NO_FATAL_FAILURE(secondCopyStarts(Ours));
    const auto theirs = FolderContents(folder.path());

    login->showNormal();
    LoginSteps::typeAndConfirm(login, Ours);
    EXPECT_EQ(fake.messages, QStringList{movedReport()});
    EXPECT_FALSE(app->DataDB->IsConnected()) << "still locked";
    EXPECT_EQ(Windows::Live<WinAppPassword>(), login);
    EXPECT_FALSE(win->isVisible());
    EXPECT_EQ(FolderContents(folder.path()), theirs) << "the other copy's folder is untouched";
    if (way.removed) return;

    ASSERT_NO_FATAL_FAILURE(folderBack());
    fake.messages.clear();
    LoginSteps::typeAndConfirm(login, Ours);
    LoginSteps::recordChecked(*app);
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.messages.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(app->DataDB->IsConnected());
    EXPECT_TRUE(win->isVisible());
    EXPECT_EQ(SealedStores::entryNames(*app->DataDB),
              QStringList({"Bank", " x", "x", "Mail", "Shop"}));
}

const Way SealedWays[] = {
    {"Renamed", true, false},
    {"Removed", true, true},
};

INSTANTIATE_TEST_SUITE_P(Ways, MovedFolderLoginTest, ::testing::ValuesIn(SealedWays), wayName);

}  // namespace
