# Shared by the scripts beside it: installs the Debian packages a step needs when any is missing,
# and configures and builds the project. Source it; do not run it on its own.

set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD="$ROOT/build"

# What a build needs (the ACL and attribute libraries that a save copies metadata with); what the
# tests add (clang and its runtime for the fuzzers, the ACL and attribute tools, the desktop
# file and AppStream validators, mingw-w64's windres and xmllint for the Windows resources,
# groff for the man page, the MIME database tools and xdg-mime for the desktop checks,
# clang-format for the house style, lintian, sudo and man for the package's test); what the run
# script needs on a machine with no display; and what packaging needs (dpkg-shlibdeps for the
# package's dependencies).
BUILD_PACKAGES=(g++ cmake ninja-build pkg-config qt6-base-dev libacl1-dev libattr1-dev
    libmuparser-dev qt6-charts-dev libqt6opengl6-dev qt6-svg-dev fonts-dejavu-core)
TEST_PACKAGES=(clang-14 libclang-rt-14-dev acl attr desktop-file-utils appstream
    binutils-mingw-w64-x86-64 libxml2-utils groff-base xdg-utils shared-mime-info libglib2.0-bin
    dpkg-dev file lintian sudo man-db gtk-update-icon-cache hicolor-icon-theme clang-format
    strace exfat-fuse exfatprogs ntfs-3g git)
DISPLAY_PACKAGES=(xvfb xauth x11-utils imagemagick)
PACKAGE_PACKAGES=(dpkg-dev file)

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

# build_project DIR [CMAKE_ARGUMENTS...]: configures DIR and builds everything in it, or only
# the targets BUILD_TARGET names (separated by spaces) when it is set.
build_project() {
    local dir=$1
    shift
    local werror=OFF
    [ "${CI:-}" = true ] && werror=ON
    local start=$SECONDS
    echo "==> Configuring and building in $dir"
    cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DZARN_WARNINGS_AS_ERRORS="$werror" "$@"
    # shellcheck disable=SC2086 # one word a target
    cmake --build "$dir" ${BUILD_TARGET:+--target $BUILD_TARGET}
    echo "==> Built in $((SECONDS - start)) s"
}
