# Writes a C++ source that defines one constant holding a script's text, byte
# for byte. Run as:
#   cmake -DSOURCE=<x.js> -DOUTPUT=<x.cpp> -DCONSTANT=<name> -DHEADER=<h>
#         -DNAMESPACE=<ns> -P embed_script.cmake
# where HEADER declares the constant as `extern const std::string_view`.
set(delimiter "qelvo_js")
file(READ "${SOURCE}" text)
string(FIND "${text}" ")${delimiter}\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${SOURCE} contains the raw-string end \")${delimiter}\"")
endif()
get_filename_component(source_name "${SOURCE}" NAME)
file(WRITE "${OUTPUT}"
  "// Generated from ${source_name} while building: edit that file instead.\n"
  "#include \"${HEADER}\"\n\n"
  "namespace ${NAMESPACE} {\n"
  "const std::string_view ${CONSTANT} = R\"${delimiter}(${text})${delimiter}\";\n"
  "}  // namespace ${NAMESPACE}\n")
