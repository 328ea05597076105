#!/usr/bin/env bash
# Builds the suite and starts the main menu, tesvan.menu, on a sample host:
# a host root under the build directory with sample accounts and files,
# whose commands that would act on this machine only report what they
# would do.  Installs the Debian packages the build needs when any is
# missing.  The sample host is built anew on every start.
#   scripts/demo.sh            (BUILD_DIR=dir to build elsewhere)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${BUILD_DIR:-build-demo}
cmake -S . -B "$build" -G Ninja -DCMAKE_INSTALL_PREFIX="$(pwd)/$build/install" >/dev/null
cmake --build "$build" -j "$(nproc)" --target tesvan.menu pfcmd defs

root=$(pwd)/$build/sample-host
rm -rf "$root"
sh tools/mkhost --root "$root" --pfcmd "$(pwd)/$build/platform/pfcmd"
sh tools/mkhost --check --root "$root"
# The invoker's home as the sample host's passwd gives it, under the root.
home=$(awk -F: -v uid="$(id -u)" '$3 == uid { print $6; exit }' "$root/etc/passwd")
home=$root${home:-/}
mkdir -p "$home"

if [ ! -t 0 ] || [ ! -t 1 ]; then
    echo "demo: built; tesvan.menu needs a terminal: run scripts/demo.sh from one" >&2
    exit 2
fi
cd "$home"
exec env TESVAN="$OLDPWD/$build/stage/lib/tesvan" PLATFORM_ROOT="$root" HOME="$home" \
    PATH="$root/usr/bin:$root/bin:$PATH" "$OLDPWD/$build/stage/bin/tesvan.menu"
