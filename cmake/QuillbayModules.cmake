# Small helpers that keep each folder's CMakeLists.txt to a line or two.
#
#   qb_library(NAME [DEPS ...])   static library from the folder's *.cpp
#   qb_library(qb_core_* ...)     also joins the `quillbay_core` aggregate
#   qb_test(NAME [DEPS ...])      GoogleTest executable from the folder's *.cpp,
#                                 each test registered with CTest
#
# Sources are globbed per folder, so adding a file needs no CMake edit.

function(qb_add_module_dirs root)
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS "${root}/*/CMakeLists.txt")
  list(SORT lists)
  foreach(list IN LISTS lists)
    get_filename_component(dir "${list}" DIRECTORY)
    add_subdirectory("${dir}")
  endforeach()
endfunction()

function(qb_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${CMAKE_SOURCE_DIR}/src")
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  if(name MATCHES "^qb_core_")
    set_property(GLOBAL APPEND PROPERTY QB_CORE_LIBRARIES ${name})
  endif()
endfunction()

# `quillbay_core`: every qb_core_* library, for the programs and benchmarks that link the
# whole core.
function(qb_define_core_aggregate)
  get_property(libs GLOBAL PROPERTY QB_CORE_LIBRARIES)
  add_library(quillbay_core INTERFACE)
  target_link_libraries(quillbay_core INTERFACE ${libs})
endfunction()

function(qb_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT sources)
    return()  # a folder whose first test is still being written
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests")
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "QB_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()
