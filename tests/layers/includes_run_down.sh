#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The layers of src, from the ground up: a file may include its own folder's
# headers and those of the layers this table lets it use, nothing else. The
# logic layers of one floor (import and rules, or search and export) never
# include each other, and nothing below the widgets includes one.
# Prints each include that runs up or sideways, and fails when there is one;
# a folder of src missing from the table fails too, so that a new layer is
# placed on purpose.
set -uo pipefail
cd "${1:-.}"
declare -A uses=(
    [core]=""
    [store]="core"
    [append]="core store"
    [import]="core store append"
    [rules]="core store append"
    [search]="core store"
    [duplicates]="core store"
    [export]="core store"
    [session]="core store"
    [cli]="core store append import rules search duplicates export session"
    [gui]="core store append import rules search duplicates export session"
    [app]="core store append import rules search duplicates export session cli gui"
)
status=0
for dir in src/*/; do
    layer=$(basename "$dir")
    if [ -z "${uses[$layer]+placed}" ]; then
        echo "src/$layer is no layer of the table in $0"
        status=1
        continue
    fi
    allowed=" $layer ${uses[$layer]} "
    while IFS=: read -r file line text; do
        used=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^/"]+)\/.*/\1/' <<<"$text")
        if [[ "$allowed" != *" $used "* ]]; then
            echo "$file:$line: $layer includes $used: $text"
            status=1
        fi
    done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' "$dir")
done
exit $status
