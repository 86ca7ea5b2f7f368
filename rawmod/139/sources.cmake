# The EC139 module's own sources but its exports (profile), shared by the main build and
# the separate fuzzing build.
set(RAWMOD_139_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/qlEC139Profile.cpp)
