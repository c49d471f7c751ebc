#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

install_packages "${BUILD_PACKAGES[@]}"
build_project
echo "==> Running the tests"
ctest --test-dir "$BUILD" --output-on-failure
