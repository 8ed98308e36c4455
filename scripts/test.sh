#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Marevo and runs every test: the whole build, then the archive library
# again under AddressSanitizer and UndefinedBehaviorSanitizer, the Debian
# package (a packager's optimised build, checked by lintian, unpacked into a
# scratch root and used), then cross built for Windows and run under wine
# (windows-check.sh), beside the package. Warnings are errors but in the
# package build. Every build uses Ninja; the main and the sanitizer builds
# link with mold (configure_build in deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_packages
configure_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMAREVO_WERROR=ON -DMAREVO_LINKER=mold
cmake --build build -j2
(cd build && ctest --output-on-failure -j2 --timeout 600)
# The crash-point tests start marevo-cli some thousands of times; a program
# that isn't position independent starts a third faster under the sanitizers
# (no relocations of its 36 MB), and three at a time keep both cores busy
# while each waits for its children.
configure_build build-asan -DCMAKE_BUILD_TYPE=Debug -DMAREVO_WERROR=ON -DMAREVO_SANITIZE=ON \
    -DMAREVO_GUI=OFF -DMAREVO_BENCH=OFF -DMAREVO_LINKER=mold -DCMAKE_EXE_LINKER_FLAGS=-no-pie
cmake --build build-asan -j2 --target marevo_logic_tests marevo-cli
(cd build-asan && ctest --output-on-failure -j3 --timeout 600)
# A packager's plain optimised build (warnings not errors) must compile: the
# Debian package, checked by lintian, then unpacked and used. Beside it the
# Windows check: after their builds both run on one core for a good while
# (the package's tools and lintian, wine), and side by side they keep both
# busy. Their packages come first, as one apt runs at a time.
ensure_packages build-essential debhelper dpkg-dev lintian g++-mingw-w64-x86-64-posix wine64 wine
windows_log=build/windows-check.log  # build/ is the main build's
bash scripts/windows-check.sh >"$windows_log" 2>&1 &
windows=$!
# Its report follows the package's, and a failed package waits for it too.
finish_windows() {
    local status=0
    wait "$windows" || status=$?
    cat "$windows_log"
    return "$status"
}
trap 'finish_windows || true' EXIT
bash scripts/package.sh
bash tests/install/package_test.sh build-deb/marevo_*_amd64.deb
trap - EXIT
finish_windows || { echo "test.sh: windows-check.sh failed" >&2; exit 1; }
