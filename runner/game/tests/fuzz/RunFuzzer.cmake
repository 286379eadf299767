# Configures and builds the fuzz target with clang, writes the seeds and runs the fuzzer for a
# fixed number of inputs. Any sanitizer report or crash fails the test.
find_program(KW_CLANGXX NAMES clang++ clang++-14 clang++-15 clang++-16)
if(NOT KW_CLANGXX)
  message("clang++ not found: the fuzz target cannot be built")
  cmake_language(EXIT 77)
endif()

execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${KW_FUZZ_SOURCE} -B ${KW_FUZZ_BINARY} -G Ninja
          -DCMAKE_CXX_COMPILER=${KW_CLANGXX} -DCMAKE_BUILD_TYPE=
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "configuring the fuzz build failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${KW_FUZZ_BINARY} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "building the fuzz target failed")
endif()

file(REMOVE_RECURSE ${KW_FUZZ_WORK})
file(MAKE_DIRECTORY ${KW_FUZZ_WORK}/seeds ${KW_FUZZ_WORK}/corpus)
execute_process(COMMAND ${KW_FUZZ_SEEDS} ${KW_FUZZ_WORK}/seeds RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "writing the seed files failed")
endif()

# New inputs go to the corpus folder; the seeds stay as written. A fixed seed keeps runs alike.
execute_process(
  COMMAND ${KW_FUZZ_BINARY}/loader_fuzzer -runs=${KW_FUZZ_RUNS} -seed=1 -max_len=8192
          -artifact_prefix=${KW_FUZZ_WORK}/ ${KW_FUZZ_WORK}/corpus ${KW_FUZZ_WORK}/seeds
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the fuzz target failed (exit ${result}); the input is in ${KW_FUZZ_WORK}")
endif()
