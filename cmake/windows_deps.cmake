# Third-party libraries for the Windows build. Their sources are fetched into ${PELMOT_DEPS_DIR}/src
# (scripts/fetch-deps); they are built once for each set of inputs that matters (these cmake files,
# the toolchain, the compiler's version and the pinned sources) into ${PELMOT_DEPS_DIR}/build/win-<key>
# and imported by every Windows build folder as skia, expat and vst3_* (see cmake/vst3sdk.cmake).
# Concurrent configures wait for each other under a lock; the first one builds.
#
# VST3_SDK_DIR points at a VST3 SDK checkout of your own (3.7.10 or 3.8.0); it is then built in the
# build folder itself, so that changes to it rebuild as usual.

include(${CMAKE_CURRENT_LIST_DIR}/deps_cache.cmake)

set(VST3_SDK_DIR "" CACHE PATH "A VST3 SDK checkout of your own; empty: the pinned 3.7.10 sources")

# The toolchain file chose the C++ runtime (cmake/libcxx.cmake); say which.
file(STRINGS "${PELMOT_LIBCXX_DIR}/include/c++/v1/__config" libcxx_version REGEX "^#[ ]*define _LIBCPP_VERSION ")
string(REGEX REPLACE ".* ([0-9]+)$" "\\1" libcxx_version "${libcxx_version}")
math(EXPR major "${libcxx_version} / 10000")
math(EXPR minor "${libcxx_version} / 100 % 100")
math(EXPR patch "${libcxx_version} % 100")
message(STATUS "C++ runtime: LLVM libc++ ${major}.${minor}.${patch} with libc++abi, static, Win32 threads "
               "(${PELMOT_LIBCXX_DIR})")

set(PELMOT_DEPS_JOBS "$ENV{PELMOT_JOBS}" CACHE STRING "Parallel jobs for building the libraries")
if(NOT PELMOT_DEPS_JOBS)
  set(PELMOT_DEPS_JOBS 6)
endif()

set(fetch skia expat)
if(NOT VST3_SDK_DIR)
  list(APPEND fetch vst3sdk)
endif()
pelmot_fetch_sources(${fetch})

set(src "${PELMOT_DEPS_DIR}/src")
set(key_text "")
# A change to any of these re-runs CMake in every build folder and so picks the matching libraries.
foreach(file build_paths.cmake deps/CMakeLists.txt expat.cmake libcxx.cmake skia.cmake vst3sdk.cmake
             windows-toolchain.cmake)
  file(READ "${CMAKE_CURRENT_LIST_DIR}/${file}" text)
  string(APPEND key_text "${file}\n${text}\n")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/${file}")
endforeach()
foreach(lib IN LISTS fetch)
  file(READ "${src}/${lib}/.pelmot-source" text)
  string(APPEND key_text "${lib}\n${text}\n")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${src}/${lib}/.pelmot-source")
endforeach()
pelmot_lock_cache_dir(dir "${PELMOT_DEPS_DIR}" win ${CMAKE_CXX_COMPILER} "${key_text}")
if(NOT EXISTS "${dir}/install/.complete")
  if(NOT VST3_SDK_DIR)
    set(vst3_arg "-DVST3_SDK_DIR=${src}/vst3sdk")
  endif()
  message(STATUS "Building Skia, expat and the VST3 SDK for Windows into ${dir} "
                 "(once for these inputs, a minute or two; log: ${dir}/build.log)")
  file(REMOVE_RECURSE "${dir}")
  file(MAKE_DIRECTORY "${dir}")
  set(log "${dir}/build.log")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S "${CMAKE_CURRENT_LIST_DIR}/deps" -B "${dir}/build" -G Ninja
            "-DCMAKE_TOOLCHAIN_FILE=${CMAKE_CURRENT_LIST_DIR}/windows-toolchain.cmake" -DCMAKE_BUILD_TYPE=Release
            "-DCMAKE_INSTALL_PREFIX=${dir}/install" "-DPELMOT_SOURCES=${src}" ${vst3_arg}
            "-DPELMOT_LIBCXX_DIR=${PELMOT_LIBCXX_DIR}"
    COMMAND_ECHO STDOUT OUTPUT_FILE "${log}" ERROR_FILE "${log}" RESULT_VARIABLE rc)
  if(NOT rc)
    execute_process(COMMAND ${CMAKE_COMMAND} --build "${dir}/build" --parallel ${PELMOT_DEPS_JOBS}
                    OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
    file(APPEND "${log}" "${out}")
  endif()
  if(NOT rc)
    execute_process(COMMAND ${CMAKE_COMMAND} --install "${dir}/build" OUTPUT_VARIABLE out ERROR_VARIABLE out
                    RESULT_VARIABLE rc)
    file(APPEND "${log}" "${out}")
  endif()
  if(rc)
    message(FATAL_ERROR "Building the Windows libraries failed; see ${log}")
  endif()
  file(TOUCH "${dir}/install/.complete")
endif()
file(LOCK "${dir}.lock" RELEASE)

if(NOT TARGET skia)
  include("${dir}/install/lib/cmake/pelmot_deps.cmake")
endif()
if(VST3_SDK_DIR)
  pelmot_add_vst3sdk_here("${VST3_SDK_DIR}")
endif()
