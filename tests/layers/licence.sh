#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Marevo is free software under the GPL, version 3 or later, and every place
# a user, a packager or a tool looks for the licence says so: the LICENSE
# text, the SPDX line in the first comment of each source file,
# debian/copyright in the machine-readable format, the AppStream data and the
# About window's text.
# Prints what is missing, and fails when anything is.
set -uo pipefail
cd "${1:-.}"
status=0
fail() { echo "$*"; status=1; }

grep -q 'GNU GENERAL PUBLIC LICENSE' LICENSE 2>/dev/null && grep -q 'Version 3, 29 June 2007' LICENSE ||
    fail "LICENSE does not hold the text of the GPL, version 3"

spdx='SPDX-License-Identifier: GPL-3.0-or-later'
while IFS= read -r file; do
    # The first comment: the lines up to the first one that isn't a comment
    # (a shebang line before it is no part of it).
    first=$(awk 'NR == 1 && /^#!/ { next } /^(\/\/|#)/ { print; next } { exit }' "$file")
    grep -qF "$spdx" <<<"$first" || fail "$file: no '$spdx' in its first comment"
done < <(git ls-files 2>/dev/null | grep -E '\.(cpp|h|sh|py|cmake)$|(^|/)CMakeLists\.txt$|^\.ci/run$' |
    grep -v '^tests/data/' || find src tests bench scripts -name '*.cpp' -o -name '*.h' -o -name '*.sh')

grep -q '^License: GPL-3.0-or-later$' debian/copyright &&
    grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' debian/copyright ||
    fail "debian/copyright does not name GPL-3.0-or-later in the machine-readable format"
grep -q '<project_license>GPL-3.0-or-later</project_license>' packaging/*.metainfo.xml ||
    fail "the AppStream data has no project_license GPL-3.0-or-later"
grep -q 'GNU General Public License, version 3 or later' src/gui/AboutDialog.cpp ||
    fail "the About window doesn't name the licence"
exit $status
