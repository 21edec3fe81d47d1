# Configures and builds the fuzz sub-build (incrementally), then runs the fuzzer for RUNS inputs.
# Called by the fuzz test with SOURCE_DIR, BINARY_DIR, CXX, GENERATOR, RUNS, SEEDS, CORPUS, DICTIONARY.
if(NOT EXISTS ${BINARY_DIR}/CMakeCache.txt)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BINARY_DIR} -G ${GENERATOR}
                          -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo
                  RESULT_VARIABLE result)
  if(result)
    message(FATAL_ERROR "configuring the fuzz build failed")
  endif()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} RESULT_VARIABLE result)
if(result)
  message(FATAL_ERROR "building the fuzzer failed")
endif()

# libFuzzer writes new inputs into its first corpus folder, so that one is a scratch folder.
set(scratch ${BINARY_DIR}/scratch-corpus)
file(REMOVE_RECURSE ${scratch})
file(MAKE_DIRECTORY ${scratch})
set(inputs ${scratch} ${SEEDS})
if(EXISTS ${CORPUS})
  list(APPEND inputs ${CORPUS})
endif()
execute_process(COMMAND ${BINARY_DIR}/dock_preferences_fuzzer -runs=${RUNS} -seed=1 -dict=${DICTIONARY}
                        -max_len=24576 -timeout=10 -print_final_stats=1 -artifact_prefix=${BINARY_DIR}/ ${inputs}
                RESULT_VARIABLE result)
if(result)
  message(FATAL_ERROR "the fuzzer found a failing input (see the artifact in ${BINARY_DIR})")
endif()
