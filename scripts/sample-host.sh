#!/usr/bin/env bash
# Starts tesvan.menu (or the staged program PROGRAM names, such as ulvin)
# from a build's staged tree on a sample host built anew
# with tools/mkhost: TESVAN the staged definition directory, PLATFORM_ROOT
# the host root, HOME and the working directory the invoker's home as the
# host's password file gives it (inside the root), and the host's /usr/bin
# and /bin first on PATH.
#   [PROGRAM=name] scripts/sample-host.sh BUILD_DIR [HOST_ROOT]
#   (HOST_ROOT defaults to BUILD_DIR/sample-host)
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: scripts/sample-host.sh BUILD_DIR [HOST_ROOT]" >&2; exit 2; }
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
program=${PROGRAM:-tesvan.menu}
[ -x "$build/stage/bin/$program" ] || { echo "sample-host: no staged program $program" >&2; exit 2; }
root=${2:-$build/sample-host}
case $root in /*) ;; *) root=$(pwd)/$root ;; esac

rm -rf "$root"
sh "$here/tools/mkhost" --root "$root" --pfcmd "$build/platform/pfcmd"
sh "$here/tools/mkhost" --check --root "$root"
home=$(awk -F: -v uid="$(id -u)" '$3 == uid { print $6; exit }' "$root/etc/passwd")
home=$root${home:-/}
mkdir -p "$home"

if [ ! -t 0 ] || [ ! -t 1 ]; then
    echo "sample-host: $program needs a terminal: start it from one" >&2
    exit 2
fi
cd "$home"
exec env TESVAN="$build/stage/lib/tesvan" PLATFORM_ROOT="$root" HOME="$home" \
    PATH="$root/usr/bin:$root/bin:$PATH" "$build/stage/bin/$program"
