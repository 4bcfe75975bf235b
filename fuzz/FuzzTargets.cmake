# The fuzz targets' build, for fuzz/CMakeLists.txt (and the clang check's own test,
# which builds a small tree with it): folvane_fuzz() for each target, then
# folvane_fuzz_programs() once. Needs the folvane_options target; FOLVANE_FUZZ,
# BUILD_TESTING, FOLVANE_UNITY and FOLVANE_TEST_TIMEOUT say what to make.
#
# - The test build (GCC, ASan and UBSan) links every source into one program with
#   replay_main.cpp, which feeds every file of a target's corpus folder to its function
#   once; ctest runs it per target, so an input that once crashed stays fixed without a
#   second, clang, build of the project. There each source's function gets a name of
#   its own (fuzz_NAME), so that one link serves every target.
# - The fuzz build (FOLVANE_FUZZ=ON, clang; ./run fuzz) links each source with libFuzzer.

# folvane_fuzz(NAME DEPS ...): NAME.cpp beside the calling CMakeLists.txt, corpus
# corpus/NAME there.
function(folvane_fuzz name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
  if(FOLVANE_FUZZ)
    add_executable(fuzz_${name} ${source})
    target_link_libraries(fuzz_${name} PRIVATE folvane_options ${ARG_DEPS})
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
    # The fuzz build compiles the source alone, with its own links' flags and no
    # precompiled header, where the replay program takes it in a batch after sources
    # that may include what it forgot: its compile as the fuzz build makes it stands in
    # this build's compile database (never built here), so that the clang check sees
    # it so.
    add_library(fuzz_alone_${name} OBJECT EXCLUDE_FROM_ALL ${source})
    target_link_libraries(fuzz_alone_${name} PRIVATE folvane_options ${ARG_DEPS})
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
    list(APPEND sources ${CMAKE_CURRENT_SOURCE_DIR}/replay_main.cpp)
    if(FOLVANE_UNITY)
      # One batch: each source alone parsed the same app headers again, most of the
      # program's compile. Each source's function takes its own name around its include,
      # and the sources' file-local names must differ (as in every batch).
      set(content "")
      foreach(name IN LISTS replay_targets)
        string(APPEND content "#define LLVMFuzzerTestOneInput fuzz_${name}\n#include \"fuzz/${name}.cpp\"\n#undef LLVMFuzzerTestOneInput\n")
      endforeach()
      string(APPEND content "#include \"fuzz/replay_main.cpp\"\n")
      set(batch ${CMAKE_CURRENT_BINARY_DIR}/batches/fuzz_replay_0.cpp)
      file(CONFIGURE OUTPUT ${batch} CONTENT "${content}")
      set(sources ${batch})
    endif()
    add_executable(fuzz_replay ${sources})
    target_include_directories(fuzz_replay PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
    target_link_libraries(fuzz_replay PRIVATE folvane_options ${replay_deps})
    # The targets only hand each input to the readers they test, whose libraries set
    # their own level.
    target_compile_options(fuzz_replay PRIVATE ${FOLVANE_RUNS_LITTLE_OPTIONS})
  endif()

  # The list ./run fuzz walks.
  if(FOLVANE_FUZZ)
    get_property(targets GLOBAL PROPERTY FOLVANE_FUZZ_TARGETS)
    list(JOIN targets "\n" lines)
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/targets.txt "${lines}\n")
  endif()
endfunction()
