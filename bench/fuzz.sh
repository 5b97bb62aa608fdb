#!/usr/bin/env bash
# Builds the fuzz targets of the S-record checker and of the settings reader
# with clang's libFuzzer and runs each for a bounded time (seconds, default 60):
# bench/fuzz.sh [seconds]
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
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$here" "$here/bench/fuzz_settings.cpp" "$here/settings/record.cpp" \
    -o "$out/fuzz_settings"

# a few well-formed images to start from
printf 'S00600004844521B\nS9030000FC\n' >"$out/corpus/lf"
printf 'S00600004844521B\r\nS1130000285F245F2212226A000424290008237C2A\r\nS9030000FC' \
    >"$out/corpus/cr_lf_unended"
printf 'S208010000112233444C\nS3070001000055AAF8\n\nS804010000FA\n' >"$out/corpus/types"

# a saved record, one without the marker and one a number short
mkdir -p "$out/corpus-settings"
record() { for i in $(seq 0 99); do printf '%10s\n' "$( [ "$i" -eq 43 ] && echo "$1" || echo "$i")"; done; }
record 73 >"$out/corpus-settings/marked"
record 74.5 >"$out/corpus-settings/unmarked"
record 73 | sed '$d' >"$out/corpus-settings/short"

cd "$out"
./fuzz_srecord -max_total_time="$seconds" -max_len=4096 corpus
./fuzz_settings -max_total_time="$seconds" -max_len=4096 corpus-settings
