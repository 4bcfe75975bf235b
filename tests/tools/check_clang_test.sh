#!/usr/bin/env bash
# The clang check itself: a small build in a temporary folder whose sound sources pass
# (built as the test build builds them: GCC's own flags, a quoted definition, a unity
# batch, CMake's precompiled header), and a source that only clang refuses is caught,
# with clang's message naming its file and line, by exactly one of the parts that share
# the work; a fuzz target is checked alone, as both builds compile it. The tests' own
# sources are left alone.
#   check_clang_test.sh [CHECK]   (default: tools/check-clang of this checkout)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
check=${1:-$here/../../tools/check-clang}
# shellcheck source-path=SCRIPTDIR source=planted.sh
source "$here/planted.sh"

src=$work/src build=$work/build
put "$src/lib/Name.h" '#pragma once
#include <string>
inline std::string name() { return NAME; }'
put "$src/lib/Name.cpp" '#include "lib/Name.h"
static_assert(sizeof(NAME) == 6, "the quoted definition arrives whole");'
put "$src/lib/Sum.cpp" '#include <utility>
int sum() { auto [a, b] = std::pair{1, 2}; return [a = a, b = b] { return a + b; }(); }'
put "$build/lib/batches/lib_0.cpp" '#include "lib/Name.cpp"
#include "lib/Sum.cpp"'
put "$build/CMakeFiles/pch.dir/cmake_pch.hxx" '#pragma GCC system_header
#include <string>
#include <vector>'
# What GCC alone understands must not reach clang; nor GCC's compiled header beside CMake's.
printf 'not a header clang can read' >"$build/CMakeFiles/pch.dir/cmake_pch.hxx.gch"
gcc_flags="-Og -g1 -fPIC -Wall -Werror -Wno-subobject-linkage --param=asan-instrumentation-with-call-threshold=0 -fno-sanitize-address-use-after-scope -std=c++20"
pch_flags="-Winvalid-pch -include $build/CMakeFiles/pch.dir/cmake_pch.hxx"

# A source that clang refuses and GCC takes: a lambda capturing a structured binding.
refused='#include <utility>
int refused() {
    auto [a, b] = std::pair{1, 2};
    return [&] { return a + b; }();
}'
put "$src/lib/Refused.cpp" "$refused"
put "$src/tests/lib/RefusedTest.cpp" "$refused"

# compile FILE: one entry of the database as CMake writes it, its object in the folder of
# its target's CMakeLists.txt (a test's under tests/).
compile() {
  local object
  object=lib/CMakeFiles/lib.dir/$(basename "$1").o
  [[ $1 == "$src/tests/"* ]] && object=tests/CMakeFiles/test_lib.dir/$(basename "$1").o
  printf '{\n  "directory": "%s",\n  "command": "/usr/bin/c++ -DNAME=\\\\\\"fives\\\\\\" -I%s %s -o %s -c %s",\n  "file": "%s"\n},\n' \
    "$build" "$src" "$gcc_flags" "$object" "$1" "$1"
}
database() { { echo '['; for file in "$@"; do compile "$file"; done; echo '{}]'; } >"$build/compile_commands.json"; }

status=0
fail() { echo "FAIL: $1"; [ -n "${2:-}" ] && echo "$2"; status=1; }

gcc_flags="$gcc_flags $pch_flags" database "$build/lib/batches/lib_0.cpp" "$src/tests/lib/RefusedTest.cpp"
if out=$("$check" "$build/compile_commands.json" 2>&1); then
  echo "ok: the sound sources pass, the tests' own are left alone"
else
  fail "the sound sources are refused:" "$out"
fi

# The parts of one run share clang's precompiled headers through a folder made first.
shared=$work/clang-pch
if ! out=$("$check" "$build/compile_commands.json" --precompile "$shared" 2>&1) || ! compgen -G "$shared/*.pch" >/dev/null; then
  fail "the precompiled headers are not made in the folder the parts share:" "$out"
elif out=$("$check" "$build/compile_commands.json" 0/1 "$shared" 2>&1); then
  echo "ok: the sound sources pass with the precompiled headers made before"
else
  fail "the sound sources are refused with the precompiled headers made before:" "$out"
fi

