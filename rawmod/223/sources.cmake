# The EC223 module's own sources but its exports (profile), shared by the main build and the
# separate fuzzing build.
set(RAWMOD_223_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/qlEC223DevelopInfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlEC223AdjustmentPass.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlEC223ColourParams.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlEC223Develop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlEC223DevelopParams.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlEC223Driver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlEC223Layouts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlEC223PreviewCash.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlEC223Profile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlEC223SensitivityParams.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlEC223Settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlEC223WhiteBalance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qlVK2Lossless.cpp
  ${CMAKE_CURRENT_LIST_DIR}/extra/qlEC223ExtraStage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/extra/qlEC223ExtraStageMakers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/extra/qlEC223ExtraWiring.cpp
  ${CMAKE_CURRENT_LIST_DIR}/extra/qlcCNRProc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/extra/qlcJaggyAreaStages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/extra/qlcJaggyBaseStages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/extra/qlcJaggyDirectionStages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/extra/qlcLG_Stages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/extra/qlcPonyStages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/extra/qlcSK_Stages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/extra/qlcVK2YNRStages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/extra/qlcYNRStages.cpp)
