#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer,
# warnings as errors, assert() on) and runs each for the given number of seconds (default
# 60), one after the other.
#   tools/ci/fuzz.sh            60 s per target, as the CI run does
#   tools/ci/fuzz.sh 3600       a long run
# The seed corpus is copied to a scratch folder first, so the checkout is never written
# to (apart from the build folder). Any finding (crash, sanitizer report, failed
# invariant, hang past the 60 s timeout) makes the script exit non-zero; the input that
# caused it is kept and its path printed. An input that is only slow (libFuzzer's
# slow-unit report, from 10 s on under the sanitizers) is printed and kept too, but is
# not a fault: a depth-1 search may legitimately take seconds in a position full of
# promotions.
# Environment: FUZZ_BUILD_DIR (default <repo>/build-fuzz), FUZZ_TARGETS (default all
# four), FUZZ_JOBS (build parallelism, default 4), CXX (default clang++).
set -euo pipefail

seconds="${1:-60}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "usage: $0 [seconds per target]" >&2
  exit 2
fi

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
targets="${FUZZ_TARGETS:-commandloop fen movetext uciloop}"
jobs="${FUZZ_JOBS:-4}"

cmake -S "$root/fuzz" -B "$build" -DCMAKE_CXX_COMPILER="${CXX:-clang++}" -DTESSARK_WERROR=ON >/dev/null
cmake --build "$build" -j "$jobs" >/dev/null

scratch="$(mktemp -d "${TMPDIR:-/tmp}/tessark-fuzz.XXXXXX")"
failed=0
slow=0
for target in $targets; do
  corpus="$scratch/$target/corpus"
  artifacts="$scratch/$target/artifacts"
  mkdir -p "$corpus" "$artifacts"
  cp "$root/fuzz/corpus/$target/"* "$corpus/"
  log="$scratch/$target/log"
  echo "fuzzing $target for ${seconds}s"
  status=0
  "$build/${target}_fuzz" "$corpus" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" >"$log" 2>&1 || status=$?
  grep -E '^stat::number_of_executed_units|^stat::new_units_added' "$log" | sed "s/^/  $target /" || true
  faults="$(find "$artifacts" -type f ! -name 'slow-unit-*' | head -n 1)"
  if [ "$status" -ne 0 ] || [ -n "$faults" ]; then
    failed=1
    echo "FINDING in $target (exit status $status); log: $log" >&2
    grep -m 5 -E 'ERROR|runtime error|SUMMARY' "$log" | sed 's/^/  /' >&2 || true
    for input in "$artifacts"/*; do
      [ -e "$input" ] && echo "  input: $input" >&2
    done
  fi
  for input in "$artifacts"/slow-unit-*; do
    if [ -e "$input" ]; then
      slow=1
      echo "  slow input (not a fault), $(grep -m 1 -o 'Slowest unit: [0-9]* s' "$log" || echo 'over 10 s'): $input"
    fi
  done
done

if [ "$failed" -ne 0 ]; then
  echo "fuzzing found faults; inputs and logs are kept under $scratch" >&2
  exit 1
fi
if [ "$slow" -ne 0 ]; then
  echo "fuzzing: no findings; the slow inputs and logs are kept under $scratch"
else
  rm -rf "$scratch"
  echo "fuzzing: no findings"
fi
