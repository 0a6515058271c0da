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
# intercept_tls_get_addr=0: clang 14's leak checker misreads glibc 2.36's dynamic TLS (the
# thread-local data of a library loaded later: libjpeg, with Qt's JPEG plugin) and its tracer
# crashes on the bogus range at exit, after the test passed. Without it, that TLS is not
# searched for pointers: a block only it holds would be reported as a leak, never one hidden.
set(QX_TEST_ENVIRONMENT
  LC_ALL=de_DE.UTF-8
  QT_QPA_PLATFORM=offscreen
  # A program under a test's Xvfb finds no session bus; where dbus-x11 is installed libdbus
  # would start one for the display that outlives the test (as start.sh, autolaunch off).
  DBUS_SESSION_BUS_ADDRESS=disabled:
  QX_SOURCE_DIR=${PROJECT_SOURCE_DIR}
  QX_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=${PROJECT_SOURCE_DIR}/cmake/tsan.supp)

# qx_unity_build(target sources...): compile the target's files in batches of
# QX_UNITY_BATCH_SIZE, apart from the files named in QX_UNITY_EXCLUDED and those with
# SKIP_UNITY_BUILD_INCLUSION or compile properties of their own.
# The batch files are written here rather than by CMake's UNITY_BUILD, which names each file
# by its absolute path: such a batch differs in every checkout, so the shared compiler cache
# misses its direct mode there and preprocesses every batch again. These name their files
# relative to the checkout (or, for generated files, to the batch), so a fresh clone hits
# without preprocessing. The batches are cut at the end of the target's folder, after its
# CMakeLists has set the properties of its files.
function(qx_unity_build target)
  if(NOT QX_UNITY_BUILD)
    return()
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # gcc takes every file a batch includes for a header and then warns about classes
    # deriving from ones in an anonymous namespace, which is right in a .cpp file.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  cmake_language(EVAL CODE "cmake_language(DEFER CALL qx_unity_write [[${target}]])")
endfunction()

# Writes the batches of a target and puts them in place of the files they hold (deferred
# from qx_unity_build). Files keep their order; every QX_UNITY_BATCH_SIZE of them that may
# share a batch make one (QX_LIBRARY_BATCH_SIZE for a library), as CMake's UNITY_BUILD cuts them.
function(qx_unity_write target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(size ${target} QX_BATCH_SIZE)
  if(NOT size)
    set(size ${QX_UNITY_BATCH_SIZE})
  endif()
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(folder ${binary_dir}/${target}.unity)
  set(kept)
  set(batch)
  set(batches)
  set(count 0)
  foreach(source IN LISTS sources)
    set(alone ON)
    if(source MATCHES "\\.(cpp|cxx|cc)$")
      set(alone OFF)
      get_filename_component(file ${source} NAME)
      foreach(property SKIP_UNITY_BUILD_INCLUSION HEADER_FILE_ONLY COMPILE_OPTIONS COMPILE_DEFINITIONS
                       COMPILE_FLAGS INCLUDE_DIRECTORIES)
        get_source_file_property(value ${source} ${property})
        if(value)
          set(alone ON)
        endif()
      endforeach()
      if(file IN_LIST QX_UNITY_EXCLUDED)
        set(alone ON)
      endif()
    endif()
    if(alone)
      list(APPEND kept ${source})
      continue()
    endif()
    get_filename_component(path ${source} ABSOLUTE)
    cmake_path(IS_PREFIX PROJECT_BINARY_DIR ${path} NORMALIZE generated)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${path} NORMALIZE checked_in)
    if(generated)
      # It stays a source of the target, so that it is made before the batch compiles.
      set_source_files_properties(${source} PROPERTIES HEADER_FILE_ONLY ON)
      list(APPEND kept ${source})
      file(RELATIVE_PATH path ${folder} ${path})
    elseif(checked_in)
      file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${path})
    endif()
    string(APPEND batch "#include \"${path}\"\n")
    math(EXPR count "${count} + 1")
    if(count EQUAL size)
      list(LENGTH batches n)
      file(CONFIGURE OUTPUT ${folder}/unity_${n}.cxx CONTENT "${batch}" @ONLY)
      list(APPEND batches ${folder}/unity_${n}.cxx)
      set(batch)
      set(count 0)
    endif()
  endforeach()
  if(count GREATER 0)
    list(LENGTH batches n)
    file(CONFIGURE OUTPUT ${folder}/unity_${n}.cxx CONTENT "${batch}" @ONLY)
    list(APPEND batches ${folder}/unity_${n}.cxx)
  endif()
  set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${batches})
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
  set_property(TARGET ${name} PROPERTY QX_BATCH_SIZE ${QX_LIBRARY_BATCH_SIZE})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${QX_WARNINGS})
  target_link_libraries(${name} PUBLIC ${A_PUBLIC_DEPS} PRIVATE ${A_DEPS})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# qx_add_test(name [RELIABILITY | THREADS] SOURCES ... DEPS ...): one GoogleTest executable;
