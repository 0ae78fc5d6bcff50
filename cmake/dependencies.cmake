# Third-party libraries, one file each, as targets named after them: nlohmann_json everywhere;
# skia, expat, vst3_base, vst3_sdk_common, vst3_sdk, vst3_hosting and vst3_validator in the Windows
# build; vst3_base, vst3_sdk_common, vst3_sdk and vst3_hosting in native builds, built with the
# sanitizer flags of the build and only when something links them.
include(${CMAKE_CURRENT_LIST_DIR}/wine.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/plugin_module.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/nlohmann_json.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/vst3sdk.cmake)

# Downloads and unpacks the named libraries' pinned sources into ${PELMOT_DEPS_DIR}/src.
function(pelmot_fetch_sources)
  execute_process(COMMAND "${CMAKE_SOURCE_DIR}/scripts/fetch-deps" ${ARGN}
                  RESULT_VARIABLE rc)
  if(rc)
    message(FATAL_ERROR "Fetching the sources of ${ARGN} failed (see the message above)")
  endif()
endfunction()

# The VST3 SDK as targets of this build folder.
function(pelmot_add_vst3sdk_here root)
  pelmot_add_vst3sdk("${root}")
  foreach(target IN LISTS PELMOT_VST3_TARGETS)
    set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
    if(PELMOT_SANITIZE AND NOT target STREQUAL vst3_validator)
      target_compile_options(${target} PRIVATE -fsanitize=${PELMOT_SANITIZE})
    endif()
  endforeach()
endfunction()

if(CMAKE_CROSSCOMPILING AND WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/windows_deps.cmake)
else()
  set(VST3_SDK_DIR "" CACHE PATH "A VST3 SDK checkout of your own; empty: the pinned 3.7.10 sources")
  if(VST3_SDK_DIR)
    pelmot_add_vst3sdk_here("${VST3_SDK_DIR}")
  else()
    pelmot_fetch_sources(vst3sdk)
    pelmot_add_vst3sdk_here("${PELMOT_DEPS_DIR}/src/vst3sdk")
  endif()
endif()
