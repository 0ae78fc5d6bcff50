# The delivered modules carry no path of the machine that built them: the folders of our sources, of the
# build and of the library cache are mapped away in the file names that assertions and diagnostics keep
# (and in the debug information), for our code and for the VST3 SDK built here. The shared libraries map
# their own sources where they are built (cmake/libcxx.cmake, cmake/deps/CMakeLists.txt); the module test
# fails on any of these folders in a module.
include_guard(GLOBAL)

# Sets <out> to the folders given, each as named and with links resolved.
function(pelmot_with_real_paths out)
  set(paths "")
  foreach(dir IN LISTS ARGN)
    if(dir)
      file(REAL_PATH "${dir}" real)
      list(APPEND paths "${dir}" "${real}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES paths)
  set(${out} "${paths}" PARENT_SCOPE)
endfunction()

# Sets <out> to the folders a module must not name.
function(pelmot_build_paths out)
  pelmot_with_real_paths(paths "${CMAKE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}" "${PELMOT_DEPS_DIR}"
                         "${PELMOT_LIBCXX_DIR}")
  set(${out} "${paths}" PARENT_SCOPE)
endfunction()

# Sets <out> to the compiler flags that map the folders given away from the file names it keeps.
function(pelmot_prefix_map_flags out)
  pelmot_with_real_paths(paths ${ARGN})
  # A folder inside another comes first (it sorts after it), so that it keeps its own, shorter name.
  list(SORT paths ORDER DESCENDING)
  list(TRANSFORM paths PREPEND "-ffile-prefix-map=")
  list(TRANSFORM paths APPEND "/=")
  set(${out} "${paths}" PARENT_SCOPE)
endfunction()

# [top folder] Maps the build's folders away in everything compiled below the caller's folder.
function(pelmot_map_build_paths)
  pelmot_build_paths(paths)
  pelmot_prefix_map_flags(flags ${paths})
  add_compile_options(${flags})
endfunction()
