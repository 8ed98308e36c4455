#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The crash-point test (tests/cli/crash_points_test.cpp) on an archive whose
# default folder also holds 20,000 generated telexes: every writing command cut
# off at every step, by a crash and by a failure. Slow (hours on a small
# machine), so not part of test.sh. Arguments go to the test program, e.g.
# --gtest_filter='*CrashPoints*/filter' for one command;
# MAREVO_CRASH_POINTS_TELEXES changes the number.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2 --target marevo_cli_tests
MAREVO_CRASH_POINTS_TELEXES=${MAREVO_CRASH_POINTS_TELEXES:-20000} \
    build/marevo_cli_tests --gtest_filter="*CrashPointsTest*" "$@"
