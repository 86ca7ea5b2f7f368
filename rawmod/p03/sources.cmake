# The EC119_121 module's own sources but its exports, shared by the main build and the separate
# fuzzing build.
set(RAWMOD_P03_SOURCES
  qlP03Profile.cpp
  qlP03TableCheck.cpp
  qlP03DevelopSteps.cpp
  qlP03Pipeline.cpp
  qlP03Stages.cpp
  qlP03ColorProcs.cpp
  qlP03YCompProcs.cpp
  qlMedianLine3x5.cpp)
list(TRANSFORM RAWMOD_P03_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
