# Shared by run.sh and test.sh: installs the Debian packages the build needs when any is
# missing, then configures and builds into build/. Source it; do not run it on its own.

set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD="$ROOT/build"

# What a build and the tests need, and what the run script needs on a machine with no display.
BUILD_PACKAGES=(g++ cmake ninja-build qt6-base-dev fonts-dejavu-core)
DISPLAY_PACKAGES=(xvfb xauth x11-utils imagemagick)

install_packages() {
    local missing=()
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'ok installed' || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "==> Installing Debian packages: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

build_project() {
    local werror=OFF
    [ "${CI:-}" = true ] && werror=ON
    echo "==> Configuring and building in $BUILD"
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DZARN_WARNINGS_AS_ERRORS="$werror"
    cmake --build "$BUILD"
}
