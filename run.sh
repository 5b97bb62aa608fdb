#!/usr/bin/env bash
# Installs what is missing, builds in release mode and starts Gyrovan: against
# the board simulator by default, or against a real board with --port DEVICE.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tools/packages.sh
source "$here/tools/packages.sh"

port=""
while [ $# -gt 0 ]; do
    case "$1" in
        --port) port=${2:?--port needs a device, e.g. /dev/ttyUSB0}; shift 2 ;;
        -h|--help) echo "usage: $0 [--port DEVICE]"; exit 0 ;;
        *) echo "unknown option: $1" >&2; exit 2 ;;
    esac
done

install_missing_packages
cd "$here"
cmake --preset release
cmake --build --preset release -j "$(nproc)"
bin="$here/build-release/bin"

if [ -n "$port" ]; then
    exec env GYROVAN_COM1="$port" "$bin/gyrovan"
fi

run_dir=$(mktemp -d)
link="$run_dir/board"
"$bin/gyrovan-board" --link "$link" --log "$bin/board.log" >/dev/null &
board=$!
trap 'kill "$board" 2>/dev/null; wait "$board" 2>/dev/null; rm -rf "$run_dir"' EXIT
for _ in $(seq 50); do [ -e "$link" ] && break; sleep 0.1; done
echo "Board simulator on $link (COM1); its log: $bin/board.log"
GYROVAN_COM1="$link" "$bin/gyrovan"
