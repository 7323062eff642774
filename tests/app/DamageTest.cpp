// Damaged stores opened by the start-up code: mutated copies of a valid entries store and a
// valid settings store (bit flips, truncation, zeroed pages, a wrong header). Each copy is
// opened by a fresh child process that starts the program as main() does, so a crash or a hang
// fails its case and the next case still runs.
//
// Sound or damaged is decided apart from the program: a read-only connection of its own runs
// SQLite's full PRAGMA integrity_check. A damaged copy must be reported; a sound one may open
// without a word (or be reported, when the mutation changed what the program reads). No copy
// is ever written, bytes or time, with one designed exception: a sound database that lost a
// table gets it back.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <random>

#include "AppFixture.h"
#include "app/ProcessGuards.h"

namespace {

enum class Mutation { BitFlips, Truncation, ZeroedPage, Header };
enum class Store { Entries, Settings };

struct DamageCase {
    Store store;
    Mutation mutation;
    int copies;
};

// What the child reports in its exit status.
enum Outcome : int {
    OpenedQuietly = 10,
    OpenedWithReport = 11,
    QuitWithReport = 12,
    QuitQuietly = 13
};

// A hang never ends; a start on a loaded machine under the sanitizers can take seconds.
constexpr unsigned HangSeconds = 15;
const QDateTime Written = QDateTime::fromSecsSinceEpoch(1500000000);

QByteArray buildEntriesStore(const QString& file)
{
    Database db(file);
    EXPECT_TRUE(db.CreateDatabaseFile());
    EXPECT_TRUE(EntriesStore::EnsureTables(db));
    EXPECT_TRUE(EntriesStore::SeedGroups(db));
    for (int g = 0; g < 5; ++g) {
        EXPECT_TRUE(db.SQLExecute(QStringLiteral("insert into GroupTable values(1, ?)"),
                                  {QStringLiteral("Group %1").arg(g)}));
    }
    // Enough rows for interior pages, and notes long enough for overflow pages.
    for (int e = 0; e < 60; ++e) {
        EXPECT_TRUE(db.SQLExecute(
            QStringLiteral("insert into ListTable values(2, ?, ?, 'user', '12-34', ?, "
                           "'https://example.com', 'comment', ?)"),
            {QStringLiteral("Entry %1").arg(e), QStringLiteral("Group %1").arg(e % 5),
             QStringLiteral("pw-%1").arg(e), QString(e % 7 == 0 ? 6000 : 200, QLatin1Char('n'))}));
    }
    EXPECT_TRUE(db.Commit());
    db.Close();
    QFile in(file);
    in.open(QIODevice::ReadOnly);
    return in.readAll();
}

QByteArray buildSettingsStore(const QString& file)
{
    Database db(file);
    EXPECT_TRUE(db.CreateDatabaseFile());
    EXPECT_TRUE(SettingsStore::CreateInitialTable(db));
    EXPECT_TRUE(db.Commit());
    db.Close();
    QFile in(file);
    in.open(QIODevice::ReadOnly);
    return in.readAll();
}

QByteArray mutate(QByteArray bytes, Mutation mutation, std::mt19937& random)
{
    const auto pick = [&random](qsizetype below) {
        return static_cast<qsizetype>(random() % static_cast<unsigned>(below));
    };
    const qsizetype pageSize = 4096;
    const qsizetype pages = bytes.size() / pageSize;
    switch (mutation) {
    case Mutation::BitFlips:
        for (int i = 1 + pick(8); i > 0; --i) {
            bytes[pick(bytes.size())] ^= static_cast<char>(1 << pick(8));
        }
        break;
    case Mutation::Truncation:
        // Page boundaries half the time, anywhere the other half.
        bytes.truncate(random() % 2 ? pick(pages) * pageSize : pick(bytes.size()));
        break;
    case Mutation::ZeroedPage: {
        const qsizetype page = pick(pages);
        std::fill(bytes.begin() + page * pageSize, bytes.begin() + (page + 1) * pageSize, '\0');
        break;
    }
    case Mutation::Header:
        // The 100-byte file header: magic text, page size, versions, counts, encoding ...
        for (int i = 1 + pick(4); i > 0; --i) bytes[pick(100)] = static_cast<char>(random());
        break;
    }
    return bytes;
}

// Sound: SQLite's own full check passes on a read-only connection; with its tables.
struct Verdict {
    bool sound = false;
    bool hasTables = false;
};

Verdict judge(const QString& file, Store store)
{
    Verdict verdict;
    sqlite3* db = nullptr;
    const QByteArray path = QFile::encodeName(file);
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK) {
            int rows = 0;
            bool ok = false;
            int rc;
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                ++rows;
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
                ok = text != nullptr && qstrcmp(text, "ok") == 0;
            }
            verdict.sound = rc == SQLITE_DONE && rows == 1 && ok;
        }
        sqlite3_finalize(stmt);
        stmt = nullptr;
        const char* tables = store == Store::Entries
                                 ? "select count(*) = 2 from sqlite_master where type = 'table' "
                                   "and name in ('ListTable', 'GroupTable')"
                                 : "select count(*) = 1 from sqlite_master where type = 'table' "
                                   "and name = 'Initial'";
        if (verdict.sound && sqlite3_prepare_v2(db, tables, -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            verdict.hasTables = sqlite3_column_int(stmt, 0) == 1;
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close_v2(db);
    return verdict;
}

class DamageTest : public AppFixture, public ::testing::WithParamInterface<DamageCase> {
protected:
    void place(const QString& name, const QByteArray& bytes) const
    {
        QFile::remove(folder.file(name));
        folder.write(name, bytes);
        QFile file(folder.file(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(Written, QFileDevice::FileModificationTime));
    }
    bool untouched(const QString& name, const QByteArray& bytes) const
    {
        return folder.read(name) == bytes && QFileInfo(folder.file(name)).lastModified() == Written;
    }
    void clearFolder() const
    {
        QDir dir(folder.path());
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) dir.remove(name);
    }

    // Starts the program in a child over the folder: its outcome, or -signal when it died.
    int startInChild()
    {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::alarm(HangSeconds);  // a hang dies of SIGALRM
            int code = QuitQuietly;
            {
                App child(argc, argv, folder.path());
                const bool opened = child.Event_Open();
                if (opened) QCoreApplication::processEvents();
                const bool reported = !fake.messages.isEmpty();
                code = opened ? (reported ? OpenedWithReport : OpenedQuietly)
                              : (reported ? QuitWithReport : QuitQuietly);
            }
            ::_exit(code);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }
};

TEST_P(DamageTest, NeverACrashAHangOrAWriteAlwaysAReportUnlessTheStoreIsSound)
{
    const DamageCase damage = GetParam();
    const QString damagedName =
        damage.store == Store::Entries ? EntriesStore::FileName : SettingsStore::FileName;
    const QString soundName =
        damage.store == Store::Entries ? SettingsStore::FileName : EntriesStore::FileName;
    const QByteArray valid = damage.store == Store::Entries
                                 ? buildEntriesStore(folder.file(damagedName))
                                 : buildSettingsStore(folder.file(damagedName));
    const QByteArray other = damage.store == Store::Entries
                                 ? buildSettingsStore(folder.file(soundName))
                                 : buildEntriesStore(folder.file(soundName));
    ASSERT_GT(valid.size(), damage.store == Store::Entries ? 16 * 4096 : 4096);

    std::mt19937 random(static_cast<unsigned>(damage.mutation) * 7919u +
                        static_cast<unsigned>(damage.store));
    int sound = 0;
    int reported = 0;
    for (int copy = 0; copy < damage.copies; ++copy) {
        const QByteArray damaged = mutate(valid, damage.mutation, random);
        SCOPED_TRACE(
            QStringLiteral("copy %1, %2 bytes").arg(copy).arg(damaged.size()).toStdString());
        clearFolder();
        place(soundName, other);
        place(damagedName, damaged);
        const Verdict verdict = judge(folder.file(damagedName), damage.store);
        ASSERT_TRUE(untouched(damagedName, damaged)) << "the judge wrote";

        fake.messages.clear();
        const int outcome = startInChild();
        ASSERT_GE(outcome, 0) << (outcome == -SIGALRM ? "hung" : "crashed, signal ") << -outcome;
        ASSERT_NE(outcome, QuitQuietly) << "quit without a word";
        EXPECT_TRUE(untouched(soundName, other));
        if (verdict.sound) {
            ++sound;
            if (verdict.hasTables) {
                EXPECT_TRUE(untouched(damagedName, damaged));
            }
        } else {
            EXPECT_NE(outcome, OpenedQuietly) << "a damaged store opened without a report";
            EXPECT_TRUE(untouched(damagedName, damaged)) << "a damaged store was written";
        }
        if (outcome != OpenedQuietly) ++reported;
    }
    // Some copies at least must be damaged, or the test proves little.
    EXPECT_LT(sound, damage.copies);
    RecordProperty("sound", sound);
    RecordProperty("reported", reported);
}

class DamagedStoreTest : public AppFixture {};

TEST_F(DamagedStoreTest, ADamagedStoreIsReportedByNameAndLeftAsItIs)
{
    prepareStores(QStringLiteral("pwWin"));
    buildEntriesStore(folder.file(QStringLiteral("entries")));
    QByteArray bytes = folder.read(QStringLiteral("entries"));
    // A page of entries in the middle of the file: the schema still reads, the rows do not.
    std::fill(bytes.begin() + 8 * 4096, bytes.begin() + 9 * 4096, '\0');
    QFile::remove(folder.file(EntriesStore::FileName));
    folder.write(EntriesStore::FileName, bytes);

    EXPECT_FALSE(makeApp().Event_Open());
    ASSERT_EQ(fake.messages.size(), 1);
    EXPECT_TRUE(fake.messages[0].startsWith(QStringLiteral("The file ") +
                                            folder.file(EntriesStore::FileName) +
                                            QStringLiteral(" is damaged. The program leaves it "
                                                           "as it is and quits.\n\n")))
        << fake.messages[0].toStdString();
    EXPECT_TRUE(visibleWindows().isEmpty());
    discardApp();
    EXPECT_EQ(folder.read(EntriesStore::FileName), bytes);
}

std::string describe(const DamageCase& damage)
{
    const char* const stores[] = {"Entries", "Settings"};
    const char* const mutations[] = {"BitFlips", "Truncation", "ZeroedPage", "Header"};
    return std::string(stores[static_cast<int>(damage.store)]) +
           mutations[static_cast<int>(damage.mutation)];
}

std::string caseName(const ::testing::TestParamInfo<DamageCase>& info)
{
    return describe(info.param);
}

void PrintTo(const DamageCase& damage, std::ostream* out)
{
    *out << describe(damage) << " x" << damage.copies;
}

// 1,200 copies in all, in eight parts that CTest runs side by side.
INSTANTIATE_TEST_SUITE_P(Stores, DamageTest,
                         ::testing::Values(DamageCase{Store::Entries, Mutation::BitFlips, 150},
                                           DamageCase{Store::Entries, Mutation::Truncation, 150},
                                           DamageCase{Store::Entries, Mutation::ZeroedPage, 150},
                                           DamageCase{Store::Entries, Mutation::Header, 150},
                                           DamageCase{Store::Settings, Mutation::BitFlips, 150},
                                           DamageCase{Store::Settings, Mutation::Truncation, 150},
                                           DamageCase{Store::Settings, Mutation::ZeroedPage, 150},
                                           DamageCase{Store::Settings, Mutation::Header, 150}),
                         caseName);

}  // namespace
