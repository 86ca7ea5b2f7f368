# panoquilt_add_test(<name> SOURCES <files...> LIBS <targets...> [PRECOMPILE <headers...>])
# One GoogleTest executable per folder of tests; each test case becomes a CTest entry.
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
  OutputStagesTest.cpp SensorDecodeTest.cpp SharpeningDetailTest.cpp)

function(panoquilt_add_test name)
  if(NOT PANOQUILT_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS;PRECOMPILE" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PANOQUILT_TEST_OUTPUT_DIR}")
  # Most of a test source's compile time goes to GoogleTest's header and to optimising the test
  # bodies: the header is compiled once a program, and in an optimised tree the tests' own code is
  # optimised lightly (the libraries under test keep their own flags).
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
  # PRECOMPILE adds the heavy headers of the program's own library (Qt Widgets for the desktop's).
  target_precompile_headers(${name} PRIVATE <gtest/gtest.h> <algorithm> <cstdint> <cstring>
                            <functional> <map> <memory> <string> <vector> ${ARG_PRECOMPILE})
  if(NOT PANOQUILT_SANITIZE)
    target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O1>)
  endif()
  if(PANOQUILT_TEST_SYNTAX_CHECK)
    target_compile_options(${name} PRIVATE -fsyntax-only)
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY "${PANOQUILT_TEST_OUTPUT_DIR}"
    PROPERTIES LABELS "${ARG_LABELS}"
    DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES)
endfunction()
