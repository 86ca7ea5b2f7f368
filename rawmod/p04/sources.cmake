# The EC131_129 module's own sources but its exports, shared by the main build and the separate
# fuzzing build.
set(RAWMOD_P04_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/qlP04Profile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlP04Awb.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlP04DevelopTables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlP04DevelopSteps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlP04Pipeline.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlP04Stages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlP04MatrixProc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlP04YMixProcs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlP04YCompProcs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlP04Sharpening.cpp)
