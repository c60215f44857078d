# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (posix thread model, for std::thread).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUARNEL_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUARNEL_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUARNEL_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${QUARNEL_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QUARNEL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests and test discovery run the programs under wine where it is installed.
find_program(QUARNEL_WINE NAMES wine64 wine PATHS /usr/lib/wine)
if(QUARNEL_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${QUARNEL_WINE})
endif()

# The compiler's own runtime goes into each program, so that it starts without the mingw DLLs
# on its path (under wine as on a Windows PC).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
