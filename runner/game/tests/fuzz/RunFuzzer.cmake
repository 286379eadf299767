# KW_FUZZ_MODE=build configures and builds the fuzz targets with clang (a step of the main
# build). KW_FUZZ_MODE=run gathers one target's seeds and runs it for a fixed number of inputs
# with a fixed seed; any sanitizer report, crash, hang or leak fails the test. Without clang the
# build step only says so and the runs report themselves skipped.
find_program(KW_CLANGXX NAMES clang++ clang++-14 clang++-15 clang++-16)
if(NOT KW_CLANGXX)
  message("clang++ not found: the fuzz targets cannot be built")
  if(KW_FUZZ_MODE STREQUAL "build")
    return()
  endif()
  cmake_language(EXIT 77)
endif()

if(KW_FUZZ_MODE STREQUAL "build")
  if(NOT EXISTS ${KW_FUZZ_BINARY}/build.ninja)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -S ${KW_FUZZ_SOURCE} -B ${KW_FUZZ_BINARY} -G Ninja
              -DCMAKE_CXX_COMPILER=${KW_CLANGXX} -DCMAKE_BUILD_TYPE=
      RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "configuring the fuzz build failed")
    endif()
  endif()
  # As many jobs as the build this step belongs to (./test exports KW_JOBS), not Ninja's own
  # default beside them.
  set(jobs)
  if(NOT "$ENV{KW_JOBS}" STREQUAL "")
    set(jobs --parallel $ENV{KW_JOBS})
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${KW_FUZZ_BINARY} ${jobs} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "building the fuzz targets failed")
  endif()
  return()
endif()

set(fuzzer ${KW_FUZZ_BINARY}/${KW_FUZZ_TARGET}_fuzzer)
if(NOT EXISTS ${fuzzer})
  message(FATAL_ERROR "${fuzzer} was not built")
endif()
set(work ${KW_FUZZ_WORK}/${KW_FUZZ_TARGET})
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work}/seeds ${work}/corpus)
if(EXISTS ${KW_FUZZ_CORPUS})
  file(GLOB committed ${KW_FUZZ_CORPUS}/*)
  file(COPY ${committed} DESTINATION ${work}/seeds)
endif()
if(KW_FUZZ_SEED_PROGRAM)
  execute_process(COMMAND ${KW_FUZZ_SEED_PROGRAM} ${work}/seeds RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "writing the seed files failed")
  endif()
endif()
if(KW_FUZZ_SEEDS_BY_TARGET)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env KW_FUZZ_SEEDS_OUT=${work}/seeds ${fuzzer} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the target did not write its seeds")
  endif()
endif()

set(limits)
if(KW_FUZZ_MALLOC_LIMIT_MB)
  set(limits -malloc_limit_mb=${KW_FUZZ_MALLOC_LIMIT_MB})
endif()

# New inputs go to the corpus folder; the seeds stay as written. A fixed seed keeps runs alike.
# The targets' own output (libraries' warnings) is dropped; sanitizer reports still show.
set(options)
if(KW_FUZZ_NO_LEAK_CHECK)
  # Neither while fuzzing nor when the process ends.
  list(APPEND options -detect_leaks=0)
  if(DEFINED ENV{ASAN_OPTIONS})
    set(ENV{ASAN_OPTIONS} "$ENV{ASAN_OPTIONS}:detect_leaks=0")
  else()
    set(ENV{ASAN_OPTIONS} "detect_leaks=0")
  endif()
endif()
execute_process(
  COMMAND ${fuzzer} -runs=${KW_FUZZ_RUNS} -seed=1 -max_len=${KW_FUZZ_MAX_LEN} -timeout=300 -close_fd_mask=3 ${limits}
          ${options} -artifact_prefix=${work}/ ${work}/corpus ${work}/seeds
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the ${KW_FUZZ_TARGET} fuzz target failed (exit ${result}); the input is in ${work}")
endif()
