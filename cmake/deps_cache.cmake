# The cache of built libraries that every build folder shares: <deps>/build/<name>-<key>, the key a hash
# of what the libraries are built from and of the compiler's version, so that a change to either builds
# them anew beside the old ones.
include_guard(GLOBAL)

# Sets <out> to the library folder for key_text and takes its lock, so that concurrent configures wait
# for each other and the first one builds; the caller releases it with file(LOCK <out>.lock RELEASE).
function(pelmot_lock_cache_dir out deps name compiler key_text)
  execute_process(COMMAND ${compiler} --version OUTPUT_VARIABLE compiler_version)
  string(SHA256 key "${key_text}${compiler_version}")
  string(SUBSTRING "${key}" 0 16 key)
  set(dir "${deps}/build/${name}-${key}")
  file(MAKE_DIRECTORY "${deps}/build")
  file(LOCK "${dir}.lock" TIMEOUT 3600 RESULT_VARIABLE lock_result)
  if(lock_result)
    message(FATAL_ERROR "Could not lock ${dir}.lock: ${lock_result}")
  endif()
  set(${out} "${dir}" PARENT_SCOPE)
endfunction()
