# The 110_111_112 module's own sources but its exports, shared by the main build and the separate
# fuzzing build.
set(RAWMOD_P02_SOURCES
  qlP02Profile.cpp
  qlP02DevelopInfo.cpp
  qlP02Decoder.cpp
  qlP02Params.cpp
  qlP02DevelopSteps.cpp
  qlP02Tuning.cpp
  qlP02Stages.cpp
  qlP02ReducedStages.cpp
  qlP02Samplers.cpp
  qlP02WhiteSample.cpp
  qlP02AwbGains.cpp
  qlP02AwbLimits.cpp
  qlP02AwbBlend.cpp
  qlP02AwbSequencer.cpp
  qlP02AwbColour.cpp
  qlP02AwbLists.cpp
  qlP02AwbIntegration.cpp
  qlP02AwbSettings.cpp
  qlP02AwbLibrary.cpp
  qlP02TarnAccess.cpp
  qlP02TarnWhiteBalance.cpp
  qlP02TarnDemosaic.cpp
  qlP02TarnMatrix.cpp
  qlP02TarnChroma.cpp
  qlP02TarnColour.cpp
  qlP02TarnAFilter.cpp
  qlP02TarnLuminanceMix.cpp
  qlP02TarnGainTable.cpp
  qlP02TarnAperture.cpp
  qlP02TarnLuminance.cpp
  qlP02TarnOutput.cpp
  qlP02TarnPipeline.cpp
  qlP02TarnColourLines.cpp)
list(TRANSFORM RAWMOD_P02_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
