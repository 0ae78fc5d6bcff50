# The SVG files of this folder compiled in as text constants: target pelmot_icons defines the names that
# ui/zui/icons.h declares.
# Include this file from any layer that draws icons; the target is made once.
if(NOT TARGET pelmot_icons)
  set(pelmot_icon_names power_icon enter_value_icon restore_default_icon sync_param_icon sync_morph_icon
                        swap_icon check_icon close_icon)
  set(pelmot_icon_files "")
  foreach(name IN LISTS pelmot_icon_names)
    list(APPEND pelmot_icon_files "${CMAKE_CURRENT_LIST_DIR}/${name}.svg")
  endforeach()
  set(pelmot_icons_source "${CMAKE_BINARY_DIR}/generated/resources/icons/icons_data.cpp")
  add_custom_command(
    OUTPUT "${pelmot_icons_source}"
    COMMAND "${CMAKE_COMMAND}" "-DOUTPUT=${pelmot_icons_source}" "-DNAMES=${pelmot_icon_names}"
            "-DFOLDER=${CMAKE_CURRENT_LIST_DIR}" -P "${CMAKE_CURRENT_LIST_DIR}/embed_icons.cmake"
    DEPENDS ${pelmot_icon_files} "${CMAKE_CURRENT_LIST_DIR}/embed_icons.cmake"
    COMMENT "Embedding the SVG icons"
    VERBATIM)
  add_library(pelmot_icons STATIC "${pelmot_icons_source}")
  target_link_libraries(pelmot_icons PUBLIC pelmot_options)
endif()
