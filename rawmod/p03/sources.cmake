# The EC119_121 module's own sources but its exports, shared by the main build and the separate
# fuzzing build.
set(RAWMOD_P03_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/qlP03Profile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlP03TableCheck.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlP03DevelopSteps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlP03Pipeline.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlP03Stages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlP03ColorProcs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlP03YCompProcs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlMedianLine3x5.cpp)
