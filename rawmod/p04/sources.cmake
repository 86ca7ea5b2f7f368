# The EC131_129 module's own sources but its exports, shared by the main build and the separate
# fuzzing build.
set(RAWMOD_P04_SOURCES
  qlP04Profile.cpp
  qlP04Awb.cpp
  qlP04DevelopTables.cpp
  qlP04DevelopSteps.cpp
  qlP04Pipeline.cpp
  qlP04Stages.cpp
  qlP04MatrixProc.cpp
  qlP04YMixProcs.cpp
  qlP04YCompProcs.cpp
  qlP04Sharpening.cpp)
list(TRANSFORM RAWMOD_P04_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
