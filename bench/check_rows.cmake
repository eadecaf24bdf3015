# A smoke run of one benchmark program: it must end well and print its whole
# table, ROWS lines that start with "ROW". Figures are not looked at.
#
#   cmake -DROWS=<n> -P check_rows.cmake -- <program> <arguments>...
set(command)
set(collect OFF)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  if(collect)
    list(APPEND command "${CMAKE_ARGV${i}}")
  elseif("${CMAKE_ARGV${i}}" STREQUAL "--")
    set(collect ON)
  endif()
endforeach()
execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${command} ended with ${status}:\n${output}")
endif()
string(REGEX MATCHALL "(^|\n)ROW\t" rows "${output}")
list(LENGTH rows count)
if(NOT count EQUAL ROWS)
  message(FATAL_ERROR "${count} rows instead of ${ROWS}:\n${output}")
endif()
