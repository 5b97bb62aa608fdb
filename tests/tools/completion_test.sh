#!/usr/bin/env bash
# The bash completion of gyrovan-cli, sourced in bash and asked as bash asks
# it, against the built program's own --help; `list` answers from a stand-in
# so that the ports are known.
# usage: completion_test.sh SOURCE_DIR BIN_DIR
set -euo pipefail
source_dir=${1:?usage: $0 SOURCE_DIR BIN_DIR}
bin=${2:?usage: $0 SOURCE_DIR BIN_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# the program as installed, but with two devices on the machine
cat >"$work/gyrovan-cli" <<EOF
#!/bin/sh
if [ "\$1" = list ]; then
    printf '/dev/ttyUSB0\tFT232R USB UART\t/dev/serial/by-id/usb-FTDI_FT232R-if00-port0\n'
    printf '/dev/ttyS0\n'
    exit 0
fi
exec "$bin/gyrovan-cli" "\$@"
EOF
chmod +x "$work/gyrovan-cli"
mkdir -p "$work/here/logs" "$work/here/old logs"
touch "$work/here/bench.ini" "$work/here/stepper.s19"
cd "$work/here"

# shellcheck source=desktop/gyrovan-cli.bash
source "$source_dir/desktop/gyrovan-cli.bash"
complete -p gyrovan-cli | grep -q -- '-F _gyrovan_cli' || { echo "not registered"; exit 1; }

failed=0
# complete LINE: the offers for the last word of LINE ("" when it ends in a
# blank), sorted, one a line; "=" is a word of its own, as bash splits it.
complete_line() {
    local line=$1
    read -r -a COMP_WORDS <<<"${line//=/ = }"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_WORDS[0]=$work/gyrovan-cli
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _gyrovan_cli
    printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort | paste -sd' ' -
}
expect() {
    local line=$1 want=$2 got
    got=$(complete_line "$line")
    if [[ $got != "$want" ]]; then
        echo "FAILED: '$line' offered [$got], expected [$want]"
        failed=1
    fi
}
# expect_has LINE WORD...: each WORD among the offers
expect_has() {
    local line=$1 got w
    shift
    got=" $(complete_line "$line") "
    for w in "$@"; do
        if [[ $got != *" $w "* ]]; then
            echo "FAILED: '$line' offered [$got], lacks $w"
            failed=1
        fi
    done
}

ports="/dev/serial/by-id/usb-FTDI_FT232R-if00-port0 /dev/ttyS0 /dev/ttyUSB0 COM1 COM2 COM3 COM4"
expect_has "gyrovan-cli " list probe configure flash run-speed run-table send off
expect "gyrovan-cli pr" "probe"
expect "gyrovan-cli run-" "run-speed run-table"
expect_has "gyrovan-cli --" --port --json --log-dir --help --version
expect "gyrovan-cli --j" "--json"
expect "gyrovan-cli --port " "$ports"
expect "gyrovan-cli --port /dev/tty" "/dev/ttyS0 /dev/ttyUSB0"
expect "gyrovan-cli --port=" "$ports"
expect "gyrovan-cli --port=CO" "COM1 COM2 COM3 COM4"
expect "gyrovan-cli --port COM1 --port /dev/ttyUSB0 --json fl" "flash"
expect "gyrovan-cli --port=COM1 pro" "probe"
expect "gyrovan-cli --log-dir " "logs old logs"
expect "gyrovan-cli --log-dir=o" "old logs"
expect "gyrovan-cli --log-dir logs --port COM1 configure " "bench.ini logs old logs stepper.s19"
expect "gyrovan-cli --port COM1 flash st" "stepper.s19"
expect "gyrovan-cli --port COM1 run-speed b" "bench.ini"
expect "gyrovan-cli --port COM1 run-speed bench.ini " ""
expect "gyrovan-cli --port COM1 run-table bench.ini --" "--passes"
expect "gyrovan-cli --port COM1 run-table --passes 3 b" "bench.ini"
expect "gyrovan-cli --port COM1 run-table bench.ini --passes " ""
expect "gyrovan-cli --port COM1 send " ""
expect "gyrovan-cli --port COM1 off " ""
expect "gyrovan-cli --port COM1 steps " "bench.ini logs old logs stepper.s19"
expect "gyrovan-cli --report " "logs old logs"
expect "gyrovan-cli --timeout " ""
expect "gyrovan-cli --progress " "json"
expect "gyrovan-cli --progress json --timeout 9 --port COM1 pr" "probe"
expect_has "gyrovan-cli --port COM1 --" --report --timeout --retries --any-revision --dry-run
[ $failed -eq 0 ] && echo "every completion as expected"
exit $failed
