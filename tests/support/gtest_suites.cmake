# Run by CTest before the tests (a TEST_INCLUDE_FILES script): lists the
# cases of one test program and registers one CTest test per suite, run in
# one process with --gtest_filter=Suite.*. A process per case cost more than
# half a second of start-up each under the sanitizers and qemu. Set by the
# caller: qb_exe, qb_emulator (a list, may be empty), qb_long (cases that
# take minutes: a test of their own, started first), qb_prefix (of the
# CTest names: the folder, as suite names repeat across folders), and
# qb_per_case (a test per case instead, for the ThreadSanitizer build's
# selection by case name); and cmake/QbTestTimeout.cmake included, whose
# limits follow QB_TEST_TIME_FACTOR as CTest runs.
#
# Excluded: suites named *Child (programs a test starts as its child), and
# cases named *XServer* (they need the xcb platform and run in their own
# entries on Xvfb).
cmake_policy(VERSION 3.25)  # scoped to this file by include()
set(qb_saved_qpa "$ENV{QT_QPA_PLATFORM}")
set(ENV{QT_QPA_PLATFORM} offscreen)
qb_test_timeout(qb_listing_seconds 40)
execute_process(COMMAND ${qb_emulator} "${qb_exe}" --gtest_list_tests
                OUTPUT_VARIABLE qb_listing RESULT_VARIABLE qb_rc ERROR_VARIABLE qb_err TIMEOUT ${qb_listing_seconds})
if(qb_saved_qpa STREQUAL "")
  unset(ENV{QT_QPA_PLATFORM})
else()
  set(ENV{QT_QPA_PLATFORM} "${qb_saved_qpa}")
endif()
get_filename_component(qb_name "${qb_exe}" NAME)
if(NOT qb_rc EQUAL 0)
  # A program that cannot list its cases is a failing test, not a silent gap.
  add_test("${qb_prefix}${qb_name}.Listing" ${qb_emulator} "${qb_exe}" --gtest_list_tests)
  return()
endif()
# Characters that CMake's lists treat specially are out of the way: only
# the names matter, and they hold none of these.
string(REGEX REPLACE "[][;\\\\]" "_" qb_listing "${qb_listing}")
string(REPLACE "\n" ";" qb_lines "${qb_listing}")
set(qb_suite "")
set(qb_suites "")
foreach(qb_line IN LISTS qb_lines)
  if(qb_line MATCHES "^([^ #]+)\\.( .*)?$")
    set(qb_suite "${CMAKE_MATCH_1}")
  elseif(qb_line MATCHES "^  ([^ ]+)" AND NOT qb_suite STREQUAL "")
    set(qb_case "${qb_suite}.${CMAKE_MATCH_1}")
    if(qb_suite MATCHES "Child$" OR qb_case MATCHES "XServer" OR qb_case IN_LIST qb_long)
      continue()
    endif()
    if(qb_per_case)
      add_test("${qb_prefix}${qb_case}" ${qb_emulator} "${qb_exe}" "--gtest_filter=${qb_case}")
      set_tests_properties("${qb_prefix}${qb_case}" PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen" SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
      qb_set_test_timeout(200 "${qb_prefix}${qb_case}")
    elseif(NOT qb_suite IN_LIST qb_suites)
      list(APPEND qb_suites "${qb_suite}")
    endif()
  endif()
endforeach()
foreach(qb_case IN LISTS qb_long)
  add_test("${qb_prefix}${qb_case}" ${qb_emulator} "${qb_exe}" "--gtest_filter=${qb_case}")
  set_tests_properties("${qb_prefix}${qb_case}" PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen" COST 1000)
  qb_set_test_timeout(600 "${qb_prefix}${qb_case}")
endforeach()
foreach(qb_suite IN LISTS qb_suites)
  set(qb_filter "${qb_suite}.*-*XServer*")
  if(qb_long)
    string(REPLACE ";" ":" qb_minus "${qb_long}")
    set(qb_filter "${qb_filter}:${qb_minus}")
  endif()
  add_test("${qb_prefix}${qb_suite}" ${qb_emulator} "${qb_exe}" "--gtest_filter=${qb_filter}")
  # A suite whose filter selects nothing has lost its cases: a failure.
  set_tests_properties("${qb_prefix}${qb_suite}" PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    FAIL_REGULAR_EXPRESSION "Running 0 tests")
  qb_set_test_timeout(300 "${qb_prefix}${qb_suite}")
endforeach()
