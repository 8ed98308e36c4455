#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes packaging/marevo-main-window.png, the screenshot that the package and
# its AppStream metadata carry, anew: the window of build/marevo on a virtual
# display, with the sample telexes imported, the Default folder chosen and
# its newest telex shown. Look at the picture before committing it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_packages imagemagick xdotool
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2 --target marevo marevo-cli
scratch=/tmp/marevo-$$
rm -rf "$scratch"
trap 'rm -rf "$scratch"' EXIT
# The status line shows the work folder.
home=$scratch/Telexes
mkdir -p "$home" "$scratch/empty"
bash scripts/make-sample-telexes.sh "$scratch/drop" >/dev/null
MAREVO_HOME=$home build/marevo-cli import --from "$scratch/drop" >/dev/null
cat >"$scratch/take.sh" <<EOF
MAREVO_HOME=$home build/marevo /F:$scratch/empty &
window=\$!
sleep 4
xdotool mousemove 72 20 click 1; sleep 1    # the folder list: Default
xdotool key Down Return; sleep 1
xdotool mousemove 72 51 click 1; sleep 1    # the month list: All telexes
xdotool key Return; sleep 1
xdotool mousemove 60 85 click 1; sleep 1    # the newest telex
import -window root "$scratch/root.png"
kill \$window
EOF
xvfb-run -a -s "-screen 0 1280x900x24" bash "$scratch/take.sh"
# The window stands alone at the top left of a black screen.
convert "$scratch/root.png" -trim +repage packaging/marevo-main-window.png
identify packaging/marevo-main-window.png
