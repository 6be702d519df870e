#!/usr/bin/env bash
# Builds the fuzz targets and runs each in turn for a while, one job each:
#   fuzz/run.sh [seconds] [target ...]      (default 600 seconds, every target; names without "fuzz_")
# Each target starts from its seeds (fuzz/corpus/<name>) and grows its corpus in build-fuzz/corpus/<name>;
# findings are written to build-fuzz/findings/<name>/, the output to build-fuzz/logs/<name>.log.
# Extra libFuzzer options can be given in FUZZ_OPTIONS. Run several scripts at once for several cores.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TESSAL_FUZZ_BUILD:-$root/build-fuzz}
seconds=${1:-600}
shift || true
if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=(template_loader servlet_reply ws_client http_fields ini_file page_map answer_text dib_reader
           image_decode scrambled_image result_draw)
fi

# Scripts started side by side build one after the other.
mkdir -p "$build"
(
  flock 9
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DTESSAL_FUZZ=ON -DTESSAL_TESTS=OFF >/dev/null
  cmake --build "$build" -j "${TESSAL_JOBS:-3}" --target "${targets[@]/#/fuzz_}"
) 9>"$build/.build-lock"

for name in "${targets[@]}"; do
  seeds=$root/fuzz/corpus/$name
  [ "$name" = template_loader ] && seeds=$root/tests/support/templates
  # A hang or a runaway allocation is a finding. The image decoders get a tighter allocation limit, so
  # that a small file declaring a huge picture is reported rather than decoded, and more time: a page
  # of a size the program must take (600 dpi A3) takes tens of seconds under the sanitizers.
  options=(-max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1)
  case $name in
    image_decode | scrambled_image) options+=(-timeout=300 -malloc_limit_mb=1024) ;;
    *) options+=(-timeout=10) ;;
  esac
  mkdir -p "$build/corpus/$name" "$build/findings/$name" "$build/logs"
  echo "fuzz_$name: $seconds s"
  status=0
  # shellcheck disable=SC2086
  "$build/fuzz/fuzz_$name" "${options[@]}" ${FUZZ_OPTIONS:-} -artifact_prefix="$build/findings/$name/" \
    "$build/corpus/$name" "$seeds" >"$build/logs/$name.log" 2>&1 || status=$?
  grep -E "DONE|^stat::number_of_executed_units" "$build/logs/$name.log" | tail -2 || true
  [ $status -eq 0 ] || echo "fuzz_$name: finding (exit $status), see $build/logs/$name.log"
done
