#!/usr/bin/env bash
# Start-up figures of the program, offscreen, each run in a fresh directory:
# entry to main panel shown and painted (in-process, bench_startup), exec to
# the command log created (out-of-process), resident memory once up, and CPU
# used while idle for 10 s. Prints "name value" lines.
set -euo pipefail
bin=${1:?usage: startup.sh BIN_DIR}
runs=${RUNS:-5}
idle_seconds=${IDLE_SECONDS:-10}

work=$(mktemp -d)
program_pid=
cleanup() {
    if [[ -n $program_pid ]]; then
        kill "$program_pid" 2>/dev/null || true
        wait "$program_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

fresh_dir() {
    local dir
    dir=$(mktemp -d -p "$work")
    cp "$bin/Gyrovan.uir" "$bin/gyrovan-charts.so" "$dir/"
    for f in "$@"; do cp "$bin/$f" "$dir/"; done
    echo "$dir"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

now_ns() { date +%s%N; }

# In-process: the bench program timestamps the main panel's show and first paint.
shown=()
painted=()
for ((i = 0; i < runs; i++)); do
    dir=$(fresh_dir bench_startup)
    out=$("$dir/bench_startup" 2>/dev/null)
    shown+=("$(awk '$1 == "startup_shown_ms" { print $2 }' <<<"$out")")
    painted+=("$(awk '$1 == "startup_painted_ms" { print $2 }' <<<"$out")")
done
echo "startup_shown_ms $(printf '%s\n' "${shown[@]}" | median)"
echo "startup_painted_ms $(printf '%s\n' "${painted[@]}" | median)"

# Out-of-process: from exec until the program has created "commands.log",
# which it does right after showing the main panel.
start_program() {
    local dir=$1
    "$dir/gyrovan" >/dev/null 2>&1 &
    program_pid=$!
}
wait_for_log() {
    local dir=$1
    for ((w = 0; w < 20000; w++)); do
        [[ -e $dir/commands.log ]] && return 0
        sleep 0.001
    done
    return 1
}
stop_program() {
    kill -TERM "$program_pid"
    wait "$program_pid" || true
    program_pid=
}

exec_ms=()
for ((i = 0; i < runs; i++)); do
    dir=$(fresh_dir gyrovan)
    t0=$(now_ns)
    start_program "$dir"
    wait_for_log "$dir"
    t1=$(now_ns)
    exec_ms+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f", (b - a) / 1e6 }')")
    stop_program
done
echo "startup_exec_to_log_ms $(printf '%s\n' "${exec_ms[@]}" | median)"

# Memory once up and CPU while idle (not connected: no sampling timer).
dir=$(fresh_dir gyrovan)
start_program "$dir"
wait_for_log "$dir"
sleep 1
rss_kb=$(awk '$1 == "VmRSS:" { print $2 }' "/proc/$program_pid/status")
ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$program_pid/stat"; }
before=$(ticks)
sleep "$idle_seconds"
after=$(ticks)
hz=$(getconf CLK_TCK)
stop_program
echo "startup_rss_mb $(awk -v k="$rss_kb" 'BEGIN { printf "%.1f", k / 1024 }')"
echo "idle_cpu_ms $(awk -v t=$((after - before)) -v hz="$hz" 'BEGIN { printf "%.0f", t * 1000 / hz }')"
echo "idle_cpu_percent $(awk -v t=$((after - before)) -v hz="$hz" -v s="$idle_seconds" 'BEGIN { printf "%.3f", t * 100 / hz / s }')"
