# panoquilt_add_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>]
#                    [ENVIRONMENT <VAR=value...>] [PRECOMPILE <headers...>] [OWN_WORK])
# One GoogleTest executable per folder of tests; each of its test suites becomes a CTest entry.
# OWN_WORK marks a program whose own code does work of a picture's size (digests of every develop,
# reference passes over whole pictures): the optimised tree optimises it lightly, and leaves the
# other programs, whose time is the libraries', unoptimised.
if(PANOQUILT_BUILD_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
# A test program's test sources are compiled several to a unit: each spends most of its time in the
# same GoogleTest and fixture headers. A source's unit is fixed by its file name alone, so adding a
# source never moves the others. PANOQUILT_TEST_UNITS=0 compiles one source a unit.
set(PANOQUILT_TEST_UNITS 6 CACHE STRING "Units a test program's test sources are compiled in (0: one a source)")
# Test sources whose file-local names (a fixture's size, a case record, a helper) are also those of
# another source of their program, and which are therefore compiled alone. A new test source that
# meets such a name in its unit either names its own apart or joins this list.
set(PANOQUILT_TEST_SOURCES_ALONE
  CExpntShiftTest.cpp CMergeTwoAutoTest.cpp CMergeTwoModifyTest.cpp
  PhotoPipelineTest.cpp SamplePlacementTest.cpp
  DcfTest.cpp WriterStageTest.cpp
  LbDcfTest.cpp LbDevelopFileTest.cpp LbExifTiffTest.cpp LbImageTest.cpp LbRotateJpegTest.cpp
  LbSizeQueryTest.cpp
  AwbAsShotDevelopTest.cpp AwbDevelopTest.cpp AwbPlaneIntegrationTest.cpp ColourDevelopTest.cpp
  DetailDevelopTest.cpp DetailStagesTest.cpp DevelopSetupTest.cpp LuminanceStagesTest.cpp
  OutputStagesTest.cpp SensorDecodeTest.cpp SharpeningDetailTest.cpp CompactAwbTest.cpp
  EC223MixStagesTest.cpp EC223DemosaicStagesTest.cpp EC223ColourStagesTest.cpp EC223DetailStagesTest.cpp
  EC223OutputStagesTest.cpp EC223PictureTest.cpp)

# Each test suite of a program is one CTest entry whose tests run in one process (see
# PanoquiltSuiteTests.cmake); OFF makes every test an entry of its own, for picking single tests
# with ctest -R.
option(PANOQUILT_TEST_PER_SUITE "One CTest entry per test suite rather than per test" ON)
set(PANOQUILT_SUITE_TESTS_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/PanoquiltSuiteTests.cmake")

# The headers every test program precompiles, and the program that makes them for the others of a
# level: an empty one, since a header made with a program's own definitions is refused by a
# program without them.
set(PANOQUILT_TEST_HEADERS <gtest/gtest.h> <algorithm> <cstdint> <cstring> <functional> <map> <memory>
    <string> <vector>)
function(panoquilt_test_header_owner out level options)
  set(owner panoquilt_test_headers_${level})
  if(NOT TARGET ${owner})
    set(source "${CMAKE_BINARY_DIR}/${owner}.cpp")
    if(NOT EXISTS "${source}")
      file(WRITE "${source}" "int main() { return 0; }\n")
    endif()
    add_executable(${owner} EXCLUDE_FROM_ALL "${source}")
    set_target_properties(${owner} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PANOQUILT_TEST_OUTPUT_DIR}")
    target_link_libraries(${owner} PRIVATE GTest::gtest)
    target_compile_options(${owner} PRIVATE ${options})
    target_precompile_headers(${owner} PRIVATE ${PANOQUILT_TEST_HEADERS})
  endif()
  set(${out} ${owner} PARENT_SCOPE)
endfunction()

function(panoquilt_add_test name)
  if(NOT PANOQUILT_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "OWN_WORK" "" "SOURCES;LIBS;LABELS;ENVIRONMENT;PRECOMPILE" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PANOQUILT_TEST_OUTPUT_DIR}")
  # Most of a test source's compile time goes to GoogleTest's header and to optimising the test
  # bodies: the header is compiled once a program, and in an optimised tree the tests' own code is
  # optimised lightly or not at all (below; the libraries under test keep their own flags).
  if(PANOQUILT_TEST_UNITS GREATER 0)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    foreach(source IN LISTS ARG_SOURCES)
      get_filename_component(path "${source}" ABSOLUTE)
      get_filename_component(file "${source}" NAME)
      if(path MATCHES "/tests/" AND file MATCHES "Test\\.cpp$" AND NOT file IN_LIST PANOQUILT_TEST_SOURCES_ALONE)
        string(MD5 hash "${file}")
        string(SUBSTRING "${hash}" 0 6 hash)
        math(EXPR unit "0x${hash} % ${PANOQUILT_TEST_UNITS}")
        set_source_files_properties(${source} PROPERTIES UNITY_GROUP "unit${unit}")
      endif()
    endforeach()
  endif()
  # The tests' own code is compiled at one of two levels in the optimised tree: at -O1 where it does
  # work of a picture's size (OWN_WORK), else at -O0, which halves its compile where the run's
  # time is the libraries'.
  if(NOT PANOQUILT_SANITIZE)
    if(ARG_OWN_WORK)
      set(level O1)
    else()
      set(level O0)
    endif()
    set(own_options $<$<CONFIG:RelWithDebInfo,Release>:-${level}>)
  elseif(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # A test program's own code keeps the address checks, so that it cannot read past what a
    # library hands it unseen, but not the undefined-behaviour checks: those are for the libraries
    # under test, which keep them, and in the tests' large generated functions they were three
    # tenths of the checked tree's test compile.
    set(level checked)
    set(own_options -Og -fno-sanitize=undefined)
  else()
    set(level checked)
    set(own_options)
  endif()
  target_compile_options(${name} PRIVATE ${own_options})
  # PRECOMPILE adds the heavy headers of the program's own library (Qt Widgets for the desktop's).
  # The programs without such headers share one precompiled header a level (one made at one level
  # is refused at another), compiled once a tree instead of once a program: it was a tenth of a
  # cold build.
  if(ARG_PRECOMPILE)
    target_precompile_headers(${name} PRIVATE ${PANOQUILT_TEST_HEADERS} ${ARG_PRECOMPILE})
  else()
    panoquilt_test_header_owner(owner ${level} "${own_options}")
    target_precompile_headers(${name} REUSE_FROM ${owner})
  endif()
  if(PANOQUILT_TEST_SYNTAX_CHECK)
    target_compile_options(${name} PRIVATE -fsyntax-only)
  endif()
  if(PANOQUILT_TEST_PER_SUITE)
    set(suites_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake")
    set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake")
    string(JOIN "|" labels ${ARG_LABELS})
    string(JOIN "|" environment ${ARG_ENVIRONMENT})
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -D NAME=${name} -D PROGRAM=$<TARGET_FILE:${name}> -D OUT=${suites_file}
              -D WORKDIR=${PANOQUILT_TEST_OUTPUT_DIR} -D LABELS=${labels} -D ENVIRONMENT=${environment}
              -D TIMEOUT=60 -P ${PANOQUILT_SUITE_TESTS_SCRIPT}
      BYPRODUCTS ${suites_file}
      VERBATIM)
    file(WRITE "${include_file}" "if(EXISTS \"${suites_file}\")\n  include(\"${suites_file}\")\nelse()\n"
                                 "  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
  else()
    gtest_discover_tests(${name}
      WORKING_DIRECTORY "${PANOQUILT_TEST_OUTPUT_DIR}"
      PROPERTIES LABELS "${ARG_LABELS}" ENVIRONMENT "${ARG_ENVIRONMENT}"
      DISCOVERY_TIMEOUT 60
      NO_PRETTY_VALUES)
  endif()
endfunction()

# panoquilt_fixture_kit(<targets...>): libraries of the fixture kit, which write the tests' input
# files and measure their pictures against the scene. They are the tests' own code, not what the
# sanitizer tree checks (the libraries under test stay instrumented, and the buffers the kit hands
# them are theirs to read within); instrumented, the kit was a quarter of the RAW road tests' time
# there. So the sanitizer tree builds them without the sanitizers, optimised as everywhere.
function(panoquilt_fixture_kit)
  if(PANOQUILT_SANITIZE)
    foreach(target IN LISTS ARGN)
      target_compile_options(${target} PRIVATE -fno-sanitize=all)
    endforeach()
  endif()
endfunction()
