# The VST3 SDK from its own sources: base and pluginterfaces (vst3_base), the classes a plug-in is
# made of (vst3_sdk), the classes a host is made of (vst3_hosting) and, for Windows, the SDK's own
# validator program (vst3_validator). Both vst3_sdk and vst3_hosting need vst3_sdk_common.
set(PELMOT_VST3_TARGETS vst3_base vst3_sdk_common vst3_sdk vst3_hosting)
if(WIN32)
  list(APPEND PELMOT_VST3_TARGETS vst3_validator)
endif()

function(pelmot_add_vst3sdk root)
  if(NOT EXISTS "${root}/pluginterfaces/base/funknown.h" OR NOT EXISTS "${root}/public.sdk/source/vst/vstaudioeffect.cpp")
    message(FATAL_ERROR "${root} holds no VST3 SDK (base, pluginterfaces and public.sdk are needed)")
  endif()
  set(pub "${root}/public.sdk/source")
  if(WIN32)
    set(os win32)
  else()
    set(os linux)
  endif()
  list(TRANSFORM PELMOT_VST3_TARGETS PREPEND "" OUTPUT_VARIABLE all)

  add_library(vst3_base STATIC)
  foreach(name baseiids fbuffer fdebug fdynlib fobject fstreamer fstring timer updatehandler)
    target_sources(vst3_base PRIVATE "${root}/base/source/${name}.cpp")
  endforeach()
  foreach(name fcondition flock)
    target_sources(vst3_base PRIVATE "${root}/base/thread/source/${name}.cpp")
  endforeach()
  foreach(name conststringtable coreiids funknown ustring)
    target_sources(vst3_base PRIVATE "${root}/pluginterfaces/base/${name}.cpp")
  endforeach()
  target_include_directories(vst3_base SYSTEM PUBLIC "$<BUILD_INTERFACE:${root}>" "$<INSTALL_INTERFACE:${root}>")
  target_compile_definitions(vst3_base PUBLIC RELEASE=1)
  if(WIN32)
    target_link_libraries(vst3_base PUBLIC ole32 shell32 user32 uuid)
  else()
    find_package(Threads REQUIRED)
    target_link_libraries(vst3_base PUBLIC Threads::Threads ${CMAKE_DL_LIBS})
  endif()

  add_library(vst3_sdk_common STATIC
    "${pub}/common/commoniids.cpp" "${pub}/common/openurl.cpp" "${pub}/common/readfile.cpp"
    "${pub}/common/memorystream.cpp" "${pub}/common/systemclipboard_${os}.cpp"
    "${pub}/common/threadchecker_${os}.cpp" "${pub}/main/moduleinit.cpp" "${pub}/vst/vstpresetfile.cpp"
    "${pub}/vst/vstinitiids.cpp" "${pub}/vst/utility/stringconvert.cpp" "${pub}/vst/utility/testing.cpp")
  target_link_libraries(vst3_sdk_common PUBLIC vst3_base)

  add_library(vst3_sdk STATIC "${pub}/common/pluginview.cpp" "${pub}/main/pluginfactory.cpp")
  foreach(name systemtime vst2persistence)
    target_sources(vst3_sdk PRIVATE "${pub}/vst/utility/${name}.cpp")
  endforeach()
  # The data-exchange utility allocates through std::aligned_alloc, which MinGW's C runtime lacks.
  if(NOT WIN32)
    target_sources(vst3_sdk PRIVATE "${pub}/vst/utility/dataexchange.cpp")
  endif()
  foreach(name vstaudioeffect vstbus vstcomponent vstcomponentbase vsteditcontroller vstnoteexpressiontypes
               vstparameters vstrepresentation)
    target_sources(vst3_sdk PRIVATE "${pub}/vst/${name}.cpp")
  endforeach()
  target_link_libraries(vst3_sdk PUBLIC vst3_sdk_common)
  if(WIN32)
    # The SDK spells <windows.h> as on a case-blind file system.
    set(shims "${CMAKE_CURRENT_BINARY_DIR}/vst3_shims")
    file(WRITE "${shims}/Windows.h" "#include <windows.h>\n")
    target_include_directories(vst3_sdk PRIVATE "${shims}")
  endif()

  add_library(vst3_hosting STATIC "${pub}/vst/hosting/module_${os}.cpp")
  foreach(name connectionproxy eventlist hostclasses module parameterchanges pluginterfacesupport processdata
               plugprovider)
    target_sources(vst3_hosting PRIVATE "${pub}/vst/hosting/${name}.cpp")
  endforeach()
  target_link_libraries(vst3_hosting PUBLIC vst3_sdk_common)

  foreach(target IN LISTS all)
    # The SDK is C++17 code that also compiles as C++20; its warnings are not ours to fix.
    if(NOT target STREQUAL vst3_validator)
      set_target_properties(${target} PROPERTIES CXX_STANDARD 17 CXX_EXTENSIONS OFF POSITION_INDEPENDENT_CODE ON)
      target_compile_options(${target} PRIVATE -w)
    endif()
  endforeach()

  if(WIN32)
    file(GLOB_RECURSE testsuite "${pub}/vst/testsuite/*.cpp")
    file(GLOB hosting_tests "${pub}/vst/hosting/test/*.cpp")
    file(GLOB validator_main "${root}/public.sdk/samples/vst-hosting/validator/source/*.cpp")
    add_executable(vst3_validator ${testsuite} ${hosting_tests} ${validator_main}
                                  "${pub}/vst/moduleinfo/moduleinfoparser.cpp")
    set_target_properties(vst3_validator PROPERTIES OUTPUT_NAME validator CXX_STANDARD 17 CXX_EXTENSIONS OFF)
    target_compile_options(vst3_validator PRIVATE -w)
    target_link_options(vst3_validator PRIVATE -municode)
    target_link_libraries(vst3_validator PRIVATE vst3_hosting)
  endif()
endfunction()
