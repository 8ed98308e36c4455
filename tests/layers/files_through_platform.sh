#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every file and folder of the program is written, renamed, removed, linked,
# copied, resized or made through the platform layer (src/core/Platform*),
# where the crash and failure tests see each step; and no program sets their
# hook.
# Prints each line that goes past the layer, and fails when there is one.
set -uo pipefail
cd "${1:-.}"
calls='(filesystem|fs)::(rename|remove|remove_all|copy|copy_file|copy_symlink|create_hard_link'
calls+='|create_symlink|create_directory_symlink|create_directory|create_directories'
calls+='|resize_file|permissions)'
system='(^|[^A-Za-z0-9_])(std)?::(rename|remove|unlink|unlinkat|renameat|truncate|ftruncate'
system+='|link|linkat|mkdir|rmdir|fsync|fdatasync) *\('
streams='std::(o|)fstream|[^A-Za-z0-9_]fopen *\('
found=$(grep -rnE "$calls *\(|$system|$streams|SetFileStepHookForTests" src | grep -v '^src/core/Platform')
if [ -n "$found" ]; then
    echo "File-system steps past the platform layer:"
    echo "$found"
    exit 1
fi
