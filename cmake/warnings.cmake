# Flags for our own targets; third-party code gets none of these.
add_library(pelmot_options INTERFACE)
target_compile_options(pelmot_options INTERFACE -Wall -Wextra -Werror)
target_include_directories(pelmot_options INTERFACE "${CMAKE_SOURCE_DIR}")
if(PELMOT_SANITIZE)
  target_compile_options(pelmot_options INTERFACE -fsanitize=${PELMOT_SANITIZE} -fno-omit-frame-pointer
                                                  -fno-sanitize-recover=all)
  target_link_options(pelmot_options INTERFACE -fsanitize=${PELMOT_SANITIZE})
endif()
