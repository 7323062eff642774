#!/usr/bin/env bash
# Installs what is missing (Debian 12 packages), builds, then runs the program or the tests.
#   ./build.sh run    build and start keyloft
#   ./build.sh test   build and run every test (headless unless a display is asked for)
set -euo pipefail
cd "$(dirname "$0")"

mode=${1:-run}
packages=(build-essential cmake ninja-build pkg-config qt6-base-dev libsqlite3-dev libsodium-dev
          libgtest-dev libgmock-dev libbenchmark-dev)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

build_type=${KEYLOFT_BUILD_TYPE:-RelWithDebInfo}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="$build_type" \
      -DKEYLOFT_WERROR="${KEYLOFT_WERROR:-OFF}" >/dev/null
cmake --build build --parallel

case "$mode" in
    run)  exec build/keyloft ;;
    test) QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} \
              ctest --test-dir build --output-on-failure --parallel "$(nproc)" ;;
    *)    echo "usage: $0 run|test" >&2; exit 2 ;;
esac
