# Cross build for 64-bit Windows with Debian's mingw-w64 (posix thread model,
# so std::thread and std::mutex work). Tests run under Wine through
# wine-run.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_prefix x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_prefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_prefix}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_prefix}-windres)
set(CMAKE_ASM_COMPILER ${mingw_prefix}-gcc-posix)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The JSON library is header-only and the same for every target; a package
# file here exposes just its headers, never the rest of the host's /usr/include.
set(nlohmann_json_DIR "${CMAKE_CURRENT_LIST_DIR}/nlohmann_json" CACHE PATH
  "Package file for the host's header-only JSON library")

# Everything links statically: no MinGW runtime DLL has to travel with the
# executable.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# GCC 12 reports a false overlap inside libstdc++'s string concatenation at -O2
# (GCC bug 105329); the same code is clean with other compilers.
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")

set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh")
