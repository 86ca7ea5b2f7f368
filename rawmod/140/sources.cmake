# The EC140 module's own sources but its exports (its profile), shared by the main build and the
# separate fuzzing build.
set(RAWMOD_140_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/qlEC140Profile.cpp)
