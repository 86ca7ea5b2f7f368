# The EC137 module's own sources but its exports (profile, editor develops), shared by the
# main build and the separate fuzzing build.
set(RAWMOD_137_SOURCES
  qlEC137Profile.cpp
  qlEC137DevelopInfo.cpp
  qlEC137EditorDevelop.cpp)
list(TRANSFORM RAWMOD_137_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
