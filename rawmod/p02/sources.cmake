# The 110_111_112 module's own sources but its exports, shared by the main build and the separate
# fuzzing build.
set(RAWMOD_P02_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/qlP02Profile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlP02DevelopInfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlP02Decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlP02Params.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlP02DevelopSteps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlP02Tuning.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlP02Stages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlP02ReducedStages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlP02Samplers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlP02WhiteSample.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlP02AwbGains.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlP02AwbLimits.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlP02AwbBlend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlP02AwbSequencer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlP02AwbColour.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlP02AwbLists.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlP02AwbIntegration.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlP02AwbSettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlP02AwbLibrary.cpp)
