// The password generator: 100,000 passwords of 40 characters from all four classes, next to
// the bare random draws they are made of (one uniform draw per character plus the few that
// place the guaranteed classes), so the ratio shows what the generator adds.
#include <benchmark/benchmark.h>
#include <sodium.h>

#include <QString>

#include "core/Sodium.h"
#include "generator/PasswordGenerator.h"
#include "generator/QuickGenerator.h"

namespace {

constexpr int Passwords = 100000;
constexpr int Length = 40;

void Passwords40(benchmark::State& state)
{
    for (auto _ : state) {
        for (int i = 0; i < Passwords; ++i) {
            QString password = GeneratePassword(Length, true, true, true, true);
            benchmark::DoNotOptimize(password);
        }
    }
    state.SetItemsProcessed(state.iterations() * Passwords);
}

// Four classes: 40 draws from the union, and two for each class (its place and its character).
void BareDraws(benchmark::State& state)
{
    if (!SodiumReady()) state.SkipWithError("libsodium did not start");
    for (auto _ : state) {
        for (int i = 0; i < Passwords * (Length + 8); ++i) {
            benchmark::DoNotOptimize(randombytes_uniform(73));
        }
    }
    state.SetItemsProcessed(state.iterations() * Passwords);
}

void QuickPasswords12(benchmark::State& state)
{
    for (auto _ : state) {
        for (int i = 0; i < Passwords; ++i) {
            QString password = QuickGenerator::NewPassword();
            benchmark::DoNotOptimize(password);
        }
    }
    state.SetItemsProcessed(state.iterations() * Passwords);
}

}  // namespace

BENCHMARK(Passwords40)->Unit(benchmark::kMillisecond);
BENCHMARK(BareDraws)->Unit(benchmark::kMillisecond);
BENCHMARK(QuickPasswords12)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
