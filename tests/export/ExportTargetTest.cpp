#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "TempFolder.h"
#include "export/ExportTarget.h"

namespace {

// A data folder with the program's files, a folder elsewhere, and links between them.
class ExportTargetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"mydata.pwd", "storage.kfs", "keyloft.lock", "notes.txt"}) {
            data.write(QString::fromLatin1(name), "program file\n");
        }
        elsewhere.write(QStringLiteral("export.txt"), "an earlier export\n");
        elsewhere.write(QStringLiteral("real.pwd"), "a store behind a link\n");
        link(data.file(QStringLiteral("keyloft.lock")), elsewhere.file(QStringLiteral("to-lock")));
        link(data.path(), elsewhere.file(QStringLiteral("to-data")));
        link(data.file(QStringLiteral("absent.txt")), elsewhere.file(QStringLiteral("dangling")));
        link(elsewhere.file(QStringLiteral("to-lock")), elsewhere.file(QStringLiteral("chain")));
        link(elsewhere.file(QStringLiteral("real.pwd")), elsewhere.file(QStringLiteral("store")));
    }

    static void link(const QString& target, const QString& name)
    {
        ASSERT_TRUE(QFile::link(target, name)) << name.toStdString();
    }

    bool refused(const QString& path) const
    {
        return ExportTarget::ReplacesProgramFile(
            path, data.path(),
            {data.file(QStringLiteral("mydata.pwd")), elsewhere.file(QStringLiteral("store"))});
    }

    TempFolder data;
    TempFolder elsewhere;
};

TEST_F(ExportTargetTest, EveryFileOfTheDataFolderAndEveryStoreIsRefusedHoweverNamed)
{
    const QString dataName = QFileInfo(data.path()).fileName();
    const struct {
        const char* what;
        QString path;
        bool refused;
    } cases[] = {
        {"the entries store", data.file(QStringLiteral("mydata.pwd")), true},
        {"the settings store", data.file(QStringLiteral("storage.kfs")), true},
        {"the lock file", data.file(QStringLiteral("keyloft.lock")), true},
        {"any other file there", data.file(QStringLiteral("notes.txt")), true},
        {"doubled slashes", data.path() + QStringLiteral("//keyloft.lock"), true},
        {"a dot folder", data.path() + QStringLiteral("/./keyloft.lock"), true},
        {"..",
         elsewhere.path() + QStringLiteral("/../") + dataName + QStringLiteral("/keyloft.lock"),
         true},
        {"a link to the lock file", elsewhere.file(QStringLiteral("to-lock")), true},
        {"a link to that link", elsewhere.file(QStringLiteral("chain")), true},
        {"a linked data folder", elsewhere.file(QStringLiteral("to-data/storage.kfs")), true},
        {"a store's link target", elsewhere.file(QStringLiteral("real.pwd")), true},
        {"a store's link", elsewhere.file(QStringLiteral("store")), true},
        {"a relative path",
         QDir::current().relativeFilePath(data.file(QStringLiteral("keyloft.lock"))), true},
        {"a new file in the data folder", data.file(QStringLiteral("new.txt")), false},
        {"a dangling link into the data folder", elsewhere.file(QStringLiteral("dangling")), false},
        {"an earlier export elsewhere", elsewhere.file(QStringLiteral("export.txt")), false},
        {"a new file elsewhere", elsewhere.file(QStringLiteral("new.txt")), false},
        {"a file in a folder that does not exist", elsewhere.file(QStringLiteral("no/such.txt")),
         false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(refused(c.path), c.refused) << c.what << ": " << c.path.toStdString();
    }
}

TEST_F(ExportTargetTest, ResolvedNamesTheFileAWriteLandsOn)
{
    const QString lock = QFileInfo(data.file(QStringLiteral("keyloft.lock"))).canonicalFilePath();
    EXPECT_EQ(ExportTarget::Resolved(elsewhere.file(QStringLiteral("chain"))), lock);
    EXPECT_EQ(ExportTarget::Resolved(elsewhere.file(QStringLiteral("to-data//keyloft.lock"))),
              lock);
    EXPECT_EQ(ExportTarget::Resolved(elsewhere.file(QStringLiteral("dangling"))),
              QFileInfo(data.path()).canonicalFilePath() + QStringLiteral("/absent.txt"));
}

}  // namespace
