# cmake -DRUN=<build>/wine-run -DPROGRAM=crash_probe.exe -P expect_crash.cmake
# Passes when the program fails on its own within the time limit.
execute_process(COMMAND "${RUN}" "${PROGRAM}" TIMEOUT 60 RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(rc MATCHES "^[0-9]+$" AND NOT rc EQUAL 0)
  message(STATUS "${PROGRAM} ended with ${rc}")
else()
  message(FATAL_ERROR "${PROGRAM} should have crashed and ended, but gave: ${rc}")
endif()
