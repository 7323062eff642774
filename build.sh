#!/usr/bin/env bash
# Installs what is missing (Debian 12 packages), builds, then runs the program or the tests.
#   ./build.sh run        build the program only (no tests, no benchmarks) and start keyloft
#   ./build.sh test       build everything and run every test (headless unless a display is
#                         asked for)
#   ./build.sh sanitize   build with clang under AddressSanitizer and UndefinedBehaviorSanitizer
#                         into build-asan, run every test there, then run each fuzz target for a
#                         fixed number of inputs
set -euo pipefail
cd "$(dirname "$0")"

mode=${1:-run}
packages=(build-essential cmake ninja-build pkg-config qt6-base-dev libsqlite3-dev libsodium-dev)
# The tests and the benchmarks, for the test and sanitize modes only.
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev)
# clang and its sanitizer and libFuzzer runtimes, for the sanitize mode only.
sanitize_packages=(clang libclang-rt-14-dev)

install_missing() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if ((${#missing[@]})); then
        echo "Installing: ${missing[*]}"
        local sudo=""
        [ "$(id -u)" -eq 0 ] || sudo=sudo
        $sudo apt-get update -q
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
    fi
}

# KEYLOFT_JOBS limits the build's parallel jobs (the build tool's own default otherwise).
build_jobs=(--parallel)
[ -z "${KEYLOFT_JOBS:-}" ] || build_jobs+=("$KEYLOFT_JOBS")

run_tests() {
    QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} \
        ctest --test-dir "$1" --output-on-failure --parallel "$(nproc)"
}

if [ "$mode" = sanitize ]; then
    install_missing "${packages[@]}" "${test_packages[@]}" "${sanitize_packages[@]}"
    flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
          -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="$flags" \
          -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
          -DKEYLOFT_WERROR="${KEYLOFT_WERROR:-OFF}" -DKEYLOFT_BUILD_BENCH=OFF \
          -DKEYLOFT_BUILD_FUZZ=ON >/dev/null
    cmake --build build-asan "${build_jobs[@]}"
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_stack_use_after_return=1:strict_string_checks=1}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
    run_tests build-asan
    fuzz/run.sh build-asan "${KEYLOFT_FUZZ_RUNS:-20000}"
    exit 0
fi

case "$mode" in
    run)  with_tests=OFF ;;
    test) with_tests=ON ;;
    *)    echo "usage: $0 run|test|sanitize" >&2; exit 2 ;;
esac

# Both modes share ./build, so the program's objects are compiled once for both. Each configure
# names the test and benchmark options, so a run never keeps the tests a test build switched on
# and a test never keeps them off after a run.
if [ "$with_tests" = ON ]; then
    install_missing "${packages[@]}" "${test_packages[@]}"
else
    install_missing "${packages[@]}"
fi
build_type=${KEYLOFT_BUILD_TYPE:-RelWithDebInfo}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="$build_type" \
      -DKEYLOFT_WERROR="${KEYLOFT_WERROR:-OFF}" \
      -DKEYLOFT_BUILD_TESTS="$with_tests" -DKEYLOFT_BUILD_BENCH="$with_tests" >/dev/null

if [ "$mode" = run ]; then
    cmake --build build "${build_jobs[@]}" --target keyloft
    exec build/keyloft
fi
cmake --build build "${build_jobs[@]}"
run_tests build
