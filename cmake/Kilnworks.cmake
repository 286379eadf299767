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
  # Most of a file's time went into the headers it includes (the GL, X11 and GTK ones above all),
  # parsed again for every file: a target's files are compiled a few at a time as one. Before each
  # file of such a batch KW_LOCAL names a namespace of that file's own, and a file keeps what is its
  # own in `namespace { namespace KW_LOCAL { ... } }`, out of sight of the files after it; the test
  # `unity_sources` (tools/unitycheck) fails when a file leaves anything of its own outside.
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8
                                             UNITY_BUILD_UNIQUE_ID KW_LOCAL)
  # GCC takes every source of a combined file for a header, and warns of a class with linkage that
  # holds a type of the file's own (a device's State kept in its source file, say): sound in a
  # source file, and the same code compiled on its own draws no warning.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(KW_BUILD_TESTS AND folder MATCHES "(^|/)tests(/|$)")
    kw_test_code(${target})
  endif()
endfunction()

# Test code (whatever a tests folder builds) compiles far more often than it runs: most of a test
# file's time went into GoogleTest's headers, parsed again in every file and optimised. It is built
# without optimisation (the sanitizer build keeps its flags) and takes those headers, with the
# standard library's common ones, from one precompiled header shared by every test target. The
# code under test keeps the build's own flags.
function(kw_test_code target)
  if(NOT KW_SANITIZE)
    target_compile_options(${target} PRIVATE -O0)
  endif()
  # (A shared library's position-independent code cannot take the header.)
  get_target_property(kind ${target} TYPE)
  if(kind MATCHES "SHARED_LIBRARY|MODULE_LIBRARY")
    return()
  endif()
  # The precompiled header is used only where the macros it was made with are defined alike.
  target_compile_definitions(${target} PRIVATE GTEST_HAS_PTHREAD=1)
  target_compile_options(${target} PRIVATE -pthread)
  target_precompile_headers(${target} REUSE_FROM kw_test_pch)
  # Even with the precompiled header, GoogleTest costs every file a second or two of template
  # instantiation, which the combined files (kw_defaults) share.
endfunction()

# kw_library(name sources...): one static library of an area.
function(kw_library name)
  add_library(${name} STATIC ${ARGN})
  kw_defaults(${name})
endfunction()

# Where each test process leaves GoogleTest's report (./test empties it before a run).
set(KW_TEST_RESULTS_DIR "${CMAKE_BINARY_DIR}/test-results")

