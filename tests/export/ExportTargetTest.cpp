/*
 * Asks the guard for its verdict on many spellings of a path, without writing any export. The
 * fixture lays out a data folder, a folder elsewhere and links between the two, and check() builds
 * a guard from them for each question. The tests compare the verdict's kind and the path it names.
 * The last one goes a level down to AtomicFile::Resolve and holds its answer against what the
 * system does when it opens the same path.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "GuardAtNames.h"
#include "TempFolder.h"
#include "core/AtomicFile.h"
#include "export/ExportTarget.h"

namespace {

using Kind = ExportTarget::Verdict::Kind;
using Status = AtomicFile::Resolution::Status;

// A data folder with the program's files, a folder elsewhere, and links between them.
class ExportTargetTest : public ::testing::Test {
protected:
    // real.pwd must exist before its hard link is made, while a symbolic link may come before its
    // target. That is what allows the dangling link and the two halves of the loop.
    void SetUp() override
    {
        for (const char* name : {"mydata.pwd", "storage.kfs", "keyloft.lock", "notes.txt"}) {
            data.write(QString::fromLatin1(name), "program file\n");
        }
        ASSERT_TRUE(QDir(data.path()).mkdir(QStringLiteral("sub")));
        elsewhere.write(QStringLiteral("export.txt"), "an earlier export\n");
        elsewhere.write(QStringLiteral("real.pwd"), "a store behind a link\n");
        link(data.file(QStringLiteral("keyloft.lock")), elsewhere.file(QStringLiteral("to-lock")));
        link(data.path(), elsewhere.file(QStringLiteral("to-data")));
        link(data.file(QStringLiteral("absent.txt")), elsewhere.file(QStringLiteral("dangling")));
        link(elsewhere.file(QStringLiteral("to-lock")), elsewhere.file(QStringLiteral("chain")));
        link(elsewhere.file(QStringLiteral("real.pwd")), elsewhere.file(QStringLiteral("store")));
        link(QStringLiteral("loop-b"), elsewhere.file(QStringLiteral("loop-a")));
        link(QStringLiteral("loop-a"), elsewhere.file(QStringLiteral("loop-b")));
        // Written with :: because the fixture's own link(), which makes symbolic links, hides the
        // system call.
        ASSERT_EQ(::link(QFile::encodeName(elsewhere.file(QStringLiteral("real.pwd"))).constData(),
                         QFile::encodeName(elsewhere.file(QStringLiteral("hard.pwd"))).constData()),
                  0);
    }

    // An ASSERT in here returns from this helper only, so the caller goes on after a failure.
    static void link(const QString& target, const QString& name)
    {
        ASSERT_TRUE(QFile::link(target, name)) << name.toStdString();
    }

    // A chain of count links elsewhere, the last of them leading to target; its first link.
    QString chainTo(const QString& target, int count, const char* name) const
    {
        // Works back from the target: with count 2 and name "lock", lock-2 leads to target, lock-1
        // leads to lock-2, and lock-1 is returned.
        QString next = target;
        for (int i = count; i >= 1; --i) {
            const QString hop =
                elsewhere.file(QStringLiteral("%1-%2").arg(QLatin1String(name)).arg(i));
            EXPECT_TRUE(QFile::link(next, hop));
            next = hop;
        }
        return next;
    }

    // Only mydata.pwd and the link called store are named as files. So storage.kfs, the lock file
    // and notes.txt are refused for lying in the data folder, and real.pwd and hard.pwd for being
    // the file that store leads to.
    ExportTarget::Verdict check(const QString& path) const
    {
        return GuardAtNames(data.path(), {data.file(QStringLiteral("mydata.pwd")),
                                          elsewhere.file(QStringLiteral("store"))})
            .Check(path);
    }

    TempFolder data;
    TempFolder elsewhere;
};

// Covers refusals, paths that cannot be resolved, missing folders and allowed targets in one
// table, so a guard that is too strict fails here as well as one that is too lax.
TEST_F(ExportTargetTest, EveryFileOfTheDataFolderAndEveryStoreIsRefusedHoweverNamed)
{
    // Needed for the case with "..", which climbs out of elsewhere and down into the data folder
    // by name. It works because both temporary folders have the same parent.
    const QString dataName = QFileInfo(data.path()).fileName();
    // Unresolvable is for a walk over links that cannot be finished, also when the loop sits in
    // the middle of the path. NoFolder is for a path whose parent is missing or is a plain file,
    // so that no file could be made there.
    const struct {
        const char* what;
        QString path;
        Kind kind;
    } cases[] = {
        {"the entries store", data.file(QStringLiteral("mydata.pwd")), Kind::ProgramFile},
        {"the settings store", data.file(QStringLiteral("storage.kfs")), Kind::ProgramFile},
        {"the lock file", data.file(QStringLiteral("keyloft.lock")), Kind::ProgramFile},
        {"any other file there", data.file(QStringLiteral("notes.txt")), Kind::ProgramFile},
        {"doubled slashes", data.path() + QStringLiteral("//keyloft.lock"), Kind::ProgramFile},
        {"a dot folder", data.path() + QStringLiteral("/./keyloft.lock"), Kind::ProgramFile},
        {"..",
         elsewhere.path() + QStringLiteral("/../") + dataName + QStringLiteral("/keyloft.lock"),
         Kind::ProgramFile},
        {"a link to the lock file", elsewhere.file(QStringLiteral("to-lock")), Kind::ProgramFile},
        {"a link to that link", elsewhere.file(QStringLiteral("chain")), Kind::ProgramFile},
        {"a linked data folder", elsewhere.file(QStringLiteral("to-data/storage.kfs")),
         Kind::ProgramFile},
        {"a store's link target", elsewhere.file(QStringLiteral("real.pwd")), Kind::ProgramFile},
        {"a store's link", elsewhere.file(QStringLiteral("store")), Kind::ProgramFile},
        {"a second hard link to a store", elsewhere.file(QStringLiteral("hard.pwd")),
         Kind::ProgramFile},
        {"a fresh journal beside a store's link target",
         elsewhere.file(QStringLiteral("real.pwd-journal")), Kind::ProgramFile},
        {"a fresh WAL beside a store", data.file(QStringLiteral("mydata.pwd-wal")),
         Kind::ProgramFile},
        {"a relative path",
         QDir::current().relativeFilePath(data.file(QStringLiteral("keyloft.lock"))),
         Kind::ProgramFile},
        {"a new file in the data folder", data.file(QStringLiteral("new.txt")), Kind::ProgramFile},
        {"a new file in a folder of the data folder", data.file(QStringLiteral("sub/new.txt")),
         Kind::ProgramFile},
        {"a new file through a linked data folder", elsewhere.file(QStringLiteral("to-data/new")),
         Kind::ProgramFile},
        {"a dangling link into the data folder", elsewhere.file(QStringLiteral("dangling")),
         Kind::ProgramFile},
        {"the data folder itself", data.path(), Kind::ProgramFile},
        {"a chain of 41 links to the lock file",
         chainTo(data.file(QStringLiteral("keyloft.lock")), 41, "lock"), Kind::Unresolvable},
        {"a loop", elsewhere.file(QStringLiteral("loop-a")), Kind::Unresolvable},
        {"through a loop", elsewhere.file(QStringLiteral("loop-a/x")), Kind::Unresolvable},
        {"an earlier export elsewhere", elsewhere.file(QStringLiteral("export.txt")),
         Kind::Allowed},
        {"a new file elsewhere", elsewhere.file(QStringLiteral("new.txt")), Kind::Allowed},
        {"a file in a folder that does not exist", elsewhere.file(QStringLiteral("no/such.txt")),
         Kind::NoFolder},
        {"a file below a file", elsewhere.file(QStringLiteral("export.txt/x")), Kind::NoFolder},
    };
    for (const auto& c : cases) {
        // Not fatal, so one wrong verdict does not hide the rows after it.
        EXPECT_EQ(check(c.path).kind, c.kind) << c.what << ": " << c.path.toStdString();
    }
}

TEST_F(ExportTargetTest, AFolderThatCannotBeReadIsRefused)
{
    // Permissions do not stop the superuser, so the folder would not be closed to the guard.
    if (::geteuid() == 0) GTEST_SKIP() << "the superuser reads every folder";
    ASSERT_TRUE(QDir(elsewhere.path()).mkdir(QStringLiteral("closed")));
    // Made before the permissions go, since nothing can be created in the folder afterwards.
    link(data.file(QStringLiteral("storage.kfs")), elsewhere.file(QStringLiteral("closed/kfs")));
    // With no permissions left, the link inside cannot be read. The guard must then refuse, and
    // not take the path for a new file, because it cannot know that the link leads to storage.kfs.
    ASSERT_TRUE(QFile::setPermissions(elsewhere.file(QStringLiteral("closed")), {}));
    EXPECT_EQ(check(elsewhere.file(QStringLiteral("closed/kfs"))).kind, Kind::Unresolvable);
    // Gives the owner access again so that the folder can be emptied and removed. The check above
    // is an EXPECT, so this line is reached even when it fails.
    QFile::setPermissions(elsewhere.file(QStringLiteral("closed")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(ExportTargetTest, TheVerdictNamesTheFileAWriteLandsOn)
{
    // The canonical path, because the temporary folder may itself be reached through a link and
    // the verdict names the place with links resolved.
    const QString lock = QFileInfo(data.file(QStringLiteral("keyloft.lock"))).canonicalFilePath();
    EXPECT_EQ(check(elsewhere.file(QStringLiteral("chain"))).path, lock);
    EXPECT_EQ(check(elsewhere.file(QStringLiteral("to-data//keyloft.lock"))).path, lock);
    // absent.txt does not exist, and Qt gives an empty canonical path for a missing file. The
    // expected path is therefore put together from the folder's canonical path and the name.
    EXPECT_EQ(check(elsewhere.file(QStringLiteral("dangling"))).path,
              QFileInfo(data.path()).canonicalFilePath() + QStringLiteral("/absent.txt"));
    const QString outside = QFileInfo(elsewhere.path()).canonicalFilePath();
    // With both folders in T, the walk enters the data folder and steps up to T, which gives
    // T/new.txt. Tidying the text first would drop to-data/.. and name new.txt in elsewhere, a
    // different file.
    EXPECT_EQ(check(elsewhere.file(QStringLiteral("to-data/../new.txt"))).path,
              QFileInfo(data.path()).canonicalPath() + QStringLiteral("/new.txt"))
        << "\"..\" after a link leaves the folder the link leads to";
    EXPECT_EQ(check(elsewhere.file(QStringLiteral("new.txt"))).path,
              outside + QStringLiteral("/new.txt"));
}

// The resolver walks a path as the system does: as far as the system follows links, and no
// further.
TEST_F(ExportTargetTest, LinksAreFollowedAsFarAsTheSystemFollowsThem)
{
    // Canonical, so the target adds no links of its own and the chain's length is exactly the
    // number followed.
    const QString lock = QFileInfo(data.file(QStringLiteral("keyloft.lock"))).canonicalFilePath();
    // Tests both sides of the limit: MaxLinks links must still resolve, and one more must not.
    const struct {
        int links;
        Status status;
    } cases[] = {
        {1, Status::Complete},
        {AtomicFile::MaxLinks, Status::Complete},
        {AtomicFile::MaxLinks + 1, Status::TooManyLinks},
        {AtomicFile::MaxLinks + 5, Status::TooManyLinks},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.links);
        // The count is part of the name, giving hops1-1 and so on, so the chains do not collide in
        // the one folder. The temporary byte array lives until the whole call has ended, which
        // keeps the pointer valid inside chainTo.
        const QString start =
            chainTo(lock, c.links, QStringLiteral("hops%1").arg(c.links).toLatin1().constData());
        const AtomicFile::Resolution resolved = AtomicFile::Resolve(start);
        EXPECT_EQ(resolved.status, c.status);
        // The system agrees: it opens the file through the chain exactly when the walk ends.
        QFile file(start);
        EXPECT_EQ(file.open(QIODevice::ReadOnly), c.status == Status::Complete);
        // A path and an existing file are expected only of a finished walk; for the longer chains
        // the status alone is checked.
        if (c.status == Status::Complete) {
            EXPECT_EQ(resolved.path, lock);
            EXPECT_TRUE(resolved.exists);
        }
    }
}

}  // namespace
