# What the command-line and table benchmarks share, sourced by both: a RAM-backed work folder
# (where there is one) with COUNT copies of the sample in units/, removed on exit, and
# measure NAME COMMAND..., which runs the command RUNS times and prints and keeps its median.
# Needs: sample, count, runs.
base=/dev/shm
[ -d "$base" ] && [ -w "$base" ] || base=${TMPDIR:-/tmp}
work=$(mktemp -d "$base/zarn-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/units"
for i in $(seq -w 1 "$count"); do
    cp "$sample" "$work/units/unit$i.wsa"
done
cd "$work"

now() { date +%s%N; }
declare -A median
# With prepare set, its command runs before each run, outside the time.
measure() {
    local name=$1
    shift
    local times=()
    for _ in $(seq "$runs"); do
        [ -z "${prepare:-}" ] || eval "$prepare"
        local start
        start=$(now)
        "$@" >/dev/null
        times+=($(( ($(now) - start) / 1000 )))
    done
    median[$name]=$(printf '%s\n' "${times[@]}" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
    printf '%-44s %10.1f ms\n' "$name" "$(awk "BEGIN { print ${median[$name]} / 1000 }")"
}
