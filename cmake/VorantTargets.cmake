# Shared compile settings and helpers for the layer libraries, tools, tests and benchmarks.

add_library(vorant_options INTERFACE)
target_compile_options(vorant_options INTERFACE -Wall -Wextra)
if(VORANT_WERROR)
  target_compile_options(vorant_options INTERFACE -Werror)
endif()
if(VORANT_SANITIZE)
  target_compile_options(vorant_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(vorant_options INTERFACE -fsanitize=address,undefined)
endif()
target_include_directories(vorant_options INTERFACE ${PROJECT_SOURCE_DIR}/src)

# vorant_layer(<name> DEPS <targets...> [EXCLUDE <files...>]): one static library per folder
# of src/, built from every source in it but the excluded ones (a program's main.cpp). New
# units are picked up without editing CMake files.
function(vorant_layer name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  if(sources)
    add_library(vorant_${name} STATIC ${sources})
    target_link_libraries(vorant_${name} PUBLIC vorant_options ${ARG_DEPS})
  else()
    # A layer without code yet still exists, so the layers above can name it.
    add_library(vorant_${name} INTERFACE)
    target_link_libraries(vorant_${name} INTERFACE vorant_options ${ARG_DEPS})
  endif()
endfunction()

# vorant_test(<layer> DEPS <targets...>): one GoogleTest executable per folder of tests/.
function(vorant_test layer)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources)
    return()
  endif()
  set(target test_${layer})
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE vorant_testmain ${ARG_DEPS})
  target_compile_definitions(${target} PRIVATE
    VORANT_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    VORANT_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
  add_test(NAME ${layer} COMMAND ${target} --gtest_brief=1)
  set_tests_properties(${layer} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0;UBSAN_OPTIONS=print_stacktrace=1"
    TIMEOUT 900)
endfunction()
