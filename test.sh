#!/usr/bin/env bash
# Installs what is missing, builds (normal and ASan+UBSan) and runs every test,
# the check of every #include against the layers (tools/check_layers.sh) among them.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tools/packages.sh
source "$here/tools/packages.sh"
install_missing_packages

cd "$here"
jobs=$(nproc)
# The builds are the presets of CMakePresets.json ("test" and "sanitizer").
run_suite() {
    local preset=$1
    cmake --preset "$preset"
    cmake --build --preset "$preset" -j "$jobs"
    ctest --preset "$preset" -j "$jobs"
}

run_suite test
# the build runs some of its own programs (the defaults file), so the sanitizer
# options hold for the build as well as the tests
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 run_suite sanitizer
