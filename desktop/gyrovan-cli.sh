#!/bin/sh
# Starts the bench command line installed beside Gyrovan.
here=$(dirname "$(readlink -f "$0")")
exec "$here/../lib/gyrovan/gyrovan-cli" "$@"
