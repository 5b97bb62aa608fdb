#!/usr/bin/env bash
# package-check.sh [DEB]: installs the built package as a Debian user would, on
# a fresh minimal Debian 12 (a debootstrap chroot, made once and kept as a
# tarball), with `apt install ./gyrovan_*.deb`, and starts what it installed:
# gyrovan-cli --version, the window with no display (exit 255 with its one
# line), and, as an ordinary user, the simulator probed by gyrovan-cli and
# the window offscreen keeping its files in the user's data folder.
# DEB defaults to the newest build-deb/gyrovan_*.deb (cmake --workflow --preset deb).
# Needs root.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
deb=${1:-$(ls -t "$here"/build-deb/gyrovan_*.deb 2>/dev/null | head -n 1)}
[ -n "$deb" ] && [ -f "$deb" ] || {
    echo "package-check: no package; make it with: cmake --workflow --preset deb" >&2
    exit 2
}
cache=${FRESH_DEBIAN_CACHE:-/var/tmp/fresh-debian}
base=$cache/bookworm-minbase.tar
[ "$(id -u)" -eq 0 ] || { echo "package-check: needs root (chroot)" >&2; exit 2; }
command -v debootstrap >/dev/null || apt-get install -y --no-install-recommends debootstrap >/dev/null
mkdir -p "$cache"
if [ ! -f "$base" ]; then
    echo "package-check: making the minimal Debian 12 system (once)"
    rm -rf "$cache/mk"
    debootstrap --variant=minbase bookworm "$cache/mk" http://deb.debian.org/debian >"$cache/debootstrap.log" 2>&1
    tar -C "$cache/mk" -cf "$base" . && rm -rf "$cache/mk"
fi
root=$(mktemp -d "$cache/root.XXXXXX")
cleanup() {
    for m in dev sys proc; do umount -l "$root/$m" 2>/dev/null || true; done
    rm -rf --one-file-system "$root"
}
trap cleanup EXIT
tar -C "$root" -xf "$base"
mount -t proc proc "$root/proc"; mount -t sysfs sys "$root/sys"; mount --rbind /dev "$root/dev"
cp /etc/resolv.conf "$root/etc/"
name=$(basename "$deb")
cp "$deb" "$root/tmp/$name"
inside() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root /bin/bash -c "$*"; }
as_user() {
    chroot --userspec=bench:bench "$root" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/home/bench \
        LANG=C.UTF-8 /bin/bash -c "cd || exit 1
$*"
}
failed=0
say() { echo "package-check: $*"; }

say "apt install ./$name (log: $root/install.log while it runs)"
if ! inside "apt-get update && cd /tmp && DEBIAN_FRONTEND=noninteractive apt install -y ./$name" \
    >"$root/install.log" 2>&1; then
    say "the install FAILED; its last lines:"; tail -15 "$root/install.log"
    exit 1
fi
say "$(grep -m1 -E '[0-9]+ upgraded, [0-9]+ newly installed' "$root/install.log")"
dev=$(inside "dpkg-query -W -f '\${Package}\n' | grep -E -- '-dev(:|$)' || true")
if [ -n "$dev" ]; then
    say "FAILED: development packages came with it: $(echo $dev)"; failed=1
fi

said=$(inside "gyrovan-cli --version" 2>&1) && rc=0 || rc=$?
say "gyrovan-cli --version: exit $rc: $said"
[ $rc -eq 0 ] || failed=1

said=$(inside "gyrovan" 2>&1) && rc=0 || rc=$?
say "gyrovan with no display: exit $rc, $(printf '%s\n' "$said" | wc -l) line(s):"
printf '%s\n' "$said" | sed 's/^/    /'
if [ $rc -ne 255 ] || [ "$(printf '%s\n' "$said" | wc -l)" -ne 1 ]; then failed=1; fi

# An ordinary user: the simulator and the command line, then the window.
inside "useradd --create-home --shell /bin/bash bench"
said=$(as_user "gyrovan-board --link /tmp/kr4 >/dev/null & board=\$!
    for i in \$(seq 50); do [ -e /tmp/kr4 ] && break; sleep 0.1; done
    gyrovan-cli --port /tmp/kr4 probe; rc=\$?; kill \$board; wait \$board 2>/dev/null; exit \$rc" 2>&1) \
    && rc=0 || rc=$?
say "gyrovan-cli probe of gyrovan-board as a user: exit $rc:"
printf '%s\n' "$said" | sed 's/^/    /'
[ $rc -eq 0 ] || failed=1

# Offscreen the start-up warning waits for an answer; SIGTERM ends the
# program as its close would, saving the settings.
as_user "QT_QPA_PLATFORM=offscreen timeout -s TERM 10 gyrovan" >"$root/window.log" 2>&1 || true
kept=$(as_user "ls ~/.local/share/gyrovan 2>/dev/null | sort | tr '\n' ' '")
say "the window as a user kept in ~/.local/share/gyrovan: ${kept:-nothing}"
for f in Gyrovan.ini commands.log; do
    [[ " $kept " == *" $f "* ]] || { say "FAILED: no $f there"; failed=1; }
done
if [ $failed -ne 0 ]; then
    say "FAILED"
    exit 1
fi
say "the package installs and its programs start"
