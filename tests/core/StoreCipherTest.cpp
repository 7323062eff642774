/*
 * Tests the sealing of a database image from the bottom up. First come the cipher's own functions,
 * which seal, check the header, derive the key and open; then the file replacement, with failures
 * injected at each step; and last a Database that keeps its store sealed on disk through both. The
 * injected failure is state shared by the whole process, so the fixtures that use it clear it
 * after each test.
 */
#include <gtest/gtest.h>
#include <sodium.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <cstring>

#include "KdfLimits.h"
#include "SealedStores.h"
#include "TempFolder.h"
#include "core/AtomicFile.h"
#include "core/Database.h"
#include "core/StoreCipher.h"

using StoreCipher::Status;

namespace {

const QByteArray Image = QByteArrayLiteral("a database image with a secret: hunter2");

QByteArray seal(const QByteArray& image, const StoreCipher::StoreKey& key)
{
    return StoreCipher::Seal(reinterpret_cast<const unsigned char*>(image.constData()),
                             static_cast<size_t>(image.size()), key);
}

// Opens into a QByteArray; the status of the open.
Status open(const QByteArray& file, const StoreCipher::StoreKey& key, QByteArray* out = nullptr)
{
    // Open() allocates through the callbacks. The buffer is this helper's to free only after Ok;
    // with any other status it is not touched, and out keeps what it had.
    unsigned char* image = nullptr;
    size_t size = 0;
    const Status status = StoreCipher::Open(
        file, key, [](size_t n) { return static_cast<unsigned char*>(std::malloc(n)); },
        [](unsigned char* p) { std::free(p); }, &image, &size);
    if (status == Status::Ok) {
        if (out != nullptr) *out = QByteArray(reinterpret_cast<char*>(image), qsizetype(size));
        std::free(image);
    }
    return status;
}

// Writes the lowest byte first: the value 2 in 4 bytes becomes 02 00 00 00.
void putLe(QByteArray& file, int offset, quint64 value, int bytes)
{
    for (int i = 0; i < bytes; ++i) file[offset + i] = char((value >> (8 * i)) & 0xff);
}

TEST(StoreCipher, SealsUnderAFreshNonceAndOpensOnlyWithTheRightKey)
{
    auto key = SealedStores::newKey(QStringLiteral("right"));
    ASSERT_NE(key, nullptr);
    // The same image and key twice, so only the nonce can make the two files differ.
    const QByteArray first = seal(Image, *key);
    const QByteArray second = seal(Image, *key);
    EXPECT_NE(first, second) << "every write has its own nonce";
    EXPECT_FALSE(first.contains("hunter2"));
    EXPECT_TRUE(StoreCipher::LooksSealed(first));

    QByteArray opened;
    ASSERT_EQ(open(first, *key, &opened), Status::Ok);
    EXPECT_EQ(opened, Image);

    // The file's own salt and limits give the same key again; another password does not.
    Status status = Status::Damaged;
    auto again = StoreCipher::KeyForFile(SecretBytes(QStringLiteral("right")), first, status);
    ASSERT_EQ(status, Status::Ok);
    // The key was made from the first file's header and opens the second as well, because both
    // were sealed with one key and so carry the same salt and limits.
    EXPECT_EQ(open(second, *again), Status::Ok);
    // A wrong password still yields a key. That it is wrong comes out only when the key is tried
    // on the file, by CheckKey() or by opening it.
    auto wrong = StoreCipher::KeyForFile(SecretBytes(QStringLiteral("Right")), first, status);
    ASSERT_NE(wrong, nullptr);
    EXPECT_EQ(StoreCipher::CheckKey(first, *wrong), Status::WrongKey);
    EXPECT_EQ(open(first, *wrong), Status::WrongKey);

    // Another salt (a new key for the same password) is another key.
    EXPECT_EQ(open(first, *SealedStores::newKey(QStringLiteral("right"))), Status::WrongKey);
}

TEST(StoreCipher, HeadersAreCheckedBeforeAnyKeyWork)
{
    auto key = SealedStores::newKey(QStringLiteral("pw"));
    const QByteArray good = seal(Image, *key);
    // The bounds are taken from the limits in force instead of fixed numbers, so the cases hold
    // whichever limits the tests run under.
    const auto ours = StoreCipher::WriteLimits();
    // Returns a copy of the good file with one header field overwritten. As the cases show, the
    // version is at byte 8, the algorithm at 12, the passes at 16 and the memory at 24.
    auto with = [&](int offset, quint64 value, int bytes) {
        QByteArray file = good;
        putLe(file, offset, value, bytes);
        return file;
    };
    // The cap is part of the allowed range: four times our memory is Ok and one byte more is
    // BadParameters. Values too small for the algorithm get InvalidParameters instead. The huge
    // ones make sure that the comparison does not overflow.
    const struct {
        const char* label;
        QByteArray file;
        Status status;
    } cases[] = {
        {"plain database", QByteArray("SQLite format 3") + QByteArray(200, '\0'),
         Status::NotSealed},
        {"cut to nothing", QByteArray(), Status::Damaged},
        {"cut within the magic", good.left(3), Status::Damaged},
        {"magic only", good.left(8), Status::Damaged},
        {"header without body tag", good.left(int(StoreCipher::HeaderBytes) + 15), Status::Damaged},
        {"next version", with(8, 2, 4), Status::Damaged},
        {"other algorithm", with(12, crypto_pwhash_ALG_ARGON2I13, 4), Status::Damaged},
        {"no passes", with(16, 0, 8), Status::InvalidParameters},
        {"passes beyond four times ours", with(16, 4 * ours.opslimit + 1, 8),
         Status::BadParameters},
        {"absurd passes", with(16, ~quint64(0), 8), Status::BadParameters},
        {"memory below the minimum", with(24, crypto_pwhash_MEMLIMIT_MIN - 1, 8),
         Status::InvalidParameters},
        {"memory beyond four times ours", with(24, 4 * ours.memlimit + 1, 8),
         Status::BadParameters},
        {"absurd memory", with(24, quint64(1) << 50, 8), Status::BadParameters},
        {"four times ours", with(24, 4 * ours.memlimit, 8), Status::Ok},
    };
    for (const auto& c : cases) {
        // ParseHeader() is given neither password nor key, so a verdict reached here costs no
        // derivation, however much work the header asks for.
        StoreCipher::Header header;
        EXPECT_EQ(StoreCipher::ParseHeader(c.file, header), c.status) << c.label;
    }
}

TEST(StoreCipher, LimitsBelowTheMinimumAreCalledInvalidAndLimitsAboveTheCapTooMuchWork)
{
    const QString invalid = StoreCipher::Describe(Status::InvalidParameters, "mydata.pwd");
    EXPECT_TRUE(invalid.contains(QStringLiteral("are invalid"))) << invalid.toStdString();
    EXPECT_FALSE(invalid.contains(QStringLiteral("more key derivation work")));
    const QString tooMuch = StoreCipher::Describe(Status::BadParameters, "mydata.pwd");
    EXPECT_TRUE(tooMuch.contains(QStringLiteral("more key derivation work")));
    // Whatever the reason, the message names the file and tells the user what to do.
    for (const QString& text : {invalid, tooMuch}) {
        EXPECT_TRUE(text.contains(QStringLiteral("\"mydata.pwd\"")));
        EXPECT_TRUE(text.contains(QStringLiteral("restore it from a backup copy")));
    }
}

TEST(StoreCipher, ProductionLimitsAreLibsodiumsInteractiveOnes)
{
    const ProductionKdfLimits production;
    // libsodium's interactive limits are 2 passes and 64 MiB, so the cap lies at 8 passes and 256
    // MiB, and a record exactly there is still accepted.
    EXPECT_TRUE(StoreCipher::LimitsAcceptable(4 * crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                              4 * crypto_pwhash_MEMLIMIT_INTERACTIVE));
    // The cap that used to let a record freeze the login (1 GiB, 16 passes) is refused.
    EXPECT_FALSE(StoreCipher::LimitsAcceptable(16, 1ull << 30));
}

class AtomicFileTest : public ::testing::Test {
protected:
    // The failure hook is global. Without this, a test that ends early at an ASSERT would make
    // later tests fail.
    void TearDown() override { AtomicFile::SetFailureForTests({}); }