# kw_suite_tests(name prefix modification): once `name` is linked, registers one ctest test per
# GoogleTest suite of it (cmake/AddSuiteTests.cmake), named prefix + name + "." + suite, run with
# the environment modification (none if empty).
function(kw_suite_tests name prefix modification)
  string(MAKE_C_IDENTIFIER "${name}_${prefix}" key)
  set(ctest_file "${CMAKE_CURRENT_BINARY_DIR}/${key}_suites.cmake")
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D "TEST_EXECUTABLE=$<TARGET_FILE:${name}>" -D "PROGRAM_NAME=${name}"
      -D "CTEST_FILE=${ctest_file}" -D "PREFIX=${prefix}" -D "RESULTS_DIR=${KW_TEST_RESULTS_DIR}"
      -D "SOURCE_DIR=${CMAKE_SOURCE_DIR}" -D "MODIFICATION=${modification}"
      -P ${CMAKE_SOURCE_DIR}/cmake/AddSuiteTests.cmake
    BYPRODUCTS ${ctest_file}
    VERBATIM)
  # Until the program is built, ctest shows one test saying so.
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${key}_include.cmake")
  file(WRITE "${include_file}"
    "if(EXISTS [==[${ctest_file}]==])\n  include([==[${ctest_file}]==])\n"
    "else()\n  add_test([==[${prefix}${name}_NOT_BUILT]==] [==[${name}_NOT_BUILT]==])\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# kw_test(name sources... LIBS libs...): a GoogleTest executable registered with ctest, one
# test per suite (see kw_suite_tests).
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
  kw_suite_tests(${name} "" "")
endfunction()

# kw_test_also(name prefix VARIABLE=VALUE): runs the test program `name` a second time under ctest,
# its tests named `prefix.` ..., with the environment variable set (a second mode of the code).
function(kw_test_also name prefix setting)
  if(KW_TEST_FILTER AND NOT name MATCHES "${KW_TEST_FILTER}")
    return()
  endif()
  # VARIABLE=VALUE becomes the environment modification VARIABLE=set:VALUE.
  string(REGEX REPLACE "^([^=]+)=" "\\1=set:" modification "${setting}")
  kw_suite_tests(${name} "${prefix}." "${modification}")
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

# kw_python_with(variable modules): sets `variable` to a python3 that imports the modules ("PIL,
# numpy"): the first python3 on the PATH that does, else Debian's (./test installs its packages).
function(kw_python_with variable modules)
  find_program(KW_PYTHON3 python3)
  foreach(python IN ITEMS ${KW_PYTHON3} /usr/bin/python3)
    execute_process(COMMAND ${python} -c "import ${modules}" RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
    if(result EQUAL 0)
      set(${variable} ${python} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "no python3 imports ${modules}: install Debian's packages of them (./test does)")
endfunction()

# kw_pillow_images(target script folder definition what): image files for a test program, written
# into <build folder>/<folder> by the script (given that folder) with a Python that has Pillow and
# numpy, once, when the script changes; the program gets the folder's path as the compile
# definition. `what` names the images in the build's message.
function(kw_pillow_images target script folder definition what)
  kw_python_with(python "PIL, numpy")
  set(images ${CMAKE_CURRENT_BINARY_DIR}/${folder})
  add_custom_command(OUTPUT ${images}/made
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${images}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${images}
    COMMAND ${python} ${CMAKE_CURRENT_SOURCE_DIR}/${script} ${images}
    COMMAND ${CMAKE_COMMAND} -E touch ${images}/made
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${script}
    COMMENT "Making ${what} with Pillow")
  add_custom_target(${target}_images DEPENDS ${images}/made)
  add_dependencies(${target} ${target}_images)
  target_compile_definitions(${target} PRIVATE ${definition}="${images}")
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

# kw_test_precompiled_header(): the precompiled header every test target reuses (kw_test_code),
# made with the flags test code gets. Only headers that rarely change belong here: a change
# rebuilds every test.
function(kw_test_precompiled_header)
  set(source ${CMAKE_BINARY_DIR}/kw_test_pch.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// The precompiled header's own translation unit.\n")
  add_library(kw_test_pch STATIC ${source})
  kw_defaults(kw_test_pch)
  if(NOT KW_SANITIZE)
    target_compile_options(kw_test_pch PRIVATE -O0)
  endif()
  target_compile_definitions(kw_test_pch PRIVATE GTEST_HAS_PTHREAD=1)
  target_compile_options(kw_test_pch PRIVATE -pthread)
  target_precompile_headers(kw_test_pch PRIVATE
    <gtest/gtest.h>
    <algorithm> <array> <chrono> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <filesystem>
    <fstream> <functional> <map> <memory> <optional> <set> <sstream> <string> <thread>
    <utility> <vector>)
endfunction()

# kw_compile_alone(sources...): files of this folder's targets that must be compiled on their own,
# outside the combined files; say why beside the call.
function(kw_compile_alone)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# kw_reference_cases(target script): the test program `target` checks built-ins against the
# cases that `script` (Python 3, standard library only, beside the test) prints from a fixed
# seed; they are written to a file at build time, again whenever the script changes, and the
# program finds them in the file its definition KW_<SCRIPT NAME IN CAPITALS>_FILE names.
function(kw_reference_cases target script)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  get_filename_component(name ${script} NAME_WE)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${name}.txt)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -D PYTHON=${Python3_EXECUTABLE} -D SCRIPT=${CMAKE_CURRENT_SOURCE_DIR}/${script}
      -D OUTPUT=${output} -P ${CMAKE_SOURCE_DIR}/cmake/WriteReferenceCases.cmake
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${script} ${CMAKE_SOURCE_DIR}/cmake/WriteReferenceCases.cmake
    COMMENT "Writing the reference cases of ${script}")
  add_custom_target(${target}_${name} DEPENDS ${output})
  add_dependencies(${target} ${target}_${name})
  string(TOUPPER ${name} upper)
  target_compile_definitions(${target} PRIVATE KW_${upper}_FILE="${output}")
endfunction()

# kw_targets_built_by_default(variable folder): the targets of the folder and the folders below
# it that the default build makes.
function(kw_targets_built_by_default variable folder)
  set(found)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(kind ${target} TYPE)
    get_target_property(excluded ${target} EXCLUDE_FROM_ALL)
    if(NOT kind STREQUAL "INTERFACE_LIBRARY" AND NOT excluded)
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(folders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS folders)
    kw_targets_built_by_default(below ${sub})
    list(APPEND found ${below})
  endforeach()
  set(${variable} ${found} PARENT_SCOPE)
endfunction()
