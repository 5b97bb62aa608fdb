#!/usr/bin/env bash
# Builds the S-record checker's fuzz target with clang's libFuzzer and runs it
# for a bounded time (seconds, default 60): bench/fuzz.sh [seconds]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}

if ! command -v clang++ >/dev/null 2>&1; then
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends clang
fi

out=$here/build-fuzz
mkdir -p "$out/corpus"
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$here" "$here/bench/fuzz_srecord.cpp" "$here/firmware/srecord_check.cpp" \
    -o "$out/fuzz_srecord"

# a few well-formed images to start from
printf 'S00600004844521B\nS9030000FC\n' >"$out/corpus/lf"
printf 'S00600004844521B\r\nS1130000285F245F2212226A000424290008237C2A\r\nS9030000FC' \
    >"$out/corpus/cr_lf_unended"
printf 'S208010000112233444C\nS3070001000055AAF8\n\nS804010000FA\n' >"$out/corpus/types"

cd "$out"
./fuzz_srecord -max_total_time="$seconds" -max_len=4096 corpus
