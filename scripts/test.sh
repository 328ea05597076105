#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer test build and runs every
# test: each on its own through ctest, then each test program once whole in
# a random order, so no test passes only thanks to the ones run before it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --tests
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESVAN_SANITIZE=ON -DTESVAN_TESTS=ON \
  -DCMAKE_INSTALL_PREFIX="$(pwd)/$build/install-check"
cmake --build "$build" -j "$(nproc)"
cd "$build"
ctest -j "$(nproc)" --output-on-failure --timeout 300

# The sanitizer settings ctest gives each test.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:exitcode=86
export LSAN_OPTIONS=suppressions=$(pwd)/../tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:exitcode=87
pids=()
programs=(tests/*_tests)
for program in "${programs[@]}"; do
  "$program" --gtest_shuffle >"$program.shuffled.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!programs[@]}"; do
  if ! wait "${pids[$i]}"; then
    echo "${programs[$i]} failed when run whole in a random order:"
    grep -E "Randomizing|FAILED|Failure" "${programs[$i]}.shuffled.log" || tail -40 "${programs[$i]}.shuffled.log"
    failed=1
  fi
done
[ "$failed" -eq 0 ] && echo "${programs[*]} passed when run whole in a random order."
exit "$failed"