    AtomicFile::Result replace(const QByteArray& bytes)
    {
        return AtomicFile::Replace(path, reinterpret_cast<const unsigned char*>(bytes.data()),
                                   static_cast<size_t>(bytes.size()));
    }

    TempFolder folder;
    QString path = folder.file(QStringLiteral("store"));
};

TEST_F(AtomicFileTest, ReplacesTheWholeFileOwnerOnlyAndLeavesNothingBeside)
{
    // The old contents are longer, so bytes left over from them would show behind the new ones.
    folder.write(QStringLiteral("store"), "old contents, longer than the new");
    ASSERT_TRUE(replace("new").ok);
    EXPECT_EQ(folder.read(QStringLiteral("store")), QByteArray("new"));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // Only the permission bits are compared: read and write for the owner, nothing for anyone
    // else.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Hidden files are listed too, so a temporary file with a leading dot would not go unnoticed.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("store")}));
}

TEST_F(AtomicFileTest, AFailedStepLeavesTheOldFileAndNoTemporaryOne)
{
    // Goes through the steps one by one. Whichever fails, the caller gets a message and the old
    // file is whole.
    for (const auto step : {AtomicFile::Step::Create, AtomicFile::Step::Write,
                            AtomicFile::Step::Sync, AtomicFile::Step::Rename}) {
        SCOPED_TRACE(int(step));
        folder.write(QStringLiteral("store"), "old");
        AtomicFile::SetFailureForTests([step](AtomicFile::Step at) { return at == step; });
        const auto result = replace("new");
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.message.isEmpty());
        EXPECT_EQ(folder.read(QStringLiteral("store")), QByteArray("old"));
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList({QStringLiteral("store")}));
    }
}

