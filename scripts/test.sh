#!/usr/bin/env bash
# Sets up, builds (with AddressSanitizer and UBSan) and runs every test.
# Extra arguments go to ctest, e.g. scripts/test.sh -L image
#
# scripts/test.sh --tsan [ctest args] builds only the thread tests (target thread_tests) with
# ThreadSanitizer instead, in a folder of its own (build-tsan), and runs the tests labelled
# "threads" there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tsan=0
if [ "${1:-}" = "--tsan" ]; then
  tsan=1
  shift
fi
bash "$root/scripts/setup.sh"

jobs=${TESSAL_JOBS:-$(nproc)}
export QT_QPA_PLATFORM=offscreen
# The processor time of the build and of the tests, all their processes together.
timed() {
  local TIMEFORMAT="$1 CPU: %U s user + %S s system (%R s wall)"
  shift
  time "$@"
}
if [ "$tsan" = 1 ]; then
  build=${TESSAL_TSAN_BUILD:-$root/build-tsan}
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTESSAL_TESTS=ON -DTESSAL_SANITIZE=OFF -DTESSAL_TSAN=ON -DTESSAL_BENCH=OFF >/dev/null
  timed "thread-test build" cmake --build "$build" -j "$jobs" --target thread_tests
  export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/tsan.supp}
  cd "$build"
  timed "thread tests" ctest --output-on-failure -j "$jobs" -L threads "$@"
  exit
fi

build=${TESSAL_TEST_BUILD:-$root/build-test}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTESSAL_TESTS=ON -DTESSAL_SANITIZE=ON -DTESSAL_BENCH=ON >/dev/null
timed build cmake --build "$build" -j "$jobs"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
if [ -f "$root/tests/lsan.supp" ]; then
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}
fi
cd "$build"
timed tests ctest --output-on-failure -j "$jobs" "$@"
