# Cross build for 64-bit Windows: Clang 19 with the MinGW-w64 headers and runtime, linked by lld.
# Baseline x86-64 (SSE2 only) and strict IEEE floating point, so every machine runs the same maths.
# Everything is linked statically, the C++ runtime too: the modules import nothing but Windows' own DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(pelmot_win_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER clang-19)
set(CMAKE_CXX_COMPILER clang++-19)
set(CMAKE_C_COMPILER_TARGET ${pelmot_win_triple})
set(CMAKE_CXX_COMPILER_TARGET ${pelmot_win_triple})
set(CMAKE_RC_COMPILER llvm-windres-19)
set(CMAKE_AR llvm-ar-19 CACHE FILEPATH "")
set(CMAKE_RANLIB llvm-ranlib-19 CACHE FILEPATH "")
set(CMAKE_STRIP llvm-strip-19 CACHE FILEPATH "")
set(CMAKE_OBJDUMP llvm-objdump-19 CACHE FILEPATH "")

set(pelmot_win_flags "-march=x86-64 -mtune=generic -fno-fast-math -ffp-contract=off")

# The C++ runtime is LLVM's libc++ with libc++abi, static, on the Win32 thread API (cmake/libcxx.cmake),
# so that nothing of the runtime outlives a module's unload; libgcc gives the builtins and the unwinder.
# Reached through the main build's cache, or the variable a try_compile or the libraries' build passes.
if(NOT PELMOT_LIBCXX_DIR)
  if(NOT PELMOT_DEPS_DIR AND DEFINED ENV{PELMOT_DEPS_DIR} AND NOT "$ENV{PELMOT_DEPS_DIR}" STREQUAL "")
    set(PELMOT_DEPS_DIR "$ENV{PELMOT_DEPS_DIR}")
    cmake_path(ABSOLUTE_PATH PELMOT_DEPS_DIR BASE_DIRECTORY "${CMAKE_CURRENT_LIST_DIR}/.." NORMALIZE)
  elseif(NOT PELMOT_DEPS_DIR)
    cmake_path(SET PELMOT_DEPS_DIR NORMALIZE "${CMAKE_CURRENT_LIST_DIR}/../.deps")
  endif()
  include("${CMAKE_CURRENT_LIST_DIR}/libcxx.cmake")
  pelmot_libcxx("${PELMOT_DEPS_DIR}" "${pelmot_win_flags}")
  set(PELMOT_LIBCXX_DIR "${PELMOT_LIBCXX_DIR}" CACHE PATH "The static libc++ of the Windows build" FORCE)
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PELMOT_LIBCXX_DIR)
set(pelmot_libcxx_flags "-nostdinc++ -isystem ${PELMOT_LIBCXX_DIR}/include/c++/v1")

set(CMAKE_C_FLAGS_INIT "${pelmot_win_flags}")
set(CMAKE_CXX_FLAGS_INIT "${pelmot_win_flags} ${pelmot_libcxx_flags}")
set(pelmot_win_link "-fuse-ld=lld -static -stdlib=libc++ -L${PELMOT_LIBCXX_DIR}/lib -Wno-unused-command-line-argument")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${pelmot_win_link}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${pelmot_win_link}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${pelmot_win_link}")

# Only the MinGW-w64 tree is searched for libraries and headers, never the host's /usr.
set(CMAKE_FIND_ROOT_PATH /usr/${pelmot_win_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
