# The delivered plug-in modules (Windows build):
#
#   pelmot_plugin_module(TARGET pelmot_vst3_module OUTPUT_NAME Pelmot.vst3
#                        BUNDLE Pelmot.vst3 ARCH_DIR x86_64-win DEF exports.def
#                        [DESCRIPTION "Pelmot VST3 plug-in"] SOURCES ... LIBS ...)
#
# builds a DLL named OUTPUT_NAME with a version resource (product Pelmot, the project's version,
# company Quorbel Audio) that exports only what the .def file lists and imports only Windows' own
# DLLs (everything else is linked statically), and whose operator new and delete use a heap that goes
# when the module unloads (platform/win/module_heap.cpp). The build folder keeps the unstripped file for
# debugging; a stripped copy goes to <build>/modules/OUTPUT_NAME and, with BUNDLE, to
# ${PELMOT_DIST_DIR}/BUNDLE/Contents/ARCH_DIR/OUTPUT_NAME. The stripped file's path is the target
# property PELMOT_DELIVERED_FILE.
#
#   pelmot_module_test(NAME name MODULE target EXPORTS sym... [ALLOWED_IMPORTS dll...])
#
# adds a test that the stripped module exports exactly EXPORTS, imports nothing but Windows' own
# DLLs (and ALLOWED_IMPORTS), carries its version resource and names no folder of the build machine.
if(NOT (CMAKE_CROSSCOMPILING AND WIN32))
  return()
endif()
enable_language(RC)
include(${CMAKE_CURRENT_LIST_DIR}/build_paths.cmake)
set(PELMOT_DIST_DIR "${CMAKE_BINARY_DIR}/dist" CACHE PATH "Where the module bundles are put")
set(PELMOT_COMPANY "Quorbel Audio")
set(PELMOT_PRODUCT "Pelmot")

function(pelmot_plugin_module)
  cmake_parse_arguments(arg "" "TARGET;OUTPUT_NAME;BUNDLE;ARCH_DIR;DEF;DESCRIPTION" "SOURCES;LIBS" ${ARGN})
  foreach(required TARGET OUTPUT_NAME DEF SOURCES)
    if(NOT arg_${required})
      message(FATAL_ERROR "pelmot_plugin_module: ${required} is missing")
    endif()
  endforeach()
  if(arg_BUNDLE AND NOT arg_ARCH_DIR)
    message(FATAL_ERROR "pelmot_plugin_module: BUNDLE needs ARCH_DIR")
  endif()
  if(NOT arg_DESCRIPTION)
    set(arg_DESCRIPTION "${PELMOT_PRODUCT}")
  endif()
  cmake_path(ABSOLUTE_PATH arg_DEF BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
  cmake_path(GET arg_OUTPUT_NAME STEM LAST_ONLY stem)
  cmake_path(GET arg_OUTPUT_NAME EXTENSION LAST_ONLY extension)

  set(rc "${CMAKE_CURRENT_BINARY_DIR}/${arg_TARGET}_version.rc")
  set(version_commas "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
  file(CONFIGURE OUTPUT "${rc}" @ONLY CONTENT [=[
#include <winver.h>
VS_VERSION_INFO VERSIONINFO
FILEVERSION @version_commas@
PRODUCTVERSION @version_commas@
FILEFLAGSMASK VS_FFI_FILEFLAGSMASK
FILEFLAGS 0
FILEOS VOS_NT_WINDOWS32
FILETYPE VFT_DLL
FILESUBTYPE VFT2_UNKNOWN
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK "040904B0"
    BEGIN
      VALUE "CompanyName", "@PELMOT_COMPANY@"
      VALUE "FileDescription", "@arg_DESCRIPTION@"
      VALUE "FileVersion", "@PROJECT_VERSION@"
      VALUE "InternalName", "@stem@"
      VALUE "OriginalFilename", "@arg_OUTPUT_NAME@"
      VALUE "ProductName", "@PELMOT_PRODUCT@"
      VALUE "ProductVersion", "@PROJECT_VERSION@"
    END
  END
  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", 0x409, 1200
  END
END
]=])

  add_library(${arg_TARGET} MODULE ${arg_SOURCES} "${rc}")
  target_link_libraries(${arg_TARGET} PRIVATE pelmot_options pelmot_module_heap ${arg_LIBS})
  set_target_properties(${arg_TARGET} PROPERTIES PREFIX "" OUTPUT_NAME "${stem}" SUFFIX "${extension}"
                                                 LINK_DEPENDS "${arg_DEF}")
  # Exports come from the .def file alone, never from symbols that happen to be visible.
  target_link_options(${arg_TARGET} PRIVATE "${arg_DEF}" -Wl,--exclude-all-symbols -static-libgcc
                                            -static-libstdc++)

  set(delivered "${CMAKE_BINARY_DIR}/modules/${arg_OUTPUT_NAME}")
  set(commands COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/modules"
               COMMAND ${CMAKE_STRIP} --strip-all -o "${delivered}" "$<TARGET_FILE:${arg_TARGET}>")
  add_custom_command(TARGET ${arg_TARGET} POST_BUILD ${commands} VERBATIM)
  # The bundle is a file of the build of its own, so that a bundle removed from the dist folder comes back
  # with the next build.
  if(arg_BUNDLE)
    set(bundled "${PELMOT_DIST_DIR}/${arg_BUNDLE}/Contents/${arg_ARCH_DIR}/${arg_OUTPUT_NAME}")
    add_custom_command(OUTPUT "${bundled}" COMMAND ${CMAKE_COMMAND} -E copy "${delivered}" "${bundled}"
                       DEPENDS ${arg_TARGET} VERBATIM)
    add_custom_target(${arg_TARGET}_bundle ALL DEPENDS "${bundled}")
  endif()
  set_target_properties(${arg_TARGET} PROPERTIES PELMOT_DELIVERED_FILE "${delivered}")
endfunction()

function(pelmot_module_test)
  cmake_parse_arguments(arg "" "NAME;MODULE" "EXPORTS;ALLOWED_IMPORTS" ${ARGN})
  get_target_property(file ${arg_MODULE} PELMOT_DELIVERED_FILE)
  string(REPLACE ";" "," exports "${arg_EXPORTS}")
  string(REPLACE ";" "," allowed "${arg_ALLOWED_IMPORTS}")
  pelmot_build_paths(paths)
  string(REPLACE ";" "," paths "${paths}")
  add_test(NAME ${arg_NAME}
           COMMAND ${CMAKE_COMMAND} "-DMODULE=${file}" "-DEXPORTS=${exports}" "-DALLOWED_IMPORTS=${allowed}"
                   "-DVERSION=${PROJECT_VERSION}" "-DREADOBJ=llvm-readobj-19"
                   "-DUNSTRIPPED=$<TARGET_FILE:${arg_MODULE}>" "-DNM=llvm-nm-19" "-DBUILD_PATHS=${paths}"
                   -P "${PELMOT_CMAKE_DIR}/check_module.cmake")
endfunction()
set(PELMOT_CMAKE_DIR "${CMAKE_CURRENT_LIST_DIR}")
