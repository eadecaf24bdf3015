# Exposes the host's header-only JSON library to a cross build: an include
# folder in the build tree holds only a link to its headers, so nothing else
# from the host's /usr/include can leak into a Windows build.
if(TARGET nlohmann_json::nlohmann_json)
  return()
endif()

set(qelvo_json_headers "/usr/include/nlohmann")
set(qelvo_json_include "${CMAKE_BINARY_DIR}/host-headers/include")
if(NOT EXISTS "${qelvo_json_headers}/json.hpp")
  set(nlohmann_json_FOUND FALSE)
  set(nlohmann_json_NOT_FOUND_MESSAGE "${qelvo_json_headers}/json.hpp is missing (nlohmann-json3-dev)")
  return()
endif()
file(MAKE_DIRECTORY "${qelvo_json_include}")
file(CREATE_LINK "${qelvo_json_headers}" "${qelvo_json_include}/nlohmann" SYMBOLIC)

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${qelvo_json_include}")
