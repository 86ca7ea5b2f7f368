# panoquilt_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable per folder of tests; each test case becomes a CTest entry.
if(PANOQUILT_BUILD_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

function(panoquilt_add_test name)
  if(NOT PANOQUILT_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PANOQUILT_TEST_OUTPUT_DIR}")
  gtest_discover_tests(${name}
    WORKING_DIRECTORY "${PANOQUILT_TEST_OUTPUT_DIR}"
    PROPERTIES LABELS "${ARG_LABELS}"
    DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES)
endfunction()
