#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Records what a marevo-cli does over a fixed walk through an archive: every
# command's standard output, standard error and exit status, and a hash of
# every file of the program folder (Telex.Ini and the work folder) after each
# command. Run it with the binary from before a change and with the one after,
# into two folders, and compare them with diff -r: a change that should keep
# the behaviour must show no difference.
#
#     bash scripts/same-behaviour.sh /tmp/before/marevo-cli /tmp/walk-before
#     bash scripts/same-behaviour.sh build/marevo-cli /tmp/walk-after
#     diff -r /tmp/walk-before /tmp/walk-after
#
# The walk uses the sample telexes of scripts/make-sample-telexes.sh and a
# generated drop of a few thousand telexes (GENERATED=N, default 3000).
set -uo pipefail
if [ $# -ne 2 ]; then
    echo "usage: $0 MAREVO-CLI OUTPUT-FOLDER" >&2
    exit 2
fi
cli=$(realpath "$1")
out=$(realpath -m "$2")
here=$(cd "$(dirname "$0")" && pwd)
generated=${GENERATED:-3000}
scratch=$(mktemp -d "/tmp/marevo-same-$$.XXXXXX")
trap 'chmod -R u+w "$scratch"; rm -rf "$scratch"' EXIT
rm -rf "$out"
mkdir -p "$out"

# Dates and names the program shows do not depend on who runs it where.
export TZ=Europe/Berlin LC_ALL=C.UTF-8

step=0
# run NAME ARGS...: one command, in the program folder $home, recorded.
run() {
    local name=$1
    shift
    step=$((step + 1))
    local tag
    tag=$(printf '%03d-%s' "$step" "$name")
    (cd "$scratch" && MAREVO_HOME="$home" "$cli" "$@" >"$out/$tag.out" 2>"$out/$tag.err")
    echo $? >"$out/$tag.status"
    # Temporary paths differ from run to run; the program's own text does not.
    sed -i "s|$scratch|SCRATCH|g" "$out/$tag.out" "$out/$tag.err"
    # The lock file holds the process id of its last holder.
    (cd "$home" && find . -type f ! -name Marevo.lock -print0 | sort -z | xargs -0 -r sha256sum) \
        >"$out/$tag.files"
    (cd "$home" && find . -type f ! -name Marevo.lock -printf '%p %s\n' | sort) >>"$out/$tag.files"
}

# sum FILE NAME: the hash of a file written outside the program folder.
sum() {
    if [ -f "$1" ]; then sha256sum <"$1"; else echo "no file"; fi >"$out/$(printf '%03d' "$step")-$2.sum"
}

# The sample drop, then a large generated one.
bash "$here/make-sample-telexes.sh" "$scratch/drop-samples" >/dev/null
python3 - "$scratch/drop-large" "$generated" <<'PY'
import os, sys
drop, count = sys.argv[1], int(sys.argv[2])
os.makedirs(drop, exist_ok=True)
ports = ["ROTTERDAM", "SANTOS", "SINGAPORE", "DURBAN", "HOUSTON", "ANTWERP", "PIRAEUS"]
subjects = ["ETA AND BUNKERS", "CREW CHANGE", "CARGO DOCUMENTS", "NOON REPORT",
            "WEATHER ROUTING", "OWNERS INSTRUCTIONS", "SPARE PARTS", "WEATHER FORECAST"]
base = 1767225600  # 2026-01-01 00:00 UTC
for i in range(count):
    when = base + i * 3607
    port, subject = ports[i % len(ports)], subjects[(i * 3) % len(subjects)]
    lines = [f"ZCZC MRV{10000 + i}", "TO: MASTER MV NORTHERN STAR", f"FM: AGENTS {port}",
             f"SUBJ: {subject}", ""]
    for k in range(3 + i % 9):
        lines.append(f"LINE {k} OF TELEX {i} ABOUT {subject} AT {port} BUNKERS {i % 13}")
    lines += ["", "BRGDS", "NNNN", ""]
    if i % 97 == 1:  # some pairs arrive at the same time
        when = previous
    name = os.path.join(drop, f"T{i:05d}.TXT")
    with open(name, "wb") as f:
        f.write("\r\n".join(lines).encode("cp1252"))
    os.utime(name, (when, when))
    previous = when
with open(os.path.join(drop, "EGC0002.TXT"), "wb") as f:
    f.write(b"EGC SAFETY NET BROADCAST - NAVAREA II\r\n")
PY

home=$scratch/home
mkdir -p "$home"
run help --help
run folders-empty folders
run import-samples import --from "$scratch/drop-samples"
run folders folders
run list list 1
run show show 1 0
run show-missing show 1 9999
run search search 1 bunkers
run new-folder new-folder "weather reports"
run new-folder-again new-folder "Weather Reports"
run set-rules set-rules "Weather Reports" weather "" forecast ""
run new-folder-crew new-folder crew
run set-rules-crew set-rules Crew crew "" "" "weather"
run rules rules
run import-large import --from "$scratch/drop-large"
run folders-large folders
run list-large-1 list 1
run list-large-2 list 2
run list-large-3 list 3
run filter-dry filter 1 --dry-run
run set-rules-narrow set-rules "Weather Reports" forecast "" "" ""
run filter filter 1
run folders-filtered folders
run rename-folder rename-folder Crew Crew-Change
run rules-renamed rules
run search-large search 1 "spare parts"
run xsearch xsearch 'bunkers OR eta' --all
run xsearch-list list 0
run xsearch-dates xsearch --from 2026-02-01 --to 2026-02-28 '' 1
run xsearch-none xsearch 'nosuchword' --all
run xsearch-bad xsearch --from 2026-13-01 '' 1
run delete-result delete 0 "$(head -1 "$out"/*-xsearch-list.out | cut -f1)"
run delete delete 1 3
run delete-missing delete 1 99999
run move move 1 2 "Weather Reports"
run move-back move 3 0 1
run move-same move 2 0 2
run duplicates duplicates 1
run duplicates-2 duplicates 2
run check check
for format in pdf text mbox csv; do
    run "export-$format" export 1 "$scratch/export.$format" "--$format" --force
    sum "$scratch/export.$format" "export-$format"
done
run export-month export 2 "$scratch/month.csv" --csv --month 2026-03
sum "$scratch/month.csv" month
run export-exists export 1 "$scratch/export.csv" --csv
# Paths given relative to where marevo-cli runs.
run import-relative import --from drop-samples
run export-relative export 1 relative.csv --csv
sum "$scratch/relative.csv" relative
run restore restore 3
run restore-none restore 2
run wrong-use list
run wrong-folder list "no such folder"

# Damage: a folder's index cut short, a record pointing past its data file,
# and a work folder that can't be written.
work=$(cd "$home" && find . -name '*.Tx2' | sort | sed -n 2p)
if [ -n "$work" ]; then
    head -c 10 "$home/$work" >"$scratch/cut" && cat "$scratch/cut" >"$home/$work"
fi
run folders-damaged folders
run check-damaged check
run import-damaged import --from "$scratch/drop-samples"
data=$(cd "$home" && find . -name 'Default.Tx1' | head -1)
if [ -n "$data" ]; then
    head -c 300 "$home/$data" >"$scratch/cut" && cat "$scratch/cut" >"$home/$data"
fi
run list-short-data list 1
run check-short-data check
run duplicates-short-data duplicates 1
chmod -R a-w "$home"
run folders-read-only folders
run import-read-only import --from "$scratch/drop-samples"
run delete-read-only delete 1 0
chmod -R u+w "$home"
echo "$step commands recorded in $out"