# each of its cases is a CTest test of its own (`ctest -R Suite.Case`), all under
# QX_TEST_ENVIRONMENT. Both keywords put the program in the ThreadSanitizer build of
# `./test.sh --asan`:
# RELIABILITY: tests of links under faults, labelled "reliability", built by the target
# qx_reliability_tests.
# THREADS: other programs whose code runs threads and that pass there, labelled "threads",
# built by the target qx_thread_tests.
function(qx_add_test name)
  if(NOT QX_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "RELIABILITY;THREADS" "" "SOURCES;DEPS" ${ARGN})
  if(NOT A_SOURCES)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  qx_unity_build(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${QX_WARNINGS} ${QX_TEST_COMPILE_OPTIONS})
  # qx_testmain (objects) holds main: it wins over GoogleTest's, which some DEPS name.
  target_link_libraries(${name} PRIVATE qx_testmain ${A_DEPS} qx_testsupport GTest::gtest GTest::gmock Threads::Threads)
  if(QX_TEST_SERVER)
    # CTest starts each case (and the listing of cases) through the launcher, which forks it
    # from the program's server; gtest_discover_tests takes the launcher from this property.
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR $<TARGET_FILE:qx_testlauncher>)
    add_dependencies(${name} qx_testlauncher)
  endif()
  set(labels)
  if(A_RELIABILITY)
    set(labels LABELS reliability)
    add_dependencies(qx_reliability_tests ${name})
  elseif(A_THREADS)
    set(labels LABELS threads)
    add_dependencies(qx_thread_tests ${name})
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

