# The fuzz tests' two steps, as STEP says.
#   build: configures (once) and builds the fuzz sub-build; SOURCE_DIR, BINARY_DIR, CXX, GENERATOR.
#   run:   runs FUZZER of BINARY_DIR for RUNS inputs; MAX_LEN, DICTIONARY and INPUTS (folders, "|"-separated).
if(STEP STREQUAL "build")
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
    message(FATAL_ERROR "building the fuzzers failed")
  endif()
  return()
endif()

# libFuzzer writes new inputs into its first corpus folder, so that one is a scratch folder.
set(scratch ${BINARY_DIR}/${FUZZER}-scratch-corpus)
file(REMOVE_RECURSE ${scratch})
file(MAKE_DIRECTORY ${scratch})
string(REPLACE "|" ";" given "${INPUTS}")
set(inputs ${scratch})
foreach(folder IN LISTS given)
  if(NOT IS_DIRECTORY ${folder})
    message(FATAL_ERROR "the fuzz input folder ${folder} is missing")
  endif()
  list(APPEND inputs ${folder})
endforeach()
execute_process(COMMAND ${BINARY_DIR}/${FUZZER} -runs=${RUNS} -seed=1 -dict=${DICTIONARY} -max_len=${MAX_LEN}
                        -timeout=10 -print_final_stats=1 -artifact_prefix=${BINARY_DIR}/${FUZZER}- ${inputs}
                RESULT_VARIABLE result)
if(result)
  message(FATAL_ERROR "the fuzzer found a failing input (see the artifact in ${BINARY_DIR})")
endif()
