# Writes a C++ source that defines one constant holding a script's text, byte
# for byte. Run as: cmake -DSOURCE=<x.js> -DOUTPUT=<x.cpp> -DCONSTANT=<name> -P
set(delimiter "qelvo_js")
file(READ "${SOURCE}" text)
string(FIND "${text}" ")${delimiter}\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${SOURCE} contains the raw-string end \")${delimiter}\"")
endif()
get_filename_component(source_name "${SOURCE}" NAME)
file(WRITE "${OUTPUT}"
  "// Generated from ${source_name} while building: edit that file instead.\n"
  "#include \"bridge/scripts/script_sources.h\"\n\n"
  "namespace qelvo::bridge::script_sources {\n"
  "const std::string_view ${CONSTANT} = R\"${delimiter}(${text})${delimiter}\";\n"
  "}  // namespace qelvo::bridge::script_sources\n")
