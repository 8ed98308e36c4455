#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package build-deb/marevo_<version>_amd64.deb (a plain
# optimised build of the programs, by debian/rules) and checks it with
# lintian, which must find no errors. Install it with
#     apt-get install ./build-deb/marevo_<version>_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
# dpkg-buildpackage also asks for build-essential, whatever debian/control says.
ensure_packages build-essential debhelper dpkg-dev lintian ninja-build
out=build-deb
version=$(dpkg-parsechangelog -S Version)
source=$out/marevo-$version
# dpkg-buildpackage builds inside the source tree and writes the package
# beside it: a copy of the checkout keeps both out of the checkout.
rm -rf "$out"
mkdir -p "$source"
tar -c --exclude-vcs --exclude='./build*' --exclude=./fuzz-corpus --exclude='./obj-*' . |
    tar -x -C "$source"
(cd "$source" && dpkg-buildpackage -us -uc -b -j2)
rm -rf "$source"
deb=$out/marevo_${version}_$(dpkg --print-architecture).deb
lintian --fail-on error "$out/marevo_${version}_$(dpkg --print-architecture).changes"
echo "Built $deb"
