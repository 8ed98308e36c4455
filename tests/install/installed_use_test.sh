#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs Marevo into a scratch prefix and uses the installed marevo-cli as a
# user who can't write the program's folder: Telex.Ini must go to the user's
# config folder and the archive to the user's data folder (the XDG base
# directories, or ~/.config and ~/.local/share), and MAREVO_HOME still wins.
# Run by CTest with the build folder as argument.
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
for file in bin/marevo-cli share/doc/marevo/Marevo.html share/man/man1/marevo-cli.1; do
    [ -f "$prefix/$file" ] || fail "not installed: $file"
done
if [ -f "$build/marevo" ]; then
    desktop=$prefix/share/applications/example.marevo.Marevo.desktop
    metainfo=$prefix/share/metainfo/example.marevo.Marevo.metainfo.xml
    for file in bin/marevo share/man/man1/marevo.1 share/marevo/marevo-main-window.png \
                share/icons/hicolor/scalable/apps/marevo.svg \
                share/icons/hicolor/16x16/apps/marevo.png share/icons/hicolor/48x48/apps/marevo.png \
                share/icons/hicolor/256x256/apps/marevo.png; do
        [ -f "$prefix/$file" ] || fail "not installed: $file"
    done
    [ -f "$desktop" ] || fail "desktop entry not installed"
    [ -f "$metainfo" ] || fail "AppStream metadata not installed"
    grep -q '^Exec=marevo' "$desktop" || fail "desktop Exec"
    grep -q '^Categories=Office;' "$desktop" || fail "category"
    grep -q '<launchable type="desktop-id">example.marevo.Marevo.desktop</launchable>' \
        "$metainfo" || fail "AppStream launchable is not the desktop entry"
    if command -v desktop-file-validate >/dev/null; then
        desktop-file-validate "$desktop" || fail "desktop entry not valid"
    fi
    # Debian 12's validator fails on warnings too; infos are let through.
    if command -v appstreamcli >/dev/null; then
        appstreamcli validate --no-net "$metainfo" || fail "AppStream metadata not valid"
    fi
fi

# A user who can't write the program folder: as root, the user nobody; else
# this user with the program folder made read-only.
if [ "$(id -u)" -eq 0 ]; then
    as_user() { setpriv --reuid=65534 --regid=65534 --clear-groups -- "$@"; }
else
    chmod a-w "$prefix/bin"
    as_user() { "$@"; }
fi
mkdir -p "$scratch/drop" "$scratch/home" "$scratch/xdg"
printf 'ZCZC\r\nNOON POSITION 12N 045E\r\nNNNN\r\n' >"$scratch/drop/TLX0001.TXT"
chown -R 65534:65534 "$scratch/home" "$scratch/xdg" 2>/dev/null || true
cli=$prefix/bin/marevo-cli

# Before any import a reading command finds no archive, and makes nothing.
out=$(as_user env -u MAREVO_HOME -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$scratch/home" \
      "$cli" folders)
[ "$out" = "$(printf '0\t ! Search Result\t0\t0\n1\t '"'"'Default\t0\t0')" ] || fail "folders: $out"
[ -z "$(ls -A "$scratch/home")" ] || fail "a reading command made $(ls -A "$scratch/home")"

as_user env -u MAREVO_HOME -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$scratch/home" \
    "$cli" import --from "$scratch/drop" >/dev/null
[ -f "$scratch/home/.config/marevo/Telex.Ini" ] || fail "Telex.Ini not in ~/.config/marevo"
grep -q "noon position" "$scratch/home/.local/share/marevo/Default.Tx1" ||
    fail "archive not in ~/.local/share/marevo"
[ ! -e "$prefix/bin/Telex.Ini" ] || fail "Telex.Ini written into the program folder"

as_user env -u MAREVO_HOME XDG_CONFIG_HOME="$scratch/xdg/config" XDG_DATA_HOME="$scratch/xdg/data" \
    HOME="$scratch/home" "$cli" import --from "$scratch/drop" >/dev/null
[ -f "$scratch/xdg/config/marevo/Telex.Ini" ] || fail "XDG_CONFIG_HOME not used"
[ -f "$scratch/xdg/data/marevo/Default.Tx2" ] || fail "XDG_DATA_HOME not used"

mkdir -p "$scratch/home/own"
chown 65534:65534 "$scratch/home/own" 2>/dev/null || true
as_user env MAREVO_HOME="$scratch/home/own" HOME="$scratch/home" \
    "$cli" import --from "$scratch/drop" >/dev/null
[ -f "$scratch/home/own/Telex.Ini" ] && [ -f "$scratch/home/own/Default.Tx1" ] ||
    fail "MAREVO_HOME not used"
echo "installed use: ok"
