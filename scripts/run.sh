#!/usr/bin/env bash
# Sets up, builds (optimised, no sanitizers) and starts the workstation.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"

build=${TESSAL_BUILD:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSAL_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"

exe="$build/app/tessal"
if [ ! -x "$exe" ]; then
  echo "run: the application shell is not built yet (see README.md, 'What it does not do yet')." >&2
  exit 1
fi
exec "$exe" "$@"
