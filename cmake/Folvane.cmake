# Shared compile settings for every target of the project.
add_library(folvane_options INTERFACE)
target_include_directories(folvane_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(folvane_options INTERFACE -Wall -Wextra)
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
if(FOLVANE_SANITIZE)
  target_compile_options(folvane_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(folvane_options INTERFACE -fsanitize=address,undefined)
endif()

# folvane_library(NAME DIR [DEPS ...]): one static library from every source below DIR
# (sub-folders that hold libraries of their own are listed in EXCLUDE).
function(folvane_library name dir)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${dir}/${ex}/")
  endforeach()
  if(NOT sources)
    # A folder with headers only (or not written yet) still gives its users its deps.
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE folvane_options ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC folvane_options ${ARG_DEPS})
  target_precompile_headers(${name} PRIVATE <nlohmann/json.hpp> <string> <vector> <memory> <functional>)
endfunction()

# folvane_test(NAME DIR [DEPS ...]): one GoogleTest binary from every source in DIR.
function(folvane_test name dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE folvane_test_support ${ARG_DEPS} GTest::gmock)
  target_precompile_headers(${name} PRIVATE <nlohmann/json.hpp> <gtest/gtest.h> <string> <vector> <memory> <functional>)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
endfunction()
