# nlohmann-json is header-only and comes from Debian's package. The include path gets a folder that
# holds just `nlohmann`, so that a cross build never sees the host's other headers in /usr/include.
set(PELMOT_NLOHMANN_JSON_DIR "/usr/include/nlohmann" CACHE PATH "The nlohmann-json header folder")
if(NOT EXISTS "${PELMOT_NLOHMANN_JSON_DIR}/json.hpp")
  message(FATAL_ERROR "nlohmann-json not found in ${PELMOT_NLOHMANN_JSON_DIR}: "
                      "install nlohmann-json3-dev (./run.sh does) or set PELMOT_NLOHMANN_JSON_DIR.")
endif()
set(pelmot_nlohmann_root "${CMAKE_BINARY_DIR}/_deps/nlohmann_json/include")
file(MAKE_DIRECTORY "${pelmot_nlohmann_root}")
file(CREATE_LINK "${PELMOT_NLOHMANN_JSON_DIR}" "${pelmot_nlohmann_root}/nlohmann" SYMBOLIC)
add_library(nlohmann_json INTERFACE)
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)
target_include_directories(nlohmann_json SYSTEM INTERFACE "${pelmot_nlohmann_root}")
