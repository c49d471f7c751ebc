#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test three ways: the plain build; the same
# tests built with AddressSanitizer and UndefinedBehaviorSanitizer; and the fuzz targets, each for
# FUZZ_SECONDS (60 unless set). In each, the quick tests run first; the slow ones follow, named
# before they start and shown as they run.
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

passed=0
# ctest_counted ARGUMENTS...: runs ctest and adds the tests it ran to the count; any failure ends
# the script.
ctest_counted() {
    local log count
    log=$(mktemp)
    ctest "$@" | tee "$log"
    count=$(sed -n 's/.* tests failed out of \([0-9]*\)$/\1/p' "$log" | tail -n 1)
    passed=$((passed + ${count:-0}))
    rm -f "$log"
}
# run_tests DIR: runs the build's quick tests, then names the slow ones and runs them with their
# output shown as it comes, each saying how far it is at least every 20 seconds.
run_tests() {
    local quick slow
    quick=$(ctest --test-dir "$1" -N -LE slow | sed -n 's/^ *Test *#[0-9]*: //p' | wc -l)
    slow=$(ctest --test-dir "$1" -N -L slow | sed -n 's/^ *Test *#[0-9]*: //p' | tr '\n' ' ')
    [ "$quick" -eq 0 ] || ctest_counted --test-dir "$1" -LE slow --output-on-failure
    if [ -n "$slow" ]; then
        echo "==> The slow tests, shown as they run: ${slow% }"
        ctest_counted --test-dir "$1" -L slow --verbose
    fi
}

install_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

build_project "$BUILD"
echo "==> Running the tests"
run_tests "$BUILD"

build_project "$ROOT/build-sanitize" -DZARN_SANITIZE=ON
echo "==> Running the tests under AddressSanitizer and UndefinedBehaviorSanitizer"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
run_tests "$ROOT/build-sanitize"

build_project "$ROOT/build-fuzz" -DCMAKE_CXX_COMPILER=clang++-14 -DZARN_FUZZ=ON \
    -DZARN_FUZZ_SECONDS="${FUZZ_SECONDS:-60}"
echo "==> Fuzzing for ${FUZZ_SECONDS:-60} seconds a target"
run_tests "$ROOT/build-fuzz"
# Each target's last slice line: "fuzz_csv: 60 of 60 s, 419765 inputs".
awk '/^fuzz_[a-z]+: [0-9]+ of [0-9]+ s, [0-9]+ inputs$/ { last[$1] = $6 " inputs in " $2 " s" }
     END { for (name in last) print "  " name " " last[name] }' \
    "$ROOT/build-fuzz/Testing/Temporary/LastTest.log" | sort

echo "all builds: $passed passed, 0 failed"
