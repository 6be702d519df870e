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

# tessal_test(<label> [SOURCES_DIR <dir>] [DEPS <targets...>] [NO_MAIN] [PROPERTIES <ctest props...>])
# One test executable of every .cpp in the folder, its tests labelled <label>.
function(tessal_test label)
  cmake_parse_arguments(ARG "NO_MAIN" "SOURCES_DIR;NAME" "DEPS;PROPERTIES" ${ARGN})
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
  if(ARG_NO_MAIN)
    target_link_libraries(${exe} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${exe} PRIVATE ${ARG_DEPS} GTest::gtest_main GTest::gmock)
  endif()
  gtest_discover_tests(${exe}
    DISCOVERY_TIMEOUT 120
    PROPERTIES LABELS ${label} TIMEOUT 300 ${ARG_PROPERTIES})
endfunction()
