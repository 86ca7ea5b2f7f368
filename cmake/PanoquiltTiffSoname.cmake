# libtiff is loaded when a TIFF is first met (platform/image/TiffLibrary.h), by the name of
# the library found at configure time: only its headers are taken at build time.
# panoquilt_tiff_soname(SOURCE) compiles SOURCE, the loader, with that name; call it after
# find_package(TIFF).
function(panoquilt_tiff_soname source)
  get_filename_component(tiff_real "${TIFF_LIBRARY_RELEASE}" REALPATH)
  get_filename_component(tiff_file "${tiff_real}" NAME)
  string(REGEX MATCH "^libtiff\\.so\\.[0-9]+" tiff_soname "${tiff_file}")
  if(NOT tiff_soname)
    set(tiff_soname "libtiff.so.6")
  endif()
  set_source_files_properties("${source}" PROPERTIES
    COMPILE_DEFINITIONS "PANOQUILT_TIFF_SONAME=\"${tiff_soname}\"")
endfunction()
