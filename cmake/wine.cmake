# Windows programs of the cross build run under Wine: <build>/wine-run starts them with a prefix,
# home folder and Xvfb display of this build folder's own (see scripts/wine-run for how to use it by
# hand and how to take a screenshot). CTest and test discovery go through it as the emulator.
if(NOT (CMAKE_CROSSCOMPILING AND WIN32))
  return()
endif()

set(PELMOT_WINE_RUN "${CMAKE_BINARY_DIR}/wine-run")
file(WRITE "${PELMOT_WINE_RUN}.new"
     "#!/bin/sh\n"
     "# Runs a Windows program of this build folder under its own Wine prefix and display.\n"
     "PELMOT_WINE_ROOT='${CMAKE_BINARY_DIR}/wine' exec '${CMAKE_SOURCE_DIR}/scripts/wine-run' \"$@\"\n")
file(CHMOD "${PELMOT_WINE_RUN}.new" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                                GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(RENAME "${PELMOT_WINE_RUN}.new" "${PELMOT_WINE_RUN}")
set(CMAKE_CROSSCOMPILING_EMULATOR "${PELMOT_WINE_RUN}")

# [tests/CMakeLists.txt] Starts Xvfb and the wineserver before the first Windows test and ends them
# after the last; tests that require the fixture `pelmot_wine` share them.
function(pelmot_wine_fixture)
  add_test(NAME wine_start COMMAND "${PELMOT_WINE_RUN}" --start)
  add_test(NAME wine_stop COMMAND "${PELMOT_WINE_RUN}" --stop)
  set_tests_properties(wine_start PROPERTIES FIXTURES_SETUP pelmot_wine TIMEOUT 120)
  set_tests_properties(wine_stop PROPERTIES FIXTURES_CLEANUP pelmot_wine)
endfunction()
