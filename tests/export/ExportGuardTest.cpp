// The export writer's guard: whatever path the save dialog answers, the write never lands on
// a file of the program's, however many links, hard links or mounts lead there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <map>
#include <memory>

#include "GuardAtNames.h"
#include "SealedStores.h"
#include "StoreLayouts.h"
#include "TempFolder.h"
#include "core/Database.h"
#include "core/EntriesStore.h"
#include "core/SettingsStore.h"
#include "export/ExportWriter.h"

namespace {

using Outcome = ExportWriter::Outcome;

// The data folder seen at a second place, for as long as it lives; mounted only when the
// system lets the test mount.
class BindMount {
public:
    // m_mounted records whether the mount took place, so a refusal by the system is no failure
    // here: the test asks mounted() and leaves out the cases that need it.
    BindMount(const QString& folder, const QString& at)
        : m_at(QFile::encodeName(at)),
          m_mounted(::mount(QFile::encodeName(folder).constData(), m_at.constData(), nullptr,
                            MS_BIND, nullptr) == 0)
    {
    }
    ~BindMount()
    {
        // MNT_DETACH takes the mount out of the tree at once even if something still has a file
        // open there. Nothing is unmounted when the mount never happened.
        if (m_mounted) ::umount2(m_at.constData(), MNT_DETACH);
    }
    // A copy would unmount the same place a second time when it goes.
    BindMount(const BindMount&) = delete;
    BindMount& operator=(const BindMount&) = delete;
    bool mounted() const { return m_mounted; }

private:
    // Declared before m_mounted because members are initialised in this order and the mount call
    // reads m_at.
    QByteArray m_at;
    bool m_mounted;
};

// A data folder as the program keeps it: mydata.pwd a link to the entries store in a vault
// elsewhere, storage.kfs and the lock file in place; the guard the program builds for it.
class ExportGuardTest : public ::testing::Test {
protected:
    // The order matters: the store is made in the vault first, then the link to it, and only then
    // does db connect, since db opens the store by the link's name in the data folder.
    void SetUp() override
    {
        ASSERT_TRUE(QDir(elsewhere.path()).mkdir(QStringLiteral("vault")));
        ASSERT_TRUE(QDir(elsewhere.path()).mkdir(QStringLiteral("mnt")));
        {
            // The block ends this connection before db opens the same file through the link.
            Database made(store);
            ASSERT_TRUE(made.CreateDatabaseFile());
        }
        ASSERT_TRUE(QFile::link(store, data.file(EntriesStore::FileName)));
        ASSERT_TRUE(db.Connect());
        ASSERT_TRUE(EntriesStore::EnsureTables(db));
        ASSERT_TRUE(EntriesStore::SeedGroups(db));
        // These two entries are what the tests count on: an allowed export has two lines, and a
        // reread finds two rows.
        for (const char* name : {"Mail", "Bank"}) {
            ASSERT_TRUE(db.SQLExecute(
                QStringLiteral("insert into ListTable values('2',?,'UnGroup','','','pw','','','')"),
                {QString::fromLatin1(name)}));
        }
        // Committed so that other connections to the store, such as the tests' reread, see the
        // tables and both rows.
        ASSERT_TRUE(db.Commit());
        // Plain text will do for this file and the lock file: the tests of this fixture compare
        // their bytes and open no database on them.
        data.write(QStringLiteral("storage.kfs"), "the settings store\n");
        data.write(QStringLiteral("keyloft.lock"), "12345\n");
    }

    // Every file of the program, by the place it really is.
    std::map<QString, QByteArray> programFiles() const
    {
        std::map<QString, QByteArray> files;
        // The entries store is read at its place in the vault and not through mydata.pwd. A link
        // replaced by a plain file would therefore not show here, which is why a test checks the
        // link itself as well.
        for (const QString& path : {store, data.file(QStringLiteral("storage.kfs")),
                                    data.file(QStringLiteral("keyloft.lock"))}) {
            QFile in(path);
            // An EXPECT, because gtest's ASSERT can only return from a void function. A file that
            // does not open is reported and stands in the map with empty bytes.
            EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << path.toStdString();
            files[path] = in.readAll();
        }
        return files;
    }

