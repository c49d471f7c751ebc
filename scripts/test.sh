#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test three ways: the plain build; the same
# tests built with AddressSanitizer and UndefinedBehaviorSanitizer; and the fuzz targets, each for
# FUZZ_SECONDS (60 unless set).
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

passed=0
# run_tests DIR: runs the build's tests and counts them; any failure ends the script.
run_tests() {
    local log
    log=$(mktemp)
    ctest --test-dir "$1" --output-on-failure | tee "$log"
    local count
    count=$(sed -n 's/.* tests failed out of \([0-9]*\)$/\1/p' "$log" | tail -n 1)
    passed=$((passed + ${count:-0}))
    rm -f "$log"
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
awk '/ Testing: fuzz_/ { name = $NF } /^Done [0-9]+ runs in/ { print "  " name ": " $2 " inputs in " $5 " s" }' \
    "$ROOT/build-fuzz/Testing/Temporary/LastTest.log"

echo "all builds: $passed passed, 0 failed"
