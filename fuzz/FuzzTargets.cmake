# The fuzz targets' build, for fuzz/CMakeLists.txt (and the clang check's own test,
# which builds a small tree with it): folvane_fuzz() for each target, then
# folvane_fuzz_programs() once. Needs the folvane_options target and the precompiled
# header that the build's libraries reuse (folvane_pch, and folvane_pch_runs_little for
# the test build's); FOLVANE_FUZZ, BUILD_TESTING, FOLVANE_RUNS_LITTLE_OPTIONS and
# FOLVANE_TEST_TIMEOUT say what to make.
#
# Both builds compile each target's source alone, with the libraries' precompiled
# header (the standard and JSON headers) and never in a batch: a batch would lend a
# target the headers its neighbours include, which the other build's compile of it
# then lacks. As an object library, so that it takes the libraries' header (a header
# precompiled for a library's code is refused by a program's).
# - The test build (ASan and UBSan) links every source into one program with
#   replay_main.cpp, which feeds every file of a target's corpus folder to its function
#   once; ctest runs it per target, so an input that once crashed stays fixed without a
#   second build of the project. There each source's function gets a name of its own
#   (fuzz_NAME), so that one link serves every target. Built by clang, it is itself the
#   check that clang accepts each target as the fuzz build compiles it.
# - The fuzz build (FOLVANE_FUZZ=ON, clang; ./run fuzz) links each source with libFuzzer.

# folvane_fuzz(NAME DEPS ...): NAME.cpp beside the calling CMakeLists.txt, corpus
# corpus/NAME there.
function(folvane_fuzz name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
  if(FOLVANE_FUZZ)
    add_library(fuzz_${name}_source OBJECT ${source})
    target_link_libraries(fuzz_${name}_source PRIVATE folvane_options ${ARG_DEPS})
    target_precompile_headers(fuzz_${name}_source REUSE_FROM folvane_pch)
    add_executable(fuzz_${name})
    target_link_libraries(fuzz_${name} PRIVATE fuzz_${name}_source folvane_options ${ARG_DEPS})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    set_property(GLOBAL APPEND PROPERTY FOLVANE_FUZZ_TARGETS ${name})
    add_dependencies(fuzz_all fuzz_${name})
  elseif(BUILD_TESTING)
    set_source_files_properties(${source} PROPERTIES COMPILE_DEFINITIONS "LLVMFuzzerTestOneInput=fuzz_${name}")
    set_property(GLOBAL APPEND PROPERTY FOLVANE_REPLAY_TARGETS ${name})
    set_property(GLOBAL APPEND PROPERTY FOLVANE_REPLAY_DEPS ${ARG_DEPS})
    add_test(NAME fuzz_replay_${name} COMMAND fuzz_replay ${name} ${corpus})
    set_tests_properties(fuzz_replay_${name} PROPERTIES TIMEOUT ${FOLVANE_TEST_TIMEOUT}
      ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
  endif()
endfunction()

# folvane_fuzz_programs(): the test build's replay program and its table of targets, or
# the fuzz build's list of targets that ./run fuzz walks.
function(folvane_fuzz_programs)
  get_property(replay_targets GLOBAL PROPERTY FOLVANE_REPLAY_TARGETS)
  if(replay_targets)
    set(declarations "")
    set(rows "")
    set(sources "")
    foreach(name IN LISTS replay_targets)
      string(APPEND declarations "extern \"C\" int fuzz_${name}(const std::uint8_t* data, std::size_t size);\n")
      string(APPEND rows "    {\"${name}\", fuzz_${name}},\n")
      list(APPEND sources ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
    endforeach()
    file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/ReplayTargets.h CONTENT
"// Written by fuzz/FuzzTargets.cmake: every fuzz target of the replay program.
#pragma once
#include <cstddef>
#include <cstdint>

${declarations}
struct ReplayTarget {
    const char* name;
    int (*run)(const std::uint8_t* data, std::size_t size);
};

inline constexpr ReplayTarget kReplayTargets[] = {
${rows}};
")
    get_property(replay_deps GLOBAL PROPERTY FOLVANE_REPLAY_DEPS)
    list(REMOVE_DUPLICATES replay_deps)
    # The targets only hand each input to the readers they test, whose libraries set
    # their own level.
    add_library(fuzz_replay_targets OBJECT ${sources})
    target_link_libraries(fuzz_replay_targets PRIVATE folvane_options ${replay_deps})
    target_compile_options(fuzz_replay_targets PRIVATE ${FOLVANE_RUNS_LITTLE_OPTIONS})
    target_precompile_headers(fuzz_replay_targets REUSE_FROM folvane_pch_runs_little)
    add_executable(fuzz_replay ${CMAKE_CURRENT_SOURCE_DIR}/replay_main.cpp)
    target_include_directories(fuzz_replay PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
    target_link_libraries(fuzz_replay PRIVATE fuzz_replay_targets folvane_options ${replay_deps})
    target_compile_options(fuzz_replay PRIVATE ${FOLVANE_RUNS_LITTLE_OPTIONS})
  endif()

  # The list ./run fuzz walks.
  if(FOLVANE_FUZZ)
    get_property(targets GLOBAL PROPERTY FOLVANE_FUZZ_TARGETS)
    list(JOIN targets "\n" lines)
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/targets.txt "${lines}\n")
  endif()
endfunction()