    // The program files whose bytes differ from before.
    QStringList changed(const std::map<QString, QByteArray>& before) const
    {
        QStringList files;
        for (const auto& [path, bytes] : programFiles()) {
            // at() throws for a path it does not know. Both maps come from programFiles(), whose
            // list of paths is fixed, so their keys match.
            if (before.at(path) != bytes) files << path;
        }
        return files;
    }

    // Builds the guard anew for each export, so it reflects the links and files as they are at
    // that moment, then writes db's entries to path and hands back the writer's result.
    ExportWriter::Result exportTo(const QString& path)
    {
        // Only the first of the eight flags is set, so a line holds the entry's name alone, such
        // as Mail, and the comma given as separator never shows up.
        const ExportWriter::Fields nameOnly{true, false, false, false, false, false, false, false};
        // The entries store is named by its link in the data folder. Its real place in the vault
        // is not given, so the cases that aim at the vault check that the guard follows the link.
        const ExportTarget::Guard guard =
            GuardAtNames(data.path(), {data.file(EntriesStore::FileName),
                                       data.file(QStringLiteral("storage.kfs")),
                                       data.file(QStringLiteral("keyloft.lock"))});
        return ExportWriter(nameOnly, QStringLiteral(",")).Write(db, std::nullopt, path, guard);
    }

    // A chain of count links elsewhere whose last leads to target; its first link.
    QString chainTo(const QString& target, int count, const QString& name) const
    {
        // Built from the far end back to the start. With count 3 and name "a", a3 leads to target,
        // a2 to a3 and a1 to a2, and a1 is returned. A count of 0 would return target itself. Each
        // chain needs a name of its own, since making a link fails where the name is taken.
        QString next = target;
        for (int i = count; i >= 1; --i) {
            const QString hop = elsewhere.file(name + QString::number(i));
            EXPECT_TRUE(QFile::link(next, hop)) << hop.toStdString();
            next = hop;
        }
        return next;
    }

