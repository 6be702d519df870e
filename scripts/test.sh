#!/usr/bin/env bash
# Sets up, builds (with AddressSanitizer and UBSan) and runs every test.
# Extra arguments go to ctest, e.g. scripts/test.sh -L image
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"

build=${TESSAL_TEST_BUILD:-$root/build-test}
jobs=${TESSAL_JOBS:-$(nproc)}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTESSAL_TESTS=ON -DTESSAL_SANITIZE=ON -DTESSAL_BENCH=ON >/dev/null
cmake --build "$build" -j "$jobs"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
if [ -f "$root/tests/lsan.supp" ]; then
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}
fi
cd "$build"
ctest --output-on-failure -j "$jobs" "$@"
