# PANOQUILT_UNITY_LIBRARIES (scripts/test and fuzz/run turn it on for the trees CI builds once from
# cold): the production libraries' sources compiled several to a unit, as the test programs' are. A
# source of a few hundred lines spends most of its compile time in the standard and project headers
# it includes; in units of about eight a cold library builds in half the time. A source's unit is
# fixed by its file name and the library's number of sources, so that adding one seldom moves the
# others. Compiled alone (PANOQUILT_SOURCES_ALONE) are the sources whose file-local names (an
# anonymous-namespace helper, a constant) are also those of another source of their library, a
# source a test program replaces with a stand-in of its own (the engine's interface), and one that
# two libraries compile (a static library's unit is linked whole, where its objects were taken one
# by one); a new source that meets such a name in its unit names its own apart or joins the list. A
# source that opens a namespace to the rest of its file or leaves a macro defined is compiled alone
# without being listed, and so are sources with compile options of their own.
option(PANOQUILT_UNITY_LIBRARIES "Compile the production libraries' sources several to a unit" OFF)
set(PANOQUILT_SOURCES_ALONE
  AWBadjTransform.cpp CExpntShift.cpp CMergeAllWideView.cpp CMergeTwo.cpp CQLStitchCntr.cpp
  CQLTSelectItemView.cpp CQLTStitch.cpp DecodeLimit.cpp DevCaptureThumbnail.cpp DevCodecWriterStages.cpp
  DevDcfConversion.cpp DevDcfThumbnail.cpp DevDevelopCore.cpp DevImageConversion.cpp
  DevParamFiles.cpp DevPlainDevelop.cpp DevRotation.cpp Ec223DevelopTuning.cpp ExifSerializer.cpp
  ExifWriteTargets.cpp JointGuidancePictures.cpp JpegConformance.cpp JpegDataFloor.cpp
  LosslessJpegStrip.cpp QLProc.cpp QLProcFocal.cpp QLProcInputs.cpp QLProcJoints.cpp
  QLProcPreviews.cpp RuntimeRules.cpp ShootingModePictures.cpp SiblingTempFile.cpp TiffStriles.cpp
  ihlBufferStream.cpp ihlConvert.cpp ihlConvertEx.cpp ihlPropertyStrings.cpp ihlSubStream.cpp
  pbOldImagePropSetter.cpp pbOldItems.cpp qlAFilterLines.cpp qlColourLines.cpp qlEC223Aperture.cpp
  qlEC223ColourStages.cpp qlEC223MixStages.cpp qlEC223StageMakers.cpp qlEC223Tintset.cpp
  qlHokanLines.cpp qlP01Develop.cpp qlP02TarnAFilter.cpp qlP02TarnLuminanceMix.cpp qlThumbnail.cpp
  qlTintsResource.cpp qlWhiteBalanceLine.cpp qlcJaggyFinalStages.cpp qlcRamen2YMixProcs.cpp)

function(panoquilt_unity_libraries)
  panoquilt_collect_targets("${PROJECT_SOURCE_DIR}" targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(unity ${target} UNITY_BUILD)
    if(unity)
      continue()  # a test program, grouped by panoquilt_add_test
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(grouped)
    set(all 0)
    foreach(source IN LISTS sources)
      if(source MATCHES "\\.cpp$")
        math(EXPR all "${all} + 1")
      endif()
      get_filename_component(file "${source}" NAME)
      get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${source_dir}")
      if(NOT source MATCHES "\\.cpp$" OR source MATCHES "^\\$<" OR file IN_LIST PANOQUILT_SOURCES_ALONE
         OR NOT EXISTS "${path}")
        continue()
      endif()
      # What a source does to the sources after it in a unit: a namespace opened to the rest of
      # the file, or a macro left defined, could change what they mean without an error.
      file(STRINGS "${path}" opened REGEX "^using namespace ")
      file(STRINGS "${path}" defined REGEX "^[ \t]*#[ \t]*define ")
      file(STRINGS "${path}" undefined REGEX "^[ \t]*#[ \t]*undef ")
      list(LENGTH defined defines)
      list(LENGTH undefined undefines)
      if(opened OR defines GREATER undefines)
        continue()
      endif()
      list(APPEND grouped "${path}")
    endforeach()
    # The number of units follows from all the library's sources, so that a source compiled
    # alone moves none of the others.
    list(LENGTH grouped count)
    if(count LESS 2)
      continue()
    endif()
    math(EXPR units "(${all} + 7) / 8")
    foreach(source IN LISTS grouped)
      get_filename_component(file "${source}" NAME)
      string(MD5 hash "${file}")
      string(SUBSTRING "${hash}" 0 6 hash)
      math(EXPR unit "0x${hash} % ${units}")
      set_source_files_properties("${source}" DIRECTORY "${source_dir}" PROPERTIES UNITY_GROUP "lib${unit}")
    endforeach()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  endforeach()
endfunction()
