# Helpers that every test folder uses, so that all tests get the same labels, the same
# GoogleTest set-up and, for GUI tests, a display.
include(GoogleTest)
find_package(GTest REQUIRED)

set(VORN_WITH_DISPLAY ${CMAKE_SOURCE_DIR}/scripts/with-display)

# Test code is built without optimisation: measured, it halves the tests' compile time (most
# of the build), and the code under test keeps its own flags in its libraries.
set(VORN_TEST_COMPILE_OPTIONS -O0)

# The GoogleTest headers, parsed once per configuration for every test program. A compiler
# cache cannot cache sources that use a precompiled header, so a build through one (a
# developer's tree) goes without.
if(CMAKE_CXX_COMPILER_LAUNCHER)
  set(vorn_pch_default OFF)
else()
  set(vorn_pch_default ON)
endif()
option(VORN_PRECOMPILED_HEADERS "Precompile the GoogleTest headers of the tests"
       ${vorn_pch_default})
if(VORN_PRECOMPILED_HEADERS)
  set(vorn_pch_anchor ${CMAKE_BINARY_DIR}/vorn_gtest_pch.cpp)
  file(CONFIGURE OUTPUT ${vorn_pch_anchor} CONTENT "// Builds the tests' precompiled header.\n")
  add_executable(vorn_gtest_pch ${vorn_pch_anchor})
  target_link_libraries(vorn_gtest_pch PRIVATE GTest::gtest GTest::gmock GTest::gtest_main
                                               Threads::Threads)
  target_compile_options(vorn_gtest_pch PRIVATE ${VORN_TEST_COMPILE_OPTIONS})
  set(VORN_GTEST_PCH_HEADERS <gtest/gtest.h> <gmock/gmock.h> <filesystem> <functional> <map>
                             <memory> <string> <vector>)
  target_precompile_headers(vorn_gtest_pch PRIVATE ${VORN_GTEST_PCH_HEADERS})
endif()

# Called once the whole project is read, when every test program has its definitions: the
# shared header serves all but the programs whose definitions change the system headers (the
# toolkit's), which precompile their own.
function(vorn_use_gtest_pch name)
  get_target_property(definitions ${name} COMPILE_DEFINITIONS)
  if(definitions MATCHES "_FILE_OFFSET_BITS")
    target_precompile_headers(${name} PRIVATE ${VORN_GTEST_PCH_HEADERS})
  else()
    target_precompile_headers(${name} REUSE_FROM vorn_gtest_pch)
  endif()
endfunction()

# In a ThreadSanitizer tree every test (and every program it starts) leaves out what the
# sanitizer reports about the toolkit's own libraries, which are not built with it: their C
# library calls are not taken for accesses, and scripts/tsan.supp names the libraries whose
# own frames a report may not end in. What remains is ours and fails the test.
set(VORN_TEST_ENVIRONMENT "")
if(VORN_TSAN)
  set(VORN_TEST_ENVIRONMENT
      "TSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/scripts/tsan.supp:ignore_noninstrumented_modules=1")
endif()

# vorn_add_gtest(<name> LABELS <label>... SOURCES <file>... [LIBS <target>...] [GUI]
#                [TIMEOUT <seconds>] [RUNNER <script>])
# Builds one GoogleTest program. Non-GUI programs are split into one ctest entry per test
# case; GUI programs run as one entry on a display of their own (scripts/with-display: an Xvfb
# with no window manager, the toolkit's own input method and the US layout, whatever DISPLAY
# names), or under a RUNNER that brings a display of its own and what else the program needs
# beside it.
function(vorn_add_gtest name)
  cmake_parse_arguments(ARG "GUI" "TIMEOUT;RUNNER" "LABELS;SOURCES;LIBS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main
                                        Threads::Threads)
  target_compile_options(${name} PRIVATE ${VORN_TEST_COMPILE_OPTIONS})
  if(VORN_PRECOMPILED_HEADERS)
    # A deferred call reads its arguments when it runs: EVAL fixes the name now.
    cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY \"${CMAKE_SOURCE_DIR}\" CALL vorn_use_gtest_pch ${name})")
  endif()
  if(ARG_GUI AND ARG_RUNNER)
    add_test(NAME ${name} COMMAND ${ARG_RUNNER} $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT ${ARG_TIMEOUT}
                                            ENVIRONMENT "${VORN_TEST_ENVIRONMENT}")
  elseif(ARG_GUI)
    add_test(NAME ${name} COMMAND ${VORN_WITH_DISPLAY} $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT ${ARG_TIMEOUT}
                                            ENVIRONMENT "${VORN_TEST_ENVIRONMENT}")
  else()
    # The discovered tests take their labels from a script that runs after discovery:
    # gtest_discover_tests itself flattens a list of labels to its first entry. A test's name
    # is its case name alone: printed parameter values may hold addresses, which would give
    # the same test another name in every build.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_LIST ${name}_TESTS
                         NO_PRETTY_TYPES NO_PRETTY_VALUES PROPERTIES TIMEOUT ${ARG_TIMEOUT})
    set(labels_script ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
    file(GENERATE OUTPUT ${labels_script}
         CONTENT "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${ARG_LABELS}\" ENVIRONMENT \"${VORN_TEST_ENVIRONMENT}\")\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_script})
  endif()
endfunction()

# vorn_add_gui_test_run(<name> <program target> LABELS <label>... RUNNER <script> <option>...
#                       [ARGS <argument>...] [TIMEOUT <seconds>])
# Runs a GUI test program of another entry once more, under a runner that brings the desktop it
# is to meet (its own display, and what runs beside it), with arguments of its own (a filter).
# The files it writes for people to look at go to output/<name> (tests/platform/test_output.h),
# apart from those of the program's other runs, which ctest may run at the same time.
function(vorn_add_gui_test_run name program)
  cmake_parse_arguments(ARG "" "TIMEOUT" "LABELS;RUNNER;ARGS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_test(NAME ${name} COMMAND ${ARG_RUNNER} $<TARGET_FILE:${program}> ${ARG_ARGS})
  set(environment ${VORN_TEST_ENVIRONMENT}
                  "VORN_TEST_OUTPUT=${CMAKE_CURRENT_BINARY_DIR}/output/${name}")
  set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT ${ARG_TIMEOUT}
                                          ENVIRONMENT "${environment}")
endfunction()
