# What the modules of the later compact generation share, for the main build and the separate
# fuzzing build.
set(RAWMOD_COMPACT_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/qlCompactParams.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlCompactRequest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlCompactWbSetting.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlCompactSharpening.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlApcGainCurve16.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlCompactApertureStages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlCompactStageMakers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlCompactAwbGeneration.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlCompactWhiteSample.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlCompactDevelopTables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlCompactCameraTable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlCompactSharpeningSets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlCompactCSupProc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlCompactYMixProcs.cpp)
