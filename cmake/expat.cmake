# expat 2.5.0, the XML parser under Skia's SVG reader: a static library from the parser's three C
# files and a fixed configuration (little-endian, namespaces and DTDs, entropy from the system).
function(pelmot_add_expat root)
  set(lib "${root}/expat/lib")
  add_library(expat STATIC "${lib}/xmlparse.c" "${lib}/xmlrole.c" "${lib}/xmltok.c")
  set(config_dir "${CMAKE_CURRENT_BINARY_DIR}/expat_config")
  file(WRITE "${config_dir}/expat_config.h"
       "#pragma once\n#define BYTEORDER 1234\n#define HAVE_STDINT_H 1\n#define HAVE_STDLIB_H 1\n"
       "#define HAVE_STRING_H 1\n#define XML_CONTEXT_BYTES 1024\n#define XML_DTD 1\n#define XML_NS 1\n")
  target_include_directories(expat PRIVATE "${config_dir}" PUBLIC "$<BUILD_INTERFACE:${lib}>"
                                                                  "$<INSTALL_INTERFACE:${lib}>")
  target_compile_definitions(expat PUBLIC XML_STATIC PRIVATE HAVE_EXPAT_CONFIG_H)
endfunction()
