// Damaged copies of a sealed entries store, opened by the login's unlock code: each is refused
// with a message, quickly, and the file is never written.
#include <gtest/gtest.h>

#include <QDir>
#include <chrono>
#include <random>

#include "SealedStores.h"
#include "TempFolder.h"
#include "core/SettingsStore.h"
#include "security/EntriesLock.h"
#include "security/MasterPassword.h"

namespace {

const QString Password = QStringLiteral("correct horse");
// The limit is only compared once Finish has returned, so it fails a slow attempt but does not
// interrupt a hanging one.
constexpr auto Watchdog = std::chrono::seconds(2);

// The order and count matter: mutations() casts a number from 0 to 5 to this type, and the test
// expects six kinds seen. A new kind needs both numbers and the switch extended.
enum class Damage { BitFlip, Truncate, ZeroRange, HeaderByte, AbsurdLimits, Append };

struct Mutation {
    Damage damage;
    QByteArray file;
};

// Writes eight bytes, lowest first, so 0x0102 becomes 02 01 and six zeros. The file must reach at
// least offset + 8.
void putLe(QByteArray& file, int offset, quint64 value)
{
    for (int i = 0; i < 8; ++i) file[offset + i] = char((value >> (8 * i)) & 0xff);
}

// A fixed seed: the same copies every run.
std::vector<Mutation> mutations(const QByteArray& good, int count)
{
    std::mt19937_64 random(20261217);
    // Yields 0 to n - 1; n must not be zero.
    auto below = [&](qsizetype n) { return qsizetype(random() % quint64(n)); };
    const int header = int(StoreCipher::HeaderBytes);
    std::vector<Mutation> out;
    while (int(out.size()) < count) {
        const auto damage = Damage(below(6));
        QByteArray file = good;
        switch (damage) {
        case Damage::BitFlip:
            for (int flips = 1 + int(below(3)); flips > 0; --flips) {
                file[below(file.size())] ^= char(1 << below(8));
            }
            break;
        case Damage::Truncate:
            // The new length is always below the old one and can be 0, so an empty file is among
            // the cases.
            file.truncate(below(file.size()));
            break;
        case Damage::ZeroRange: {
            const qsizetype from = below(file.size());
            // The removed and inserted lengths are drawn separately, so the tail can shift: 10
            // bytes replaced by 4 zeros move it 6 places forward, and the resize then adds 6 zeros
            // at the end.
            file.replace(from, 1 + below(std::min<qsizetype>(64, file.size() - from)),
                         QByteArray(64, '\0').left(1 + below(64)));
            file.resize(good.size(), '\0');
            break;
        }
        case Damage::HeaderByte:
            file[below(header)] = char(below(256));
            break;
        case Damage::AbsurdLimits:
            // Half the values are any 64-bit number, the rest a single power of two from 2^33 to
            // 2^62.
            putLe(file, below(2) == 0 ? 16 : 24,
                  below(2) == 0 ? quint64(random()) : (quint64(1) << (33 + below(30))));
            break;
        case Damage::Append:
            file.append(QByteArray(1 + int(below(100)), char(below(256))));
            break;
        }
        // Damage can cancel out, as when one bit is flipped twice or a header byte is redrawn with
        // its old value. Such a copy would rightly unlock, so it is dropped and another drawn.
        if (file != good) out.push_back({damage, file});
    }
    return out;
}

TEST(SealedStoreDamage, EveryDamagedCopyIsRefusedQuicklyWithAMessageAndLeftAsItIs)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("mydata.pwd"));
    ASSERT_TRUE(SealedStores::makeSealed(
        path, Password,
        {QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")}));
    const QByteArray good = folder.read(QStringLiteral("mydata.pwd"));
    // The record matches the password, so a refusal has to come from the damaged file.
    const QString record = *MasterPassword::Hash(Password);
    Database settings(folder.file(SettingsStore::FileName));
    ASSERT_TRUE(settings.CreateDatabaseFile());
    ASSERT_TRUE(SettingsStore::CreateInitialTable(settings));
    ASSERT_TRUE(MasterPassword::RewriteRows(settings, record));
    ASSERT_TRUE(settings.Commit());

    std::map<Damage, int> seen;
    for (const Mutation& m : mutations(good, 1000)) {
        SCOPED_TRACE(int(m.damage));
        folder.write(QStringLiteral("mydata.pwd"), m.file);
        Database data;
        const auto started = std::chrono::steady_clock::now();
        EntriesLock::UnlockAttempt attempt(Password, path, record);
        attempt.Run();
        const auto outcome = attempt.Finish(data, settings);
        EXPECT_LT(std::chrono::steady_clock::now() - started, Watchdog);
        ASSERT_NE(outcome, EntriesLock::UnlockAttempt::Outcome::Unlocked)
            << "damage at " << m.file.size() << " bytes went unnoticed";
        // For DatabaseFailed the error is looked for on the connection instead of in the attempt's
        // message.
        if (outcome != EntriesLock::UnlockAttempt::Outcome::DatabaseFailed) {
            EXPECT_FALSE(attempt.Message().isEmpty());
        } else {
            EXPECT_TRUE(data.Error());
        }
        EXPECT_FALSE(data.IsConnected());
        ASSERT_EQ(folder.read(QStringLiteral("mydata.pwd")), m.file) << "the file was written";
        ++seen[m.damage];
    }
    EXPECT_EQ(seen.size(), 6u) << "every kind of damage was tried";
    // Hidden files are listed too, so a leftover temporary file fails here.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("mydata.pwd"), QStringLiteral("storage.kfs")}));
    // The record is left alone: the damage is the store's.
    AppSettings loaded;
    ASSERT_TRUE(SettingsStore::Load(settings, loaded));
    EXPECT_EQ(loaded.pwWin, record);
}

}  // namespace
