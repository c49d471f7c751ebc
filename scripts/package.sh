#!/usr/bin/env bash
# Installs what is missing, builds in build/ what the package holds (the `shipped` target: no
# test, benchmark or tool) and makes the Debian package of it with CPack:
# build/zarn-unit-editor_VERSION-REVISION_ARCH.deb, holding what `cmake --install` installs.
# Every date in it is the last commit's (SOURCE_DATE_EPOCH, unless already set), so the same
# sources give the same bytes.
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

install_packages "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"
BUILD_TARGET=shipped build_project "$BUILD"

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    # Outside a git checkout, the changelog's own time stands in for the last commit's.
    SOURCE_DATE_EPOCH=$(git -C "$ROOT" log -1 --format=%ct 2>/dev/null) ||
        SOURCE_DATE_EPOCH=$(stat -c %Y "$ROOT/packaging/changelog")
fi
export SOURCE_DATE_EPOCH
echo "==> Packaging, dated $(date -u -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S UTC')"
(cd "$BUILD" && cpack -G DEB)
