# The parse library's sources, shared by the main build and the separate fuzzing build.
set(PARSE_FOLDERS stream heap tiff exif jpeg detect runtime embedded core payload iim check sound vk2 writer)
set(PARSE_SOURCES)
foreach(folder ${PARSE_FOLDERS})
  file(GLOB folder_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/src/${folder}/*.cpp)
  list(APPEND PARSE_SOURCES ${folder_sources})
endforeach()
