#!/usr/bin/env bash
# Builds Marevo and runs every test: the whole build, then the archive library
# again under AddressSanitizer and UndefinedBehaviorSanitizer, a plain Release
# build of the programs as a packager makes it, then cross built for Windows
# and run under wine (windows-check.sh). Warnings are errors but in the
# Release build. Every build uses Ninja; the main and the sanitizer builds
# link with mold (configure_build in deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_packages
configure_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMAREVO_WERROR=ON -DMAREVO_LINKER=mold
cmake --build build -j2
(cd build && ctest --output-on-failure -j2 --timeout 600)
configure_build build-asan -DCMAKE_BUILD_TYPE=Debug -DMAREVO_WERROR=ON -DMAREVO_SANITIZE=ON \
    -DMAREVO_GUI=OFF -DMAREVO_BENCH=OFF -DMAREVO_LINKER=mold
cmake --build build-asan -j2 --target marevo_core_tests marevo-cli
(cd build-asan && ctest --output-on-failure -j2 --timeout 600)
# A packager's plain Release build (-O3, warnings not errors) must compile.
configure_build build-release -DCMAKE_BUILD_TYPE=Release -DMAREVO_BENCH=OFF
cmake --build build-release -j2 --target marevo marevo-cli
bash scripts/windows-check.sh
