# The delivered modules carry no path of the machine that built them: the folders of our sources, of the
# build and of the library cache are mapped away in the file names that assertions and diagnostics keep
# (and in the debug information), for our code and for the VST3 SDK built here. The shared libraries map
# their own sources where they are built (cmake/libcxx.cmake, cmake/deps/CMakeLists.txt); the module test
# fails on any of these folders in a module.
include_guard(GLOBAL)

# Sets <out> to the folders a module must not name: as given and with links resolved.
function(pelmot_build_paths out)
  set(paths "")
  foreach(dir IN ITEMS "${CMAKE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}" "${PELMOT_DEPS_DIR}" "${PELMOT_LIBCXX_DIR}")
    if(dir)
      file(REAL_PATH "${dir}" real)
      list(APPEND paths "${dir}" "${real}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES paths)
  set(${out} "${paths}" PARENT_SCOPE)
endfunction()

# [top folder] Maps those folders away in everything compiled below the caller's folder.
function(pelmot_map_build_paths)
  pelmot_build_paths(paths)
  # A folder inside another comes first (it sorts after it), so that it keeps its own, shorter name.
  list(SORT paths ORDER DESCENDING)
  foreach(dir IN LISTS paths)
    add_compile_options("-ffile-prefix-map=${dir}/=")
  endforeach()
endfunction()
