#!/usr/bin/env bash
# The program's start-up against the toolkit's own floor, side by side under
# a virtual X server: a bare main window with a menu bar and a button
# (bench_bare) and the program (bench_startup for the time to its first
# painted window, gyrovan itself for resident memory once up). Runs are
# interleaved so both see the same machine; medians of RUNS (default 9).
# Prints "name value" lines, the two ratios last.
#
#   bench/floor.sh BIN_DIR
set -euo pipefail
bin=${1:?usage: floor.sh BIN_DIR}
bin=$(cd "$bin" && pwd)
runs=${RUNS:-9}

if [[ -z ${GYROVAN_FLOOR_IN_X:-} ]]; then
    if ! command -v xvfb-run >/dev/null; then
        echo "floor.sh needs xvfb-run (Debian package xvfb)" >&2
        exit 2
    fi
    GYROVAN_FLOOR_IN_X=1 exec xvfb-run -a -s "-screen 0 1366x768x24 -dpi 96" "$0" "$bin"
fi

work=$(mktemp -d)
pid=
cleanup() {
    if [[ -n $pid ]]; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
# The user's own configuration (port mapping, view options) stays out of it.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$HOME"

# Each run in a directory of its own, with the settings file a first run
# saved at its exit, as a user's program directory holds it.
fresh_dir() {
    local dir
    dir=$(mktemp -d -p "$work")
    cp "$bin/Gyrovan.uir" "$bin/gyrovan-charts.so" "$dir/"
    [[ -e $work/Gyrovan.ini ]] && cp "$work/Gyrovan.ini" "$dir/"
    for f in "$@"; do cp "$bin/$f" "$dir/"; done
    echo "$dir"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
now_ns() { date +%s%N; }

# Start, first paint, then ended: the bare window by a signal once painted.
bare_ms() {
    local dir=$1 t0 painted
    t0=$(now_ns)
    "$dir/bench_bare" >"$dir/out" 2>/dev/null &
    pid=$!
    for ((w = 0; w < 10000; w++)); do
        grep -q painted_epoch_ns "$dir/out" 2>/dev/null && break
        sleep 0.001
    done
    kill -TERM "$pid"
    wait "$pid" 2>/dev/null || true
    pid=
    painted=$(awk '$1 == "painted_epoch_ns" { print $2 }' "$dir/out")
    awk -v a="$t0" -v b="$painted" 'BEGIN { printf "%.1f", (b - a) / 1e6 }'
}

# bench_startup ends by itself once its main panel has painted.
program_ms() {
    local dir=$1 t0 painted
    t0=$(now_ns)
    "$dir/bench_startup" >"$dir/out" 2>/dev/null || true
    painted=$(awk '$1 == "painted_epoch_ns" { print $2 }' "$dir/out")
    awk -v a="$t0" -v b="$painted" 'BEGIN { printf "%.1f", (b - a) / 1e6 }'
}

# Resident memory (kB) one second after the window is up.
rss_kb() {
    local dir=$1 program=$2 ready=$3
    "$dir/$program" >"$dir/out" 2>/dev/null &
    pid=$!
    for ((w = 0; w < 10000; w++)); do
        [[ -e $dir/$ready ]] || grep -q painted_epoch_ns "$dir/out" 2>/dev/null && break
        sleep 0.001
    done
    sleep 1
    awk '$1 == "VmRSS:" { print $2 }' "/proc/$pid/status"
    kill -TERM "$pid"
    wait "$pid" 2>/dev/null || true
    pid=
}

# One warm-up of each, so neither pays for a cold file cache alone; the
# program's leaves the settings file the others start with.
bare_ms "$(fresh_dir bench_bare)" >/dev/null
first=$(fresh_dir bench_startup)
program_ms "$first" >/dev/null
cp "$first/Gyrovan.ini" "$work/"

bare_t=() program_t=() bare_m=() program_m=()
for ((i = 0; i < runs; i++)); do
    bare_t+=("$(bare_ms "$(fresh_dir bench_bare)")")
    program_t+=("$(program_ms "$(fresh_dir bench_startup)")")
    bare_m+=("$(rss_kb "$(fresh_dir bench_bare)" bench_bare none)")
    program_m+=("$(rss_kb "$(fresh_dir gyrovan)" gyrovan commands.log)")
done

bt=$(printf '%s\n' "${bare_t[@]}" | median)
pt=$(printf '%s\n' "${program_t[@]}" | median)
bm=$(printf '%s\n' "${bare_m[@]}" | median)
pm=$(printf '%s\n' "${program_m[@]}" | median)
echo "floor_bare_paint_ms $bt"
echo "floor_program_paint_ms $pt"
echo "floor_bare_rss_mb $(awk -v k="$bm" 'BEGIN { printf "%.1f", k / 1024 }')"
echo "floor_program_rss_mb $(awk -v k="$pm" 'BEGIN { printf "%.1f", k / 1024 }')"
echo "floor_time_ratio $(awk -v a="$pt" -v b="$bt" 'BEGIN { printf "%.2f", a / b }')"
echo "floor_rss_ratio $(awk -v a="$pm" -v b="$bm" 'BEGIN { printf "%.2f", a / b }')"