TEST_F(AtomicFileTest, LeftoversOfACrashAreRemovedAndOthersKept)
{
    // A leftover is known by the store's own name followed by .tmp- and a suffix. The third file
    // differs only in the name before that, so it may belong to another store and has to stay.
    folder.write(QStringLiteral("store"), "s");
    folder.write(QStringLiteral("store.tmp-0123abcd"), "half");
    folder.write(QStringLiteral("other.tmp-0123abcd"), "not ours");
    AtomicFile::RemoveLeftovers(path);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("other.tmp-0123abcd"), QStringLiteral("store")}));
}

// Each test starts from a store sealed with the password "pw" that holds alpha and beta.
class SealedDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SealedStores::makeSealed(path, QStringLiteral("pw"),
                                             {QStringLiteral("alpha"), QStringLiteral("beta")}));
    }
    void TearDown() override { AtomicFile::SetFailureForTests({}); }

    // A fresh connection to the sealed file.
    std::unique_ptr<Database> reopen(const QString& password = QStringLiteral("pw"))
    {
        // The key is derived from the file on disk, so a second connection shows what was really
        // saved, whatever the first one still holds in memory. keyFor() gives null when the
        // password does not fit, which is why the key is tested before it is moved.
        auto db = std::make_unique<Database>(path);
        auto key = SealedStores::keyFor(path, password);
        EXPECT_NE(key, nullptr);
        EXPECT_TRUE(key && db->ConnectSealed(std::move(key))) << db->ErrorMessage().toStdString();
        return db;
    }

    TempFolder folder;
    QString path = folder.file(QStringLiteral("mydata.pwd"));
};