# qx_sanitizer_timeout(program seconds cases...): the named cases of a program get a longer
# limit in the sanitizer builds only, where their own CPU time runs many times that of the
# ordinary build. Call it after qx_add_test in the same folder; a case the program no
# longer has is passed over.
function(qx_sanitizer_timeout name seconds)
  if(NOT QX_BUILD_TESTS OR NOT (QX_SANITIZE OR QX_TSAN))
    return()
  endif()
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_sanitizer_timeout.cmake)
  file(CONFIGURE OUTPUT ${script} CONTENT [[
foreach(case IN ITEMS @ARGN@)
  list(FIND @name@_TESTS "${case}" at)
  if(NOT at EQUAL -1)
    set_tests_properties("${case}" PROPERTIES TIMEOUT @seconds@)
  endif()
endforeach()
]] @ONLY)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# qx_add_fuzzer(name SOURCES ... DEPS ...): a libFuzzer target.
# In the fuzz build (clang, QX_FUZZ) it is a fuzzer with a bounded CTest run (label "fuzz").
# In every other build with tests its files join a replay program shared by the targets
# (qx_add_fuzz_replays, below), and the CTest test <name>_replay (label "replay") passes each
# file of its corpus once through the target.
function(qx_add_fuzzer name)
  if(NOT QX_FUZZ AND NOT QX_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  set(seeds ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
  if(NOT QX_FUZZ)
    if(NOT EXISTS ${seeds})
      message(FATAL_ERROR "${name}: no corpus in fuzz/corpus/${name}")
    endif()
    set(files)
    foreach(source IN LISTS A_SOURCES)
      get_filename_component(path ${source} ABSOLUTE)
      list(APPEND files ${path})
    endforeach()
    # libquorvantixcom.so holds the client engine whole, while the engine's static library
    # links into other targets: a program with both holds every engine class twice (two
    # vtables and two sets of statics under one name). Targets that reach the shared library
    # replay in a program of their own.
    qx_links_target(shared quorvantixcom ${A_DEPS})
    if(shared)
      set(program qx_fuzz_replays_clientlib)
    else()
      set(program qx_fuzz_replays)
    endif()
    set_property(GLOBAL APPEND PROPERTY QX_FUZZ_REPLAY_PROGRAMS ${program})
    set_property(GLOBAL APPEND PROPERTY QX_FUZZ_REPLAY_TARGETS_${program} ${name})
    set_property(GLOBAL PROPERTY QX_FUZZ_REPLAY_PROGRAM_${name} ${program})
    set_property(GLOBAL PROPERTY QX_FUZZ_REPLAY_SOURCES_${name} ${files})
    set_property(GLOBAL PROPERTY QX_FUZZ_REPLAY_DEPS_${name} ${A_DEPS})
    qx_add_fuzz_replay(${name}_replay ${name} ${seeds})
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

# qx_links_target(out wanted deps...): whether any of the deps links the target wanted,
# directly or through the libraries it links.
function(qx_links_target out wanted)
  set(seen)
  set(queue ${ARGN})
  set(found FALSE)
  while(queue)
    list(POP_FRONT queue current)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" current "${current}")
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(aliased ${current} ALIASED_TARGET)
    if(aliased)
      set(current ${aliased})
    endif()
    if(current STREQUAL wanted)
      set(found TRUE)
      break()
    endif()
    get_target_property(imported ${current} IMPORTED)
    if(imported)
      continue()
    endif()
    # What a shared library links privately lies inside it.
    get_target_property(type ${current} TYPE)
    set(properties LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    if(type STREQUAL "SHARED_LIBRARY")
      set(properties INTERFACE_LINK_LIBRARIES)
    endif()
    foreach(property ${properties})
      get_target_property(libs ${current} ${property})
      if(libs)
        list(APPEND queue ${libs})
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# qx_add_fuzz_replay(test target corpus-folder): a CTest test (label "replay") that passes each
# file of the folder once through the fuzz target's entry, in the target's replay program.
function(qx_add_fuzz_replay test target corpus)
  get_property(program GLOBAL PROPERTY QX_FUZZ_REPLAY_PROGRAM_${target})
  add_test(NAME ${test} COMMAND ${program} ${target} ${corpus})
  set_tests_properties(${test} PROPERTIES LABELS replay TIMEOUT 300 ENVIRONMENT "${QX_TEST_ENVIRONMENT}")
endfunction()

# qx_add_fuzz_replays(): the replay programs of the fuzz targets recorded by qx_add_fuzzer,
# called once after all of them: qx_fuzz_replays, and qx_fuzz_replays_clientlib for the targets
# that reach the client's shared library. Each target's entry (LLVMFuzzerTestOneInput,
# LLVMFuzzerInitialize) is renamed around its files in the unity batch, so the targets share
# batches and one link; a generated table names each entry, and fuzz/support/ReplayMain.cpp
# runs the one named first on the command line. The targets' files need internal names unique
# among all of them.
function(qx_add_fuzz_replays)
  get_property(programs GLOBAL PROPERTY QX_FUZZ_REPLAY_PROGRAMS)
  list(REMOVE_DUPLICATES programs)
  foreach(program IN LISTS programs)
    get_property(targets GLOBAL PROPERTY QX_FUZZ_REPLAY_TARGETS_${program})
    qx_add_fuzz_replay_program(${program} ${targets})
  endforeach()
endfunction()

# qx_add_fuzz_replay_program(program targets...): one replay program of the targets named.
function(qx_add_fuzz_replay_program program)
  set(targets ${ARGN})
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/${program}.unity)
  set(sources ${PROJECT_SOURCE_DIR}/fuzz/support/ReplayMain.cpp)
  set(deps)
  set(table)
  set(declarations)
  set(batch)
  set(batches)
  set(count 0)
  foreach(target IN LISTS targets)
    get_property(files GLOBAL PROPERTY QX_FUZZ_REPLAY_SOURCES_${target})
    get_property(target_deps GLOBAL PROPERTY QX_FUZZ_REPLAY_DEPS_${target})
    list(APPEND deps ${target_deps})
    set(renames "LLVMFuzzerTestOneInput=qx_replay_${target};LLVMFuzzerInitialize=qx_replay_init_${target}")
    string(APPEND declarations
      "extern \"C\" int qx_replay_${target}(const std::uint8_t*, std::size_t);\n"
      "extern \"C\" __attribute__((weak)) int qx_replay_init_${target}(int*, char***);\n")
    string(APPEND table "    {\"${target}\", qx_replay_${target}, qx_replay_init_${target}},\n")
    foreach(path IN LISTS files)
      get_filename_component(file ${path} NAME)
      if(NOT QX_UNITY_BUILD OR file IN_LIST QX_UNITY_EXCLUDED)
        set_source_files_properties(${path} PROPERTIES COMPILE_DEFINITIONS "${renames}")
        list(APPEND sources ${path})
        continue()
      endif()
      file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
      string(APPEND batch
        "#define LLVMFuzzerTestOneInput qx_replay_${target}\n"
        "#define LLVMFuzzerInitialize qx_replay_init_${target}\n"
        "#include \"${relative}\"\n"
        "#undef LLVMFuzzerTestOneInput\n"
        "#undef LLVMFuzzerInitialize\n")
      math(EXPR count "${count} + 1")
      if(count EQUAL QX_UNITY_BATCH_SIZE)
        list(LENGTH batches n)
        file(CONFIGURE OUTPUT ${folder}/unity_${n}.cxx CONTENT "${batch}" @ONLY)
        list(APPEND batches ${folder}/unity_${n}.cxx)
        set(batch)
        set(count 0)
      endif()
    endforeach()
  endforeach()
  if(count GREATER 0)
    list(LENGTH batches n)
    file(CONFIGURE OUTPUT ${folder}/unity_${n}.cxx CONTENT "${batch}" @ONLY)
    list(APPEND batches ${folder}/unity_${n}.cxx)
  endif()
  file(CONFIGURE OUTPUT ${folder}/targets.cpp CONTENT [[
// The fuzz targets of this replay program (written by qx_add_fuzz_replays).
#include "fuzz/support/ReplayTargets.h"

@declarations@
const qx::fuzz::ReplayTarget qx::fuzz::kReplayTargets[] = {
@table@    {nullptr, nullptr, nullptr}};
]] @ONLY)
  list(REMOVE_DUPLICATES deps)
  qx_links_target(shared quorvantixcom ${deps})
  qx_links_target(engine qx_client_engine ${deps})
  if(shared AND engine)
    message(FATAL_ERROR "${program} links both libquorvantixcom.so and the client engine's "
                        "static library (${targets}): the engine would be in it twice")
  endif()
  add_executable(${program} ${sources} ${batches} ${folder}/targets.cpp)
  target_include_directories(${program} PRIVATE ${PROJECT_SOURCE_DIR})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${program} PRIVATE -Wno-subobject-linkage)
  endif()
  target_compile_options(${program} PRIVATE ${QX_WARNINGS} ${QX_TEST_COMPILE_OPTIONS})
  target_link_libraries(${program} PRIVATE ${deps})
endfunction()

# qx_add_bench(name SOURCES ... DEPS ...): a Google Benchmark program; never run by CTest and
# not built by default: `cmake --build build --target qx_benchmarks` builds them all, and
# ./test.sh builds that target too, so that a benchmark that no longer compiles fails it.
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

# qx_order_startup(target): the program's start-up code laid out together (QX_STARTUP_ORDER in
# the top CMakeLists.txt); does nothing where the linker cannot.
function(qx_order_startup target)
  if(QX_STARTUP_ORDER_OPTIONS)
    target_link_options(${target} PRIVATE ${QX_STARTUP_ORDER_OPTIONS})
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${QX_STARTUP_ORDER_FILE})
  endif()
endfunction()

# qx_add_resources(target name PREFIX ... BASE ... FILES ...): Qt's resources of a target, as
# qt_add_resources makes them, but the same source in every checkout, so that the compiler
# cache finds it compiled there: rcc's format 1 (without the files' times, which are the
# checkout's), and the checkout's path taken out of the comments rcc writes above each file.
function(qx_add_resources target name)
  qt_add_resources(${target} ${name} ${ARGN} OPTIONS --format-version 1)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/.rcc/qrc_${name}.cpp)
  add_custom_command(OUTPUT ${output} APPEND
    COMMAND ${CMAKE_COMMAND} -DQX_FILE=${output} -DQX_ROOT=${PROJECT_SOURCE_DIR}/ -P ${PROJECT_SOURCE_DIR}/cmake/QxResourcePaths.cmake)
endfunction()
