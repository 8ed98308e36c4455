#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes a few received-telex files, with last-modified times spread over two
# months, into the folder given (default /tmp/marevo-drop), to try Marevo with.
set -euo pipefail
drop=${1:-/tmp/marevo-drop}
mkdir -p "$drop"
ports=(ROTTERDAM SANTOS SINGAPORE DURBAN HOUSTON ANTWERP PIRAEUS FREMANTLE)
subjects=("ETA AND BUNKER REQUIREMENTS" "CREW CHANGE" "CARGO DOCUMENTS" "NOON REPORT"
          "WEATHER ROUTING ADVICE" "PORT AGENCY APPOINTMENT" "OWNERS INSTRUCTIONS"
          "SPARE PARTS DELIVERY")
for i in $(seq 0 11); do
    port=${ports[$((i % ${#ports[@]}))]}
    subject=${subjects[$((i % ${#subjects[@]}))]}
    day=$((1 + (i * 5) % 28))
    month=$((i < 6 ? 10 : 11))
    file="$drop/TLX$(printf '%04d' $((i + 1))).TXT"
    cat >"$file" <<TELEX
ZCZC MRV$((4100 + i))
TO: MASTER MV NORTHERN STAR
FM: OPERATIONS DEPT, $port
DATE: $(printf '%02d' $day).$(printf '%02d' $month).2026
SUBJ: $subject

GOOD DAY CAPTAIN,
PLEASE NOTE THAT AGENTS AT $port HAVE CONFIRMED BERTH FOR YOUR VESSEL.
KINDLY ADVISE ETA, DRAFT ON ARRIVAL AND REMAINING BUNKERS ON BOARD.
ANY CREW MATTERS TO BE FORWARDED TO THE MANNING OFFICE IN DUE COURSE.

BRGDS
OPERATIONS
NNNN
TELEX
    touch -d "2026-$(printf '%02d' $month)-$(printf '%02d' $day) $((8 + i % 10)):$((10 + i * 3)):00" "$file"
done
printf 'EGC SAFETY NET BROADCAST - NAVAREA I\r\n' >"$drop/EGC0001.TXT"
echo "$(ls "$drop" | wc -l) files in $drop"
