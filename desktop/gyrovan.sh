#!/bin/sh
# Starts Gyrovan from its program directory, where it keeps its fixed files.
here=$(dirname "$(readlink -f "$0")")
exec "$here/../lib/gyrovan/gyrovan" "$@"
