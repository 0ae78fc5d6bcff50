# Third-party libraries, one file each. Portable ones exist in every build; the ones that only
# make sense on Windows exist only in the cross build.
include(${CMAKE_CURRENT_LIST_DIR}/wine.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/nlohmann_json.cmake)