# (Without the precompiled header: compiling it for clang takes longer than these sources.)
database "$build/lib/batches/lib_0.cpp" "$src/lib/Refused.cpp" "$src/lib/Name.cpp"
caught=0
for share in 0/2 1/2; do
  out=$("$check" "$build/compile_commands.json" "$share" 2>&1) && continue
  caught=$((caught + 1))
  [[ $out == *"lib/Refused.cpp:4:"*"error:"* ]] || fail "caught without clang naming lib/Refused.cpp:4 (part $share):" "$out"
done
if [ "$caught" -eq 1 ]; then
  echo "ok: a structured binding's capture is caught by one part of two, its file and line named"
else
  fail "a structured binding's capture is caught by $caught parts of two"
fi

# Each fuzz target is compiled alone, by the fuzz build and the test build alike, with
# the libraries' precompiled header: one that forgets a header of the app's own, which a
# neighbour includes, is caught, naming the target; the same target with its include
# passes. (A small tree built with the project's own fuzz CMake, so that the database is
# the one CMake writes, for the compiler ./run chose.)
tree=$work/fuzztree
# shellcheck disable=SC2016 # CMake's own ${...}, not the shell's
put "$tree/CMakeLists.txt" 'cmake_minimum_required(VERSION 3.25)
project(planted CXX)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(BUILD_TESTING ON)
set(FOLVANE_TEST_TIMEOUT 60)
add_library(folvane_options INTERFACE)
target_include_directories(folvane_options INTERFACE ${PROJECT_SOURCE_DIR})
add_library(folvane_pch_runs_little OBJECT pch.cpp)
target_link_libraries(folvane_pch_runs_little PRIVATE folvane_options)
target_precompile_headers(folvane_pch_runs_little PRIVATE <string>)
add_subdirectory(fuzz)'
: >"$tree/pch.cpp"
put "$tree/fuzz/CMakeLists.txt" "include($here/../../fuzz/FuzzTargets.cmake)
folvane_fuzz(words)
folvane_fuzz(counts)
folvane_fuzz_programs()"
put "$tree/fuzz/Tally.h" '#pragma once
#include <cstddef>
inline std::size_t tally(std::size_t size) { return size; }'
target() {
  printf '%s\n#include <cstddef>\n#include <cstdint>\nextern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)\n{\n    %s\n    return 0;\n}\n' "$1" "$2"
}
put "$tree/fuzz/words.cpp" "$(target '#include "fuzz/Tally.h"
#include <string>' 'std::string word(data, data + tally(size));')"
put "$tree/fuzz/replay_main.cpp" '#include "ReplayTargets.h"
int main() { return 0; }'
# The database is the same for both rows (each writes counts.cpp anew): configured once.
: >"$tree/fuzz/counts.cpp"
if ! out=$(cmake -S "$tree" -B "$work/fuzzbuild" -G Ninja 2>&1); then
  fail "the small fuzz tree does not configure" "$out"
else
  for row in 'forgets its header|' 'includes its header|#include "fuzz/Tally.h"'; do
    IFS='|' read -r name include <<<"$row"
    put "$tree/fuzz/counts.cpp" "$(target "$include" 'if (tally(size) > 1) return data[0];')"
    # Both rows share clang's precompiled header, made by the first.
    if out=$("$check" "$work/fuzzbuild/compile_commands.json" 0/1 "$work/fuzz-pch" 2>&1); then
      [ -z "$include" ] && fail "a fuzz target that $name passes" "$out"
      [ -n "$include" ] && echo "ok: a fuzz target that $name passes"
    else
      if [ -n "$include" ]; then
        fail "a fuzz target that $name is refused" "$out"
      elif [[ $out == *"fuzz/counts.cpp:"*"error:"* ]]; then
        echo "ok: a fuzz target that $name is caught alone, its file named"
      else
        fail "a fuzz target that $name is refused without clang naming fuzz/counts.cpp" "$out"
      fi
    fi
  done
fi

for row in 'no database|' 'a database without a source of the app|tests'; do
  IFS='|' read -r name kind <<<"$row"
  rm -f "$build/compile_commands.json"
  [ "$kind" = tests ] && database "$src/tests/lib/RefusedTest.cpp"
  if out=$("$check" "$build/compile_commands.json" 2>&1); then fail "passes with $name" "$out"; else echo "ok: fails with $name"; fi
done
exit "$status"
