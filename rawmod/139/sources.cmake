# The EC139 module's own sources but its exports (profile), shared by the main build and
# the separate fuzzing build.
set(RAWMOD_139_SOURCES
  qlEC139Profile.cpp)
list(TRANSFORM RAWMOD_139_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
