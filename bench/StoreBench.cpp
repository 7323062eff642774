// The sealed entries store beside the plain database file: a commit of one changed entry at
// 1,000 and 100,000 entries, and opening (reading and loading) the store. The key derivation
// runs once per login and is left out.
#include <benchmark/benchmark.h>
#include <sodium.h>

#include <QFile>

#include "BenchStore.h"
#include "core/SecretBytes.h"
#include "core/StoreCipher.h"

namespace {

const QString Password = QStringLiteral("benchmark password");

// A sealed copy of the store of that size, in a folder of its own.
struct SealedStore {
    explicit SealedStore(int entries)
    {
        const QString path = dir.filePath(QStringLiteral("mydata.pwd"));
        QFile::copy(store(entries).db.DatabaseFile(), path);
        db.SetDatabaseFile(path);
        db.Connect();
        auto key = StoreCipher::NewKey(SecretBytes(Password));
        db.Rekey(key);
    }
    QTemporaryDir dir;
    Database db;
};

SealedStore& sealed(int entries)
{
    static std::map<int, std::unique_ptr<SealedStore>> stores;
    auto& slot = stores[entries];
    if (!slot) slot = std::make_unique<SealedStore>(entries);
    return *slot;
}

// One entry's note changed and committed, as an auto-save does.
void commitOne(benchmark::State& state, Database& db)
{
    int round = 0;
    for (auto _ : state) {
        db.SQLExecute(QStringLiteral("update ListTable set Temp=? where rowid=?"),
                      {QStringLiteral("edited %1").arg(++round), QStringLiteral("7")});
        if (!db.Commit()) state.SkipWithError("commit failed");
    }
}

void SealedCommit(benchmark::State& state)
{
    commitOne(state, sealed(static_cast<int>(state.range(0))).db);
}

void PlainCommit(benchmark::State& state)
{
    commitOne(state, store(static_cast<int>(state.range(0))).db);
}

// Read, check, decrypt and load into memory; the key is derived outside the timing.
void SealedOpen(benchmark::State& state)
{
    const QString path = sealed(static_cast<int>(state.range(0))).db.DatabaseFile();
    QFile in(path);
    in.open(QIODevice::ReadOnly);
    const QByteArray head = in.read(qint64(StoreCipher::HeaderBytes) + 16);
    for (auto _ : state) {
        state.PauseTiming();
        StoreCipher::Status status = StoreCipher::Status::Ok;
        auto key = StoreCipher::KeyForFile(SecretBytes(Password), head, status);
        if (!key) state.SkipWithError("no key");
        Database db(path);
        state.ResumeTiming();
        if (!db.ConnectSealed(std::move(key))) state.SkipWithError("open failed");
        benchmark::DoNotOptimize(db.SQLSelect(QStringLiteral("select count(*) from ListTable")));
    }
}

// The plain file: connect and count the entries (which reads the whole table).
void PlainOpen(benchmark::State& state)
{
    const QString path = store(static_cast<int>(state.range(0))).db.DatabaseFile();
    for (auto _ : state) {
        Database db(path);
        if (!db.Connect()) state.SkipWithError("open failed");
        benchmark::DoNotOptimize(db.SQLSelect(QStringLiteral("select count(*) from ListTable")));
    }
}

// The key derivation of one login at the limits the program writes (times = 1) and at the most
// a header may ask (times = 4: four times the memory and four times the passes).
void KeyDerivation(benchmark::State& state)
{
    const auto times = static_cast<std::uint64_t>(state.range(0));
    const StoreCipher::KdfLimits limits{times * crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                        times * crypto_pwhash_MEMLIMIT_INTERACTIVE};
    const SecretBytes password(Password);
    const unsigned char salt[crypto_pwhash_SALTBYTES] = {};
    for (auto _ : state) {
        benchmark::DoNotOptimize(StoreCipher::DeriveKey(password, limits, salt));
    }
}

}  // namespace

BENCHMARK(KeyDerivation)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
#define SIZES ->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)
BENCHMARK(SealedCommit) SIZES;
BENCHMARK(PlainCommit) SIZES;
BENCHMARK(SealedOpen) SIZES;
BENCHMARK(PlainOpen) SIZES;

int main(int argc, char** argv)
{
    // The key derivation is not what is measured: the smallest limits keep the set-up short.
    StoreCipher::SetWriteLimitsForTests({crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
