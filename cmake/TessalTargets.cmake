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

# The compile settings of every test executable and of the precompiled headers they share.
function(tessal_test_compile_options target)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  if(TESSAL_SANITIZE)
    # The program's code is built with both sanitizers; the test files themselves only with the address
    # checker, which halves their compile time (the undefined-behaviour checks of the code under test stay).
    target_compile_options(${target} PRIVATE -fno-sanitize=undefined)
  endif()
endfunction()

# tessal_test_pch(<kind>)
# The precompiled header of one kind of test executable (gtest, gtest_opencv, gtest_qt, gtest_opencv_qt):
# GoogleTest and the standard library, plus OpenCV and QTest/QWidget for the kinds that name them. It is
# made once per build folder in the small executable tessal_pch_<kind>, which the test executables of
# that kind take it from (REUSE_FROM).
# GCC uses a precompiled header only where the flags and every macro it was made with are the same
# (build with -Winvalid-pch to see one that is passed over), so the donor is compiled like a test
# executable and links only the libraries every executable of its kind links: their own macros
# (resource folders, paths of helper programs) are never read by these headers and do no harm.
# A test executable whose code under test uses Qt builds with Qt's -fPIC: it belongs to a _qt kind
# (Qt6::Test in its DEPS).
function(tessal_test_pch kind)
  set(donor tessal_pch_${kind})
  if(TARGET ${donor})
    return()
  endif()
  set(headers <gtest/gtest.h> <gmock/gmock.h> <filesystem> <functional> <memory> <string> <vector>)
  set(libs GTest::gtest GTest::gmock)
  if(kind MATCHES "_opencv")
    list(APPEND headers <opencv2/core.hpp> <opencv2/imgproc.hpp>)
    list(APPEND libs opencv_core opencv_imgproc)
  endif()
  if(kind MATCHES "_qt")
    list(APPEND headers <QTest> <QWidget>)
    list(APPEND libs Qt6::Test Qt6::Widgets)
  endif()
  set(src ${PROJECT_BINARY_DIR}/tests/tessal_pch_main.cpp)
  file(CONFIGURE OUTPUT ${src} CONTENT "int main() { return 0; }\n")
  add_executable(${donor} EXCLUDE_FROM_ALL ${src})
  tessal_test_compile_options(${donor})
  target_link_libraries(${donor} PRIVATE ${libs})
  target_precompile_headers(${donor} PRIVATE ${headers})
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
  tessal_test_compile_options(${exe})
  if(ARG_NO_MAIN)
    target_link_libraries(${exe} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${exe} PRIVATE ${ARG_DEPS} GTest::gtest_main GTest::gmock)
  endif()
  # The library headers the test files include again and again, precompiled once for every
  # executable of the same kind (see tessal_test_pch).
  set(kind gtest)
  if(ARG_DEPS MATCHES "opencv|image|recognition|test_support")
    string(APPEND kind _opencv)
  endif()
  if("Qt6::Test" IN_LIST ARG_DEPS)
    string(APPEND kind _qt)
  endif()
  tessal_test_pch(${kind})
  target_precompile_headers(${exe} REUSE_FROM tessal_pch_${kind})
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
