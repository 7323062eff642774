// How a sealed store reaches the disk: the order of the file steps of a save, a store whose
// file is a symbolic link to one elsewhere, and a store whose folder was moved meanwhile.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <map>

#include "SealedStores.h"
#include "TempFolder.h"
#include "core/AtomicFile.h"
#include "core/Database.h"
#include "core/EntriesStore.h"
#include "core/HeldFolder.h"
#include "core/SettingsStore.h"

namespace {

// Records the file steps of every replace as "step role", the role being the temporary file,
// the store or its folder.
class StepRecorder {
public:
    StepRecorder()
    {
        AtomicFile::SystemCalls calls;
        calls.open = [this](const char* path, int flags, mode_t mode) {
            const int fd = ::open(path, flags, mode);
            if (fd >= 0) m_roles[fd] = roleOf(QFile::decodeName(path), flags);
            if (fd >= 0 && (flags & O_DIRECTORY) != 0) m_folders[fd] = QFile::decodeName(path);
            note("open", fd);
            return fd;
        };
        calls.write = [this](int fd, const void* data, size_t size) {
            note("write", fd);
            return ::write(fd, data, size);
        };
        calls.fsync = [this](int fd) {
            note("fsync", fd);
            if (m_folders.count(fd)) {
                syncedFolders << QFileInfo(m_folders.at(fd)).canonicalFilePath();
            }
            return ::fsync(fd);
        };
        calls.close = [this](int fd) {
            note("close", fd);
            m_roles.erase(fd);
            m_folders.erase(fd);
            return ::close(fd);
        };
        calls.rename = [this](const char* from, const char* to) {
            steps << QStringLiteral("rename %1 over %2")
                         .arg(roleOf(QFile::decodeName(from), 0), roleOf(QFile::decodeName(to), 0));
            return ::rename(from, to);
        };
        calls.unlink = [this](const char* path) {
            steps << QStringLiteral("unlink ") + roleOf(QFile::decodeName(path), 0);
            return ::unlink(path);
        };
        AtomicFile::SetSystemCallsForTests(std::move(calls));
    }
    ~StepRecorder() { AtomicFile::SetSystemCallsForTests({}); }
    StepRecorder(const StepRecorder&) = delete;
    StepRecorder& operator=(const StepRecorder&) = delete;

    QStringList steps;
    // The folders synced, as canonical paths.
    QStringList syncedFolders;

private:
    static QString roleOf(const QString& path, int flags)
    {
        if ((flags & O_DIRECTORY) != 0) return QStringLiteral("folder");
        return path.contains(QStringLiteral(".tmp-")) ? QStringLiteral("temporary")
                                                      : QStringLiteral("store");
    }
    void note(const char* step, int fd)
    {
        const QString entry = QStringLiteral("%1 %2").arg(
            QLatin1String(step), m_roles.count(fd) ? m_roles.at(fd) : QStringLiteral("?"));
        // One write or many: the order of the steps is what counts.
        if (steps.isEmpty() || steps.last() != entry) steps << entry;
    }

