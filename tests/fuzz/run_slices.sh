#!/usr/bin/env bash
# Runs a fuzz target for SECONDS in slices of at most 20 seconds, so that a run of a minute says
# how far it is as it goes: libFuzzer itself prints only at powers of two of its inputs. Each
# slice starts from the corpus the last one grew; any slice that fails ends the run with its
# status.
#   run_slices.sh SECONDS TARGET [LIBFUZZER_ARGUMENTS...]
set -u
seconds=$1 target=$2
shift 2
done_seconds=0 inputs=0
while [ "$done_seconds" -lt "$seconds" ]; do
    slice=$((seconds - done_seconds < 20 ? seconds - done_seconds : 20))
    log=$(mktemp)
    "$target" -max_total_time="$slice" "$@" 2>&1 | tee "$log"
    status=${PIPESTATUS[0]}
    runs=$(sed -n 's/^Done \([0-9]*\) runs in .*/\1/p' "$log" | tail -n 1)
    rm -f "$log"
    [ "$status" -eq 0 ] || exit "$status"
    done_seconds=$((done_seconds + slice))
    inputs=$((inputs + ${runs:-0}))
    echo "${target##*/}: $done_seconds of $seconds s, $inputs inputs"
done
