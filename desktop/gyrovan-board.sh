#!/bin/sh
# Starts the board simulator installed beside Gyrovan.
here=$(dirname "$(readlink -f "$0")")
exec "$here/../lib/gyrovan/gyrovan-board" "$@"
