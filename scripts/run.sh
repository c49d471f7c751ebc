#!/usr/bin/env bash
# Installs what is missing, builds the editor and zarn-unit (not the tests and benchmarks), and
# starts the editor, with any arguments given (a unit file to open). With no display it runs the
# editor on a virtual X display instead, saves a screenshot of the whole screen, so that a
# message box shows in it too, and prints where.
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

install_packages "${BUILD_PACKAGES[@]}"
BUILD_TARGET="ZarnUnitEditor zarn-unit ZarnUnitTable" build_project "$BUILD"
EDITOR_BIN="$BUILD/app/ZarnUnitEditor"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    echo "==> Starting the editor"
    exec "$EDITOR_BIN" "$@"
fi

echo "==> No display found: running the editor on a virtual X display (Xvfb) for a screenshot"
install_packages "${DISPLAY_PACKAGES[@]}"
shot="$BUILD/screenshots/editor.png"
mkdir -p "$(dirname "$shot")"
XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)} xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    set -eu
    "$1" "${@:3}" &
    editor=$!
    window=
    for _ in $(seq 100); do
        window=$(xwininfo -name "Zarn Unit Editor" 2>/dev/null | awk "/Window id:/ {print \$4}")
        [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || { echo "The editor window did not appear." >&2; exit 1; }
    sleep 0.5
    import -window root "$2"
    kill "$editor"
    wait "$editor" 2>/dev/null || true
' bash "$EDITOR_BIN" "$shot" "$@"
echo "==> Screenshot of the screen with the editor saved to $shot"
