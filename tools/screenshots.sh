#!/usr/bin/env bash
# Takes a screenshot of each main panel under a virtual X server: the program
# (as gyrovan-shots) against the board simulator, each window captured with
# ImageMagick's import. Installs what it needs (Debian packages) first.
#
#   tools/screenshots.sh                 # scales 1, 1.25, 1.5 and 2
#   tools/screenshots.sh --dark          # with a dark palette
#   tools/screenshots.sh --scale 2       # only QT_SCALE_FACTOR=2, on a 2732x1536 screen
#   tools/screenshots.sh --out DIR       # somewhere else
#
# The pictures at scale 1 go to docs/screenshots (or DIR), those at the other
# scales to DIR/scale-S. For each panel it says whether it fits: at most
# 1080x560 logical pixels with its menu bar (1350x700 at 1.25, which leaves a
# 1366x768 screen room for a title bar and a panel); it fails when one does not.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

out="$here/docs/screenshots"
out_given=""
dark=""
scales=(1 1.25 1.5 2)
suffix=""
while [ $# -gt 0 ]; do
    case "$1" in
        --dark) dark="--dark"; suffix="-dark"; shift ;;
        --scale) scales=("${2:?--scale needs a factor}"); shift 2 ;;
        --out) out=${2:?--out needs a folder}; out_given=1; shift 2 ;;
        -h|--help) sed -n '2,14p' "$0"; exit 0 ;;
        *) echo "unknown option: $1" >&2; exit 2 ;;
    esac
done

if [ -z "${GYROVAN_SHOTS_IN_X:-}" ]; then
    # shellcheck source=tools/packages.sh
    source "$here/tools/packages.sh"
    gyrovan_packages+=(xvfb xauth imagemagick fonts-dejavu-core)
    install_missing_packages
    build="$here/build-shots"
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGYROVAN_TESTS=OFF >/dev/null
    cmake --build "$build" --target gyrovan-shots gyrovan-board gyrovan_uir
    # Pictures at other scales are for looking at, not for the README: they
    # stay out of docs/ unless a folder was given.
    [ -n "$out_given" ] || other_root=$(mktemp -d -t gyrovan-shots.XXXXXX)
    failed=0
    for scale in "${scales[@]}"; do
        dir="$out"
        if [ "$scale" != 1 ] && [ "${#scales[@]}" -gt 1 ]; then
            dir="${other_root:-$out}/scale-$scale"
        fi
        mkdir -p "$dir"
        width=$(awk -v s="$scale" 'BEGIN { printf "%d", 1366 * s + 0.5 }')
        height=$(awk -v s="$scale" 'BEGIN { printf "%d", 768 * s + 0.5 }')
        echo "== scale $scale, ${width}x${height} screen"
        args=(--out "$dir" --scale "$scale")
        [ -n "$dark" ] && args+=(--dark)
        env GYROVAN_SHOTS_IN_X=1 GYROVAN_SHOTS_BUILD="$build" GYROVAN_SHOTS_SCREEN="${width}x${height}" \
            xvfb-run -a -s "-screen 0 ${width}x${height}x24 -dpi 96" "$0" "${args[@]}" || failed=1
    done
    exit "$failed"
fi

# From here on inside the virtual X server.
bin="$GYROVAN_SHOTS_BUILD/bin"
stage=$(mktemp -d)
board=""
cleanup() {
    [ -n "$board" ] && kill "$board" 2>/dev/null && wait "$board" 2>/dev/null
    rm -rf "$stage"
}
trap cleanup EXIT

# A program directory of its own (no settings of earlier runs) and a home of
# its own (the user's port mapping out of the way).
mkdir -p "$stage/program" "$stage/home"
cp "$bin/gyrovan-shots" "$bin/Gyrovan.uir" "$bin/gyrovan-charts.so" "$stage/program/"
link="$stage/home/kr4"
"$bin/gyrovan-board" --link "$link" --baud 9600 >/dev/null 2>&1 &
board=$!
for _ in $(seq 50); do [ -e "$link" ] && break; sleep 0.1; done

export HOME="$stage/home" GYROVAN_COM1="$link" QT_QPA_PLATFORM=xcb
unset XDG_CONFIG_HOME
scale=${scales[0]}
[ "$scale" != 1 ] && export QT_SCALE_FACTOR="$scale"
unset QT_STYLE_OVERRIDE

misfits=0
coproc shots { "$stage/program/gyrovan-shots" $dark 2>"$stage/shots.err"; }
driver=$shots_PID
while IFS=' ' read -r word name window w h fits <&"${shots[0]}"; do
    [ "$word" = shot ] || continue
    file="$out/$name$suffix.png"
    # A window mapped a moment ago may not be readable yet.
    for try in 1 2 3 4 5; do
        import -window "$window" "$file" 2>"$stage/import.err" && break
        [ "$try" = 5 ] && { echo "$name: no picture" >&2; cat "$stage/import.err" >&2; }
        sleep 0.5
    done
    echo "$name: ${w}x${h} on $GYROVAN_SHOTS_SCREEN, $fits -> ${file#"$here"/}"
    [ "$fits" = fits ] || misfits=$((misfits + 1))
    echo ok >&"${shots[1]}"
done
wait "$driver" || { echo "gyrovan-shots failed:" >&2; cat "$stage/shots.err" >&2; exit 1; }
[ "$misfits" -eq 0 ] || { echo "$misfits panel(s) do not fit at scale $scale" >&2; exit 1; }
