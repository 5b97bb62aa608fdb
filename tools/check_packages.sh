#!/usr/bin/env bash
# Checks that tools/packages.sh names every Debian package the configured build
# read its CMake package files from: each file in a package directory of the
# cache (a *_DIR entry under /usr) must come from a package that installing the
# list without recommends brings in (the list or its Depends closure).
# Local only (dpkg and the apt cache), no network.
# usage: check_packages.sh BUILD_DIR [PACKAGES_SH]
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR [PACKAGES_SH]}
here=$(cd "$(dirname "$0")" && pwd)
list=${2:-$here/packages.sh}

if ! command -v dpkg >/dev/null || ! command -v apt-cache >/dev/null; then
    echo "not a Debian system: no package list to check"
    exit 77
fi
# shellcheck source=tools/packages.sh
source "$list"

# What `apt-get install --no-install-recommends` of the list brings in: the
# list and everything it depends on, recursively. Virtual names come as <name>.
declare -A closure=()
while read -r name; do
    closure[$name]=1
done < <(apt-cache depends --recurse --installed --no-recommends --no-suggests \
    --no-conflicts --no-breaks --no-replaces --no-enhances "${gyrovan_packages[@]}" |
    grep -v '^[ <]')
for p in "${gyrovan_packages[@]}"; do
    closure[$p]=1
done

# name=directory of each package that find_package loaded from under /usr
mapfile -t entries < <(sed -n 's/^\([A-Za-z0-9_]*\)_DIR:PATH=\(\/usr\/.*\)$/\1=\2/p' \
    "$build/CMakeCache.txt" | grep -v '^CMAKE_\|_INCLUDE=' | sort -u)
if [ ${#entries[@]} -eq 0 ]; then
    echo "no package directory under /usr in $build/CMakeCache.txt" >&2
    exit 1
fi

# The CMake files this configure read, as the generated build lists them to
# know when to configure again: a package the build no longer asks for keeps
# its *_DIR entry in an old cache, and is not checked.
read_list=
for f in "$build/build.ninja" "$build/CMakeFiles/Makefile.cmake"; do
    [ -f "$f" ] && read_list=$f && break
done

declare -A missing=()
checked=0
packages_checked=0
for entry in "${entries[@]}"; do
    name=${entry%%=*}
    dir=${entry#*=}
    # The package's own files (NameConfig.cmake, name-config.cmake and what
    # they include), not the optional extras other packages drop beside them.
    mapfile -t found < <(find "$dir" -maxdepth 1 -type f \( -name "$name*.cmake" -o \
        -name "${name,,}*.cmake" \) | sort -u)
    if [ ${#found[@]} -eq 0 ]; then
        missing["(no package files)"]+=" $dir"
        continue
    fi
    if [ -n "$read_list" ]; then
        used=0
        for file in "${found[@]}"; do
            grep -qF -- "$file" "$read_list" && used=1 && break
        done
        [ $used -eq 1 ] || continue
    fi
    packages_checked=$((packages_checked + 1))
    # one line per file: "pkg1:arch, pkg2:arch: /path"
    owners=$(dpkg -S "${found[@]}" 2>&1) || true
    for file in "${found[@]}"; do
        line=$(grep -F -- ": $file" <<<"$owners" | grep -v '^dpkg-query' | head -n 1 || true)
        checked=$((checked + 1))
        if [ -z "$line" ]; then
            missing["(no Debian package)"]+=" $file"
            continue
        fi
        packages=${line%%: /*}
        ok=0
        first=""
        IFS=', ' read -r -a names <<<"$packages"
        for n in "${names[@]}"; do
            [ -n "$n" ] || continue
            n=${n%%:*}
            [ -n "$first" ] || first=$n
            [ -z "${closure[$n]:-}" ] || ok=1
        done
        [ $ok -eq 1 ] || missing[$first]+=" $file"
    done
done

if [ $checked -eq 0 ]; then
    echo "no package file in $build/CMakeCache.txt that the configure read" >&2
    exit 1
fi
if [ ${#missing[@]} -gt 0 ]; then
    for p in "${!missing[@]}"; do
        read -r -a files <<<"${missing[$p]}"
        echo "missing from $(basename "$list"): $p (provides ${files[0]}$([ ${#files[@]} -gt 1 ] && echo " and $((${#files[@]} - 1)) more"))" >&2
    done
    exit 1
fi
echo "$checked package files of $packages_checked packages all come from the package list"