    std::map<int, QString> m_roles;
    std::map<int, QString> m_folders;
};

const QStringList SaveSteps = {
    QStringLiteral("open temporary"),
    QStringLiteral("write temporary"),
    QStringLiteral("fsync temporary"),
    QStringLiteral("close temporary"),
    QStringLiteral("rename temporary over store"),
    QStringLiteral("open folder"),
    QStringLiteral("fsync folder"),
    QStringLiteral("close folder"),
};

TEST(StoreWrites, ASealedSaveSyncsTheFileBeforeTheRenameAndTheFolderAfterIt)
{
    TempFolder folder;
    const QString path = folder.file(EntriesStore::FileName);
    ASSERT_TRUE(SealedStores::makeSealed(path, QStringLiteral("pw"), {QStringLiteral("alpha")}));
    Database db(path);
    ASSERT_TRUE(db.ConnectSealed(SealedStores::keyFor(path, QStringLiteral("pw"))));
    ASSERT_TRUE(SealedStores::addEntries(db, {QStringLiteral("beta")}));
    const StepRecorder recorder;
    ASSERT_TRUE(db.Commit());
    EXPECT_EQ(recorder.steps, SaveSteps);
}

TEST(StoreWrites, SealingAndUnsealingFollowTheSameOrder)
{
    TempFolder folder;
    const QString path = folder.file(EntriesStore::FileName);
    Database db(path);
    ASSERT_TRUE(db.CreateDatabaseFile());
    ASSERT_TRUE(EntriesStore::EnsureTables(db));
    ASSERT_TRUE(db.Commit());
    for (const bool seal : {true, false}) {
        SCOPED_TRACE(seal ? "sealing" : "unsealing");
        auto key = seal ? SealedStores::newKey(QStringLiteral("pw")) : nullptr;
        const StepRecorder recorder;
        ASSERT_TRUE(db.Rekey(key));
        EXPECT_EQ(db.IsSealed(), seal);
        EXPECT_EQ(recorder.steps.mid(0, SaveSteps.size()), SaveSteps);
    }
}

// A save whose write fails takes the memory store back to what the file holds, so the next save
// writes only its own change. When the file cannot be read at that moment, the store refuses
// every later write instead: the next save would carry the change reported as not saved.
TEST(StoreWrites, AFailedSaveIsNeverWrittenByTheNextOne)
{
    const QStringList alpha{QStringLiteral("alpha")};
    const struct {
        const char* label;
        bool fileReadableOnRevert;
        bool laterSavesWork;
    } cases[] = {
        {"taken back", true, true},
        {"not taken back", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        const QString path = folder.file(EntriesStore::FileName);
        const QString away = path + QStringLiteral(".away");
        ASSERT_TRUE(SealedStores::makeSealed(path, QStringLiteral("pw"), alpha));
        Database db(path);
        ASSERT_TRUE(db.ConnectSealed(SealedStores::keyFor(path, QStringLiteral("pw"))));
        ASSERT_TRUE(SealedStores::addEntries(db, {QStringLiteral("beta")}));
        // The rename fails; when asked, the file is out of reach until the failure is over.
        AtomicFile::SetFailureForTests([&](AtomicFile::Step step) {
            if (step != AtomicFile::Step::Rename) return false;
            if (!c.fileReadableOnRevert) {
                EXPECT_TRUE(QFile::rename(path, away));
            }
            return true;
        });
        EXPECT_FALSE(db.Commit());
        AtomicFile::SetFailureForTests({});
        if (!c.fileReadableOnRevert) {
            ASSERT_TRUE(QFile::rename(away, path));
        }
        EXPECT_EQ(db.Diverged(), !c.laterSavesWork);

        const bool added = SealedStores::addEntries(db, {QStringLiteral("gamma")});
        EXPECT_EQ(added, c.laterSavesWork);
        if (!c.laterSavesWork) {
            EXPECT_TRUE(db.ErrorMessage().contains(QStringLiteral("nothing more is saved")))
                << db.ErrorMessage().toStdString();
        }
        EXPECT_TRUE(db.Commit()) << "nothing pending is nothing to refuse";
        if (!c.laterSavesWork) {
            auto other = SealedStores::newKey(QStringLiteral("other"));
            EXPECT_FALSE(db.Rekey(other)) << "a rekey would write the memory store too";
            EXPECT_NE(SealedStores::keyFor(path, QStringLiteral("pw")), nullptr);
        }
        db.Close();

        Database reopened(path);
        ASSERT_TRUE(reopened.ConnectSealed(SealedStores::keyFor(path, QStringLiteral("pw"))));
        EXPECT_EQ(SealedStores::entryNames(reopened),
                  c.laterSavesWork ? alpha + QStringList{QStringLiteral("gamma")} : alpha);
        // Opened again, the store saves.
        ASSERT_TRUE(SealedStores::addEntries(reopened, {QStringLiteral("delta")}));
        EXPECT_TRUE(reopened.Commit());
    }
}

// mydata.pwd in the data folder is a link to a file in another folder.
class LinkedStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(elsewhere.file(QStringLiteral("deep"))));
        Database db(target);
        ASSERT_TRUE(db.CreateDatabaseFile());
        ASSERT_TRUE(EntriesStore::EnsureTables(db));
        ASSERT_TRUE(SealedStores::addEntries(db, names));
        ASSERT_TRUE(db.Commit());
    }

    void expectLinkToTarget()
    {
        const QFileInfo info(link);
        EXPECT_TRUE(info.isSymLink()) << "the link stays a link";
        EXPECT_EQ(QFileInfo(info.symLinkTarget()).canonicalFilePath(),
                  QFileInfo(target).canonicalFilePath());
    }
    // No file in either folder holds an entry in clear.
    void expectNothingInClear()
    {
        for (const QString& dir : {data.path(), elsewhere.file(QStringLiteral("deep"))}) {
            for (const QString& name : names) {
                EXPECT_TRUE(SealedStores::filesHolding(dir, QStringLiteral("pw-") + name).isEmpty())
                    << dir.toStdString() << " " << name.toStdString();
            }
        }
    }
    QStringList filesBeside(const QString& folder) const
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    TempFolder data;
    TempFolder elsewhere;
    QString target = elsewhere.file(QStringLiteral("deep/entries.db"));
    QString link = data.file(EntriesStore::FileName);
    QStringList names{QStringLiteral("alpha"), QStringLiteral("beta")};
};

