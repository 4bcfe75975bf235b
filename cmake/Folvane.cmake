# Shared compile settings for every target of the project.
add_library(folvane_options INTERFACE)
target_include_directories(folvane_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(folvane_options INTERFACE -Wall -Wextra)
# Every target compiles as a threaded one (several libraries ask for it anyway), so that
# the shared precompiled headers below see the same _REENTRANT everywhere.
target_compile_options(folvane_options INTERFACE -pthread)
# Paths in debug information are relative to the checkout, so the compile cache serves
# every checkout of the same commit alike.
target_compile_options(folvane_options INTERFACE -fdebug-prefix-map=${PROJECT_SOURCE_DIR}=.)
# GCC 12 at -O2 reports std::variant and std::string internals as "maybe uninitialized"
# "stringop-overflow", "restrict" and "array-bounds" where they are not; the Debug test
# build keeps these checks.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(folvane_options INTERFACE $<$<CONFIG:Release>:-Wno-maybe-uninitialized -Wno-stringop-overflow -Wno-restrict -Wno-array-bounds>)
endif()
if(FOLVANE_WERROR)
  target_compile_options(folvane_options INTERFACE -Werror)
endif()
# lld links the large sanitizer test binaries several times faster than the default
# linker; without it the default one links.
find_program(FOLVANE_LLD ld.lld)
if(FOLVANE_LLD)
  target_link_options(folvane_options INTERFACE -fuse-ld=lld)
endif()
# The libraries are thin archives: they name their objects instead of copying them (the
# test build's objects are tens of megabytes each; copying them took longer than the
# cache took to serve them).
set(CMAKE_CXX_ARCHIVE_CREATE "<CMAKE_AR> qc --thin <TARGET> <LINK_FLAGS> <OBJECTS>")
set(CMAKE_CXX_ARCHIVE_APPEND "<CMAKE_AR> q --thin <TARGET> <LINK_FLAGS> <OBJECTS>")
set(CMAKE_C_ARCHIVE_CREATE ${CMAKE_CXX_ARCHIVE_CREATE})
set(CMAKE_C_ARCHIVE_APPEND ${CMAKE_CXX_ARCHIVE_APPEND})
# ar writes the symbol index itself: ranlib would only read every object again.
set(CMAKE_CXX_ARCHIVE_FINISH "")
set(CMAKE_C_ARCHIVE_FINISH "")
# Whether AddressSanitizer is in, for the code that must know (GCC says so in a macro of
# its own, clang 14 only through __has_feature).
if(FOLVANE_SANITIZE OR FOLVANE_FUZZ)
  target_compile_definitions(folvane_options INTERFACE FOLVANE_ADDRESS_SANITIZER=1)
endif()
if(FOLVANE_SANITIZE)
  # Two of the undefined-behaviour checks are a large part of every compile of the test
  # build and add nothing there: a null pointer read or written stops the test all the
  # same (AddressSanitizer reports the fault with its stack), and on the processors the
  # tests run on (x86-64, 64-bit ARM) a misaligned ordinary read is no fault
  # (docs/build-and-test-times.md). The fuzz build keeps both, for the readers of binary
  # input.
  target_compile_options(folvane_options INTERFACE -fsanitize=address,undefined -fno-sanitize=alignment,null
    -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  # A function with locals on the stack otherwise carries, at its entry and every return,
  # the code that would move them to a heap frame for the check of a use after return:
  # that check runs only when ASAN_OPTIONS asks for it (detect_stack_use_after_return,
  # off by default), and nothing here ever does (docs/build-and-test-times.md).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(folvane_options INTERFACE -fsanitize-address-use-after-return=never)
  elseif(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(folvane_options INTERFACE --param=asan-use-after-return=0)
  endif()
  # The sanitizers' checks carry static records full of pointers, which a
  # position-independent executable keeps as relocations: fixed addresses drop them, and
  # the binaries shrink and link faster (docs/build-and-test-times.md).
  target_link_options(folvane_options INTERFACE -fsanitize=address,undefined -no-pie)
endif()
# The fuzz build instruments every source for libFuzzer's coverage; only the fuzz
# programs link libFuzzer itself (fuzz/CMakeLists.txt).
if(FOLVANE_FUZZ)
  target_compile_options(folvane_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(folvane_options INTERFACE -fsanitize=address,undefined)
endif()

# One precompiled header serves every library and one every test binary: each built
# once, not once per target (with the sanitizers each takes as long as a large source).
# The owners are object libraries with their users' flags; a header precompiled with
# other flags (-fPIC for libraries, -fPIE for programs) would be refused.
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/folvane_pch.cpp CONTENT "")
add_library(folvane_pch OBJECT ${PROJECT_BINARY_DIR}/folvane_pch.cpp)
target_link_libraries(folvane_pch PRIVATE folvane_options nlohmann_json::nlohmann_json)
set(FOLVANE_PCH_HEADERS <nlohmann/json.hpp> <string> <vector> <memory> <functional>)
target_precompile_headers(folvane_pch PRIVATE ${FOLVANE_PCH_HEADERS})

# folvane_fresh_pch(TARGET...): the targets that precompile a header of their own compile
# it afresh (cmake/fresh_pch.sh says why), through the compile cache where there is one.
function(folvane_fresh_pch)
  set(launcher ${PROJECT_SOURCE_DIR}/cmake/fresh_pch.sh)
  if(CCACHE_PROGRAM)
    list(APPEND launcher ${CCACHE_PROGRAM})
  endif()
  set_target_properties(${ARGN} PROPERTIES CXX_COMPILER_LAUNCHER "${launcher}")
endfunction()
folvane_fresh_pch(folvane_pch)

# Most of the app's code runs little under the tests (the core's, the frame's, every
# subsystem's screens, the app's assembly, the platform's kits): the test build compiles
# those libraries (RUNS_LITTLE to folvane_library), the fuzz replay program and the
# benches it builds at -O0, far cheaper than -Og and the suite no slower (the profile and
# the figures: docs/build-and-test-times.md). The platform's other libraries and the
# demo server keep -Og. Every sanitizer check stays. A precompiled header is made at its
# users' level (clang refuses one made with another).
set(FOLVANE_RUNS_LITTLE_OPTIONS $<$<CONFIG:Debug>:-O0>)
add_library(folvane_pch_runs_little OBJECT ${PROJECT_BINARY_DIR}/folvane_pch.cpp)
target_link_libraries(folvane_pch_runs_little PRIVATE folvane_options nlohmann_json::nlohmann_json)
target_compile_options(folvane_pch_runs_little PRIVATE ${FOLVANE_RUNS_LITTLE_OPTIONS})
target_precompile_headers(folvane_pch_runs_little PRIVATE ${FOLVANE_PCH_HEADERS})
folvane_fresh_pch(folvane_pch_runs_little)

# Sources compile in batches of up to 32 files each ("unity" sources): the inline code and
# templates of the headers they share are compiled once per batch instead of once per
# file (what that saves: docs/build-and-test-times.md). Files of one batch share one
# translation unit: the names in their anonymous namespaces must differ. A batch names its
# files relative to the checkout, so the compile cache serves it to every clone of the
# same commit. A source with compile definitions of its own compiles alone.
option(FOLVANE_UNITY "Compile sources in batches" ON)
set(FOLVANE_UNITY_BATCH 32)
# A test binary's batches hold up to 40: a batch pays once for what its sources share,
# and an edit of one test recompiles its whole batch, which is most of the fast loop; 40
# weighs the two (the measurements, the fast loop's among them:
# docs/build-and-test-times.md).
set(FOLVANE_TEST_UNITY_BATCH 40)

# folvane_batched(OUT NAME SOURCES...): OUT receives the batches standing for SOURCES:
# as few as hold at most FOLVANE_UNITY_BATCH files each, the files shared evenly among
# them (a batch of two files would pay again for everything the others share).
function(folvane_batched out name)
  if(NOT FOLVANE_UNITY)
    set(${out} ${ARGN} PARENT_SCOPE)
    return()
  endif()
  set(result "")
  set(lines "")
  foreach(src IN LISTS ARGN)
    get_source_file_property(defs ${src} COMPILE_DEFINITIONS)
    if(defs)
      list(APPEND result ${src})
    else()
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
      list(APPEND lines "#include \"${rel}\"\n")
    endif()
  endforeach()
  list(LENGTH lines count)
  if(count GREATER 0)
    math(EXPR batches "(${count} + ${FOLVANE_UNITY_BATCH} - 1) / ${FOLVANE_UNITY_BATCH}")
    math(EXPR last "${batches} - 1")
    foreach(index RANGE ${last})
      math(EXPR first "${index} * ${count} / ${batches}")
      math(EXPR length "(${index} + 1) * ${count} / ${batches} - ${first}")
      list(SUBLIST lines ${first} ${length} part)
      string(JOIN "" content ${part})
      set(batch ${CMAKE_CURRENT_BINARY_DIR}/batches/${name}_${index}.cpp)
      file(CONFIGURE OUTPUT ${batch} CONTENT "${content}")
      list(APPEND result ${batch})
    endforeach()
  endif()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# folvane_library(NAME DIR [RUNS_LITTLE] [DEPS ...]): one static library from every source
# below DIR (sub-folders that hold libraries of their own, and sources that go into a
# program, are listed in EXCLUDE); RUNS_LITTLE: see FOLVANE_RUNS_LITTLE_OPTIONS.
function(folvane_library name dir)
  cmake_parse_arguments(ARG "RUNS_LITTLE" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${dir}/${ex}(/|$)")
  endforeach()
  if(NOT sources)
    # A folder with headers only (or not written yet) still gives its users its deps.
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE folvane_options ${ARG_DEPS})
    return()
  endif()
  folvane_batched(sources ${name} ${sources})
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC folvane_options ${ARG_DEPS})
  if(ARG_RUNS_LITTLE)
    target_compile_options(${name} PRIVATE ${FOLVANE_RUNS_LITTLE_OPTIONS})
    target_precompile_headers(${name} REUSE_FROM folvane_pch_runs_little)
  else()
    target_precompile_headers(${name} REUSE_FROM folvane_pch)
  endif()
endfunction()

# What the tests' own sources (the test binaries, their support library and their
# precompiled header) compile with beyond the project's flags: they are most of the
# compile and little of the run, so each of these saves compile time (how much:
# docs/build-and-test-times.md). They keep -O0, and under AddressSanitizer each of their
# memory accesses calls the runtime's check instead of carrying the check inline (the
# same checks; the app's code keeps them inline, where the tests' time goes). Their own
# locals are not poisoned at the end of each scope (a test body's assertions make a
# temporary or two each). The app's code keeps that check (and every other); what a test
# source loses is a use after scope of its own locals, and of the locals of a header's
# inline function whose copy the linker takes from a test source. They carry no line
# tables: a failed assertion names its file and line itself, and a sanitizer's report
# still names each of their functions (from the symbols) and gives the app's frames their
# lines.
set(FOLVANE_TEST_COMPILE_OPTIONS "$<$<CONFIG:Debug>:-O0;-g0>")
if(FOLVANE_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND FOLVANE_TEST_COMPILE_OPTIONS --param=asan-instrumentation-with-call-threshold=0
    -fno-sanitize-address-use-after-scope)
elseif(FOLVANE_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  list(APPEND FOLVANE_TEST_COMPILE_OPTIONS "SHELL:-mllvm -asan-instrumentation-with-call-threshold=0"
    -fno-sanitize-address-use-after-scope)
endif()

# The code of a template's instance (a member of std::string, say) is made again in
# every batch that uses it, and the linker keeps the copy of the object it reads first:
# a test program's own objects, compiled at -O0 and calling the sanitizer's check for
# every memory access. The app's code at -Og called those copies too. In the test build
# the instances the tests' programs spend most of their time in are compiled once at -Og
# (cmake/StdInstances.cpp, with every check of the app's code) and linked first in every
# program (folvane_std_instances_first), so that their copies are the ones kept (what
# that saves: docs/build-and-test-times.md).
if(FOLVANE_SANITIZE)
  add_library(folvane_std_instances OBJECT ${PROJECT_SOURCE_DIR}/cmake/StdInstances.cpp)
  target_link_libraries(folvane_std_instances PRIVATE folvane_options)
endif()

# folvane_std_instances_first(): every program built with the project's flags, in every
# folder, links the object of folvane_std_instances before its own objects (a link
# option stands before them on the link's command line). Called once every program is
# made.
function(folvane_std_instances_first)
  if(NOT TARGET folvane_std_instances)
    return()
  endif()
  set(object $<TARGET_OBJECTS:folvane_std_instances>)
  set(dirs ${PROJECT_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(NOT type STREQUAL "EXECUTABLE")
        continue()
      endif()
      # Only a program built with the project's flags (the sanitizers' runtime) can.
      folvane_linked(linked ${target})
      if("folvane_options" IN_LIST linked)
        target_link_options(${target} BEFORE PRIVATE ${object})
        add_dependencies(${target} folvane_std_instances)
        set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${object})
      endif()
    endforeach()
  endwhile()
endfunction()

# The most wall-clock time ctest gives one test (a binary, a shard of one, an app tour, a
# fuzz replay): it only ends a hang. On a two-core machine with six busy processes per
# core a test runs several times as long as on a quiet one, and how long a test takes
# never fails it: the tests wait on conditions and the tours run on the app's own clock.
set(FOLVANE_TEST_TIMEOUT 1800)

# COST: how long a ctest entry runs, in seconds of a clean run on two cores with three
# entries at once. ctest starts the costliest first; a fresh clone has no timings of its
# own (ctest keeps them in the build folder), and without these the longest entries could
# start last and run on alone while the other core idles. The shards of a large binary
# whose entries were not timed one by one go after those timed and before the rest (the
# measured entries: docs/build-and-test-times.md).
set(FOLVANE_SHARD_COST 30)

# folvane_test_part(NAME PART FILTER [SHARDS N] [COST C]): the tests of binary NAME that
# FILTER (a GoogleTest filter) takes run as ctest entries of their own (NAME/PART/0..N-1,
# GoogleTest's sharding over the filtered tests), and NAME's own entries run the rest.
# A few long tests then get a core each and start early (COST, each entry's), instead of
# lengthening whichever shard GoogleTest's round-robin hands them. Call it after
# folvane_test(NAME).
function(folvane_test_part name part filter)
  cmake_parse_arguments(ARG "" "SHARDS;COST" "" ${ARGN})
  if(NOT TARGET ${name})
    return()
  endif()
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  if(NOT ARG_COST)
    set(ARG_COST ${FOLVANE_SHARD_COST})
  endif()
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    if(test STREQUAL name OR test MATCHES "^${name}/[0-9]+$")
      set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "GTEST_FILTER=-${filter}")
    endif()
  endforeach()
  set(env "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(index RANGE ${last})
    add_test(NAME ${name}/${part}/${index} COMMAND ${name})
    set_tests_properties(${name}/${part}/${index} PROPERTIES TIMEOUT ${FOLVANE_TEST_TIMEOUT} COST ${ARG_COST}
      ENVIRONMENT "${env};GTEST_FILTER=${filter};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()

# folvane_test(NAME DIR... [SHARDS N] [COST C] [DEPS ...]): one GoogleTest binary from
# every source in the DIRs, run by ctest as one test: the binary's start and the fonts'
# set-up are paid once, not once per test, and a subsystem's tests are linked once, not
# once per folder. A large binary is split into N shards (GoogleTest's own sharding
# variables), so that its parts run side by side; COST is each shard's (see
# FOLVANE_SHARD_COST). On a failure ctest shows the binary's output, which names each
# failing test and holds its messages.
function(folvane_test name)
  cmake_parse_arguments(ARG "" "SHARDS;COST" "DEPS" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY FOLVANE_TEST_DIRS ${ARG_UNPARSED_ARGUMENTS})
  set(sources "")
  foreach(dir IN LISTS ARG_UNPARSED_ARGUMENTS)
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  set(FOLVANE_UNITY_BATCH ${FOLVANE_TEST_UNITY_BATCH})
  folvane_batched(sources ${name} ${sources})
  add_executable(${name} ${sources})
  set_property(GLOBAL APPEND PROPERTY FOLVANE_TEST_BINARIES ${name})
  target_link_libraries(${name} PRIVATE folvane_test_support ${ARG_DEPS} GTest::gmock)
  if(FOLVANE_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # A test's fixture lives in its source's anonymous namespace and GoogleTest derives
    # each test from it outside that namespace; in a batch the source counts as an
    # included file, for which GCC warns of that.
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  target_precompile_headers(${name} REUSE_FROM folvane_test_pch)
  target_compile_options(${name} PRIVATE ${FOLVANE_TEST_COMPILE_OPTIONS})
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  set(env "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
  if(NOT ARG_COST)
    set(ARG_COST ${FOLVANE_SHARD_COST})
  endif()
  if(ARG_SHARDS EQUAL 1)
    # A binary of one entry is costed as a shard is: without a cost it went after every
    # shard and ran on alone at the end (test_account: docs/build-and-test-times.md).
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${FOLVANE_TEST_TIMEOUT} COST ${ARG_COST} ENVIRONMENT "${env}")
  else()
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(index RANGE ${last})
      add_test(NAME ${name}/${index} COMMAND ${name})
      set_tests_properties(${name}/${index} PROPERTIES TIMEOUT ${FOLVANE_TEST_TIMEOUT} COST ${ARG_COST}
        ENVIRONMENT "${env};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index}")
    endforeach()
  endif()
endfunction()

# folvane_linked(OUT TARGET): OUT receives every target TARGET links, directly or through
# what those link (their own links and their interfaces'), TARGET itself among them.
function(folvane_linked out target)
  set(seen "")
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(aliased ${current} ALIASED_TARGET)
    if(aliased)
      list(APPEND todo ${aliased})
      continue()
    endif()
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(links ${current} ${property})
      foreach(link IN LISTS links)
        # A static library's interface names its links as $<LINK_ONLY:name>.
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
        if(TARGET ${link})
          list(APPEND todo ${link})
        endif()
      endforeach()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Fails the configuring on a test binary that would build a library it does not link:
# a program its tests start (a dependency of the binary, built before it) linking a
# library above those the binary links. Building one subsystem's tests then builds
# only that subsystem and those below it.
function(folvane_check_test_builds)
  set(problems "")
  get_property(binaries GLOBAL PROPERTY FOLVANE_TEST_BINARIES)
  foreach(binary IN LISTS binaries)
    folvane_linked(linked ${binary})
    get_target_property(started ${binary} MANUALLY_ADDED_DEPENDENCIES)
    foreach(program IN LISTS started)
      if(NOT program OR NOT TARGET ${program})
        continue()
      endif()
      folvane_linked(built ${program})
      set(beyond "")
      foreach(library IN LISTS built)
        get_target_property(type ${library} TYPE)
        if(type STREQUAL "STATIC_LIBRARY" AND library MATCHES "^folvane_" AND NOT library IN_LIST linked)
          list(APPEND beyond ${library})
        endif()
      endforeach()
      if(beyond)
        list(JOIN beyond " " beyond)
        string(APPEND problems "\n  ${binary} is built after ${program}, which links ${beyond}: libraries "
                               "${binary} does not link, so building ${binary} would build them too.")
      endif()
    endforeach()
  endforeach()
  if(problems)
    message(FATAL_ERROR "A test binary builds what it does not link:${problems}\n"
                        "Give each program a test starts only to the binaries that link what it links "
                        "(tests/CMakeLists.txt).")
  endif()
endfunction()
