#!/usr/bin/env bash
# The manual pages: each one formats without a warning, and the pages of
# gyrovan-cli and gyrovan-board name every command and option the programs'
# own --help lists, so that neither falls behind the program.
# usage: man_pages_test.sh SOURCE_DIR BIN_DIR
set -euo pipefail
source_dir=${1:?usage: $0 SOURCE_DIR BIN_DIR}
bin=${2:?usage: $0 SOURCE_DIR BIN_DIR}
pages=$source_dir/desktop/man
failed=0

if command -v groff >/dev/null; then
    for page in "$pages"/*.1; do
        said=$(groff -man -ww -z "$page" 2>&1) || true
        if [ -n "$said" ]; then
            echo "FAILED: $(basename "$page") does not format cleanly: $said"
            failed=1
        fi
    done
fi

# names_in_help PROGRAM: its commands (indented words under "Commands:")
# and every --option its help names
names_in_help() {
    local help
    help=$("$1" --help)
    sed -n '/^Commands:/,/^[^ ]/s/^  \([a-z][a-z-]*\).*/\1/p' <<<"$help"
    grep -oE -- '--[a-z][a-z-]*' <<<"$help" | sort -u
}
for program in gyrovan-cli gyrovan-board; do
    # the page's text as a reader sees it: "\-" is a "-"
    text=$(sed 's/\\-/-/g' "$pages/$program.1")
    count=0
    while read -r name; do
        count=$((count + 1))
        if ! grep -qE -- "(^|[^a-z-])$name([^a-z-]|$)" <<<"$text"; then
            echo "FAILED: $program.1 does not name $name (in $program --help)"
            failed=1
        fi
    done < <(names_in_help "$bin/$program")
    if [ $count -lt 5 ]; then
        echo "FAILED: only $count names read from $program --help"
        failed=1
    fi
done
[ $failed -eq 0 ] && echo "every page formats and names what its program lists"
exit $failed
