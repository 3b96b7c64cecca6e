# Helpers shared by every folder. Each folder adds its own targets with these,
# so a new module never has to touch a CMakeLists.txt outside its own folder.

# Our own code: strict warnings. Third-party headers come in as SYSTEM.
function(notekart_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(NOTEKART_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# notekart_library(name SOURCES ... [DEPS ...] [SYSTEM_DEPS ...])
# A static library whose headers are included as "engine/core/Scene.h".
function(notekart_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  notekart_warnings(${name})
endfunction()

# notekart_test(name SOURCES ... [DEPS ...] [LABELS ...])
# One GoogleTest program; each TEST is its own CTest case so that ctest -j spreads them.
function(notekart_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  notekart_warnings(${name})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    PROPERTIES LABELS "${ARG_LABELS}")
endfunction()

# notekart_bench(area SOURCES ... [DEPS ...]) -> build/bench/bench_<area>
function(notekart_bench area)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  set(name bench_${area})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${NOTEKART_BENCH_DIR})
  notekart_warnings(${name})
endfunction()

# Adds every immediate subfolder that has a CMakeLists.txt, in name order.
function(notekart_add_subdirectories)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
