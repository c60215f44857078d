# The Windows programs' folder and installer (windows-cross preset, Qt from
# scripts/build-qt-windows.sh):
#
#   cmake --build --preset windows-cross --target installer    -> build/windows-cross/quarnel-<version>-setup.exe
#
# Windows looks for DLLs beside the program and Qt for its plugins in folders beside it, so the
# build folder of the executables gets the same DLLs and plugins as the installed folder: the
# tests and the programs then start under wine straight from the build.

set(QUARNEL_QT_WINDOWS_DLLS Core Gui Widgets Network PrintSupport)
set(QUARNEL_QT_WINDOWS_PLUGINS platforms/qwindows styles/qwindowsvistastyle imageformats/qico)
set(QUARNEL_MINGW_RUNTIME_DLLS libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)

set(qt_prefix ${QT6_INSTALL_PREFIX})
set(runtime_files)
foreach(module IN LISTS QUARNEL_QT_WINDOWS_DLLS)
    list(APPEND runtime_files ${qt_prefix}/${QT6_INSTALL_BINS}/Qt6${module}.dll)
endforeach()
foreach(dll IN LISTS QUARNEL_MINGW_RUNTIME_DLLS)
    find_file(QUARNEL_RUNTIME_${dll} ${dll} PATHS ${QUARNEL_MINGW_RUNTIME_DIRS}
        NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
    if(NOT QUARNEL_RUNTIME_${dll})
        message(FATAL_ERROR "MinGW's ${dll} is not in ${QUARNEL_MINGW_RUNTIME_DIRS}")
    endif()
    list(APPEND runtime_files ${QUARNEL_RUNTIME_${dll}})
endforeach()

# Beside the executables in the build: the DLLs, the plugins, and Qt.Test for the test programs
# (the offscreen platform too, for tests that make widgets without a screen).
file(COPY ${runtime_files} ${qt_prefix}/${QT6_INSTALL_BINS}/Qt6Test.dll
    DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
foreach(plugin IN LISTS QUARNEL_QT_WINDOWS_PLUGINS ITEMS platforms/qoffscreen)
    get_filename_component(folder ${plugin} DIRECTORY)
    file(COPY ${qt_prefix}/${QT6_INSTALL_PLUGINS}/${plugin}.dll
        DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${folder})
endforeach()

# The offscreen platform of the Windows build draws text with FreeType from lib/fonts beside the
# program, and Qt ships no fonts: the widget tests get DejaVu from the host (fonts-dejavu-core).
# Only the tests use it; it is not installed.
file(GLOB QUARNEL_TEST_FONTS /usr/share/fonts/truetype/dejavu/DejaVuSans*.ttf)
if(QUARNEL_TEST_FONTS)
    file(COPY ${QUARNEL_TEST_FONTS} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/lib/fonts)
else()
    message(WARNING "No DejaVu fonts (Debian: fonts-dejavu-core): the Windows widget tests draw no text")
endif()

# The desktop tool is a windowed program: no console window opens beside it.
set_target_properties(quarnel PROPERTIES WIN32_EXECUTABLE ON)

# The installed folder: everything flat beside the programs, the plugins in their folders, and a
# qt.conf that makes the folder Qt's prefix, so that Qt finds its Danish texts in translations/.
install(TARGETS quarnel-cli RUNTIME DESTINATION .)
install(FILES ${runtime_files} DESTINATION .)
foreach(plugin IN LISTS QUARNEL_QT_WINDOWS_PLUGINS)
    get_filename_component(folder ${plugin} DIRECTORY)
    install(FILES ${qt_prefix}/${QT6_INSTALL_PLUGINS}/${plugin}.dll DESTINATION ${folder})
endforeach()
file(WRITE ${PROJECT_BINARY_DIR}/packaging/qt.conf "[Paths]\nPrefix = .\n")
install(FILES ${PROJECT_BINARY_DIR}/packaging/qt.conf DESTINATION .)
# Qt's Danish texts are the same file on every system: the host's copy.
find_file(QUARNEL_QTBASE_DA qtbase_da.qm PATHS /usr/share/qt6/translations NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(QUARNEL_QTBASE_DA)
    install(FILES ${QUARNEL_QTBASE_DA} DESTINATION translations)
else()
    message(WARNING "qtbase_da.qm not found (Debian: qt6-translations-l10n): Qt's own texts stay English")
endif()

# The installer: NSIS from Debian's nsis package, over the installed folder.
find_program(QUARNEL_MAKENSIS makensis NO_CMAKE_FIND_ROOT_PATH)
if(QUARNEL_MAKENSIS)
    set(stage ${PROJECT_BINARY_DIR}/installer-stage)
    set(setup ${PROJECT_BINARY_DIR}/quarnel-${PROJECT_VERSION}-setup.exe)
    add_custom_target(installer
        COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
        COMMAND ${CMAKE_COMMAND} --install ${PROJECT_BINARY_DIR} --prefix ${stage} --strip
        COMMAND ${QUARNEL_MAKENSIS} -V2 -NOCD -DVERSION=${PROJECT_VERSION} -DSTAGE=${stage}
            -DOUTFILE=${setup} ${PROJECT_SOURCE_DIR}/packaging/windows/quarnel.nsi
        DEPENDS quarnel quarnel-cli
        BYPRODUCTS ${setup}
        WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
        COMMENT "Making quarnel-${PROJECT_VERSION}-setup.exe"
        VERBATIM)
else()
    message(STATUS "makensis not found (Debian: nsis): no installer target")
endif()
