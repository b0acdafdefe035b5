# Engine-side code keeps its texts as CP932 bytes: sources stay UTF-8, the
# binary holds the double-byte bytes whose lengths the engine counts.
function(vexa_cp932 target)
  target_compile_options(${target} PRIVATE -finput-charset=UTF-8 -fexec-charset=CP932)
endfunction()

# A static library made of every source file in the given folders (relative to
# the calling CMakeLists). A folder that has no sources yet gives an empty
# library, so the link lines stay the same as the code grows.
function(vexa_library target)
  cmake_parse_arguments(ARG "CP932" "" "DIRS;LINKS" ${ARGN})
  set(srcs)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND srcs ${found})
  endforeach()
  if(NOT srcs)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp)
    file(WRITE ${stub} "// no sources yet\n")
    list(APPEND srcs ${stub})
  endif()
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  if(ARG_LINKS)
    target_link_libraries(${target} PUBLIC ${ARG_LINKS})
  endif()
  if(ARG_CP932)
    vexa_cp932(${target})
  endif()
endfunction()

# The checkout and the build, named to a program relative to its folder
# (tests/TestPaths.h makes them absolute at run time): an absolute path on the
# compile line would differ between build folders and clones, and the
# compiler cache could never serve another folder's compiles. The test
# programs and the tools that read the checkout's files take them so.
function(vexa_checkout_paths target)
  file(RELATIVE_PATH source_rel ${CMAKE_CURRENT_BINARY_DIR} ${PROJECT_SOURCE_DIR})
  file(RELATIVE_PATH build_rel ${CMAKE_CURRENT_BINARY_DIR} ${CMAKE_BINARY_DIR})
  if(source_rel STREQUAL "")
    set(source_rel .)
  endif()
  if(build_rel STREQUAL "")
    set(build_rel .)
  endif()
  target_compile_definitions(${target} PRIVATE VEXA_SOURCE_REL="${source_rel}" VEXA_BUILD_REL="${build_rel}")
endfunction()

# One test program per tests/ folder, made of every *.cpp in it. OWN_MAIN:
# the folder brings its own main() (gtest_main is not linked).
function(vexa_test_dir target)
  cmake_parse_arguments(ARG "CP932;OWN_MAIN" "" "LINKS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${target} ${srcs})
  target_link_libraries(${target} PRIVATE ${ARG_LINKS} GTest::gtest)
  if(NOT ARG_OWN_MAIN)
    target_link_libraries(${target} PRIVATE GTest::gtest_main)
  endif()
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  vexa_checkout_paths(${target})
  if(ARG_CP932)
    vexa_cp932(${target})
  endif()
  # Test code is compiled without optimisation even in an optimised build:
  # the libraries under test keep their flags, and optimising the assertion
  # macros costs more build time than the tests ever run.
  target_compile_options(${target} PRIVATE -O0)
  # gtest's header is the bulk of every test file's parse.
  target_precompile_headers(${target} PRIVATE <gtest/gtest.h>)
  # One ctest entry per test program: a process per test case costs more
  # (sanitizer start-up and leak check) than the tests themselves.
  add_test(NAME ${target} COMMAND ${target} --gtest_brief=1)
  set_tests_properties(${target} PROPERTIES TIMEOUT 600)
endfunction()

# Gives a test program the place of another program of the build, relative to
# the build folder's root, as DEFINE (testpaths::BuildFile makes it absolute).
function(vexa_test_program_define test define program)
  get_target_property(dir ${program} RUNTIME_OUTPUT_DIRECTORY)
  if(NOT dir)
    get_target_property(dir ${program} BINARY_DIR)
  endif()
  file(RELATIVE_PATH rel ${CMAKE_BINARY_DIR} ${dir})
  if(rel STREQUAL "")
    set(rel .)
  endif()
  target_compile_definitions(${test} PRIVATE ${define}="${rel}/$<TARGET_FILE_NAME:${program}>")
endfunction()

# Qt's test library puts the build folder on every compile line that links it
# (QT_TESTCASE_BUILDDIR, for QFINDTESTDATA, which these tests do not use): one
# more absolute path that would keep the compiler cache from serving another
# build folder. Called after find_package(Qt5 ... Test).
function(vexa_qt_test_without_build_dir)
  get_target_property(defs Qt5::Test INTERFACE_COMPILE_DEFINITIONS)
  if(defs)
    list(FILTER defs EXCLUDE REGEX "QT_TESTCASE_BUILDDIR")
    set_target_properties(Qt5::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${defs}")
  endif()
endfunction()
