#!/usr/bin/env bash
# Installs what is missing, builds (normal and ASan+UBSan) and runs every test,
# the check of every #include against the layers (tools/check_layers.sh) among them.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tools/packages.sh
source "$here/tools/packages.sh"
install_missing_packages

jobs=$(nproc)
run_suite() {
    local dir=$1
    shift
    cmake -S "$here" -B "$dir" -G Ninja "$@"
    cmake --build "$dir" -j "$jobs"
    QT_QPA_PLATFORM=offscreen ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300
}

run_suite "$here/build" -DCMAKE_BUILD_TYPE=Release
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
    run_suite "$here/build-asan" -DCMAKE_BUILD_TYPE=Debug -DGYROVAN_SANITIZE=ON
