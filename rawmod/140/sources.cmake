# The EC140 module's own sources but its exports (profile, graph), shared by the main build and
# the separate fuzzing build.
set(RAWMOD_140_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/qlEC140Profile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlEC140Pipeline.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlEC140DevelopInfo.cpp)
