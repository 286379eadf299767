# Run after a test program is linked: lists its GoogleTest suites and writes CTEST_FILE, which
# registers one ctest test per suite, named PREFIX + PROGRAM_NAME + "." + suite. The suite's tests
# run one after another in one process (as the program runs them whole): a process start, and a
# window and GL device where a fixture makes one, cost a few tenths of a second on a software
# renderer, more than most tests themselves.
#
# Until ctest has timed a run of them (a new build folder), the suites of more tests start first.
#
# Each test process writes GoogleTest's JSON report, the time of each test among them, to
# RESULTS_DIR (tools/setup.sh's kw_slowest_tests reads them).
#
# Variables: TEST_EXECUTABLE, PROGRAM_NAME, CTEST_FILE, PREFIX (may be empty), RESULTS_DIR,
# SOURCE_DIR (given to the tests as KW_SOURCE_DIR), MODIFICATION (an ENVIRONMENT_MODIFICATION
# value, may be empty).

execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 300)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "listing the tests of ${TEST_EXECUTABLE} failed (${result}):\n${listing}${errors}")
endif()

# A suite line starts in the first column and ends with a dot (a parameterised suite's line goes
# on with "  # TypeParam = ..."); the lines of its tests are indented.
set(suites "")
set(suite "")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    string(MAKE_C_IDENTIFIER "${suite}" key)
    list(APPEND suites "${suite}")
    set(tests_${key} 0)
  elseif(suite AND line MATCHES "^  [^ ]")
    math(EXPR tests_${key} "${tests_${key}} + 1")
  endif()
endforeach()
if(NOT suites)
  message(FATAL_ERROR "${TEST_EXECUTABLE} lists no tests:\n${listing}")
endif()

set(script "")
foreach(suite IN LISTS suites)
  set(name "${PREFIX}${PROGRAM_NAME}.${suite}")
  string(MAKE_C_IDENTIFIER "${suite}" key)
  string(REPLACE "/" "_" report "${name}")
  string(APPEND script
    "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==] "
    "[==[--gtest_output=json:${RESULTS_DIR}/${report}.json]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES COST ${tests_${key}} ENVIRONMENT [==[KW_SOURCE_DIR=${SOURCE_DIR}]==]")
  if(MODIFICATION)
    string(APPEND script " ENVIRONMENT_MODIFICATION [==[${MODIFICATION}]==]")
  endif()
  string(APPEND script ")\n")
endforeach()
file(WRITE "${CTEST_FILE}" "${script}")
