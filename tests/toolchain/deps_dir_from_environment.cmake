# cmake -DSOURCE=checkout -DDEPS=library-cache -DWORK=scratch-folder -P deps_dir_from_environment.cmake
# Configures the Windows build with PELMOT_DEPS_DIR set only in the environment, to another name of the
# cache (a link to it), and fails unless the build and its C++ runtime were taken from that name.
cmake_policy(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(alias "${WORK}/cache")
file(CREATE_LINK "${DEPS}" "${alias}" SYMBOLIC)
set(build "${WORK}/build")
execute_process(COMMAND ${CMAKE_COMMAND} -E env "PELMOT_DEPS_DIR=${alias}"
                        ${CMAKE_COMMAND} -S "${SOURCE}" -B "${build}" -G Ninja
                        "-DCMAKE_TOOLCHAIN_FILE=${SOURCE}/cmake/windows-toolchain.cmake"
                OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "configuring with PELMOT_DEPS_DIR=${alias} failed:\n${out}")
endif()
file(STRINGS "${build}/CMakeCache.txt" deps REGEX "^PELMOT_DEPS_DIR:")
file(STRINGS "${build}/CMakeCache.txt" runtime REGEX "^PELMOT_LIBCXX_DIR:")
file(REMOVE_RECURSE "${WORK}")
foreach(entry IN ITEMS "${deps}" "${runtime}")
  string(REGEX REPLACE "^[^=]*=" "" value "${entry}")
  string(FIND "${value}" "${alias}/" at)
  if(NOT value STREQUAL alias AND NOT at EQUAL 0)
    message(FATAL_ERROR "the environment named the cache ${alias}, but the build took ${entry}")
  endif()
endforeach()
message(STATUS "PELMOT_DEPS_DIR from the environment: ${deps}; ${runtime}")
