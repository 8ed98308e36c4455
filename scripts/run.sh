#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Marevo and starts it. Extra arguments go to the program (e.g. /F:/path).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_packages
configure_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j2 --target marevo marevo-cli
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: starting Marevo on a virtual one (xvfb-run)."
    exec xvfb-run -a build/marevo "$@"
fi
exec build/marevo "$@"
