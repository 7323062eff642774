// How a sealed store reaches the disk: the order of the file steps of a save, and a store whose
// file is a symbolic link to one elsewhere.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "SealedStores.h"
#include "TempFolder.h"
#include "core/AtomicFile.h"
#include "core/Database.h"
#include "core/EntriesStore.h"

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
            note("open", fd);
            return fd;
        };
        calls.write = [this](int fd, const void* data, size_t size) {
            note("write", fd);
            return ::write(fd, data, size);
        };
        calls.fsync = [this](int fd) {
            note("fsync", fd);
            return ::fsync(fd);
        };
        calls.close = [this](int fd) {
            note("close", fd);
            m_roles.erase(fd);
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

}  // namespace
