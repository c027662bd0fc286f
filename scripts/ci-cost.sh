#!/usr/bin/env bash
# Measures what CI costs on a small new machine: runs .ci/run in a fresh clone with an empty compiler cache,
# pinned to two cores, and prints the wall time of each part and the total.
#   scripts/ci-cost.sh [--warm] [--cores LIST] [--keep] [REVISION]
# REVISION (default HEAD) is cloned into a temporary folder; the compiler cache is a new one of its own in that
# folder (the user's cache is neither read nor changed). --warm then clones the revision a second time, into
# another folder, and runs .ci/run again on the cache the first run filled: the figures of a machine whose
# cache is warm. --cores sets the CPUs to pin to (default 0,1). --keep leaves the temporary folder (the clones,
# the cache and the logs) in place; without it only the logs are kept, in ci-cost-logs/ of the temporary folder.
# The parts are read from the lines .ci/run prints, each stamped with the second it came:
#   build       install check, format check and the normal build (scripts/test.sh up to its tests);
#   tests       the ctest suite of scripts/test.sh;
#   asan build, asan suite, tsan build, tsan suite   scripts/test-sanitized.sh;
#   fuzz build, fuzz runs                            scripts/fuzz.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
warm=false
keep=false
cores=0,1
revision=HEAD
while [ $# -gt 0 ]; do
  case $1 in
  --warm) warm=true ;;
  --keep) keep=true ;;
  --cores)
    cores=$2
    shift
    ;;
  -h | --help)
    sed -n '2,16p' "$0"
    exit 0
    ;;
  *) revision=$1 ;;
  esac
  shift
done
commit=$(git rev-parse --verify "$revision^{commit}")
work=$(mktemp -d "${TMPDIR:-/tmp}/ci-cost.XXXXXX")
logs="$work/ci-cost-logs"
mkdir -p "$logs"
cleanup() {
  if ! $keep; then
    find "$work" -mindepth 1 -maxdepth 1 ! -name ci-cost-logs -exec rm -rf {} +
  fi
}
trap cleanup EXIT
# A compiler cache of this measurement's own: empty at the start, on the defaults of a new machine.
export CCACHE_DIR="$work/ccache"
mkdir -p "$CCACHE_DIR"
export CI=true
echo "ci-cost: $(git log -1 --format='%h %s' "$commit")"
echo "ci-cost: CPUs $cores, work folder $work"

# run_pass NAME: clones the commit into $work/NAME and runs .ci/run there; every output line goes to
# $logs/NAME.log behind the Unix time it was printed at.
run_pass() {
  local name=$1 src="$work/$1" status
  git clone -q --no-checkout "$repo" "$src"
  git -C "$src" checkout -q --detach "$commit"
  echo "ci-cost: $name pass in $src (log: $logs/$name.log)"
  ccache -z >/dev/null
  {
    printf '%s\t== ci-cost: start\n' "$EPOCHSECONDS"
    set +e
    (cd "$src" && taskset -c "$cores" bash .ci/run </dev/null 2>&1) | while IFS= read -r line; do
      printf '%s\t%s\n' "$EPOCHSECONDS" "$line"
    done
    status=${PIPESTATUS[0]}
    set -e
    printf '%s\t== ci-cost: end %s\n' "$EPOCHSECONDS" "$status"
  } >"$logs/$name.log"
  report "$name" "$logs/$name.log"
  ccache -s | sed -n 's/^ *\(Hits\|Misses\|Cache size\)/ccache: \1/p' || true
  if [ "$(tail -1 "$logs/$name.log" | awk '{print $NF}')" != 0 ]; then
    echo "ci-cost: $name pass: .ci/run FAILED (see $logs/$name.log)"
    return 1
  fi
}

# report NAME LOG: the table of parts. A part's start is the line that opens it; the last Ninja progress line
# of the fuzz part ends its build where fuzz.sh prints no marker of its own.
report() {
  awk -F '\t' -v pass="$1" '
    function mark(key) { if (!(key in t)) t[key] = $1 }
    $2 ~ /^== ci-cost: start/ { t["start"] = $1 }
    $2 ~ /^== ci-cost: end/ { t["end"] = $1; split($2, w, " "); status = w[4] }
    !("asan" in t) && ($2 ~ /^GUI test \(/ || $2 ~ /^Test project /) { mark("tests") }
    $2 ~ /^== ASan\+UBSan: build/ { mark("asan") }
    $2 ~ /^== ASan\+UBSan: the whole ctest suite/ { mark("asansuite") }
    $2 ~ /^== TSan: configure/ { mark("tsan") }
    $2 ~ /^== TSan: the / { mark("tsansuite") }
    $2 ~ /^Sanitized tests (passed|failed)/ { mark("fuzz") }
    $2 ~ /^== Fuzz: run/ { mark("fuzzrun") }
    ("fuzz" in t) && !("fuzzrun" in t) && $2 ~ /^\[[0-9]+\/[0-9]+\] / { lastninja = $1 }
    END {
      if (!("fuzzrun" in t) && lastninja != "") t["fuzzrun"] = lastninja
      n = split("start tests asan asansuite tsan tsansuite fuzz fuzzrun end", k, " ")
      split("build|tests|asan build|asan suite|tsan build|tsan suite|fuzz build|fuzz runs", name, "|")
      printf "%-12s %10s %8s\n", pass, "seconds", "minutes"
      for (i = 1; i < n; i++) {
        if ((k[i] in t) && (k[i + 1] in t)) {
          s = t[k[i + 1]] - t[k[i]]
          printf "%-12s %10d %8.1f\n", name[i], s, s / 60
        } else {
          printf "%-12s %10s %8s\n", name[i], "-", "-"
        }
      }
      s = t["end"] - t["start"]
      printf "%-12s %10d %8.1f   (.ci/run exit %s)\n", "total", s, s / 60, status
    }' "$2" | tee "$logs/$1.table"
}

run_pass cold
if $warm; then
  rm -rf "$work/cold"
  run_pass warm
fi
