# The EC404_301 module's own sources but its exports, shared by the main build and the separate
# fuzzing build.
set(RAWMOD_P01_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/qlP01DevelopInfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlP01Geometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlP01Params.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlcToneCurveCash.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlP01Decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlP01RawInfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlP01Module.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlP01WorkBuffers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlP01LineQueue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlP01LineArithmetic.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlP01FirFilters.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlToneCurveStream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlP01CameraParams.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlP01TableBuilders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlP01WorkParams.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlP01MosaicPlanes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlP01ColourLines.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlP01WbIntegration.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlP01WbIntegrationSetup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DEVELOP/VkfPlay/src/shoot/awb/AWBadj.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DEVELOP/VkfPlay/src/shoot/awb/AwbEstimate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DEVELOP/VkfPlay/src/shoot/awb/AWBsys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DEVELOP/VkfPlay/src/shoot/awb/AwbLimits.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DEVELOP/VkfPlay/src/shoot/awb/AwbEvaluate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DEVELOP/VkfPlay/src/shoot/awb/AwbDevelop.cpp)
