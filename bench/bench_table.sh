#!/usr/bin/env bash
# Zarn Unit Table over COUNT unit files (10,000 unless set), each figure a ratio measured side by
# side in one run, medians of RUNS runs (5 unless set): opening the folder to the view's first
# paint against the bare Qt window's start-up plus cat of the same files, and with a computed
# column or the chart shown against without; the Write of every unit
# changed against zarn-unit import of the same change; and the peak memory against the bare
# window's, per unit; and the times of one bulk edit over every unit, its plan, undo and redo,
# and the chart's update after it against the table's. The
# files sit in a RAM-backed folder where there is one.
# Usage: bench_table.sh BENCH_FOLDER ZARN_UNIT SAMPLE_FILE
set -euo pipefail
bench=$(realpath "$1")
tool=$(realpath "$2")
sample=$(realpath "$3")
count=${COUNT:-10000}
runs=${RUNS:-5}
# shellcheck source=bench_common.sh
source "$(dirname "${BASH_SOURCE[0]}")/bench_common.sh"

ratio() { awk "BEGIN { printf \"%.2f\", ${median[$1]} / ${median[$2]} }"; }

files=(units/*.wsa)
bare_and_cat() { "$bench/bench_probe_bare" && cat "${files[@]}"; }
measure "bare window start-up plus cat (the floor)" bare_and_cat
measure "table: open to the first paint" "$bench/bench_probe_table" units
echo "open: $(ratio "table: open to the first paint" "bare window start-up plus cat (the floor)") times the floor (goal at most 1.5)"

measure "table: open, a computed column shown" "$bench/bench_probe_table" --column units
echo "computed column: $(ratio "table: open, a computed column shown" "table: open to the first paint") times without it (goal at most 1.1)"
measure "table: open with the chart shown" "$bench/bench_probe_table" --chart units
echo "chart: $(ratio "table: open with the chart shown" "table: open to the first paint") times without it (goal at most 1.5)"

echo "balance pass, every unit's Cost × 110 %: $("$bench/bench_probe_table" --adjust units)"
echo "its update, the table's against the chart's (goal at most 3 times): $("$bench/bench_probe_table" --chart-update units)"

# Every run changes every file: Cost goes from 300 to 301, then back, and so on.
"$tool" export "${files[@]}" -o all.csv
sed 's/\.wsa,300,/.wsa,301,/' all.csv >up.csv
cp all.csv down.csv
flip_import() {
    if [ -f .up ]; then rm .up; "$tool" import down.csv; else touch .up; "$tool" import up.csv; fi
}
flip_table() {
    if [ -f .up ]; then rm .up; "$bench/bench_probe_table" --write units 300
    else touch .up; "$bench/bench_probe_table" --write units 301; fi
}
measure "zarn-unit import, every file written" flip_import
rm -f .up
measure "table: Write, every unit changed" flip_table
echo "write: $(ratio "table: Write, every unit changed" "zarn-unit import, every file written") times import (goal at most 1.1)"

table_kib=$("$bench/bench_probe_table" units)
bare_kib=$("$bench/bench_probe_bare")
echo "peak memory: table $((table_kib / 1024)) MiB, bare window $((bare_kib / 1024)) MiB:" \
    "$(awk "BEGIN { printf \"%.2f\", ($table_kib - $bare_kib) / $count }") KiB a unit more (goal at most 2)"
