#!/usr/bin/env bash
# The package-list check itself: with a package taken out of the list it must
# fail and name that package.
# usage: check_packages_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
src=${1:?} build=${2:?}
check=$src/tools/check_packages.sh
if ! command -v dpkg >/dev/null; then
    exit 77
fi
trimmed=$(mktemp)
trap 'rm -f "$trimmed"' EXIT
for taken in libqt6opengl6-dev qt6-charts-dev; do
    sed "s/ $taken\b//" "$src/tools/packages.sh" >"$trimmed"
    said=$(bash "$check" "$build" "$trimmed" 2>&1)
    status=$?
    if [ $status -ne 1 ] || ! grep -q "missing from .*: $taken " <<<"$said"; then
        echo "without $taken the check said (status $status): $said" >&2
        exit 1
    fi
done
echo "a list without a needed package fails, naming it"
