# GoogleTest from the sources Debian ships, built with the same compiler and flags as our tests.
set(PELMOT_GOOGLETEST_DIR "/usr/src/googletest" CACHE PATH "GoogleTest sources")
if(NOT TARGET gtest)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory("${PELMOT_GOOGLETEST_DIR}" "${CMAKE_BINARY_DIR}/_googletest" EXCLUDE_FROM_ALL SYSTEM)
  if(PELMOT_SANITIZE)
    foreach(t gtest gtest_main)
      target_compile_options(${t} PRIVATE -fsanitize=${PELMOT_SANITIZE})
    endforeach()
  endif()
endif()
include(GoogleTest)

if(PELMOT_WINE_RUN)
  pelmot_wine_fixture()
  set(pelmot_test_properties FIXTURES_REQUIRED pelmot_wine)
endif()

# pelmot_test(NAME SOURCES... LIBS ... [SERIAL]): one test program, its cases registered with CTest.
# In the Windows build the program runs under Wine (cmake/wine.cmake); discovery does too. All Wine
# programs of a build folder share one desktop and X display: SERIAL runs the cases alone, for tests
# that depend on global window state (pointer capture, focus, the foreground window).
function(pelmot_test name)
  cmake_parse_arguments(arg "SERIAL" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE pelmot_options ${arg_LIBS} gtest_main gtest)
  set(properties ${pelmot_test_properties})
  if(arg_SERIAL)
    list(APPEND properties RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 PROPERTIES ${properties})
endfunction()
