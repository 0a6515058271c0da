# One function per kind of target. Every target of the project goes through these,
# so warnings, include roots and test environments stay the same everywhere.

set(QX_WARNINGS -Wall -Wextra -Wno-unused-parameter)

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
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${QX_WARNINGS})
  target_link_libraries(${name} PUBLIC ${A_PUBLIC_DEPS} PRIVATE ${A_DEPS})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# qx_add_test(name SOURCES ... DEPS ...): one GoogleTest executable, registered with CTest.
# Tests run under a German locale so that any locale-dependent number text shows up.
function(qx_add_test name)
  if(NOT QX_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT A_SOURCES)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${QX_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_DEPS} qx_testsupport GTest::gtest_main GTest::gmock Threads::Threads)
  # The environment goes through the launcher: gtest_discover_tests splits a list-valued
  # ENVIRONMENT property in its pre-test mode and would drop all but the first variable.
  set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR
    ${CMAKE_COMMAND} -E env LC_ALL=de_DE.UTF-8 QT_QPA_PLATFORM=offscreen
    QX_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data
    LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120)
endfunction()

# qx_add_fuzzer(name SOURCES ... DEPS ...): a libFuzzer target, built only in the clang fuzz build.
# Each fuzzer also gets a bounded CTest run (label "fuzz").
function(qx_add_fuzzer name)
  if(NOT QX_FUZZ)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${QX_WARNINGS} -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  # libFuzzer writes new inputs into its first corpus folder: keep that one in the build tree
  # and read the seeds from the repository.
  set(work ${CMAKE_CURRENT_BINARY_DIR}/corpus-${name})
  file(MAKE_DIRECTORY ${work})
  set(seeds ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
  set(args -max_total_time=${QX_FUZZ_SECONDS} -rss_limit_mb=2048 -malloc_limit_mb=512 -timeout=10 ${work})
  if(EXISTS ${seeds})
    list(APPEND args ${seeds})
  endif()
  add_test(NAME ${name} COMMAND ${name} ${args})
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 600
    ENVIRONMENT "LC_ALL=de_DE.UTF-8;ASAN_OPTIONS=detect_leaks=1;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp")
endfunction()

# qx_add_bench(name SOURCES ... DEPS ...): a Google Benchmark program; never run by CTest.
function(qx_add_bench name)
  if(NOT QX_BUILD_BENCH)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${QX_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark)
endfunction()
