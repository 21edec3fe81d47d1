# Shared build rules: one static library per src/ folder, one test binary per tests/ folder.

set(VELMORA_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(VELMORA_WERROR)
  list(APPEND VELMORA_WARNINGS -Werror)
endif()

if(VELMORA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# The functions that the idle run's ticks execute lie side by side in the program, in the order of
# cmake/HotFunctions.txt (written by scripts/hot-functions): a wake-up of the idle run then touches a
# few pages of code, not a page for nearly every function it calls, and on a virtual machine the
# first touch of each page after a sleep costs more than the work on it. It takes a section per
# function and lld; without lld the program is laid out as the linker likes.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld VELMORA_HAVE_LLD)
if(VELMORA_HAVE_LLD)
  add_compile_options(-ffunction-sections)
  add_link_options(-fuse-ld=lld)
  set(VELMORA_HOT_FUNCTIONS ${PROJECT_SOURCE_DIR}/cmake/HotFunctions.txt)
else()
  message(STATUS "lld not found: the idle run's functions are not laid out together")
endif()

# velmora_hot_layout(<target>) links the target's functions in the order of cmake/HotFunctions.txt,
# and again whenever the list changes; nothing without lld.
function(velmora_hot_layout target)
  if(VELMORA_HOT_FUNCTIONS)
    target_link_options(${target} PRIVATE LINKER:--symbol-ordering-file=${VELMORA_HOT_FUNCTIONS}
                        LINKER:--no-warn-symbol-ordering)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${VELMORA_HOT_FUNCTIONS})
  endif()
endfunction()

# velmora_library(<folder> [DEPS <targets>...]) builds every .cpp of the current folder into velmora_<folder>.
function(velmora_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(velmora_${name} STATIC ${sources})
    target_include_directories(velmora_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(velmora_${name} PRIVATE ${VELMORA_WARNINGS})
    target_link_libraries(velmora_${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(velmora_${name} INTERFACE)
    target_include_directories(velmora_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(velmora_${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# velmora_test(<folder> [DEPS <targets>...]) builds every .cpp of the current folder into <folder>_tests.
function(velmora_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name}_tests ${sources})
  target_include_directories(${name}_tests PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(${name}_tests PRIVATE ${VELMORA_WARNINGS})
  target_link_libraries(${name}_tests PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name}_tests PRIVATE
    VELMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VELMORA_CORPUS_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()
