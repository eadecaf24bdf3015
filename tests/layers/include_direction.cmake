# cmake -DSOURCE_DIR=<src> -P include_direction.cmake
# Fails when a file of a lower layer includes a header of a layer above it.
# Each rule: <folder below src> then the folders it must not include.
set(rules
  "support|shell bridge main icons"
  "shell|settings bridge main"
  "settings|bridge main"
  "bridge|main")

set(violations "")
foreach(rule ${rules})
  string(REPLACE "|" ";" parts "${rule}")
  list(GET parts 0 layer)
  list(GET parts 1 above)
  string(REPLACE " " "|" above_pattern "${above}")
  file(GLOB_RECURSE sources "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp")
  foreach(source ${sources})
    file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"(${above_pattern})/")
    foreach(line ${lines})
      file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
      string(STRIP "${line}" line)
      string(APPEND violations "  ${shown}: ${line}\n")
    endforeach()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "Includes that point upwards:\n${violations}")
endif()
