#!/usr/bin/env bash
# Checks every #include "..." of the program's sources against the layers in
# cmake/layers.txt: a library includes only its own headers and those of the
# layers below it. The platform's root holds the seam's headers only; the
# backends' shared code (platform/common) is included only from the platform
# and the tests. The backends (platform/qt, platform/headless, platform/cli)
# include only platform headers and are included only from their own folder or
# from outside the libraries (the program's main, tests, benchmarks, desktop
# tools); the command line's backend also from the command line (cli/).
# The platform (the seam and its backends) names no panel, bar, control or
# item of the program: those live in ui/roles.h, above it.
# The layer table of ARCHITECTURE.md must name the same libraries in the same layers.
# Prints each offending file and include; fails when there is one.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

declare -A level
n=0
while read -r line; do
    line=${line%%#*}
    [[ -z ${line// /} ]] && continue
    for lib in $line; do
        level[$lib]=$n
    done
    n=$((n + 1))
done <cmake/layers.txt

faults=0
fault() {
    echo "$1: includes \"$2\" ($3)"
    faults=$((faults + 1))
}

check_file() {
    local file=$1 lib=$2 inc target
    while IFS= read -r inc; do
        target=${inc%%/*}
        [[ $inc == */* ]] || continue
        case $inc in
        platform/common/*)
            [[ $file == platform/* || $file == tests/* ]] ||
                fault "$file" "$inc" "the backends' shared code is reached only through the platform headers"
            continue
            ;;
        platform/qt/* | platform/headless/* | platform/cli/*)
            local backend=${inc%/*}
            [[ $file == "$backend"/* || $file == tests/* ]] ||
                [[ $backend == platform/cli && $file == cli/* ]] ||
                fault "$file" "$inc" "a backend is reached only through the platform headers"
            continue
            ;;
        esac
        [[ -n ${level[$target]+x} ]] || continue
        if [[ $target == "$lib" ]]; then
            continue
        fi
        if ((level[$target] >= level[$lib])); then
            if ((level[$target] == level[$lib])); then
                fault "$file" "$inc" "$target is a sibling of $lib"
            else
                fault "$file" "$inc" "$target lies above $lib"
            fi
        fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
}

for lib in "${!level[@]}"; do
    [[ -d $lib ]] || { echo "cmake/layers.txt names $lib, which is no folder"; faults=$((faults + 1)); continue; }
    while IFS= read -r file; do
        # the program's entry point joins the shell with the Qt backend
        [[ $file == shell/main.cpp ]] && continue
        check_file "$file" "$lib"
    done < <(find "$lib" -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
done

# the seam names no feature in its texts either: no string of the platform
# speaks of the board, its motors or their settings (the program hands its
# words in: curve names, a chart's option, the files it writes)
while IFS= read -r hit; do
    echo "$hit: a word of the program in a platform string (the program hands its words in)"
    faults=$((faults + 1))
done < <(grep -rnE --include='*.cpp' --include='*.h' \
    '"[^"]*\b(KR4|[Mm]otors?|[Ss]tepper|[Ff]irmware|[Ss]peed|[Cc]urrent level|[Ii]ndexing|[Aa]cceleration|[Dd]eceleration|[Ss]ettings file|stepper\.s19|Gyrovan\.ini|commands\.log)\b[^"]*"' \
    platform | grep -vE '^[^:]+:[0-9]+:[[:space:]]*//' || true)

# what runs is asked of the run state (what_runs()), never read off the
# stepper panel's run state text, outside the stepper's own code
while IFS= read -r hit; do
    echo "$hit: reads the run state text; ask what_runs() (connection/connection.h)"
    faults=$((faults + 1))
done < <(grep -rnE --include='*.cpp' --include='*.h' 'get_text\(ctl::run_state\)' \
    link shared dc firmware help connection sampling settings shell cli || true)

# the platform's root is the seam: its headers, and nothing a backend alone uses
for file in platform/*; do
    [[ -f $file && $file != *.h ]] || continue
    echo "$file: the platform's root holds the seam's headers only (the backends' shared code is in platform/common)"
    faults=$((faults + 1))
done

# a test folder named for a library tests that library: its layer's rules hold
for lib in "${!level[@]}"; do
    [[ -d tests/$lib ]] || continue
    while IFS= read -r file; do
        check_file "$file" "$lib"
    done < <(find "tests/$lib" -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
done

# the seam knows the program's panels and controls only as start-up hands them in
while read -r file name; do
    echo "$file: names the program's $name (the seam knows no panel by name)"
    faults=$((faults + 1))
done < <(grep -rnoE --include='*.cpp' --include='*.h' '\b(Panel|Bar)::[a-z_]+|\b(ctl|item)::[a-z_]+' platform |
    sed -E 's/^([^:]*):[0-9]+:/\1 /' | sort -u)

# the architecture guide's layer table names the same libraries in the same layers
declare -A listed
for lib in "${!level[@]}"; do
    listed[${level[$lib]}]+="$lib "
done
for ((i = 0; i < n; i++)); do
    want=$(tr ' ' '\n' <<<"${listed[$i]}" | sed '/^$/d' | sort | tr '\n' ' ')
    row=$(grep -E "^ *\| $((i + 1)) \|" ARCHITECTURE.md | head -n 1 | cut -d'|' -f3 || true)
    have=$(grep -o '`[a-z_]*/`' <<<"$row" | tr -d '`/' | sort | tr '\n' ' ' || true)
    if [[ $want != "$have" ]]; then
        echo "ARCHITECTURE.md: layer $((i + 1)) lists ${have:-nothing}where cmake/layers.txt has $want"
        faults=$((faults + 1))
    fi
done

if ((faults > 0)); then
    echo "$faults include(s) against the layers in cmake/layers.txt"
    exit 1
fi
echo "includes follow the layers in cmake/layers.txt"
