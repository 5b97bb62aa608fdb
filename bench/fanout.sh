#!/usr/bin/env bash
# Sixteen and sixty-four boards flashed at once by gyrovan-cli against one
# board alone: the board simulator at 9600 baud, the same image, wall time of
# the whole run, the time ratio and each worker's peak memory. Usage:
#   bench/fanout.sh [BUILD_DIR] ["PORTS..."] [IMAGE_BYTES] [RUNS]
# BUILD_DIR holds bin/gyrovan-cli (build-bench/ by default, built when missing).
# Prints the figures; nothing is asserted.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-bench}
counts=(${2:-16 64})
bytes=${3:-8000}
runs=${4:-3}

if [[ ! -x $build/bin/gyrovan-cli ]]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGYROVAN_TESTS=OFF >/dev/null
    cmake --build "$build" -j "${JOBS:-$(nproc)}" --target gyrovan-cli gyrovan-board >/dev/null
fi
bin=$build/bin

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# An image of S1 records of 32 data bytes, about `bytes` long.
python3 - "$work/stepper.s19" "$bytes" <<'PY'
import sys
def rec(t, body):
    s = len(body) + 1
    h = 'S' + t + '%02X' % s
    for b in body:
        s += b
        h += '%02X' % b
    return h + '%02X' % (~s & 0xFF) + '\n'
out, size = sys.argv[1], int(sys.argv[2])
text = rec('0', b'\0\0bench')
address = 0
while len(text) < size:
    text += rec('1', bytes([address >> 8 & 0xFF, address & 0xFF]) + bytes((address + i) & 0xFF for i in range(32)))
    address += 32
text += rec('9', b'\0\0')
open(out, 'w').write(text)
PY

ports=0
for n in "${counts[@]}"; do ((n > ports)) && ports=$n; done
for ((i = 1; i <= ports; i++)); do
    "$bin/gyrovan-board" --link "$work/board$i" --baud 9600 >/dev/null &
    pids+=($!)
done
for ((i = 1; i <= ports; i++)); do
    for _ in $(seq 50); do [[ -e $work/board$i ]] && break; sleep 0.1; done
done

# One run: the wall time, and the largest and mean peak memory of its workers.
flash() {
    local n=$1 args=()
    for ((i = 1; i <= n; i++)); do args+=(--port "$work/board$i"); done
    local start end
    start=$(date +%s.%N)
    "$bin/gyrovan-cli" --json "${args[@]}" flash "$work/stepper.s19" >"$work/out" 2>/dev/null || {
        echo "flash on $n ports failed:" >&2
        cat "$work/out" >&2
        exit 1
    }
    end=$(date +%s.%N)
    python3 - "$work/out" "$start" "$end" <<'PY'
import json, sys
rows = [json.loads(l) for l in open(sys.argv[1]) if l.startswith('{')]
rss = [r['peak_rss_kb'] for r in rows]
print('%.3f %d %d' % (float(sys.argv[3]) - float(sys.argv[2]), max(rss), sum(rss) // len(rss)))
PY
}

echo "image: $(wc -c <"$work/stepper.s19") bytes, $(wc -l <"$work/stepper.s19") lines; boards at 9600 baud"
for n in "${counts[@]}"; do
    best_one=; best_all=
    for ((r = 1; r <= runs; r++)); do
        read -r t1 m1 a1 < <(flash 1)
        read -r tn mn an < <(flash "$n")
        printf 'run %d: 1 port %.3f s (peak %d KB); %d ports %.3f s (peak per worker %d KB, mean %d KB); ratio %.3f\n' \
            "$r" "$t1" "$m1" "$n" "$tn" "$mn" "$an" "$(python3 -c "print($tn / $t1)")"
        best_one=$(python3 -c "print(min(${best_one:-$t1}, $t1))")
        best_all=$(python3 -c "print(min(${best_all:-$tn}, $tn))")
    done
    printf 'best: 1 port %.3f s, %d ports %.3f s, ratio %.3f\n' "$best_one" "$n" "$best_all" \
        "$(python3 -c "print($best_all / $best_one)")"
done
