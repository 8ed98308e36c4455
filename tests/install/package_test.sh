#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Unpacks the Debian package into a scratch root and uses the marevo-cli it
# installs: its version is the package's, and it imports the sample telexes
# and lists them. Checks that the package holds the window and its desktop
# files, and that its dependencies were computed from the programs' libraries.
# Run by scripts/test.sh after scripts/package.sh, with the package as argument.
set -euo pipefail
deb=$(realpath "$1")
scratch=$(mktemp -d "/tmp/marevo-package-$$.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
root=$scratch/root
dpkg -x "$deb" "$root"

fail() { echo "FAIL: $*" >&2; exit 1; }
for file in usr/bin/marevo usr/bin/marevo-cli \
            usr/share/applications/example.marevo.Marevo.desktop \
            usr/share/metainfo/example.marevo.Marevo.metainfo.xml \
            usr/share/marevo/marevo-main-window.png \
            usr/share/icons/hicolor/scalable/apps/marevo.svg \
            usr/share/icons/hicolor/48x48/apps/marevo.png \
            usr/share/man/man1/marevo.1.gz usr/share/man/man1/marevo-cli.1.gz \
            usr/share/doc/marevo/Marevo.html usr/share/doc/marevo/copyright; do
    [ -f "$root/$file" ] || fail "not in the package: $file"
done
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libqt6widgets6; do
    [[ $depends == *"$library "* ]] || fail "no dependency on $library: $depends"
done
desktop-file-validate "$root/usr/share/applications/example.marevo.Marevo.desktop" ||
    fail "desktop entry not valid"
# The metadata with the desktop entry it names; Debian 12's validator fails
# on warnings too.
appstreamcli validate-tree --no-net "$root" || fail "AppStream metadata not valid"

cli=$root/usr/bin/marevo-cli
version=$(dpkg-deb -f "$deb" Version)
[ "$("$cli" --version)" = "marevo-cli $version" ] || fail "--version: $("$cli" --version)"

# The sample telexes: twelve for the default folder and one that the import
# leaves alone.
bash "$(dirname "$0")/../../scripts/make-sample-telexes.sh" "$scratch/drop" >/dev/null
mkdir "$scratch/home"
export MAREVO_HOME=$scratch/home
"$cli" import --from "$scratch/drop" >/dev/null || fail "import"
out=$("$cli" folders)
[ "$out" = "$(printf '0\t ! Search Result\t0\t0\n1\t '"'"'Default\t12\t4424')" ] ||
    fail "folders: $out"
# Newest first: the sample's last telex, of 28 November.
out=$("$cli" list 1)
[ "$(wc -l <<<"$out")" -eq 12 ] && [[ $(head -1 <<<"$out") == *"28 Nov 2026"* ]] ||
    fail "list: $out"
echo "package: ok"
