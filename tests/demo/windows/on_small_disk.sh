#!/bin/sh
# Runs a Windows test program under Wine with a small disk of its own:
#
#   on_small_disk.sh WINE PREFIX DIR SIZE PROGRAM [ARGUMENTS...]
#
# A tmpfs of SIZE is mounted at DIR in a mount namespace of the run's own (root's, or one in a user
# namespace of its own otherwise), so that nothing of it outlives the run, and its Windows name goes
# to the program in VELORINTH_SMALL_DISK. Wine's server opens the files itself, so it must run in
# that namespace too: the run gets a server of its own, on the Wine prefix PREFIX (made on first
# use), found through a socket directory that only this namespace sees. Exits 77 (skipped) where
# no namespace can be had.
set -eu
if [ "${VELORINTH_ON_SMALL_DISK:-}" != 1 ]; then
    export VELORINTH_ON_SMALL_DISK=1
    if unshare -m true 2>/dev/null; then
        exec unshare -m sh "$0" "$@"
    elif unshare -r -m true 2>/dev/null; then
        exec unshare -r -m sh "$0" "$@"
    fi
    echo "no mount namespace to be had: skipped" >&2
    exit 77
fi

wine=$1 prefix=$2 dir=$3 size=$4
shift 4
# keeps the mounts from showing outside (it fails in a chroot, whose "/" is no mount point)
mount --make-rprivate / 2>/dev/null || true
mkdir -p "$dir" "$prefix"
mount -t tmpfs -o "size=$size" tmpfs "$dir"
sockets=/tmp/.wine-$(id -u)
mkdir -p "$sockets"
mount -t tmpfs -o mode=700 tmpfs "$sockets"

export WINEPREFIX="$prefix" WINEDEBUG=-all
VELORINTH_SMALL_DISK="Z:$(printf '%s' "$dir" | tr / '\\')"
export VELORINTH_SMALL_DISK
status=0
"$wine" "$@" || status=$?
# the server ends with its last program: wait for it, while the disk it has open is still there
wineserver=$(dirname "$wine")/wineserver
[ -x "$wineserver" ] && "$wineserver" -w || true
exit "$status"
