# LLVM's libc++ and libc++abi for the Windows build: static, on the Win32 thread API (threads from
# _beginthreadex, SRW locks, condition variables, InitOnceExecuteOnce and native TLS), so that a module
# leaves nothing behind for the host's threads when it unloads. Built from the pinned sources of the
# same release as clang-19 (scripts/fetch-deps llvm), once for each set of inputs (this file, the
# sources, the compiler's version) into <deps>/build/libcxx-<key>/install; read by the toolchain file,
# which passes the result on as PELMOT_LIBCXX_DIR. libgcc still gives the compiler builtins and the SEH
# unwinder: neither compiler-rt nor libunwind is built.
#
# pelmot_libcxx(DEPS_DIR FLAGS): sets PELMOT_LIBCXX_DIR in the caller's scope.

include(${CMAKE_CURRENT_LIST_DIR}/build_paths.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/deps_cache.cmake)

function(pelmot_libcxx deps flags)
  set(root "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/..")
  execute_process(COMMAND "${root}/scripts/fetch-deps" llvm RESULT_VARIABLE rc)
  if(rc)
    message(FATAL_ERROR "Fetching the sources of libc++ failed (see the message above)")
  endif()
  set(src "${deps}/src/llvm")
  file(READ "${CMAKE_CURRENT_FUNCTION_LIST_FILE}" key_text)
  file(READ "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/build_paths.cmake" text)
  string(APPEND key_text "${text}\n")
  file(READ "${src}/.pelmot-source" text)
  string(APPEND key_text "${text}\n${flags}\n")
  pelmot_lock_cache_dir(dir "${deps}" libcxx clang++-19 "${key_text}")
  if(NOT EXISTS "${dir}/install/.complete")
    message(STATUS "Building libc++ for Windows into ${dir} (once for these inputs, about a minute; "
                   "log: ${dir}/build.log)")
    file(REMOVE_RECURSE "${dir}")
    file(MAKE_DIRECTORY "${dir}")
    set(log "${dir}/build.log")
    set(jobs "$ENV{PELMOT_JOBS}")
    if(NOT jobs)
      set(jobs 6)
    endif()
    set(triple x86_64-w64-mingw32)
    # clang adds LIBRARY_PATH to every MinGW link as -L, host folders included.
    set(env ${CMAKE_COMMAND} -E env --unset=LIBRARY_PATH)
    # No path of this machine in what the modules take from the runtime (the sources' file names).
    pelmot_prefix_map_flags(maps "${deps}/src")
    list(JOIN maps " " maps)
    string(APPEND flags " ${maps}")
    # A list does not survive a command line of execute_process.
    file(WRITE "${dir}/runtimes.cmake" "set(LLVM_ENABLE_RUNTIMES \"libcxxabi;libcxx\" CACHE STRING \"\")\n")
    execute_process(
      COMMAND ${env} ${CMAKE_COMMAND} -C "${dir}/runtimes.cmake" -S "${src}/runtimes" -B "${dir}/build" -G Ninja
              -DCMAKE_BUILD_TYPE=Release "-DCMAKE_INSTALL_PREFIX=${dir}/install"
              -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=x86_64
              -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19 -DCMAKE_ASM_COMPILER=clang-19
              -DCMAKE_C_COMPILER_TARGET=${triple} -DCMAKE_CXX_COMPILER_TARGET=${triple}
              -DCMAKE_ASM_COMPILER_TARGET=${triple} -DCMAKE_AR=/usr/bin/llvm-ar-19
              -DCMAKE_RANLIB=/usr/bin/llvm-ranlib-19 "-DCMAKE_C_FLAGS=${flags}" "-DCMAKE_CXX_FLAGS=${flags}"
              -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld
              -DLIBCXX_ENABLE_SHARED=OFF -DLIBCXX_ENABLE_STATIC=ON
              -DLIBCXX_CXX_ABI=libcxxabi -DLIBCXX_ENABLE_STATIC_ABI_LIBRARY=ON
              -DLIBCXX_HAS_WIN32_THREAD_API=ON -DLIBCXX_USE_COMPILER_RT=OFF -DLIBCXXABI_USE_COMPILER_RT=OFF
              -DLIBCXXABI_USE_LLVM_UNWINDER=OFF -DLIBCXXABI_ENABLE_SHARED=OFF -DLIBCXX_INCLUDE_TESTS=OFF
              -DLIBCXXABI_INCLUDE_TESTS=OFF -DLIBCXX_INCLUDE_BENCHMARKS=OFF
              -DLIBCXX_ENABLE_ABI_LINKER_SCRIPT=OFF
      OUTPUT_FILE "${log}" ERROR_FILE "${log}" RESULT_VARIABLE rc)
    if(NOT rc)
      execute_process(COMMAND ${env} ${CMAKE_COMMAND} --build "${dir}/build" --parallel ${jobs}
                      OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
      file(APPEND "${log}" "${out}")
    endif()
    if(NOT rc)
      execute_process(COMMAND ${CMAKE_COMMAND} --install "${dir}/build" OUTPUT_VARIABLE out ERROR_VARIABLE out
                      RESULT_VARIABLE rc)
      file(APPEND "${log}" "${out}")
    endif()
    if(rc OR NOT EXISTS "${dir}/install/lib/libc++.a")
      message(FATAL_ERROR "Building libc++ for Windows failed; see ${log}")
    endif()
    file(TOUCH "${dir}/install/.complete")
  endif()
  file(LOCK "${dir}.lock" RELEASE)
  set(PELMOT_LIBCXX_DIR "${dir}/install" PARENT_SCOPE)
endfunction()
