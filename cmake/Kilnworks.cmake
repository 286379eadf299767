# Shared settings for the project's own targets.

# kw_defaults(target): warnings as errors and the include root for our code.
function(kw_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-unused-parameter)
  if(KW_SANITIZE)
    # The sanitizers' checks confuse GCC's flow analysis: these warnings then report sizes and
    # values the code never has (in the standard library's inlined code too).
    target_compile_options(${target} PRIVATE -Wno-stringop-overflow -Wno-stringop-overread -Wno-array-bounds
                                             -Wno-maybe-uninitialized)
  endif()
  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    return()
  endif()
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/runner ${CMAKE_SOURCE_DIR})
endfunction()

# kw_library(name sources...): one static library of an area.
function(kw_library name)
  add_library(${name} STATIC ${ARGN})
  kw_defaults(${name})
endfunction()

# kw_test(name sources... LIBS libs...): a GoogleTest executable registered with ctest.
# KW_TEST_FILTER (a regular expression) limits which test and benchmark programs are made,
# e.g. while other areas are mid-edit.
set(KW_TEST_FILTER "" CACHE STRING "Make only the test and benchmark programs whose names match")

# A filtered-out program is still declared (outside the default build and ctest) so that
# settings made on it afterwards keep working.
function(kw_test name)
  cmake_parse_arguments(KT "" "" "LIBS" ${ARGN})
  if(KW_TEST_FILTER AND NOT name MATCHES "${KW_TEST_FILTER}")
    add_executable(${name} EXCLUDE_FROM_ALL ${KT_UNPARSED_ARGUMENTS})
    return()
  endif()
  add_executable(${name} ${KT_UNPARSED_ARGUMENTS})
  kw_defaults(${name})
  target_link_libraries(${name} PRIVATE ${KT_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  # Each property takes one value here: gtest_discover_tests spreads a list value into
  # separate arguments, and set_tests_properties then reads its second item as a property name.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 300
    PROPERTIES ENVIRONMENT "KW_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

# kw_test_also(name prefix VARIABLE=VALUE): runs the test program `name` a second time under ctest,
# its tests named `prefix.` ..., with the environment variable set (a second mode of the code).
function(kw_test_also name prefix setting)
  if(KW_TEST_FILTER AND NOT name MATCHES "${KW_TEST_FILTER}")
    return()
  endif()
  # The setting goes in a property of its own (see kw_test); VARIABLE=VALUE becomes VARIABLE=set:VALUE.
  string(REGEX REPLACE "^([^=]+)=" "\\1=set:" modification "${setting}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 300 TEST_PREFIX "${prefix}."
    PROPERTIES ENVIRONMENT "KW_SOURCE_DIR=${CMAKE_SOURCE_DIR}" ENVIRONMENT_MODIFICATION "${modification}")
endfunction()

# kw_builtin_test_modes(name): the test program calls built-ins through kwtest::CallBuiltinByIndex
# or kwtest::CallHandler (core/tests/support/BuiltinCall.h); ctest runs it from both results a
# game's call can start from: the cleared real 0 of the interpreter, and (tests named
# `from_undefined.` ...) the undefined value of compiled code's call.
function(kw_builtin_test_modes name)
  kw_test_also(${name} from_undefined KW_BUILTIN_RESULT_START=undefined)
endfunction()

# kw_benchmark(name sources... LIBS libs...): a Google Benchmark program (built, not run by ctest).
function(kw_benchmark name)
  cmake_parse_arguments(KB "" "" "LIBS" ${ARGN})
  if(KW_TEST_FILTER AND NOT name MATCHES "${KW_TEST_FILTER}")
    add_executable(${name} EXCLUDE_FROM_ALL ${KB_UNPARSED_ARGUMENTS})
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_executable(${name} ${KB_UNPARSED_ARGUMENTS})
  kw_defaults(${name})
  target_link_libraries(${name} PRIVATE ${KB_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# kw_unicode_table(output generator): a source file written at build time by a script of
# tools/unicode from Debian's unicode-data (./test installs the package).
set(KW_UNICODE_DATA /usr/share/unicode/UnicodeData.txt)
function(kw_unicode_table output generator)
  if(NOT EXISTS ${KW_UNICODE_DATA})
    message(FATAL_ERROR "${KW_UNICODE_DATA} is missing: install the unicode-data package (./test does)")
  endif()
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_custom_command(OUTPUT ${output}
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/unicode/${generator} ${KW_UNICODE_DATA} ${output}
    DEPENDS ${CMAKE_SOURCE_DIR}/tools/unicode/${generator} ${CMAKE_SOURCE_DIR}/tools/unicode/make_char_table.py
            ${KW_UNICODE_DATA}
    COMMENT "Generating ${generator} output from UnicodeData.txt")
endfunction()
