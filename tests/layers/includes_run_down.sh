#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every include runs down the layer table of src/layers.txt: a file of
# src/<layer> or tests/<layer> may include its own layer's headers and those
# of the layers below it, nothing else. Prints each include that runs up or
# sideways, and fails when there is one; a folder of src missing from the
# table fails too, so that a new layer is placed on purpose.
set -uo pipefail
cd "${1:-.}"
table=src/layers.txt
declare -A direct=() below=()
while IFS=: read -r layer uses; do
    layer=${layer//[[:space:]]/}
    [ -z "$layer" ] || [ "${layer:0:1}" = "#" ] && continue
    direct[$layer]=$uses
done <"$table"
# What a layer may use: the layers it names, and what each of those may use.
closure() {
    local layer=$1 used
    if [ -z "${below[$layer]+known}" ]; then
        below[$layer]=" "
        for used in ${direct[$layer]}; do
            if [ -z "${direct[$used]+placed}" ]; then
                echo "$table: $layer stands on $used, which is no layer of it"
                status=1
                continue
            fi
            closure "$used"
            below[$layer]+="$used ${below[$used]} "
        done
    fi
}
status=0
for layer in "${!direct[@]}"; do closure "$layer"; done
check() {  # folder, layer
    local dir=$1 layer=$2 allowed=" $2 ${below[$2]} " file line text used
    while IFS=: read -r file line text; do
        used=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^/"]+)\/.*/\1/' <<<"$text")
        if [[ "$allowed" != *" $used "* ]]; then
            echo "$file:$line: $layer includes $used: $text"
            status=1
        fi
    done < <(grep -rnE --include='*.cpp' --include='*.h' \
                 '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' "$dir")
}
for dir in src/*/; do
    layer=$(basename "$dir")
    if [ -z "${direct[$layer]+placed}" ]; then
        echo "src/$layer is no layer of the table in $table"
        status=1
        continue
    fi
    check "$dir" "$layer"
done
# The tests of a layer stand where its code does; other folders of tests
# (data, the fault build, fuzz targets, scripts) belong to no layer.
for dir in tests/*/; do
    layer=$(basename "$dir")
    [ -n "${direct[$layer]+placed}" ] && check "$dir" "$layer"
done
exit $status