TEST_F(LinkedStoreTest, EveryWriteGoesToTheLinksTargetAndTheLinkStaysALink)
{
    // A relative link through a second link: both are followed.
    ASSERT_TRUE(QFile::link(target, elsewhere.file(QStringLiteral("hop"))));
    ASSERT_EQ(
        ::symlink(QFile::encodeName(
                      QDir(data.path()).relativeFilePath(elsewhere.file(QStringLiteral("hop"))))
                      .constData(),
                  QFile::encodeName(link).constData()),
        0);
    EXPECT_EQ(AtomicFile::Target(link), QFileInfo(target).canonicalFilePath());

    Database db(link);
    ASSERT_TRUE(db.Connect());
    auto key = SealedStores::newKey(QStringLiteral("pw"));
    ASSERT_TRUE(db.Rekey(key)) << db.ErrorMessage().toStdString();
    expectLinkToTarget();
    expectNothingInClear();
    ASSERT_NE(SealedStores::keyFor(target, QStringLiteral("pw")), nullptr)
        << "the target is the sealed store";

    ASSERT_TRUE(SealedStores::addEntries(db, {QStringLiteral("gamma")}));
    ASSERT_TRUE(db.Commit());
    names << QStringLiteral("gamma");
    expectLinkToTarget();
    expectNothingInClear();
    EXPECT_EQ(filesBeside(data.path()), QStringList({EntriesStore::FileName}));
    EXPECT_EQ(filesBeside(elsewhere.file(QStringLiteral("deep"))),
              QStringList({QStringLiteral("entries.db")}));

    Database reopened(link);
    ASSERT_TRUE(reopened.ConnectSealed(SealedStores::keyFor(link, QStringLiteral("pw"))));
    EXPECT_EQ(SealedStores::entryNames(reopened), names);
    reopened.Close();

    // Removing the password: the target becomes the plain store again, the link stays.
    std::unique_ptr<StoreCipher::StoreKey> none;
    ASSERT_TRUE(db.Rekey(none));
    db.Close();
    expectLinkToTarget();
    Database plain(target);
    ASSERT_TRUE(plain.Connect());
    EXPECT_EQ(SealedStores::entryNames(plain), names);
}

TEST_F(LinkedStoreTest, LeftoversOfACrashBesideTheTargetAreRemoved)
{
    ASSERT_TRUE(QFile::link(target, link));
    const QString deep = elsewhere.file(QStringLiteral("deep"));
    QFile(deep + QStringLiteral("/entries.db.tmp-0123abcd")).open(QIODevice::WriteOnly);
    QFile(deep + QStringLiteral("/other.tmp-0123abcd")).open(QIODevice::WriteOnly);
    QFile(link + QStringLiteral(".tmp-0123abcd")).open(QIODevice::WriteOnly);
    AtomicFile::RemoveLeftovers(link);
    EXPECT_EQ(filesBeside(deep),
              QStringList({QStringLiteral("entries.db"), QStringLiteral("other.tmp-0123abcd")}));
    EXPECT_EQ(filesBeside(data.path()), QStringList({EntriesStore::FileName}));
    expectLinkToTarget();
}

