#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test three ways: the plain build; the same
# tests built with AddressSanitizer and UndefinedBehaviorSanitizer; and the fuzz targets, each for
# FUZZ_SECONDS (60 unless set).
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

install_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

build_project "$BUILD"
echo "==> Running the tests"
ctest --test-dir "$BUILD" --output-on-failure

build_project "$ROOT/build-sanitize" -DZARN_SANITIZE=ON
echo "==> Running the tests under AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$ROOT/build-sanitize" --output-on-failure

build_project "$ROOT/build-fuzz" -DCMAKE_CXX_COMPILER=clang++-14 -DZARN_FUZZ=ON \
    -DZARN_FUZZ_SECONDS="${FUZZ_SECONDS:-60}"
echo "==> Fuzzing for ${FUZZ_SECONDS:-60} seconds a target"
ctest --test-dir "$ROOT/build-fuzz" --output-on-failure
