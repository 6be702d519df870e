# Helpers shared by every folder. Sources are found by glob so that a new class
# pair needs no edit of the folder's CMakeLists.txt.

# tessal_library(<name> [SOURCES_DIR <dir>] [DEPS <targets...>] [PRIVATE_DEPS <targets...>])
# A static library of every .cpp in the current folder (or SOURCES_DIR).
# Headers are included from the project root: #include "image/TImageArea.h".
function(tessal_library name)
  cmake_parse_arguments(ARG "" "SOURCES_DIR" "DEPS;PRIVATE_DEPS" ${ARGN})
  if(NOT ARG_SOURCES_DIR)
    set(ARG_SOURCES_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${ARG_SOURCES_DIR}/*.cpp)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# tessal_test(<label> [SOURCES_DIR <dir>] [DEPS <targets...>] [NO_MAIN] [LABELS <more labels...>]
#             [PROPERTIES <ctest props...>])
# One test executable of every .cpp in the folder, its tests labelled <label> and LABELS.
# Executables labelled "threads" also join the target thread_tests, which the thread-checker
# run (scripts/test.sh --tsan) builds alone.
function(tessal_test label)
  cmake_parse_arguments(ARG "NO_MAIN" "SOURCES_DIR;NAME" "DEPS;PROPERTIES;LABELS" ${ARGN})
  if(NOT ARG_SOURCES_DIR)
    set(ARG_SOURCES_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  if(NOT ARG_NAME)
    set(ARG_NAME ${label})
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${ARG_SOURCES_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  set(exe test_${ARG_NAME})
  add_executable(${exe} ${srcs})
  target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR})
  if(TESSAL_SANITIZE)
    # The program's code is built with both sanitizers; the test files themselves only with the address
    # checker, which halves their compile time (the undefined-behaviour checks of the code under test stay).
    target_compile_options(${exe} PRIVATE -fno-sanitize=undefined)
  endif()
  if(ARG_NO_MAIN)
    target_link_libraries(${exe} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${exe} PRIVATE ${ARG_DEPS} GTest::gtest_main GTest::gmock)
  endif()
  # The library headers the test files include again and again, parsed once per executable.
  set(pch <gtest/gtest.h> <gmock/gmock.h> <filesystem> <functional> <memory> <string> <vector>)
  if(ARG_DEPS MATCHES "opencv|image|recognition|test_support")
    list(APPEND pch <opencv2/core.hpp> <opencv2/imgproc.hpp>)
  endif()
  if("Qt6::Test" IN_LIST ARG_DEPS)
    list(APPEND pch <QTest> <QWidget>)
  endif()
  target_precompile_headers(${exe} PRIVATE ${pch})
  if("threads" IN_LIST ARG_LABELS)
    if(NOT TARGET thread_tests)
      add_custom_target(thread_tests)
    endif()
    add_dependencies(thread_tests ${exe})
  endif()
  gtest_discover_tests(${exe}
    DISCOVERY_TIMEOUT 120
    PROPERTIES LABELS ${label} TIMEOUT 300 ${ARG_PROPERTIES})
  if(ARG_LABELS)
    # A list does not survive the discovery's PROPERTIES, so the further labels are set by a
    # script that ctest reads after the discovered tests (their names are in ${exe}_TESTS).
    set(labels ${label} ${ARG_LABELS})
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${exe}_labels.cmake)
    file(WRITE ${script} "if(${exe}_TESTS)\n  set_tests_properties(\${${exe}_TESTS} PROPERTIES LABELS \"${labels}\")\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
  endif()
endfunction()
