# panoquilt_add_bundle(<name> SOURCES <files...> [LIBS <targets...>] [RESOURCES <files...>] [OUTPUT_DIR <dir>]
#                      [IDENTIFIER <id>] [BUNDLE_NAME <bundle>])
#
# Builds a loadable bundle: <OUTPUT_DIR>/<name>.bundle/ with <name>.so, a text file Info
# (identifier=com.orvan.<name>, executable=<name>.so) and Resources/. OUTPUT_DIR defaults to the
# application's PlugIns folder. BUNDLE_NAME gives the bundle a name other than its target's (a
# test's stand-in for a bundle the build also makes). Everything is hidden except what PANOQUILT_EXPORT marks, so bundles
# that compile in the same helpers never interpose on one another.
set(PANOQUILT_PLUGINS_DIR "${PANOQUILT_APP_DIR}/PlugIns")

function(panoquilt_add_bundle name)
  cmake_parse_arguments(ARG "" "OUTPUT_DIR;IDENTIFIER;BUNDLE_NAME" "SOURCES;LIBS;RESOURCES" ${ARGN})
  if(NOT ARG_OUTPUT_DIR)
    set(ARG_OUTPUT_DIR "${PANOQUILT_PLUGINS_DIR}")
  endif()
  if(NOT ARG_BUNDLE_NAME)
    set(ARG_BUNDLE_NAME "${name}")
  endif()
  if(NOT ARG_IDENTIFIER)
    set(ARG_IDENTIFIER "com.orvan.${ARG_BUNDLE_NAME}")
  endif()
  set(bundle_dir "${ARG_OUTPUT_DIR}/${ARG_BUNDLE_NAME}.bundle")

  add_library(${name} MODULE ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/platform")
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    OUTPUT_NAME "${ARG_BUNDLE_NAME}"
    LIBRARY_OUTPUT_DIRECTORY "${bundle_dir}"
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    # Shared libraries of the application folder (lib/) are found relative to the bundle, so the
    # folder can move.
    BUILD_RPATH_USE_ORIGIN ON)
  # Static helpers linked in must not leak their symbols out of the bundle either.
  target_link_options(${name} PRIVATE "LINKER:--exclude-libs,ALL" "LINKER:--no-undefined")

  file(MAKE_DIRECTORY "${bundle_dir}/Resources")
  # Libraries load code only from folders and files nobody else may change, so a group-writable
  # umask must not leave a bundle refused.
  file(CHMOD "${ARG_OUTPUT_DIR}" "${bundle_dir}" DIRECTORY_PERMISSIONS
       OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  file(GENERATE OUTPUT "${bundle_dir}/Info"
       CONTENT "identifier=${ARG_IDENTIFIER}\nexecutable=${ARG_BUNDLE_NAME}.so\n"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  add_custom_command(TARGET ${name} POST_BUILD COMMAND chmod go-w "$<TARGET_FILE:${name}>" VERBATIM)
  foreach(resource ${ARG_RESOURCES})
    get_filename_component(resource_name "${resource}" NAME)
    configure_file("${resource}" "${bundle_dir}/Resources/${resource_name}" COPYONLY)
  endforeach()
endfunction()
