# Page scripts are kept as plain .js files and compiled in as text.
#
#   qelvo_embed_scripts(<target> HEADER <include path> NAMESPACE <ns>
#                       SCRIPTS <file.js>:<constant> ...)
#
# adds to <target> one generated source per script, defining the constant
# that HEADER declares.
function(qelvo_embed_scripts target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "HEADER;NAMESPACE" "SCRIPTS")
  set(embed_tool "${PROJECT_SOURCE_DIR}/cmake/embed_script.cmake")
  foreach(entry ${arg_SCRIPTS})
    string(REPLACE ":" ";" parts "${entry}")
    list(GET parts 0 script)
    list(GET parts 1 constant)
    set(output "${CMAKE_CURRENT_BINARY_DIR}/embedded/${script}.cpp")
    add_custom_command(
      OUTPUT "${output}"
      COMMAND "${CMAKE_COMMAND}" -DSOURCE=${CMAKE_CURRENT_SOURCE_DIR}/${script}
              -DOUTPUT=${output} -DCONSTANT=${constant} -DHEADER=${arg_HEADER}
              -DNAMESPACE=${arg_NAMESPACE} -P "${embed_tool}"
      DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${script}" "${embed_tool}"
      COMMENT "Embedding page script ${script}"
      VERBATIM)
    target_sources(${target} PRIVATE "${output}")
  endforeach()
endfunction()