    // The members depend on this order: store is built from elsewhere and db from data. They go in
    // reverse, so db is gone before the folders are.
    TempFolder data;
    TempFolder elsewhere;
    QString store = elsewhere.file(QStringLiteral("vault/entries.db"));
    // Only names the file; the link it names does not exist until SetUp makes it, and Connect
    // comes after that.
    Database db{data.file(EntriesStore::FileName)};
};

// Each turn makes its path, takes the program files' bytes, tries the export and checks the
// outcome, the bytes and the folder listings. It then changes the store through db and reads it
// through a second connection, which shows that the refused export left a working store behind.
TEST_F(ExportGuardTest, NoPathToAProgramFileIsWrittenAndEachIsReported)
{
    const QString kfs = data.file(QStringLiteral("storage.kfs"));
    const QString pwd = data.file(EntriesStore::FileName);
    // Lives to the end of the test body, as the two mount cases need it while the loop runs. It
    // goes before the fixture's folders do.
    const BindMount mount(data.path(), elsewhere.file(QStringLiteral("mnt")));
    // The path is a function so that its links are made when its turn comes, under that case's
    // trace and before the bytes are taken.
    struct Case {
        const char* what;
        std::function<QString()> path;
        Outcome outcome;
    };
    // The chains lie on both sides of the 40 links that Linux follows: 41 and 45 cannot be
    // resolved, while 40 still reach storage.kfs and are refused as a program file. mydata.pwd is
    // a link itself, so a chain of 41 to it takes 42 steps.
    std::vector<Case> cases{
        {"a chain of 41 links to storage.kfs",
         [&] { return chainTo(kfs, 41, QStringLiteral("a")); }, Outcome::Unresolvable},
        {"a chain of 45 links to storage.kfs",
         [&] { return chainTo(kfs, 45, QStringLiteral("b")); }, Outcome::Unresolvable},
        {"a chain of 41 links to mydata.pwd", [&] { return chainTo(pwd, 41, QStringLiteral("c")); },
         Outcome::Unresolvable},
        {"a chain of 45 links to mydata.pwd", [&] { return chainTo(pwd, 45, QStringLiteral("d")); },
         Outcome::Unresolvable},
        {"a chain of 40 links to storage.kfs, as far as the system follows",
         [&] { return chainTo(kfs, 40, QStringLiteral("e")); }, Outcome::ProgramFile},
        {"a loop",
         [&] {
             // Both targets are bare names, which the system looks up in the folder the link lies
             // in. A link may be made before its target exists, so loop1 can come first.
             EXPECT_TRUE(
                 QFile::link(QStringLiteral("loop2"), elsewhere.file(QStringLiteral("loop1"))));
             EXPECT_TRUE(
                 QFile::link(QStringLiteral("loop1"), elsewhere.file(QStringLiteral("loop2"))));
             return elsewhere.file(QStringLiteral("loop1"));
         },
         Outcome::Unresolvable},
        {"a second hard link to storage.kfs",
         [&] {
             const QString hard = elsewhere.file(QStringLiteral("hard.kfs"));
             // A hard link is a second name for the same file, with no link to follow and no trace
             // of the data folder in its path. Only comparing the files themselves can tell. The
             // call fails across file systems, so both temporary folders must lie on one.
             EXPECT_EQ(
                 ::link(QFile::encodeName(kfs).constData(), QFile::encodeName(hard).constData()),
                 0);
             return hard;
         },
         Outcome::ProgramFile},
        {"the entries store where mydata.pwd leads", [&] { return store; }, Outcome::ProgramFile},
        {"a relative link to storage.kfs",
         [&] {
             const QString rel = elsewhere.file(QStringLiteral("rel"));
             // The target is worked out from the folder that holds the link, because a relative
             // link is read from there and not from the current folder.
             EXPECT_TRUE(QFile::link(QDir(elsewhere.path()).relativeFilePath(kfs), rel));
             return rel;
         },
         Outcome::ProgramFile},
        {"a fresh file in the data folder through a linked folder",
         [&] {
             // fresh.txt does not exist, so there is no file to compare: the refusal has to come
             // from the folder that the link leads to.
             EXPECT_TRUE(QFile::link(data.path(), elsewhere.file(QStringLiteral("to-data"))));
             return elsewhere.file(QStringLiteral("to-data/fresh.txt"));
         },
         Outcome::ProgramFile},
        {"a fresh journal beside the entries store",
         [&] { return elsewhere.file(QStringLiteral("vault/entries.db-journal")); },
         Outcome::ProgramFile},
    };
    // A bind mount is no link, so resolving the path leaves it under mnt. What gives it away is
    // that the folder there has the same device and inode as the data folder.
    if (mount.mounted()) {
        cases.push_back({"storage.kfs in a bind mount of the data folder",
                         [&] { return elsewhere.file(QStringLiteral("mnt/storage.kfs")); },
                         Outcome::ProgramFile});
        cases.push_back({"a fresh file in a bind mount of the data folder",
                         [&] { return elsewhere.file(QStringLiteral("mnt/fresh.txt")); },
                         Outcome::ProgramFile});
    }
    // Both listings are taken once, before the first case, and compared after each one. A
    // temporary file or journal left behind by a refused export would show, and no case may itself
    // add a file to these two folders.
    const QStringList dataFiles = QDir(data.path()).entryList(QDir::AllEntries | QDir::Hidden);
    const QStringList vaultFiles =
        QDir(elsewhere.file(QStringLiteral("vault"))).entryList(QDir::AllEntries | QDir::Hidden);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = c.path();
        // Taken in each turn, because the update at the end of the turn before has changed the
        // store's bytes.
        const auto before = programFiles();
        const ExportWriter::Result result = exportTo(path);
        EXPECT_EQ(result.outcome, c.outcome);
        // A refused export must not claim any line as written.
        EXPECT_EQ(result.lines, 0);
        EXPECT_EQ(changed(before), QStringList());
        EXPECT_EQ(QDir(data.path()).entryList(QDir::AllEntries | QDir::Hidden), dataFiles);
        EXPECT_EQ(QDir(elsewhere.file(QStringLiteral("vault")))
                      .entryList(QDir::AllEntries | QDir::Hidden),
                  vaultFiles);
        // Renaming a new file onto mydata.pwd would put a plain file in the link's place and leave
        // the vault's bytes as they were, which changed() would not notice.
        EXPECT_TRUE(QFileInfo(pwd).isSymLink()) << "mydata.pwd stays a link";
        // The store still takes a change and reads back whole.
        ASSERT_TRUE(db.SQLExecute(QStringLiteral("update ListTable set Comment = ?"), {path}));
        ASSERT_TRUE(db.Commit()) << db.ErrorMessage().toStdString();
        // A second connection, opened by the link's name, sees what was committed and not what db
        // may still hold in memory. The Comment written is this case's own path, so a value left
        // from the turn before would not match.
        Database reread(pwd);
        ASSERT_TRUE(reread.Connect());
        auto rows =
            reread.SQLSelect(QStringLiteral("select Comment from ListTable order by rowid"));
        // Fatal, since the loop below goes through rows.
        ASSERT_TRUE(rows);
        int count = 0;
        for (; !rows->Eof(); rows->MoveNext(), ++count) {
            EXPECT_EQ(rows->Field(QStringLiteral("Comment")), path);
        }
        // Without the count, a store that had lost its rows would pass, as the loop would check
        // nothing.
        EXPECT_EQ(count, 2);
    }
}

