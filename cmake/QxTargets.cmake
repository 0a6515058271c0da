# One function per kind of target. Every target of the project goes through these,
# so warnings, include roots, unity batches and test environments stay the same everywhere.

set(QX_WARNINGS -Wall -Wextra -Wno-unused-parameter)
if(QX_WERROR)
  list(APPEND QX_WARNINGS -Werror)
endif()

# Test programs: less optimisation and line tables only; they compile far more often than
# they run for long.
set(QX_TEST_COMPILE_OPTIONS -O1 -g1)

# Files that cannot share a translation unit with the other files of their target
# (file names; their folders may move).
set(QX_UNITY_EXCLUDED)
include(${CMAKE_CURRENT_LIST_DIR}/QxUnityExcluded.cmake OPTIONAL)

# The environment of every test: a German locale so that locale-dependent number text shows
# up, no display, the data folders, and what the sanitizer build needs.
set(QX_TEST_ENVIRONMENT
  LC_ALL=de_DE.UTF-8
  QT_QPA_PLATFORM=offscreen
  QX_SOURCE_DIR=${PROJECT_SOURCE_DIR}
  QX_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1)

# qx_unity_build(target sources...): compile the target's files in batches, apart from the
# files named in QX_UNITY_EXCLUDED.
function(qx_unity_build target)
  if(NOT QX_UNITY_BUILD)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QX_UNITY_BATCH_SIZE})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # gcc takes every file a batch includes for a header and then warns about classes
    # deriving from ones in an anonymous namespace, which is right in a .cpp file.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  foreach(source ${ARGN})
    get_filename_component(file ${source} NAME)
    if(file IN_LIST QX_UNITY_EXCLUDED)
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# qx_add_library(name SOURCES ... [DEPS ...] [PUBLIC_DEPS ...])
function(qx_add_library name)
  cmake_parse_arguments(A "SHARED" "" "SOURCES;DEPS;PUBLIC_DEPS" ${ARGN})
  if(NOT A_SOURCES)
    message(STATUS "${name}: no sources yet, skipped")
    return()
  endif()
  if(A_SHARED)
    add_library(${name} SHARED ${A_SOURCES})
  else()
    add_library(${name} STATIC ${A_SOURCES})
  endif()
  qx_unity_build(${name} ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${QX_WARNINGS})
  target_link_libraries(${name} PUBLIC ${A_PUBLIC_DEPS} PRIVATE ${A_DEPS})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# qx_add_test(name [RELIABILITY] SOURCES ... DEPS ...): one GoogleTest executable; each of its
# cases is a CTest test of its own (`ctest -R Suite.Case`), all under QX_TEST_ENVIRONMENT.
# RELIABILITY: tests of links under faults, labelled "reliability" and built by the target
# qx_reliability_tests (which the ThreadSanitizer build of `./test.sh --asan` runs).
function(qx_add_test name)
  if(NOT QX_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "RELIABILITY" "" "SOURCES;DEPS" ${ARGN})
  if(NOT A_SOURCES)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  qx_unity_build(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${QX_WARNINGS} ${QX_TEST_COMPILE_OPTIONS})
  target_link_libraries(${name} PRIVATE ${A_DEPS} qx_testsupport GTest::gtest_main GTest::gmock Threads::Threads)
  set(labels)
  if(A_RELIABILITY)
    set(labels LABELS reliability)
    add_dependencies(qx_reliability_tests ${name})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120 ${labels})
  # gtest_discover_tests passes its PROPERTIES on as a flat list, which would split a
  # list-valued ENVIRONMENT; the environment is set on the discovered cases instead, by a
  # script CTest reads right after the one that lists them.
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
  file(CONFIGURE OUTPUT ${script} CONTENT [[
if(@name@_TESTS)
  set_tests_properties(${@name@_TESTS} PROPERTIES ENVIRONMENT "@QX_TEST_ENVIRONMENT@")
endif()
]] @ONLY)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# qx_add_fuzzer(name SOURCES ... DEPS ...): a libFuzzer target.
# In the fuzz build (clang, QX_FUZZ) it is a fuzzer with a bounded CTest run (label "fuzz").
# In every other build with tests it is a replay program: each file of its corpus goes once
# through the target, as the CTest test <name>_replay (label "replay").
function(qx_add_fuzzer name)
  if(NOT QX_FUZZ AND NOT QX_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  set(seeds ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
  if(NOT QX_FUZZ)
    set(main ${PROJECT_SOURCE_DIR}/fuzz/support/ReplayMain.cpp)
    add_executable(${name} ${A_SOURCES} ${main})
    qx_unity_build(${name} ${A_SOURCES})
    # Its weak declaration of the start-up hook must not meet the target's definition in one
    # translation unit (gcc 12 stops with an internal error).
    set_source_files_properties(${main} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    target_compile_options(${name} PRIVATE ${QX_WARNINGS} ${QX_TEST_COMPILE_OPTIONS})
    target_link_libraries(${name} PRIVATE ${A_DEPS})
    if(NOT EXISTS ${seeds})
      message(FATAL_ERROR "${name}: no corpus in fuzz/corpus/${name}")
    endif()
    add_test(NAME ${name}_replay COMMAND ${name} ${seeds})
    set_tests_properties(${name}_replay PROPERTIES LABELS replay TIMEOUT 300
      ENVIRONMENT "${QX_TEST_ENVIRONMENT}")
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  qx_unity_build(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${QX_WARNINGS} -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  # libFuzzer writes new inputs into its first corpus folder: keep that one in the build tree
  # and read the seeds from the repository.
  set(work ${CMAKE_CURRENT_BINARY_DIR}/corpus-${name})
  file(MAKE_DIRECTORY ${work})
  set(args -max_total_time=${QX_FUZZ_SECONDS} -rss_limit_mb=2048 -malloc_limit_mb=512 -timeout=10 ${work})
  if(EXISTS ${seeds})
    list(APPEND args ${seeds})
  endif()
  add_test(NAME ${name} COMMAND ${name} ${args})
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 600
    ENVIRONMENT "${QX_TEST_ENVIRONMENT}")
endfunction()

# qx_add_bench(name SOURCES ... DEPS ...): a Google Benchmark program; never run by CTest and
# not built by default: `cmake --build build --target qx_benchmarks` builds them all.
function(qx_add_bench name)
  if(NOT QX_BUILD_BENCH)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} EXCLUDE_FROM_ALL ${A_SOURCES})
  qx_unity_build(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${QX_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark)
  add_dependencies(qx_benchmarks ${name})
endfunction()
