#!/usr/bin/env bash
# Builds a Release tree (build-bench/ by default) and runs every benchmark:
# start-up, the stepper parameter batch and a firmware download against the
# board simulator at 9600 baud, the unplug watch, the line monitor (latency,
# and floods at 9600 baud and unpaced), SIGTERM to the program's end in five
# states, and the plot redraws when Google Benchmark is there. Prints the
# figures and a summary table; nothing is asserted.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-bench}
# JOBS=N limits the build on a shared machine.

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGYROVAN_TESTS=OFF >/dev/null
targets=(gyrovan gyrovan-board bench_startup bench_bare bench_link bench_download bench_unplug
    bench_monitor bench_signal)
if cmake --build "$build" --target help | grep -q '^bench_plots:'; then
    targets+=(bench_plots)
fi
if ! cmake --build "$build" -j "${JOBS:-$(nproc)}" --target "${targets[@]}" >"$build/bench-build.log" 2>&1; then
    tail -40 "$build/bench-build.log"
    exit 1
fi
bin=$build/bin

work=$(mktemp -d)
board_pid=
cleanup() {
    if [[ -n $board_pid ]]; then
        kill "$board_pid" 2>/dev/null || true
        wait "$board_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
results=$work/results

# A fresh simulator for each bench, at 9600 baud unless options say otherwise;
# COM1 points at it.
start_board() {
    rm -f "$work/board"
    "$bin/gyrovan-board" --link "$work/board" --baud 9600 "$@" >"$work/board.out" &
    board_pid=$!
    for ((w = 0; w < 500; w++)); do
        [[ -e $work/board ]] && break
        sleep 0.01
    done
    export GYROVAN_COM1=$work/board
}
stop_board() {
    kill -TERM "$board_pid"
    wait "$board_pid" || true
    board_pid=
}
# Each bench program runs from a directory of its own with the panel file and
# the chart module, so the fixed files it writes start afresh and land there.
run_in_fresh_dir() {
    local name=$1 dir
    dir=$(mktemp -d -p "$work")
    shift
    cp "$bin/$name" "$bin/Gyrovan.uir" "$bin/gyrovan-charts.so" "$dir/"
    "$dir/$name" "$@" 2>/dev/null
}

echo "== start-up"
bash "$here/bench/startup.sh" "$bin" | tee -a "$results"

echo "== start-up against a bare Qt window, side by side under Xvfb"
if command -v xvfb-run >/dev/null; then
    bash "$here/bench/floor.sh" "$bin" | tee -a "$results"
else
    echo "skipped: no xvfb-run (Debian package xvfb)"
fi

echo "== stepper parameter batch (send_all_data), 9600 baud"
start_board
run_in_fresh_dir bench_link | tee -a "$results"
stop_board

echo "== firmware download, 32 KB, 9600 baud"
start_board
run_in_fresh_dir bench_download | tee -a "$results"
stop_board

echo "== unplug watch"
run_in_fresh_dir bench_unplug | tee -a "$results"

echo "== line monitor: acknowledge latency, 9600 baud"
start_board
run_in_fresh_dir bench_monitor latency | tee -a "$results"
stop_board

echo "== line monitor: random bytes at 9600 baud"
start_board --flood
run_in_fresh_dir bench_monitor line-rate | tee -a "$results"
stop_board

echo "== line monitor: random bytes unpaced"
start_board --flood --baud 0
run_in_fresh_dir bench_monitor unpaced | tee -a "$results"
stop_board

echo "== SIGTERM to the end of the program, 9600 baud, worst of 3"
for state in idle connecting table download popup; do
    worst=0
    for ((i = 0; i < 3; i++)); do
        if [[ $state == table ]]; then
            start_board --bell-storm 12 --bell-delay 50
        else
            start_board
        fi
        ms=$(run_in_fresh_dir bench_signal "$state" | awk '{ print $2 }')
        stop_board
        ((ms > worst)) && worst=$ms
    done
    echo "signal_exit_${state}_ms $worst" | tee -a "$results"
done

if [[ -x $bin/bench_plots ]]; then
    echo "== profile plots"
    run_in_fresh_dir bench_plots
fi

value() { awk -v k="$1" '$1 == k { print $2 }' "$results"; }
text() { awk -v k="$1" '$1 == k { sub(/^[^ ]+ /, ""); print }' "$results"; }
echo
echo "== summary"
printf '%-44s %14s  %s\n' "measure" "value" "reference"
printf '%-44s %14s  %s\n' "main panel shown, from entry (in-process)" "$(value startup_shown_ms) ms" "median of 5"
printf '%-44s %14s  %s\n' "main panel painted, from entry (in-process)" "$(value startup_painted_ms) ms" "median of 5"
printf '%-44s %14s  %s\n' "exec to commands.log (out-of-process)" "$(value startup_exec_to_log_ms) ms" "median of 5"
printf '%-44s %14s  %s\n' "resident memory after start" "$(value startup_rss_mb) MB" "VmRSS"
printf '%-44s %14s  %s\n' "exec to first paint, program / bare window" "$(value floor_time_ratio)" "$(value floor_program_paint_ms) / $(value floor_bare_paint_ms) ms, target <= 1.2"
printf '%-44s %14s  %s\n' "memory after start, program / bare window" "$(value floor_rss_ratio)" "$(value floor_program_rss_mb) / $(value floor_bare_rss_mb) MB, target <= 1.25"
printf '%-44s %14s  %s\n' "CPU while idle for 10 s" "$(value idle_cpu_ms) ms" "$(value idle_cpu_percent) %"
printf '%-44s %14s  %s\n' "send_all_data ($(value batch_lines) lines), median of 5" "$(value batch_median_s) s" "floor $(value batch_floor_s) s"
printf '%-44s %14s  %s\n' "send_all_data / floor" "$(value batch_ratio)" "target <= 1.05"
printf '%-44s %14s  %s\n' "send_all_data / its pauses alone" "$(value batch_pause_ratio)" "pauses $(value batch_pause_floor_s) s"
printf '%-44s %14s  %s\n' "stepper panel paints during one batch" "$(value batch_paints_min)" "$(value batch_paints_per_s) per s, asked every 16 ms"
printf '%-44s %14s  %s\n' "firmware download, $(value download_bytes) bytes" "$(value download_s) s" "floor $(value download_floor_s) s"
printf '%-44s %14s  %s\n' "firmware download / floor" "$(value download_ratio)" "\"$(text download_outcome)\""
printf '%-44s %14s  %s\n' "hang-up to its notice" "$(value unplug_notice_ms) ms" "pty closed at the far end"
printf '%-44s %14s  %s\n' "CPU while waiting 10 s for the adapter" "$(value unplug_wait_cpu_ms) ms" "$(value unplug_wait_cpu_percent) %"
printf '%-44s %14s  %s\n' "ack latency over line rate, median" "$(value ack_over_line_rate_median_ms) ms" "$(value ack_lines) lines, shown $(value ack_shown_ms) ms"
printf '%-44s %14s  %s\n' "ack latency over line rate, 90th / worst" "$(value ack_over_line_rate_p90_ms) / $(value ack_over_line_rate_worst_ms) ms" "worst \"$(text ack_worst_line)\"; $(value ack_within_2ms_percent) % within 2 ms"
printf '%-44s %14s  %s\n' "CPU connected and idle, monitor open" "$(value connected_idle_cpu_percent) %" "sampling every 5 s"
printf '%-44s %14s  %s\n' "CPU, 9600-baud flood, monitor open" "$(value line_rate_cpu_percent) %" "closed: $(value line_rate_closed_cpu_percent) %; target < 10 %"
printf '%-44s %14s  %s\n' "monitor paints, 9600-baud flood" "$(value line_rate_paints_per_s) per s" "asked every 16 ms; longest stall $(value line_rate_longest_stall_ms) ms"
printf '%-44s %14s  %s\n' "monitor paints, unpaced flood" "$(value unpaced_paints_per_s) per s" "longest stall $(value unpaced_longest_stall_ms) ms; CPU $(value unpaced_cpu_percent) %"
printf '%-44s %14s  %s\n' "memory, full ring over idle" "$(value unpaced_ring_above_idle_mb) MB" "idle $(value unpaced_idle_rss_mb) MB; full in $(value unpaced_ring_full_s) s"
printf '%-44s %14s  %s\n' "memory growth, 20 s more unpaced flood" "$(value unpaced_growth_in_20s_mb) MB" "$(value unpaced_rows_gone) rows through the ring"
printf '%-44s %14s  %s\n' "SIGTERM to end: idle / connecting" "$(value signal_exit_idle_ms) / $(value signal_exit_connecting_ms) ms" "worst of 3; target 2000 ms"
printf '%-44s %14s  %s\n' "SIGTERM to end: table in a bell storm" "$(value signal_exit_table_ms) ms" "12 bells a move"
printf '%-44s %14s  %s\n' "SIGTERM to end: download / open popup" "$(value signal_exit_download_ms) / $(value signal_exit_popup_ms) ms" "\"off\" unanswered by the loader"
