#!/usr/bin/env bash
# Builds the suite and starts the main menu, tesvan.menu, on a sample host:
# a host root under the build directory with sample accounts and files,
# whose commands that would act on this machine only report what they
# would do (scripts/sample-host.sh).  Installs the Debian packages the build
# needs when any is missing.  The sample host is built anew on every start.
#   scripts/demo.sh            (BUILD_DIR=dir to build elsewhere; PROGRAM=ulvin
#                              to start that staged program instead)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${BUILD_DIR:-build-demo}
cmake -S . -B "$build" -G Ninja -DCMAKE_INSTALL_PREFIX="$(pwd)/$build/install" >/dev/null
cmake --build "$build" -j "$(nproc)"
exec bash scripts/sample-host.sh "$build"
