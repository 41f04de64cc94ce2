# The one rule for CTest's time limits: a test's limit is its base seconds
# (on a quiet machine, optimised native build) times the tests' time factor,
# the same one their waits use (test::TimeFactor): QB_TEST_TIME_FACTOR from
# the environment (default 1), times 3 in a sanitizer build, times 5 under
# qemu-user. The build's part, QB_TEST_BUILD_TIME_FACTOR, is set where this
# file is included for the configure; the suites' script run by CTest sets
# it again, and reads QB_TEST_TIME_FACTOR as CTest runs.

if(NOT DEFINED QB_TEST_BUILD_TIME_FACTOR)
  set(QB_TEST_BUILD_TIME_FACTOR 1)
  if(QB_SANITIZE OR QB_TSAN)
    math(EXPR QB_TEST_BUILD_TIME_FACTOR "${QB_TEST_BUILD_TIME_FACTOR} * 3")
  endif()
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    math(EXPR QB_TEST_BUILD_TIME_FACTOR "${QB_TEST_BUILD_TIME_FACTOR} * 5")
  endif()
endif()

# <out> gets base seconds scaled as above, whole seconds rounded up.
function(qb_test_timeout out base)
  # CMake counts in integers: the factor in thousandths ("1.5" -> 1500).
  set(milli 1000)
  set(factor "$ENV{QB_TEST_TIME_FACTOR}")
  if(factor MATCHES "^([0-9]+)(\\.([0-9]*))?$")
    string(SUBSTRING "${CMAKE_MATCH_3}000" 0 3 fraction)
    math(EXPR milli "${CMAKE_MATCH_1} * 1000 + 1${fraction} - 1000")
    if(milli LESS_EQUAL 0)
      set(milli 1000)
    endif()
  endif()
  math(EXPR seconds "(${base} * ${QB_TEST_BUILD_TIME_FACTOR} * ${milli} + 999) / 1000")
  set(${out} ${seconds} PARENT_SCOPE)
endfunction()

# Sets the TIMEOUT of each named test from base seconds.
function(qb_set_test_timeout base)
  qb_test_timeout(seconds ${base})
  set_tests_properties(${ARGN} PROPERTIES TIMEOUT ${seconds})
endfunction()
