# The Windows program is one file that every download and every install
# carries, and half of it is the icon twice over (the resource and the window
# icon's pixels), which no flag can shrink. Release builds of the rest trade a
# little speed for size; docs/performance.md has the figures.
#
# - The program's own code (src/) is optimised for size (-Os): at -O3 the
#   compiler copies and unrolls code that waits on the web view either way.
# - The programs are optimised as a whole when linked (LTO): what no program
#   calls goes, and small helpers are inlined across files. The libraries are
#   compiled "fat", with ordinary machine code beside the intermediate code,
#   and every other executable (the tests) links that machine code as usual
#   (-fno-lto): only the few programs pay for the link-time compile.
# - The linker drops sections that nothing refers to (--gc-sections). GNU ld
#   for Windows keeps every function's unwind entry (.pdata) and with it the
#   function, so what goes is data: most of MinGW's interface ids and
#   libstdc++ tables.
#
# The Linux build is left as it was: its benchmarks measure the speed, and its
# size matters little beside the shared libraries it loads.

# Bytes the stripped Windows release executable may take (tests/win32 holds
# it to this): 3.5 MB. docs/performance.md has what the file is made of.
set(QELVO_PROGRAM_SIZE_BUDGET 3500000)

if(WIN32)
  # C and C++ only: the resource compiler and the assembler take none of these.
  set(size_build "$<AND:$<CONFIG:Release>,$<COMPILE_LANGUAGE:C,CXX>>")
  set(QELVO_PROGRAM_CODE_OPTIONS
    "$<${size_build}:-Os>" "$<${size_build}:-flto=auto>" "$<${size_build}:-ffat-lto-objects>")
  # Which targets link as a whole: the property is set by
  # qelvo_link_as_whole_program, for everything else fat objects are plain
  # ones (without -fno-lto, GCC would run LTO whenever it meets them).
  add_link_options(
    "$<$<AND:$<CONFIG:Release>,$<NOT:$<BOOL:$<TARGET_PROPERTY:QELVO_WHOLE_PROGRAM>>>>:-fno-lto>")
else()
  set(QELVO_PROGRAM_CODE_OPTIONS "")
endif()

# qelvo_use_program_code_options(): the program's code options for every
# target defined from here on in the calling folder and below it.
macro(qelvo_use_program_code_options)
  add_compile_options(${QELVO_PROGRAM_CODE_OPTIONS})
endmacro()

# qelvo_link_as_whole_program(<target>): an executable made of the program's
# code, linked as a whole (Windows Release builds).
function(qelvo_link_as_whole_program target)
  if(NOT WIN32)
    return()
  endif()
  target_compile_options(${target} PRIVATE ${QELVO_PROGRAM_CODE_OPTIONS})
  set_target_properties(${target} PROPERTIES QELVO_WHOLE_PROGRAM ON)
  # -Os once more: the link line starts with the build type's -O3, which the
  # link-time compile would otherwise take as its level.
  # One partition: split into several, GCC 12 for MinGW stops with an
  # internal error (binds_to_current_def_p, in dead store elimination). The
  # program is small enough for one job.
  set(release "$<CONFIG:Release>")
  target_link_options(${target} PRIVATE
    "$<${release}:-Os>" "$<${release}:-flto=auto>" "$<${release}:-flto-partition=one>"
    "$<${release}:-Wl,--gc-sections>")
endfunction()
