# Installation into the standard places (GNUInstallDirs) and the Debian package:
#
#   cmake --build --preset default && cd build/default && cpack -G DEB
#
# The programs install themselves from their own folders; this adds what a desktop expects
# around them.
set(QUARNEL_APP_ID dk.halmor.Quarnel)
set(QUARNEL_SCREENSHOT_URL "https://quarnel.invalid/screenshots/main-window.png"
    CACHE STRING "Web address of the screenshot the AppStream metadata shows")
# systemd and procps read the ceiling from here whatever the install prefix.
set(QUARNEL_SYSCTL_DIR /etc/sysctl.d CACHE PATH "Where the receive-buffer setting is installed")
set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(staged ${PROJECT_BINARY_DIR}/packaging)

if(TARGET quarnel-cli)
    install(TARGETS quarnel-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# Desktop entry and AppStream metadata.
install(FILES ${packaging}/${QUARNEL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${packaging}/${QUARNEL_APP_ID}.metainfo.xml.in ${staged}/${QUARNEL_APP_ID}.metainfo.xml @ONLY)
install(FILES ${staged}/${QUARNEL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Icon: the SVG, and PNGs in the hicolor sizes rendered from it.
set(icon_svg ${packaging}/icons/${QUARNEL_APP_ID}.svg)
install(FILES ${icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
find_program(QUARNEL_RSVG_CONVERT rsvg-convert)
if(QUARNEL_RSVG_CONVERT)
    set(icon_pngs)
    foreach(size 16 22 24 32 48 64 128 256)
        set(png ${staged}/icons/${size}x${size}/${QUARNEL_APP_ID}.png)
        add_custom_command(OUTPUT ${png}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${staged}/icons/${size}x${size}
            COMMAND ${QUARNEL_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${icon_svg}
            DEPENDS ${icon_svg} VERBATIM)
        list(APPEND icon_pngs ${png})
        install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
    add_custom_target(quarnel_icons ALL DEPENDS ${icon_pngs})
else()
    message(WARNING "rsvg-convert not found (Debian: librsvg2-bin): only the SVG icon is installed")
endif()

# Manual pages, compressed as Debian keeps them.
foreach(page quarnel-cli.1 quarnel-gatewaysim.1)
    configure_file(${packaging}/man/${page} ${staged}/man/${page} @ONLY)
    add_custom_command(OUTPUT ${staged}/man/${page}.gz
        COMMAND gzip -9nf -k ${staged}/man/${page}
        DEPENDS ${staged}/man/${page} VERBATIM)
    list(APPEND man_pages ${staged}/man/${page}.gz)
    install(FILES ${staged}/man/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
add_custom_target(quarnel_man_pages ALL DEPENDS ${man_pages})

# Qt's own Danish texts (message-box buttons, edit menus), shipped with the program so they do
# not depend on which translation packages the machine has.
find_file(QUARNEL_QTBASE_DA qtbase_da.qm
    PATHS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_TRANSLATIONS} /usr/share/qt6/translations NO_DEFAULT_PATH)
if(QUARNEL_QTBASE_DA)
    install(FILES ${QUARNEL_QTBASE_DA} DESTINATION ${CMAKE_INSTALL_DATADIR}/quarnel/translations)
else()
    message(WARNING "qtbase_da.qm not found (Debian: qt6-translations-l10n): Qt's own texts stay English")
endif()

# The receive-buffer ceiling for bursts of replies, applied on install by the package.
install(FILES ${packaging}/debian/60-quarnel.conf DESTINATION ${QUARNEL_SYSCTL_DIR})

# Debian package: dependencies from dpkg-shlibdeps, plus the platform plugins a desktop needs
# (loaded at run time, so shlibdeps cannot see them).
set(CPACK_PACKAGE_NAME quarnel)
set(CPACK_PACKAGE_VENDOR "Halmor")
set(CPACK_PACKAGE_CONTACT "Quarnel developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "find and configure the gateways of an access-control system")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Quarnel finds the network gateways of an access-control system by UDP broadcast from the\n"
    "adapter you pick and configures them one at a time. The user interface is in Danish.\n"
    "Includes quarnel-cli, a headless search, and quarnel-gatewaysim, a gateway simulator.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "procps")
file(WRITE ${staged}/debian/conffiles "${QUARNEL_SYSCTL_DIR}/60-quarnel.conf\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${packaging}/debian/postinst ${staged}/debian/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
