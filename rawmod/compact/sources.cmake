# What the modules of the later compact generation share, for the main build and the separate
# fuzzing build.
set(RAWMOD_COMPACT_SOURCES
  qlCompactParams.cpp
  qlCompactRequest.cpp
  qlCompactWbSetting.cpp
  qlCompactSharpening.cpp
  qlApcGainCurve16.cpp
  qlCompactApertureStages.cpp
  qlCompactStageMakers.cpp
  qlCompactAwbGeneration.cpp
  qlCompactWhiteSample.cpp
  qlCompactDevelopTables.cpp
  qlCompactCameraTable.cpp
  qlCompactSharpeningSets.cpp
  qlCompactCSupProc.cpp
  qlCompactYMixProcs.cpp
  qlCompactYCompProcs.cpp)
list(TRANSFORM RAWMOD_COMPACT_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
