# cmake -DZIP=<portable zip> -P check_portable_zip.cmake
# The zip holds the program and the text on what the machine needs, in one
# folder, and nothing else.
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf "${ZIP}"
  OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cannot list ${ZIP}")
endif()
string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REPLACE "\n" ";" entries "${listing}")
list(FILTER entries EXCLUDE REGEX "/$")
list(SORT entries)
set(expected "QelvoChat/QelvoChat.exe;QelvoChat/README.txt")
if(NOT entries STREQUAL expected)
  message(FATAL_ERROR "${ZIP} holds [${entries}], expected [${expected}]")
endif()
