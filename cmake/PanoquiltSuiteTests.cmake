# Run after a test program is linked (cmake -P): lists its tests and writes one CTest entry for
# each test suite, named <program>.<suite>, which runs the suite's tests in one process. A process per suite rather than per
# test: a sanitized program's start and leak check cost about as much as a small test, and a suite
# sets its shared fixture up once.
#   -D NAME=<program name> -D PROGRAM=<test program> -D OUT=<file to write> -D WORKDIR=<working directory>
#   -D LABELS=<labels, separated by '|'> -D ENVIRONMENT=<VAR=value, separated by '|'> -D TIMEOUT=<s>
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKDIR}"
  TIMEOUT ${TIMEOUT}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "Listing the tests of ${PROGRAM} failed (${status}):\n${listing}\n${errors}")
endif()

string(REPLACE "|" ";" labels "${LABELS}")
string(REPLACE "|" ";" environment "${ENVIRONMENT}")
# Suite lines start in the first column and end in '.', before any "# TypeParam" comment; test
# lines are indented. A suite whose tests are all disabled gets no entry.
string(REPLACE "\n" ";" lines "${listing}")
set(suites)
set(suite)
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
    set(suite "${CMAKE_MATCH_1}")
    if(suite MATCHES "(^|/)DISABLED_")
      set(suite "")
    endif()
  elseif(suite AND line MATCHES "^  ([^ ]+)" AND NOT CMAKE_MATCH_1 MATCHES "^DISABLED_")
    list(APPEND suites "${suite}")
  endif()
endforeach()
list(REMOVE_DUPLICATES suites)
# A listing read as no suite at all would let the program's tests drop out of CTest unnoticed.
if(NOT suites)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "No test suite found in the listing of ${PROGRAM}:\n${listing}")
endif()

set(script "")
foreach(suite IN LISTS suites)
  string(APPEND script "add_test([=[${NAME}.${suite}]=] [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.*]==] --gtest_brief=1)\n")
  string(APPEND script "set_tests_properties([=[${NAME}.${suite}]=] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==]")
  if(labels)
    string(APPEND script " LABELS [==[${labels}]==]")
  endif()
  if(environment)
    string(APPEND script " ENVIRONMENT [==[${environment}]==]")
  endif()
  string(APPEND script ")\n")
endforeach()
file(WRITE "${OUT}" "${script}")
