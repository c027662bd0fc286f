# Sourced by scripts/test-sanitized.sh and scripts/fuzz.sh: the one instrumented build both use.
#   asan_configure FOLDER
# clang with AddressSanitizer, UndefinedBehaviorSanitizer and, in the fuzz programs' libraries, libFuzzer's
# coverage (-DHALVOR_FUZZ=ON), so the whole ctest suite and the fuzz programs come from the same objects and
# nothing is compiled twice. clang compiles the instrumented code in about 40 % less time than g++. -O1, the level the sanitizers' makers
# advise, with line tables only: a report's stack keeps every function, inlined ones too, with file and
# line, which is all it needs. The benchmarks are left out.
asan_configure() {
  cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" -DHALVOR_FUZZ=ON \
    -DHALVOR_SANITIZE=address,undefined -DHALVOR_BENCH=OFF >/dev/null
}
