# Precompiled headers (option KESTREL_PCH). GCC accepts a precompiled header only where it is
# used with the flags it was made with, so there are two, each made once and shared:
#   kestrel_library_pch  the standard library and nlohmann-json, for every library (-O2, -fPIC)
#   kestrel_test_pch     the same and GoogleTest, for every test program (-Og, -fPIE)
# -Winvalid-pch reports a target whose flags drift from its header's.
set(KESTREL_COMMON_PCH
  <algorithm> <atomic> <chrono> <cmath> <cstdint> <cstring> <functional> <map> <memory> <mutex>
  <optional> <set> <string> <string_view> <unordered_map> <utility> <vector>
  <nlohmann/json.hpp>)

function(kestrel_make_pch_owner name)
  cmake_parse_arguments(ARG "" "" "HEADERS" ${ARGN})
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// Makes the precompiled header that other targets reuse.\n")
  add_library(${name} STATIC ${source})
  target_link_libraries(${name} PRIVATE nlohmann_json::nlohmann_json)
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

# kestrel_use_pch(TARGET OWNER): TARGET compiles with OWNER's precompiled header.
function(kestrel_use_pch target owner)
  if(KESTREL_PCH)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  endif()
endfunction()

# kestrel_library(NAME DIR <dir> [EXCLUDE <regex>] [DEPS <targets...>])
#   One static library made of every .cpp below <dir>. Headers are included by their
#   path from the repository root ("platform/base/run_loop.h").
function(kestrel_library name)
  cmake_parse_arguments(ARG "" "DIR;EXCLUDE" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.c)
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    kestrel_use_pch(${name} kestrel_library_pch)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# kestrel_test_program(TARGET KIND <unit|ui|e2e> [COST <n>] SOURCES <files...> DEPS <targets...>)
#   One test program: its tests are registered with ctest under the kind's label. COST (default
#   10 for e2e, else 0) orders a run that has no timings of an earlier one (a fresh clone's, CI's):
#   the long tests start first, so that none is left running alone at the end.
function(kestrel_test_program target)
  cmake_parse_arguments(ARG "" "KIND;COST" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} kestrel_testing GTest::gtest GTest::gmock)
  kestrel_use_pch(${target} kestrel_test_pch)
  # An end-to-end test may run whole programs (the screenshot tour): its own guards catch a
  # hang, so a slow or loaded machine (or a sanitized build) is not cut off at ctest's default.
  set(timeout "")
  set(cost 0)
  if(ARG_KIND STREQUAL "e2e")
    set(timeout TIMEOUT 1800)
    set(cost 10)
  endif()
  if(DEFINED ARG_COST)
    set(cost ${ARG_COST})
  endif()
  # The sanitized build reads the reviewed suppressions of leaks that system libraries keep
  # (tests/support/lsan.supp); the programs a test starts inherit them.
  set(environment "")
  if(KESTREL_SANITIZE)
    set(environment ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp")
  endif()
  gtest_discover_tests(${target}
    PROPERTIES LABELS ${ARG_KIND} COST ${cost} ${timeout} ${environment}
    DISCOVERY_TIMEOUT 60
    DISCOVERY_MODE PRE_TEST)
endfunction()

# kestrel_tests(PREFIX DIR <dir> [EXCLUDE <regex>] DEPS <targets...>)
#   Test programs for the sources below <dir>: files ending in _e2e_test.cpp make
#   <prefix>_e2e (label e2e), files ending in _ui_test.cpp make <prefix>_ui (label ui),
#   every other *_test.cpp makes <prefix>_unit (label unit).
function(kestrel_tests prefix)
  cmake_parse_arguments(ARG "" "DIR;EXCLUDE" "DEPS" ${ARGN})
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${ARG_DIR}/*_test.cpp)
  if(ARG_EXCLUDE)
    list(FILTER all EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  set(e2e ${all})
  list(FILTER e2e INCLUDE REGEX "_e2e_test\\.cpp$")
  set(ui ${all})
  list(FILTER ui INCLUDE REGEX "_ui_test\\.cpp$")
  set(unit ${all})
  list(FILTER unit EXCLUDE REGEX "_(e2e|ui)_test\\.cpp$")
  foreach(kind unit ui e2e)
    if(${kind})
      kestrel_test_program(${prefix}_${kind} KIND ${kind} SOURCES ${${kind}} DEPS ${ARG_DEPS})
    endif()
  endforeach()
endfunction()

# kestrel_benchmark(NAME SOURCES <files...> DEPS <targets...>)
function(kestrel_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  if(TARGET kestrel_bench_notice)
    target_sources(${name} PRIVATE $<TARGET_OBJECTS:kestrel_bench_notice>)
  endif()
  add_dependencies(benchmarks ${name})
endfunction()
