#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cross builds the archive library, marevo-cli and the test programs of the
# Qt-free layers for Windows with MinGW-w64 (build-windows), runs each test
# program once under wine, and runs one marevo-cli session on the same
# received files under Linux and under wine: what the program prints and the
# archive files it writes must be the same bytes. Called at the end of
# test.sh; uses build/marevo-cli when it is there.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
started=$SECONDS
phase() { echo "windows-check: $1 ($((SECONDS - started)) s)"; }
ensure_packages g++-mingw-w64-x86-64-posix wine64 wine
phase "packages there"

# One zone for both sides: telex dates come from the files' local times.
# Wine spells Windows file names in the locale's character set: UTF-8.
export TZ=UTC LC_ALL=C.UTF-8
export WINEPREFIX="$PWD/build-windows/wine" WINEDEBUG=-all

# -O2 without debug information: with it the statically linked .exe files
# are ten times the size, and compiling and linking them takes twice as long.
configure_build build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DMAREVO_WERROR=ON \
    -DMAREVO_GUI=OFF -DMAREVO_BENCH=OFF
cmake --build build-windows -j2 --target marevo_logic_tests marevo-cli
phase "built"

# Wine's own programs (wineboot, services, device drivers, explorer) start
# with the first program of a wine session, and once more with the next
# program whenever the server has ended in between, which it does as soon as
# the last program ends: then every command of the check started them anew,
# and they wrote their messages, and their crashes, into that command's
# standard error. One server, kept for the whole check, starts them once and
# their output goes to wine.log; a command's standard error is its own.
wine_log="$PWD/build-windows/wine.log"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >"$wine_log" 2>&1
    wineserver -w  # the new prefix is complete when its server has ended
    phase "wine prefix made"
fi
wineserver -p
trap 'wineserver -k' EXIT
wineboot >>"$wine_log" 2>&1
(cd build-windows && ctest --output-on-failure --timeout 600)
phase "layer tests passed under wine"

if [ ! -x build/marevo-cli ]; then
    configure_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build build -j2 --target marevo-cli
fi

# --- the same session on both systems -----------------------------------------
trip="$PWD/build-windows/roundtrip"
rm -rf "$trip"
drop="$trip/drop"
bash scripts/make-sample-telexes.sh "$drop" >/dev/null
# CR LF, Windows-1252 letters (é, the euro sign) and a NUL, as terminals write them.
printf 'ZCZC\r\nCAF\xc9 AU LAIT FOR THE CREW: 12 \x80\r\nNNNN\r\n' >"$drop/TLX0100.TXT"
printf 'NOON REPORT\r\nPOS 12N 045E\x00 SPEED 12\r\n' >"$drop/TLX0101.TXT"
printf 'ok' >"$drop/TLX0102.TXT"  # too short to be a telex
touch -d "2026-11-30 23:59:59" "$drop/TLX0100.TXT" "$drop/TLX0101.TXT"
touch -d "2026-12-01 00:00:00" "$drop/TLX0102.TXT"

for file in "$drop"/*; do
    mkdir -p "$trip/one/$(basename "$file")"
    cp -p "$file" "$trip/one/$(basename "$file")/"
done

lp() {
    local LC_ALL=C  # lengths in bytes
    printf "\\x$(printf %02x $((${#1} & 255)))\\x$(printf %02x $((${#1} >> 8)))%s" "$1"
}
int32() {
    printf "$(printf '\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)) $((($1 >> 16) & 255)) \
                                $((($1 >> 24) & 255)))"
}
# An empty folder as the archive lays out its index: a 127-byte header, the
# folder record at position 128, one empty record of 41 bytes.
empty_index() {  # index name, folder name, data name, rule
    local LC_ALL=C  # lengths in bytes
    local record=$((4 + 16 + ${#1} + ${#2} + ${#3} + ${#4}))
    printf 'TlxIx0\0\0\0'; int32 -1; int32 0; int32 128; int32 0; int32 $((128 + record))
    head -c 98 /dev/zero
    int32 0
    for text in "$1" "$2" "$3" "$4" "" "" "" ""; do lp "$text"; done
    head -c 41 /dev/zero
}

# A folder named "Café" with a rule: its files are named in Windows-1252,
# which Linux keeps as bytes and Windows spells in Unicode (UTF-8 under wine).
for side in linux windows; do
    mkdir -p "$trip/$side/home" "$trip/$side/work"
    [ $side = linux ] && cafe=$'Caf\xe9' || cafe='Café'
    empty_index $'Caf\xe9.Tx2' $'Caf\xe9' $'Caf\xe9.Tx1' 'caf' >"$trip/$side/work/$cafe.Tx2"
    : >"$trip/$side/work/$cafe.Tx1"
done

session() {  # side, program
    local side=$1 cli=$2 out="$trip/$1/out"
    mkdir -p "$out"
    run() {  # name of the output, arguments
        local name=$1 status=0
        shift
        (cd "$trip/$side" && MAREVO_HOME="$trip/$side/home" $cli --work "$trip/$side/work" "$@" \
            >"$out/$name.stdout" 2>"$out/$name.stderr") || status=$?
        echo "$status" >"$out/$name.status"
    }
    # One file a run, in one order: a run takes the files in the order the
    # directory lists them, which is the file system's own.
    for one in "$trip/one/"*; do run "import-$(basename "$one")" import --from "$one"; done
    run import-again import --from "$drop"  # nothing new
    run folders folders
    run list-1 list 1
    run list-2 list 2
    run show-1-0 show 1 0
    run show-1-12 show 1 12
    run show-2-0 show 2 0
    run search-bunker search 1 bunker
    run search-noon search 1 'noon report'
    run search-lait search 2 lait
    run search-none search 1 harbour
    run show-wrong show 1 99
}
session linux "$PWD/build/marevo-cli"
session windows "wine $PWD/build-windows/marevo-cli.exe"
phase "marevo-cli session run under Linux and wine"

# A crash leaves wine's report on the crashed command's standard error, and
# may leave status 0.
if grep -l '^wine: Unhandled' "$trip/windows/out/"*.stderr >&2; then
    echo "windows-check: marevo-cli crashed under wine running the commands above" >&2
    exit 1
fi

grep -q $'^2\tCaf\xc3\xa9\t1\t' "$trip/linux/out/folders.stdout" ||
    { echo "windows-check: the folder Café got no telexes" >&2; exit 1; }
# Standard output carries bytes (show prints a telex as stored) and must be
# the same; messages on standard error are text, which Windows ends in CR LF.
for file in "$trip/linux/out/"*; do
    other="$trip/windows/out/$(basename "$file")"
    case $file in
        *.stderr) diff "$file" <(tr -d '\r' <"$other") ;;
        *) cmp "$file" "$other" ;;
    esac
done
[ "$(ls "$trip/linux/work" | wc -l)" = "$(ls "$trip/windows/work" | wc -l)" ] ||
    { echo "windows-check: the work folders hold different files" >&2; exit 1; }
for file in "$trip/linux/work/"*; do
    name=$(basename "$file")
    # The lock file names the process that last held it: no two runs agree.
    [ "$name" = Marevo.lock ] && continue
    [ "$name" = $'Caf\xe9.Tx1' ] && other='Café.Tx1' || other=$name
    [ "$name" = $'Caf\xe9.Tx2' ] && other='Café.Tx2'
    cmp "$file" "$trip/windows/work/$other"
done
phase "outputs and archive files are the same bytes"
