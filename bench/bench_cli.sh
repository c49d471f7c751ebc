#!/usr/bin/env bash
# zarn-unit over many files against the floor that cat sets by reading the same files: export of
# COUNT unit files (10,000 unless set), import of the CSV unchanged (every file read and checked,
# none written), and import with every Cost changed (every file staged, then renamed). Each is
# timed RUNS times (5 unless set); the medians and their ratios to cat's are printed. Then the
# peak memory of an import of a MEMORY_ROWS-row sheet (100,000 unless set), unchanged and with
# every file written, with GNU time. The files sit in a RAM-backed folder where there is one, so
# that the disk's sync does not count.
# Usage: bench_cli.sh ZARN_UNIT SAMPLE_FILE
set -euo pipefail
tool=$(realpath "$1")
sample=$(realpath "$2")
count=${COUNT:-10000}
runs=${RUNS:-5}
# shellcheck source=bench_common.sh
source "$(dirname "${BASH_SOURCE[0]}")/bench_common.sh"

files=(units/*.wsa)
measure "cat (the floor)" cat "${files[@]}"
measure "export" "$tool" export "${files[@]}" -o all.csv
measure "import, nothing changed" "$tool" import all.csv
# Every run changes every file: Cost goes from 300 to 301, then back, and so on.
sed 's/\.wsa,300,/.wsa,301,/' all.csv >up.csv
sed 's/\.wsa,300,/.wsa,300,/' all.csv >down.csv
flip() {
    if [ -f .up ]; then rm .up; "$tool" import down.csv; else touch .up; "$tool" import up.csv; fi
}
measure "import, every file written" flip

floor=${median["cat (the floor)"]}
for name in "export" "import, nothing changed" "import, every file written"; do
    printf '%-34s %10.2f times cat\n' "$name" "$(awk "BEGIN { print ${median[$name]} / $floor }")"
done

# A balance pass as a patch: a mod with a tenth of the units' Cost changed, the patch made from
# the game to the mod against diff of the same two folders, and the patch applied (and taken
# back, every other run) against import of a sheet with the same changes (and its way back).
cp -r units game
cp -r units mod
sed -n '1p; 2~10p' all.csv | sed 's#^units/#mod/#; s/\.wsa,300,/.wsa,330,/' >mod.csv
"$tool" import mod.csv >/dev/null
sed -n '1p; 2~10p' all.csv | sed 's#^units/#game/#; s/\.wsa,300,/.wsa,330,/' >tenth-up.csv
sed -n '1p; 2~10p' all.csv | sed 's#^units/#game/#' >tenth-down.csv
diff_folders() { "$tool" diff game mod || [ $? -eq 1 ]; }
measure "diff of two folders" diff_folders
measure "diff --patch of the same folders" "$tool" diff --patch game mod -o mod.zup
patch_flip() {
    if [ -f .applied ]; then rm .applied; "$tool" apply --reverse mod.zup game
    else touch .applied; "$tool" apply mod.zup game; fi
}
import_flip() {
    if [ -f .imported ]; then rm .imported; "$tool" import tenth-down.csv
    else touch .imported; "$tool" import tenth-up.csv; fi
}
measure "apply of the patch (a tenth changed)" patch_flip
[ ! -f .applied ] || { rm .applied; "$tool" apply --reverse mod.zup game >/dev/null; }
measure "import of the same changes" import_flip
printf '%-34s %10.2f times diff\n' "diff --patch" \
    "$(awk "BEGIN { print ${median["diff --patch of the same folders"]} / ${median["diff of two folders"]} }")"
printf '%-34s %10.2f times import\n' "apply" \
    "$(awk "BEGIN { print ${median["apply of the patch (a tenth changed)"]} / ${median["import of the same changes"]} }")"

# Three mods merged: each a copy of the game with a tenth of the units changed, a tenth of its
# own and a field of its own, so that nothing conflicts, merged into a fresh copy of the game
# (made before each run and not timed, by measure's prepare), against the floor of reading every input folder with
# cat and importing the merged result's sheet into a fresh copy.
# The game made again from the sample: the passes above left units/ and game/ changed.
rm -rf game
mkdir game
(cd units && ls) | sed 's#^#game/#' | xargs -n 500 sh -c 'tee "$@" <"$0" >/dev/null' "$sample"
"$tool" export game/*.wsa -o game.csv
for mod in 1 2 3; do
    cp -r game "mod$mod"
done
# The rows of a tenth each: units 1, 11, 21, ... for the first mod, 2, 12, ... for the second.
sed -n '1p; 2~10p' game.csv | sed 's#^game/#mod1/#; s/\.wsa,300,/.wsa,330,/' >mod1.csv
sed -n '1p; 3~10p' game.csv | sed 's#^game/#mod2/#; s/\.wsa,300,\([0-9]*\),/.wsa,300,7,/' >mod2.csv
sed -n '1p; 4~10p' game.csv | sed 's#^game/#mod3/#; s/\.wsa,300,/.wsa,310,/' >mod3.csv
for mod in 1 2 3; do
    "$tool" import "mod$mod.csv" >/dev/null
done
{
    sed -n '1p; 2~10p' game.csv | sed 's#^game/#into/#; s/\.wsa,300,/.wsa,330,/'
    sed -n '3~10p' game.csv | sed 's#^game/#into/#; s/\.wsa,300,\([0-9]*\),/.wsa,300,7,/'
    sed -n '4~10p' game.csv | sed 's#^game/#into/#; s/\.wsa,300,/.wsa,310,/'
} >merged.csv
inputs=(game/*.wsa mod1/*.wsa mod2/*.wsa mod3/*.wsa)
measure "cat of the game and three mods" cat "${inputs[@]}"
prepare="rm -rf into && cp -r game into"
measure "import of the merged sheet" "$tool" import merged.csv
measure "merge of three mods (a tenth each)" "$tool" merge game mod1 mod2 mod3 --into into -o merged.zup 2>/dev/null
prepare=
"$tool" merge game mod1 mod2 mod3 --into game --dry-run -o merged.zup
printf '%-34s %10.2f times cat + import\n' "merge" \
    "$(awk "BEGIN { print ${median["merge of three mods (a tenth each)"]} / (${median["cat of the game and three mods"]} + ${median["import of the merged sheet"]}) }")"

# Peak memory over many rows: the sheet is built from one exported row, the files with tee, 500
# at a time, since that many names pass no command line.
rows=${MEMORY_ROWS:-100000}
mkdir many
seq -f "many/u%06g.wsa" 1 "$rows" >many.list
xargs -n 500 -a many.list sh -c 'tee "$@" <"$0" >/dev/null' "$sample"
"$tool" export many/u000001.wsa >one.csv
{
    head -n 1 one.csv
    awk -v row="$(tail -n 1 one.csv | cut -d, -f2- | tr -d '\r')" '{ printf "%s,%s\r\n", $0, row }' many.list
} >many.csv
sed 's/\.wsa,300,/.wsa,301,/' many.csv >many-up.csv
peak() {
    local name=$1
    shift
    local start
    start=$(now)
    /usr/bin/time -f '%M' -o peak.txt "$@" >/dev/null
    printf '%-34s %7d MiB %10.1f s\n' "$name" "$(( $(cat peak.txt) / 1024 ))" \
        "$(awk "BEGIN { print ($(now) - $start) / 1e9 }")"
}
echo "Peak memory, $rows rows:"
peak "import, nothing changed" "$tool" import many.csv
peak "import, every file written" "$tool" import many-up.csv
