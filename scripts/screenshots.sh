#!/usr/bin/env bash
# Retakes the README's screenshots in docs/: the editor with examples/sample.wsa loaded, the
# icon picker beside it, Zarn Unit Table on examples/army/, and the table on a copy of the army
# compared with the army, the merge of two mods, and the chart of a balance pass against the
# army as shipped, in a real window manager on a virtual X display.
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

install_packages "${BUILD_PACKAGES[@]}" "${DISPLAY_PACKAGES[@]}" openbox
build_project "$BUILD"
mkdir -p "$ROOT/docs"
cd "$ROOT" # so that the status bar shows the sample's path as the README gives it
XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)} xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
    openbox &
    sleep 1
    "$1" "$2" "$3" "$4"
' bash "$BUILD/tools/screenshots" examples/sample.wsa examples/army "$ROOT/docs"
