# The EC137 module's own sources but its exports (profile, editor develops), shared by the
# main build and the separate fuzzing build.
set(RAWMOD_137_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/qlEC137Profile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlEC137DevelopInfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlEC137EditorDevelop.cpp)
