# Cross build for 64-bit Windows: Clang 19 with the MinGW-w64 headers and runtime, linked by lld.
# Baseline x86-64 (SSE2 only) and strict IEEE floating point, so every machine runs the same maths.
# Everything is linked statically: the modules import nothing but Windows' own DLLs.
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

# std::call_once and thread_local need emulated TLS with this libstdc++.
set(pelmot_win_flags "-march=x86-64 -mtune=generic -femulated-tls -fno-fast-math -ffp-contract=off")
set(CMAKE_C_FLAGS_INIT "${pelmot_win_flags}")
set(CMAKE_CXX_FLAGS_INIT "${pelmot_win_flags}")
set(pelmot_win_link "-fuse-ld=lld -static -pthread")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${pelmot_win_link}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${pelmot_win_link}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${pelmot_win_link}")

# Only the MinGW-w64 tree is searched for libraries and headers, never the host's /usr.
set(CMAKE_FIND_ROOT_PATH /usr/${pelmot_win_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
