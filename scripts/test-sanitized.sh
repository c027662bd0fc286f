#!/usr/bin/env bash
# Builds and tests under the sanitizers, each build in its own folder beside build/:
#   build-sanitized-asan/  AddressSanitizer + UndefinedBehaviorSanitizer (clang, see scripts/asan-build.sh):
#                          everything, the whole ctest suite; scripts/fuzz.sh builds its programs here too;
#   build-sanitized-tsan/  ThreadSanitizer: the link, detector, emulator and console link tests only.
# Usage: scripts/test-sanitized.sh [asan] [tsan]   (both when none is named). HALVOR_SANITIZE_JOBS sets the
# build and test parallelism (default: the number of cores). A finding fails its test; the script fails when
# any test failed, after running both parts.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${HALVOR_SANITIZE_JOBS:-$(nproc)}
parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(asan tsan)
# clang builds the AddressSanitizer part.
bash scripts/install-deps.sh --fuzz
source scripts/asan-build.sh

# The link, detector and emulator tests, and the console's link tests: the code with threads of its own.
TSAN_TESTS='^(link_.*|emulator_.*|console_link_test_(ConsoleLink|FiscalPrinterDetector|QX210|QX210Protocol|CommHub|YLQCommDevices))$'

export QT_QPA_PLATFORM=offscreen
# The real-display GUI tests run offscreen here and skip their real-display checks: the sanitizers look at
# our code, which is the same on both platforms, and the displays' timing is not what they test.
unset HALVOR_GUI_DISPLAY_SMALL HALVOR_GUI_DISPLAY_LARGE
supp="$root/scripts/sanitizers"
# Leaks are reported (and fail the test) except for the one-time allocations of Qt's and the system's own
# libraries listed in lsan.supp. An undefined-behaviour finding stops the program with its stack.
# Qt is built without frame pointers, so the fast unwinder loses an allocation's stack at Qt's first frame;
# the exact unwinder keeps the Qt functions that lsan.supp names, but makes every allocation several times
# dearer. So only the tests that leave such blocks use it: halvor_exact_leak_stacks() in their folder's
# CMakeLists.txt. A test that fails with a leak of Qt's blocks whose stack ends at Qt's first frame belongs on
# that list.
export ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1:malloc_context_size=12
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# A race report makes the program exit with 66 at its end, so every race of one run is shown. Qt and the
# system libraries are not built with ThreadSanitizer: ignore_noninstrumented_modules leaves out what their
# own code touches (through malloc, free, memcpy and the like); every access our code makes is still checked.
export TSAN_OPTIONS="suppressions=$supp/tsan.supp:print_suppressions=0:second_deadlock_stack=1:ignore_noninstrumented_modules=1"

TIMEFORMAT='%R s wall, %U s user, %S s sys'
failed=()

# configure FOLDER SANITIZERS: the AddressSanitizer build as scripts/asan-build.sh makes it; any other with
# g++, Ninja, RelWithDebInfo with line tables only (-g1): the stacks keep every function, inlined ones too,
# with file and line, and the instrumented build takes about 40 % less CPU time than with full debug
# information (-g), which the sanitizers do not need. -O1, the level the sanitizers' makers advise, compiles
# the instrumented code in about half the time of -O2. The benchmarks are left out.
configure() {
  if [ "$2" = address,undefined ]; then
    asan_configure "$1"
    return
  fi
  cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
    -DHALVOR_SANITIZE="$2" -DHALVOR_BENCH=OFF >/dev/null
}

# configure_build FOLDER SANITIZERS [TARGET...]: configures FOLDER, then builds the targets (all when none is
# given).
configure_build() {
  local folder=$1 sanitizers=$2
  shift 2
  configure "$folder" "$sanitizers"
  if [ $# -gt 0 ]; then
    cmake --build "$folder" -j "$jobs" --target "$@"
  else
    cmake --build "$folder" -j "$jobs"
  fi
}

for part in "${parts[@]}"; do
  case $part in
  asan)
    echo "== ASan+UBSan: build (build-sanitized-asan)"
    time configure_build build-sanitized-asan address,undefined
    echo "== ASan+UBSan: the whole ctest suite"
    if ! time ctest --test-dir build-sanitized-asan --output-on-failure -j "$jobs"; then failed+=(asan); fi
    ;;
  tsan)
    echo "== TSan: configure (build-sanitized-tsan)"
    configure build-sanitized-tsan thread
    # Each test of the set is a build target of the same name (a test folder's program for the tests built
    # together, see halvor_tests in cmake/HalvorLibrary.cmake).
    mapfile -t targets < <(ctest --test-dir build-sanitized-tsan -N -R "$TSAN_TESTS" |
      sed -n 's/^ *Test *#[0-9]*: *//p')
    echo "== TSan: build ${#targets[@]} test programs"
    time configure_build build-sanitized-tsan thread "${targets[@]}"
    echo "== TSan: the link, detector, emulator and console link tests"
    if ! time ctest --test-dir build-sanitized-tsan --output-on-failure -j "$jobs" -R "$TSAN_TESTS"; then
      failed+=(tsan)
    fi
    ;;
  *)
    echo "unknown part: $part (asan or tsan)" >&2
    exit 2
    ;;
  esac
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "Sanitized tests failed: ${failed[*]}"
  exit 1
fi
echo "Sanitized tests passed: ${parts[*]}"
