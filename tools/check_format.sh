#!/usr/bin/env bash
# Checks every C++ file of the tree against the committed .clang-format and
# names each one that differs (clang-format -i FILE mends it).
# usage: check_format.sh SOURCE_DIR
set -euo pipefail
src=${1:?usage: $0 SOURCE_DIR}
cd "$src"
if ! command -v clang-format >/dev/null; then
    echo "clang-format is not installed (tools/packages.sh lists it)" >&2
    exit 1
fi
drift=()
while IFS= read -r -d '' f; do
    clang-format --style=file --dry-run --Werror "$f" >/dev/null 2>&1 || drift+=("$f")
done < <(git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h' 2>/dev/null ||
         find . -path ./build\* -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0)
if [ ${#drift[@]} -gt 0 ]; then
    echo "differs from .clang-format (clang-format -i them):"
    printf '  %s\n' "${drift[@]}"
    exit 1
fi
echo "every C++ file follows .clang-format"
