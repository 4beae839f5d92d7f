#!/bin/sh
# Installs the package on a clean Debian 12 (a minbase chroot made with
# debootstrap from the system's Debian mirror) and starts it there: the
# version, then the window on the offscreen platform for five seconds.
# Needs root. Usage: check-deb-in-chroot.sh PACKAGE.deb [CHROOT_DIR]
set -eu
deb=$(readlink -f "$1")
root=${2:-/tmp/lumora-deb-chroot}
mirror=$(sed -n 's/^URIs: *//p; s/^deb \(http[^ ]*\) .*/\1/p' /etc/apt/sources.list.d/*.sources /etc/apt/sources.list 2>/dev/null \
  | grep -v security | head -n 1)
mirror=${mirror:-http://deb.debian.org/debian}

if [ ! -x "$root/usr/bin/apt-get" ]; then
  debootstrap --variant=minbase bookworm "$root" "$mirror"
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
trap 'umount "$root/proc"' EXIT

cp "$deb" "$root/tmp/"
name=$(basename "$deb")
chroot "$root" /bin/sh -ec "
  apt-get update -q
  apt-get purge -y -q lumora >/dev/null 2>&1 || true
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q /tmp/$name
  lumora --version
  mkdir -p /tmp/rt && chmod 700 /tmp/rt
  status=0
  HOME=/root XDG_RUNTIME_DIR=/tmp/rt QT_QPA_PLATFORM=offscreen timeout 5 lumora || status=\$?
  # 124: still running when the five seconds were up, as a window should be.
  [ \$status -eq 124 ] && echo 'The window started and stayed up.' || { echo \"lumora ended early: \$status\"; exit 1; }
"
