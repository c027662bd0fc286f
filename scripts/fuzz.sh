#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang and libFuzzer and runs each for a bounded time.
#   scripts/fuzz.sh [seconds per target] [target...]
# Every target starts from its committed corpus tests/fuzz/corpus/<target>/; inputs it finds go to a work
# copy under build-sanitized-asan/corpus/<target>/ (the committed corpus stays as it is: copy a new finding
# there by hand, with the fix it needs). A crash, a broken invariant, a leak, a time-out over 10 s or an input using
# more than 2 GB fails the run; the input is kept as build-sanitized-asan/artifacts/<target>-crash-... .
# Targets run side by side, one per core (HALVOR_FUZZ_JOBS sets another count).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
bash scripts/install-deps.sh --fuzz

# The fuzz programs are built in the AddressSanitizer build of scripts/test-sanitized.sh (the same
# configuration, see scripts/asan-build.sh): after that suite only they are left to compile and link.
source scripts/asan-build.sh
build=build-sanitized-asan
TIMEFORMAT='%R s wall, %U s user, %S s sys'
echo "== Fuzz: build ($build)"
time {
  asan_configure "$build"
  cmake --build "$build" -j "${HALVOR_FUZZ_JOBS:-$(nproc)}" --target fuzz_all
}

if [ $# -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < <(find tests/fuzz/corpus -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | sort)
fi
mkdir -p "$build/artifacts" "$build/logs"
export QT_QPA_PLATFORM=offscreen
jobs=${HALVOR_FUZZ_JOBS:-$(nproc)}

root=$PWD
# Each target runs in a folder of its own, so a reader that writes relative paths writes there.
run_target() {
  local target=$1 out="$root/$build"
  mkdir -p "$out/corpus/$target" "$out/run/$target"
  if (cd "$out/run/$target" && "$out/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$out/artifacts/$target-" \
    "$out/corpus/$target" "$root/tests/fuzz/corpus/$target") >"$build/logs/$target.log" 2>&1; then
    echo "fuzz $target: $(grep -E '^stat::number_of_executed_units' "$build/logs/$target.log" | awk '{print $2}') runs, no finding"
  else
    echo "fuzz $target: FINDING (see $build/logs/$target.log)"
    tail -30 "$build/logs/$target.log"
    return 1
  fi
}

# A run that fails leaves a mark (a status that `wait -n` collected is not there to read later).
rm -rf "$build/failed"
mkdir -p "$build/failed"
echo "== Fuzz: run ${#targets[@]} targets for $seconds s each, $jobs at a time"
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_target "$target" || touch "$build/failed/$target" &
done
wait
if [ -n "$(ls "$build/failed")" ]; then
  echo "fuzz findings in: $(ls "$build/failed" | tr '\n' ' ')"
  exit 1
fi
