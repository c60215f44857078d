# Cross build for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix): the
# posix thread model, because the code uses std::thread and std::mutex.
#
#   cmake --preset windows-cross
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QUARNEL_MINGW_TRIPLE x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${QUARNEL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUARNEL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QUARNEL_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QUARNEL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Qt for Windows, made by scripts/build-qt-windows.sh: QUARNEL_QT_WINDOWS (cache or environment)
# names its folder; otherwise the script's own cache folder for the host's Qt version, whose moc,
# rcc and uic the build uses. Without it only the Qt-free libraries and the Windows backends build.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUARNEL_QT_WINDOWS)
if(NOT QUARNEL_QT_WINDOWS AND DEFINED ENV{QUARNEL_QT_WINDOWS})
    set(QUARNEL_QT_WINDOWS $ENV{QUARNEL_QT_WINDOWS})
endif()
if(NOT QUARNEL_QT_WINDOWS AND EXISTS /usr/lib/x86_64-linux-gnu/cmake/Qt6/Qt6ConfigVersionImpl.cmake)
    file(STRINGS /usr/lib/x86_64-linux-gnu/cmake/Qt6/Qt6ConfigVersionImpl.cmake quarnel_host_qt
        REGEX "^set\\(PACKAGE_VERSION \"[0-9.]+\"\\)")
    string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" quarnel_host_qt "${quarnel_host_qt}")
    if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
        set(quarnel_qt_root $ENV{XDG_CACHE_HOME}/quarnel)
    else()
        set(quarnel_qt_root $ENV{HOME}/.cache/quarnel)
    endif()
    if(DEFINED ENV{QUARNEL_QT_WINDOWS_ROOT} AND NOT "$ENV{QUARNEL_QT_WINDOWS_ROOT}" STREQUAL "")
        set(quarnel_qt_root $ENV{QUARNEL_QT_WINDOWS_ROOT})
    endif()
    if(quarnel_host_qt AND EXISTS ${quarnel_qt_root}/qt6-mingw-${quarnel_host_qt}/build-info.txt)
        set(QUARNEL_QT_WINDOWS ${quarnel_qt_root}/qt6-mingw-${quarnel_host_qt})
    endif()
endif()
# Where MinGW's runtime DLLs are, for the folder of the executables and the installer.
set(QUARNEL_MINGW_RUNTIME_DIRS
    /usr/lib/gcc/${QUARNEL_MINGW_TRIPLE}/12-posix /usr/${QUARNEL_MINGW_TRIPLE}/lib)
if(QUARNEL_QT_WINDOWS AND EXISTS ${QUARNEL_QT_WINDOWS}/lib/cmake/Qt6/Qt6Config.cmake)
    set(QUARNEL_QT_WINDOWS ${QUARNEL_QT_WINDOWS} CACHE PATH "Qt for Windows (scripts/build-qt-windows.sh)")
    # What Qt's own qt.toolchain.cmake does, without chain-loading the file it was built with.
    list(PREPEND CMAKE_PREFIX_PATH ${QUARNEL_QT_WINDOWS}/lib/cmake)
    list(PREPEND CMAKE_FIND_ROOT_PATH ${QUARNEL_QT_WINDOWS})
    list(PREPEND CMAKE_MODULE_PATH ${QUARNEL_QT_WINDOWS}/lib/cmake/Qt6/platforms)
    set(QT_HOST_PATH /usr)
    set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
    # Qt's DLLs link MinGW's C++ runtime as DLLs: the executables share that one runtime (two
    # copies of it in one process do not share exceptions and allocations) and find its DLLs and
    # Qt's beside them (cmake/WindowsRuntime.cmake).
else()
    # Static runtime: the executables start under wine or on a Windows PC without MinGW's DLLs.
    set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
endif()

# Tests run under wine where it is installed; CTest then needs nothing else.
find_program(QUARNEL_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(QUARNEL_WINE64)
    set(CMAKE_CROSSCOMPILING_EMULATOR
        env WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix WINEDEBUG=-all ${QUARNEL_WINE64})
endif()
