# Release builds are optimised, stripped and reproducible: two builds of the
# same commit in different folders give byte-identical executables.
#
# - Build and source folders never reach the binary: compiler paths are
#   mapped to fixed names (and stripping drops the symbol table, which would
#   name the object files).
# - The Windows header's time stamp is the commit's time, not the link's:
#   GNU ld takes SOURCE_DATE_EPOCH from its environment.

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(default_epoch "$ENV{SOURCE_DATE_EPOCH}")
else()
  set(default_epoch 0)
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(
      COMMAND "${GIT_EXECUTABLE}" log -1 --format=%ct
      WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
      OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE git_result ERROR_QUIET)
    if(git_result EQUAL 0 AND commit_time MATCHES "^[0-9]+$")
      set(default_epoch "${commit_time}")
    endif()
  endif()
endif()
set(QELVO_SOURCE_DATE_EPOCH "${default_epoch}" CACHE STRING
  "Seconds since 1970 written as the executable's build time (default: the commit's time)")

# The same moment as a date, for the files that carry one.
set(saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} "${QELVO_SOURCE_DATE_EPOCH}")
string(TIMESTAMP QELVO_SOURCE_DATE "%Y-%m-%d %H:%M:%S UTC" UTC)
string(TIMESTAMP QELVO_SOURCE_DAY "%Y-%m-%d" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${saved_epoch}")

set(release "$<CONFIG:Release>")
add_compile_options(
  "$<${release}:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.>"
  "$<${release}:-ffile-prefix-map=${PROJECT_BINARY_DIR}=build>")
add_link_options("$<${release}:-s>")

if(WIN32)
  set(CMAKE_CXX_LINKER_LAUNCHER
    "${CMAKE_COMMAND};-E;env;SOURCE_DATE_EPOCH=${QELVO_SOURCE_DATE_EPOCH}")
  set(CMAKE_C_LINKER_LAUNCHER "${CMAKE_CXX_LINKER_LAUNCHER}")
endif()
