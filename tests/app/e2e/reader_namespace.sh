#!/usr/bin/env bash
# Runs a command in a mount namespace (started with unshare -m) where the emulated reader module
# is plugged in: /sys is the emulator's tree, /dev a fresh tmpfs with the usual nodes and the
# emulator's pseudo-terminal bound under the port's name.
# Usage: unshare -m bash reader_namespace.sh <emulator tree> <terminal> <command> [arguments...]
set -euo pipefail
fake=$1 terminal=$2
shift 2
mount --make-rprivate /
staging=$(mktemp -d)
mount -t tmpfs -o mode=755 tmpfs "$staging"
for node in null zero random urandom tty; do
    touch "$staging/$node"
    mount --bind "/dev/$node" "$staging/$node"
done
mkdir "$staging/pts" "$staging/shm"
mount --bind /dev/pts "$staging/pts"
mount -t tmpfs tmpfs "$staging/shm"
touch "$staging/ttyUSB0"
mount --bind "$terminal" "$staging/ttyUSB0"
mount --bind "$fake/sys" /sys
mount --move "$staging" /dev
exec "$@"