// Another program that holds the store (where mydata.pwd leads) in write-ahead-log form keeps
// commits in its log that the store's file has not taken in yet. An export onto that log,
// named directly or through a link, is refused, and the log keeps those commits.
TEST_F(ExportGuardTest, TheLogOfAStoreAnotherProgramHoldsInWalFormIsNeverReplaced)
{
    sqlite3* opened = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(store).constData(), &opened), SQLITE_OK);
    // Owns the connection from here on, so an ASSERT that leaves the test early closes it too.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> other(opened, sqlite3_close);
    // With automatic checkpoints off, SQLite does not copy the commit into the store's file by
    // itself, so the Shop entry stays in the log while this connection is open.
    ASSERT_EQ(sqlite3_exec(other.get(),
                           "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; "
                           "insert into ListTable values('2','Shop','UnGroup','','','pw','','','')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(other.get());
    // SQLite names the log after the database file with -wal added, so it lies in the vault beside
    // entries.db and not in the data folder.
    const QString log = store + QStringLiteral("-wal");
    const QString linkToLog = elsewhere.file(QStringLiteral("to-log"));
    ASSERT_TRUE(QFile::link(log, linkToLog));
    // Gives empty bytes when the log cannot be opened. As held is checked to be non-empty, a log
    // that has vanished counts as a difference.
    const auto logBytes = [&] {
        QFile in(log);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    };
    const QByteArray held = logBytes();
    ASSERT_FALSE(held.isEmpty()) << "the commit waits in the log";

    for (const QString& path : {log, linkToLog}) {
        SCOPED_TRACE(path.toStdString());
        const auto before = programFiles();
        const ExportWriter::Result result = exportTo(path);
        EXPECT_EQ(result.outcome, Outcome::ProgramFile);
        EXPECT_EQ(result.lines, 0);
        EXPECT_EQ(changed(before), QStringList());
        // programFiles() does not cover the log, so its bytes are compared on their own.
        EXPECT_EQ(logBytes(), held) << "the log keeps its commits";
    }
    // Taken in when the other program lets go: every entry is in the store.
    other.reset();
    // Opened through mydata.pwd. Rowid order puts Shop last, after the two entries of SetUp.
    Database reread(data.file(EntriesStore::FileName));
    ASSERT_TRUE(reread.Connect());
    auto rows = reread.SQLSelect(QStringLiteral("select Name from ListTable order by rowid"));
    ASSERT_TRUE(rows);
    QStringList names;
    for (; !rows->Eof(); rows->MoveNext()) names << rows->Field(QStringLiteral("Name"));
    EXPECT_EQ(names, QStringList(
                         {QStringLiteral("Mail"), QStringLiteral("Bank"), QStringLiteral("Shop")}));
}

// The counterpart of the refusals: a guard that refused every path would pass the tests above but
// fail here.
TEST_F(ExportGuardTest, APlainTargetElsewhereIsWritten)
{
    const auto before = programFiles();
    // The order counts: the second case finds the file that the first one made, and must replace
    // its text rather than add to it. The last file lies in the vault's parent folder, not in the
    // vault, so it is free to be written.
    const struct {
        const char* what;
        QString path;
    } cases[] = {
        {"a new file", elsewhere.file(QStringLiteral("export.txt"))},
        {"the same file again", elsewhere.file(QStringLiteral("export.txt"))},
        {"a file beside the vault", elsewhere.file(QStringLiteral("vault-export.txt"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ExportWriter::Result result = exportTo(c.path);
        EXPECT_EQ(result.outcome, Outcome::Written);
        EXPECT_EQ(result.lines, 2);
        QFile out(c.path);
        ASSERT_TRUE(out.open(QIODevice::ReadOnly));
        EXPECT_EQ(out.readAll(),
                  QByteArray("Mail") + ExportWriter::LineEnd + "Bank" + ExportWriter::LineEnd);
    }
    // One comparison after all the cases is enough, because nothing in this test changes the
    // store.
    EXPECT_EQ(changed(before), QStringList());
}

// The data folder renamed while the program runs. The guard knows the folder and the files by
// what the program holds: the folder and the lock file by their descriptors, the stores by
// their connections. The entries store lies in the folder or is a link to a vault elsewhere,
// plain or sealed; a save since it was opened has rewritten a sealed one by rename. The vault may
// be renamed too: the link then leads nowhere, and the store is known where it lies now.
class RenamedFolderGuardTest : public ::testing::TestWithParam<StoreLayout> {
protected:
    // Everything the guard is to know is opened while the folder still has its first name: both
    // descriptors and both connections. The renames come last, since afterwards the old names lead
    // nowhere.
    void SetUp() override
    {
        ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("keyloft")));
        // Made for every layout, even when the store lies in the folder, because programFiles()
        // lists the vault each time.
        ASSERT_TRUE(QDir().mkdir(vault));
        if (GetParam().sealed) {
            ASSERT_TRUE(SealedStores::makeSealed(storeFile, Password, {"Mail", "Bank"}));
        } else {
            Database made(storeFile);
            ASSERT_TRUE(made.CreateDatabaseFile());
            ASSERT_TRUE(EntriesStore::EnsureTables(made));
            ASSERT_TRUE(SealedStores::addEntries(made, {"Mail", "Bank"}));
            ASSERT_TRUE(made.Commit());
        }
        if (GetParam().linked) {
            ASSERT_TRUE(QFile::link(storeFile, inFolder(EntriesStore::FileName)));
        }
        // This connection stays open through the test, as guard() asks it for the settings store's
        // place.
        ASSERT_TRUE(settings.CreateDatabaseFile());
        ASSERT_TRUE(SettingsStore::CreateInitialTable(settings));
        ASSERT_TRUE(settings.Commit());
        {
            QFile lock(inFolder(QStringLiteral("keyloft.lock")));
            ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
            lock.write("12345\n");
        }
        // The descriptor belongs to the folder and not to its name, so it still gives the same
        // device and inode after the rename. O_DIRECTORY makes the call fail on anything but a
        // folder.
        folderFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
        lockFd =
            ::open(QFile::encodeName(inFolder(QStringLiteral("keyloft.lock"))).constData(), O_RDWR);
        ASSERT_GE(folderFd, 0);
        ASSERT_GE(lockFd, 0);
        ASSERT_TRUE(connect());
        // A save: a sealed store's file is a new one now.
        ASSERT_TRUE(SealedStores::addEntries(db, {"Shop"}));
        ASSERT_TRUE(db.Commit()) << db.ErrorMessage().toStdString();
        ASSERT_TRUE(QDir().rename(folder, moved));
        // The link keeps the vault's old path as its text, so from here on mydata.pwd dangles
        // while db still has the store open.
        if (GetParam().vaultMoved) {
            ASSERT_TRUE(QDir().rename(vault, movedVault));
        }
    }

    // gtest also calls this when SetUp stops at a failed ASSERT. A descriptor still at -1 only
    // makes close return an error.
    void TearDown() override
    {
        ::close(lockFd);
        ::close(folderFd);
    }

    // keyFor is given the store's first path, so a sealed store must lie there when this is
    // called: before the renames in SetUp, and after the test has undone them.
    bool connect()
    {
        return GetParam().sealed ? db.ConnectSealed(SealedStores::keyFor(storeFile, Password))
                                 : db.Connect();
    }

    // The guard as the program builds it from what it holds, and the files' names.
    ExportTarget::Guard guard() const
    {
        // Read without a check below, which relies on SetUp having asserted that folderFd is open.
        const std::optional<FileIdentity> held = FileIdentity::OfOpen(folderFd);
        // Pairs the folder's old name with the identity of the folder held open. After the rename
        // the two mean different folders, and the test expects exports to both to be refused.
        const HeldFolder heldFolder{folder, held->device, held->inode};
        const FilePlace lock{*held, folder, QStringLiteral("keyloft.lock"),
                             FileIdentity::OfOpen(lockFd)};
        // The places come from what is held open, and the names still spell the old folder, where
        // the test has since put another copy's store.
        return {heldFolder,
                {lock, db.Place().value(), settings.Place().value()},
                {inFolder(EntriesStore::FileName), inFolder(SettingsStore::FileName),
                 inFolder(QStringLiteral("keyloft.lock"))}};
    }

    // The program's files where they lie now, with their bytes, and the folders' listings.
    std::map<QString, QByteArray> programFiles() const
    {
        // Holds two kinds of entry: a file's path with its bytes, and a folder's path with its
        // listing. The last file path follows the link at the old name to the other copy's store,
        // so the test must have made that link before it calls this.
        std::map<QString, QByteArray> files;
        for (const QString& path :
             {entriesNow(), movedFile(QStringLiteral("storage.kfs")),
              movedFile(QStringLiteral("keyloft.lock")), inFolder(EntriesStore::FileName)}) {
            QFile in(path);
            EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << path.toStdString();
            files[path] = in.readAll();
        }
        for (const QString& dir : {moved, GetParam().vaultMoved ? movedVault : vault, folder}) {
            // A slash cannot occur in a file name, so two different listings never join to the
            // same text. Hidden files are included, so a temporary file with a leading dot shows
            // as well.
            files[dir] = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden).join(u'/').toUtf8();
        }
        return files;
    }

    // The entries store where it lies now.
    QString entriesNow() const
    {
        // A store that is no link was renamed along with its folder; a linked one moves only with
        // the vault.
        if (!GetParam().linked) return movedFile(EntriesStore::FileName);
        return GetParam().vaultMoved ? QDir(movedVault).filePath(QStringLiteral("entries.db"))
                                     : storeFile;
    }

    // The path by the folder's first name. After SetUp this no longer reaches the program's files;
    // movedFile does.
    QString inFolder(const QString& name) const { return QDir(folder).filePath(name); }
    QString movedFile(const QString& name) const { return QDir(moved).filePath(name); }

    static inline const QString Password = QStringLiteral("open sesame");
    TempFolder home;
    TempFolder elsewhere;
    const QString folder = home.file(QStringLiteral("keyloft"));
    const QString moved = home.file(QStringLiteral("renamed"));
    const QString vault = elsewhere.file(QStringLiteral("vault"));
    const QString movedVault = elsewhere.file(QStringLiteral("vault-renamed"));
    // Where the store's file really lies at first. db opens the name in the folder in every
    // layout, which for a linked store is the link.
    const QString storeFile = GetParam().linked ? QDir(vault).filePath(QStringLiteral("entries.db"))
                                                : inFolder(EntriesStore::FileName);
    Database db{inFolder(EntriesStore::FileName)};
    Database settings{inFolder(SettingsStore::FileName)};
    int folderFd = -1;
    int lockFd = -1;
};

// Tries every path with the same open connections, and expects just the last one to be written.
// Afterwards it undoes the renames to show that those connections still save.
TEST_P(RenamedFolderGuardTest, NoExportReachesTheFolderUnderItsNewNameNorAStoreWhereItLies)
{
    // Called while the table is being built, so the hard links exist before the first snapshot is
    // taken.
    const auto hardLinkTo = [&](const QString& file, const char* name) {
        const QString hard = elsewhere.file(QString::fromLatin1(name));
        EXPECT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(hard).constData()),
                  0);
        return hard;
    };
    // Another copy's data folder made at the name since, its store a link to a file elsewhere.
    ASSERT_TRUE(QDir().mkdir(folder));
    elsewhere.write(QStringLiteral("theirs.db"), "another copy's store\n");
    ASSERT_TRUE(
        QFile::link(elsewhere.file(QStringLiteral("theirs.db")), inFolder(EntriesStore::FileName)));
    // Asked once, since the store stays where it is until the cases are through.
    const QString entries = entriesNow();
    // The journal names matter because SQLite looks for a file named after the database with
    // -journal added, and may roll it back into the store. An export under that name could
    // therefore harm the store without touching its file.
    const struct {
        const char* what;
        QString path;
        Outcome outcome;
    } cases[] = {
        // A link that leads into no folder now: nothing can be made there.
        {"mydata.pwd", movedFile(EntriesStore::FileName),
         GetParam().vaultMoved ? Outcome::NotCreated : Outcome::ProgramFile},
        {"storage.kfs", movedFile(QStringLiteral("storage.kfs")), Outcome::ProgramFile},
        {"keyloft.lock", movedFile(QStringLiteral("keyloft.lock")), Outcome::ProgramFile},
        {"a new name in the folder", movedFile(QStringLiteral("export.txt")), Outcome::ProgramFile},
        {"a journal beside mydata.pwd", movedFile(QStringLiteral("mydata.pwd-journal")),
         Outcome::ProgramFile},
        {"the folder itself", moved, Outcome::ProgramFile},
        {"the entries store where it lies", entries, Outcome::ProgramFile},
        {"a fresh journal beside it", entries + QStringLiteral("-journal"), Outcome::ProgramFile},
        {"a hard link to the entries store", hardLinkTo(entries, "hard.pwd"), Outcome::ProgramFile},
        {"a hard link to the lock file",
         hardLinkTo(movedFile(QStringLiteral("keyloft.lock")), "hard.lock"), Outcome::ProgramFile},
        {"a store in the folder at the old name", inFolder(EntriesStore::FileName),
         Outcome::ProgramFile},
        {"where it leads", elsewhere.file(QStringLiteral("theirs.db")), Outcome::ProgramFile},
        {"a new name there", inFolder(QStringLiteral("export.txt")), Outcome::ProgramFile},
        {"a new file elsewhere", elsewhere.file(QStringLiteral("export.txt")), Outcome::Written},
    };
    const ExportWriter::Fields nameOnly{true, false, false, false, false, false, false, false};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = programFiles();
        const ExportWriter::Result result =
            ExportWriter(nameOnly, QStringLiteral(",")).Write(db, std::nullopt, c.path, guard());
        EXPECT_EQ(result.outcome, c.outcome);
        // Three lines: Mail and Bank from the start, and Shop from the save in SetUp.
        EXPECT_EQ(result.lines, c.outcome == Outcome::Written ? 3 : 0);
        // Compares bytes and listings at once. The allowed export.txt lies directly in elsewhere,
        // which is not among the listed folders, so the check holds for that case too.
        EXPECT_EQ(programFiles(), before);
    }

    // Back at their names, the folders take a save, and the store reads back whole.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    // The other copy's folder had to be removed first, as the rename needs the name to be free.
    ASSERT_TRUE(QDir().rename(moved, folder));
    if (GetParam().vaultMoved) {
        // Must come before the save: the link in the folder leads to the vault by its first name.
        ASSERT_TRUE(QDir().rename(movedVault, vault));
    }
    ASSERT_TRUE(SealedStores::addEntries(db, {"Late"}));
    ASSERT_TRUE(db.Commit()) << db.ErrorMessage().toStdString();
    // Closed and opened again, so the names below are read from the file and not from what the
    // connection held.
    db.Close();
    ASSERT_TRUE(connect()) << db.ErrorMessage().toStdString();
    EXPECT_EQ(SealedStores::entryNames(db), QStringList({"Mail", "Bank", "Shop", "Late"}));
}

INSTANTIATE_TEST_SUITE_P(Layouts, RenamedFolderGuardTest, ::testing::ValuesIn(StoreLayouts),
                         StoreLayoutName);
// Moving the vault only makes a difference when the store is a link into it, so both layouts here
// are linked, one plain and one sealed.
INSTANTIATE_TEST_SUITE_P(VaultMoved, RenamedFolderGuardTest,
                         ::testing::Values(StoreLayout{"PlainLinked", true, false, true},
                                           StoreLayout{"SealedLinked", true, true, true}),
                         StoreLayoutName);

}  // namespace