TEST_F(LinkedStoreTest, TheFolderSyncedAfterTheRenameIsTheTargetsFolder)
{
    ASSERT_TRUE(QFile::link(target, link));
    Database db(link);
    ASSERT_TRUE(db.Connect());
    auto key = SealedStores::newKey(QStringLiteral("pw"));
    const StepRecorder recorder;
    ASSERT_TRUE(db.Rekey(key));
    ASSERT_TRUE(SealedStores::addEntries(db, {QStringLiteral("gamma")}));
    ASSERT_TRUE(db.Commit());
    const QString deep = QFileInfo(elsewhere.file(QStringLiteral("deep"))).canonicalFilePath();
    EXPECT_EQ(recorder.syncedFolders, QStringList({deep, deep})) << "where the renames happened";
}

// A relative link names its target from the link's own folder, also when the target is not
// there yet: the store is made there, never in the working folder.
TEST_F(LinkedStoreTest, ARelativeLinkToAStoreNotMadeYetIsFollowedFromTheLinksFolder)
{
    ASSERT_TRUE(QDir().mkpath(data.file(QStringLiteral("deep"))));
    const QString relative = QStringLiteral("deep/new.db");
    ASSERT_EQ(
        ::symlink(QFile::encodeName(relative).constData(), QFile::encodeName(link).constData()), 0);
    // The working folder has a folder of that name too, where a wrong reading would write.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    const QByteArray image("not a database, only bytes");
    const auto written = AtomicFile::Replace(
        link, reinterpret_cast<const unsigned char*>(image.constData()), size_t(image.size()));
    QDir::setCurrent(previous);
    ASSERT_TRUE(written.ok) << written.message.toStdString();
    EXPECT_EQ(data.read(relative), image);
    EXPECT_FALSE(QFileInfo::exists(elsewhere.file(relative))) << "not from the working folder";
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), QFileInfo(data.file(relative)).absoluteFilePath());
    EXPECT_EQ(filesBeside(data.file(QStringLiteral("deep"))),
              QStringList{QStringLiteral("new.db")});
}

// The data folder held by the running copy was renamed or removed, and another copy made a new
// folder with its stores at the name: every road that would write the store through its name
// (making the file, a transaction's first write, a commit, a rewrite under another key, sealing
// in memory) refuses, says why and writes nothing, in either folder. With the folder back at its
// name, the same step goes through.
class MovedFolderTest : public ::testing::Test {
protected:
    // The folder held open, as the running copy holds it: a removed folder's inode then stays
    // its own, never reused by a folder made later.
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkdir(held));
        if (heldFd >= 0) ::close(heldFd);
        heldFd = ::open(QFile::encodeName(held).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat info {};
        ASSERT_EQ(::fstat(heldFd, &info), 0);
        folder = HeldFolder{held, info.st_dev, info.st_ino};
    }
    void TearDown() override { ::close(heldFd); }

    // An entries store in the folder held, sealed under password or plain (none).
    void makeStore(const QString& password, const QString& entry)
    {
        const QString store = QDir(held).filePath(EntriesStore::FileName);
        if (!password.isEmpty()) {
            ASSERT_TRUE(SealedStores::makeSealed(store, password, {entry}));
            return;
        }
        Database db(store);
        ASSERT_TRUE(db.CreateDatabaseFile());
        ASSERT_TRUE(EntriesStore::EnsureTables(db));
        ASSERT_TRUE(SealedStores::addEntries(db, {entry}));
        ASSERT_TRUE(db.Commit());
    }

    TempFolder root;
    QString held = root.file(QStringLiteral("keyloft"));
    QString moved = root.file(QStringLiteral("moved"));
    int heldFd = -1;
    HeldFolder folder;
};