TEST_F(SealedDatabaseTest, CommitsWriteTheWholeStoreSealedAndNothingElse)
{
    auto db = reopen();
    ASSERT_TRUE(db->IsSealed());
    EXPECT_EQ(SealedStores::entryNames(*db),
              QStringList({QStringLiteral("alpha"), QStringLiteral("beta")}));
    ASSERT_TRUE(SealedStores::addEntries(*db, {QStringLiteral("gamma")}));
    ASSERT_TRUE(db->Commit());
    // Samples of several fields, from old entries and the new one, and the table name, which
    // stands readable in any plain SQLite image.
    for (const char* text : {"user-alpha", "acc-gamma", "pw-beta", "note gamma", "ListTable"}) {
        EXPECT_TRUE(SealedStores::filesHolding(folder.path(), QString::fromLatin1(text)).isEmpty())
            << text;
    }
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("mydata.pwd")}))
        << "no journal, no temporary file";
    // db is still open here, so the commit alone must have written the file, without the help of
    // Close().
    EXPECT_EQ(
        SealedStores::entryNames(*reopen()),
        QStringList({QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")}));
}

TEST_F(SealedDatabaseTest, AFailedWriteIsACommitFailureAndTheStoreGoesBackToTheFile)
{
    auto db = reopen();
    const QByteArray before = folder.read(QStringLiteral("mydata.pwd"));
    ASSERT_TRUE(SealedStores::addEntries(*db, {QStringLiteral("lost")}));
    // Sync comes before the rename, so the new contents never take the place of the old file.
    AtomicFile::SetFailureForTests(
        [](AtomicFile::Step at) { return at == AtomicFile::Step::Sync; });
    EXPECT_FALSE(db->Commit());
    // The failed file write has to surface as an SQLite error code, together with a message that
    // names the step.
    EXPECT_EQ(db->ErrorCode(), SQLITE_IOERR_WRITE);
    EXPECT_TRUE(db->ErrorMessage().contains(QStringLiteral("synced")));
    EXPECT_EQ(folder.read(QStringLiteral("mydata.pwd")), before);

    // What was reported as not saved is not saved by the next commit either.
    AtomicFile::SetFailureForTests({});
    // The failed commit must also have undone the entry in memory. If it stayed pending, the next
    // commit would save "lost" together with "kept", after the user had been told that it was not
    // saved.
    EXPECT_FALSE(db->InTransaction());
    ASSERT_TRUE(SealedStores::addEntries(*db, {QStringLiteral("kept")}));
    ASSERT_TRUE(db->Commit());
    EXPECT_EQ(
        SealedStores::entryNames(*reopen()),
        QStringList({QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("kept")}));
}

TEST_F(SealedDatabaseTest, RekeyMovesBetweenKeysAndBackToAPlainFile)
{
    auto db = reopen();
    auto key = SealedStores::newKey(QStringLiteral("new"));
    // Rekey() takes the pointer by reference and swaps: the new key goes in and the one used so
    // far comes out.
    ASSERT_TRUE(db->Rekey(key));
    ASSERT_NE(key, nullptr) << "the previous key comes back";
    EXPECT_EQ(SealedStores::keyFor(path, QStringLiteral("pw")), nullptr);
    EXPECT_EQ(SealedStores::entryNames(*reopen(QStringLiteral("new"))).size(), 2);

    // A null key asks for a plain file. The connection stays open through the change and simply
    // stops being sealed.
    std::unique_ptr<StoreCipher::StoreKey> none;
    ASSERT_TRUE(db->Rekey(none));
    EXPECT_FALSE(db->IsSealed());
    EXPECT_TRUE(db->IsConnected());
    Database plain(path);
    ASSERT_TRUE(plain.Connect());
    EXPECT_EQ(SealedStores::entryNames(plain).size(), 2);
}

TEST_F(SealedDatabaseTest, AFailedRekeyChangesNothing)
{
    auto db = reopen();
    const QByteArray before = folder.read(QStringLiteral("mydata.pwd"));
    // The rename is the last step, so the failure comes when everything else has been done.
    AtomicFile::SetFailureForTests(
        [](AtomicFile::Step at) { return at == AtomicFile::Step::Rename; });
    // Both directions are tried, to another key and to a plain file; each has to leave the
    // connection sealed and the file unchanged to the byte.
    for (bool toPlain : {false, true}) {
        auto key = toPlain ? nullptr : SealedStores::newKey(QStringLiteral("new"));
        EXPECT_FALSE(db->Rekey(key));
        EXPECT_TRUE(db->IsSealed());
        EXPECT_EQ(folder.read(QStringLiteral("mydata.pwd")), before);
    }
    AtomicFile::SetFailureForTests({});
    // reopen() uses the password "pw", so finding alpha, beta and after shows that this commit
    // still sealed with the key from before the failed attempts.
    ASSERT_TRUE(SealedStores::addEntries(*db, {QStringLiteral("after")}));
    ASSERT_TRUE(db->Commit());
    EXPECT_EQ(SealedStores::entryNames(*reopen()).size(), 3) << "still under the old key";
}

TEST_F(SealedDatabaseTest, CloseForgetsTheKey)
{
    auto db = reopen();
    db->Close();
    EXPECT_FALSE(db->IsSealed());
    EXPECT_FALSE(db->IsConnected());
    // A query on a closed connection gives null instead of a result.
    EXPECT_EQ(db->SQLSelect(QStringLiteral("select 1")), nullptr);
    // Without a key the call fails with SQLITE_MISUSE; it does not fall back to opening the file
    // as a plain one.
    EXPECT_FALSE(db->ConnectSealed(nullptr)) << "no key, no store";
    EXPECT_EQ(db->ErrorCode(), SQLITE_MISUSE);
}

}  // namespace
