#!/usr/bin/env bash
# Builds, then measures: start-up to the first shown window and peak memory against a bare Qt
# window (RUNS runs each, 60 unless set) on Qt's offscreen platform, where no window manager's
# timing enters the figures, and again on a real X server with a window manager (X11_RUNS, 40
# unless set), to the window's first paint after it is mapped; the editor's own operations in
# microseconds and, with valgrind's callgrind, in instructions; and zarn-unit over many files.
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

install_packages "${BUILD_PACKAGES[@]}" "${DISPLAY_PACKAGES[@]}" openbox valgrind time
build_project "$BUILD"

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
bench="$BUILD/bench"
sample="$ROOT/examples/sample.wsa"
quiet() { grep -v -e 'propagateSizeHints' -e 'does not support raise' || true; }

echo "==> Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)"
echo "==> Start-up and memory"
"$bench/bench_startup" "$bench/bench_probe_editor" "$bench/bench_probe_bare" "${RUNS:-60}"

echo "==> Start-up on a real X server (Xvfb with openbox, the xcb platform), ${X11_RUNS:-40} runs each"
XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)} xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
    openbox >/dev/null 2>&1 &
    sleep 1 # let the window manager take the screen before anything is timed
    QT_QPA_PLATFORM=xcb "$1/bench_startup" "$1/bench_probe_editor" "$1/bench_probe_bare" "${2:-40}"
' bash "$bench" "${X11_RUNS:-40}"

echo "==> Operations, in microseconds"
"$bench/bench_ops" "$sample" 2>&1 | quiet

echo "==> Instructions (callgrind)"
instructions() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null \
        | sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}
editor=$(instructions "$bench/bench_probe_editor")
bare=$(instructions "$bench/bench_probe_bare")
echo "start-up, editor:      $editor"
echo "start-up, bare window: $bare"
echo "start-up ratio:        $(awk "BEGIN { printf \"%.3f\", $editor / $bare }")"
for op in open write grid; do
    echo "$op: $(instructions --instr-atstart=no "$bench/bench_ops" "$sample" --callgrind "$op")"
done

echo "==> zarn-unit on ${COUNT:-10000} unit files, against cat reading them"
bash "$ROOT/bench/bench_cli.sh" "$BUILD/cli/zarn-unit" "$sample"

echo "==> Zarn Unit Table on ${COUNT:-10000} unit files"
bash "$ROOT/bench/bench_table.sh" "$bench" "$BUILD/cli/zarn-unit" "$sample"