TEST_F(MovedFolderTest, NoWriteThroughTheNameOnceItLeadsElsewhere)
{
    const QString store = QDir(held).filePath(EntriesStore::FileName);
    const struct {
        const char* label;
        bool sealed;  // the store held
        // Opens the store held and does what comes before the move.
        std::function<void(Database&)> before;
        // The step refused while the folder is away; tried again once it is back.
        std::function<bool(Database&)> step;
        bool again = true;
    } cases[] = {
        {"a plain store's first write", false, [](Database&) {},
         [](Database& db) { return SealedStores::addEntries(db, {QStringLiteral("A2")}); }},
        {"a plain store's commit", false,
         [](Database& db) { ASSERT_TRUE(SealedStores::addEntries(db, {QStringLiteral("A2")})); },
         [](Database& db) { return db.Commit(); }},
        {"a sealed store's first write", true, [](Database&) {},
         [](Database& db) { return SealedStores::addEntries(db, {QStringLiteral("A2")}); }},
        {"a sealed store's commit", true,
         [](Database& db) { ASSERT_TRUE(SealedStores::addEntries(db, {QStringLiteral("A2")})); },
         [](Database& db) { return db.Commit(); }},
        {"sealing a plain store", false, [](Database&) {},
         [](Database& db) {
             auto key = SealedStores::newKey(QStringLiteral("new"));
             return db.Rekey(key);
         }},
        {"writing a sealed store plain", true, [](Database&) {},
         [](Database& db) {
             std::unique_ptr<StoreCipher::StoreKey> none;
             return db.Rekey(none);
         }},
        {"sealing a plain store in memory", false, [](Database&) {},
         [](Database& db) { return db.SealInMemory(SealedStores::newKey(QStringLiteral("new"))); },
         false},
        {"making a store file", false, [](Database&) {},
         [&](Database& db) {
             db.SetDatabaseFile(QDir(held).filePath(SettingsStore::FileName));
             return db.CreateDatabaseFile();
         }},
    };
    for (const auto& c : cases) {
        for (const bool removed : {false, true}) {
            SCOPED_TRACE(std::string(c.label) +
                         (removed ? ", folder removed" : ", folder renamed"));
            ASSERT_TRUE(QDir(held).removeRecursively());
            ASSERT_TRUE(QDir(moved).removeRecursively());
            ASSERT_NO_FATAL_FAILURE(SetUp());
            const QString password = c.sealed ? QStringLiteral("ours") : QString();
            ASSERT_NO_FATAL_FAILURE(makeStore(password, QStringLiteral("A")));
            Database db(store);
            db.HoldFolder(folder);
            ASSERT_TRUE(c.sealed ? db.ConnectSealed(SealedStores::keyFor(store, password))
                                 : db.Connect());
            ASSERT_NO_FATAL_FAILURE(c.before(db));
            const QByteArray ours = [&] {
                QFile file(store);
                EXPECT_TRUE(file.open(QIODevice::ReadOnly));
                return file.readAll();
            }();

            if (removed) {
                ASSERT_TRUE(QDir(held).removeRecursively());
            } else {
                ASSERT_TRUE(QDir().rename(held, moved));
            }
            // Another copy's folder at the name, with a store of its own.
            ASSERT_TRUE(QDir().mkdir(held));
            ASSERT_NO_FATAL_FAILURE(
                makeStore(c.sealed ? QStringLiteral("theirs") : QString(), QStringLiteral("B")));
            const auto theirs = FolderContents(held);

            EXPECT_FALSE(c.step(db));
            EXPECT_EQ(db.ErrorCode(), SQLITE_READONLY_DBMOVED);
            EXPECT_EQ(db.ErrorMessage(), folder.MovedMessage());
            EXPECT_TRUE(db.ErrorMessage().contains(QLatin1Char('"') + held + QLatin1Char('"')));
            EXPECT_EQ(FolderContents(held), theirs) << "the other copy's folder is untouched";
            if (removed) continue;
            EXPECT_EQ(FolderContents(moved)[EntriesStore::FileName], ours)
                << "and so is the store held";

            // Back at its name, the folder is written again.
            if (!c.again) continue;
            ASSERT_TRUE(QDir().rename(held, root.file(QStringLiteral("theirs"))));
            ASSERT_TRUE(QDir().rename(moved, held));
            EXPECT_TRUE(c.step(db)) << db.ErrorMessage().toStdString();
            ASSERT_TRUE(QDir(root.file(QStringLiteral("theirs"))).removeRecursively());
        }
    }
}

}  // namespace
