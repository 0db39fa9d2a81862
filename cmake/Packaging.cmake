# Installs the desktop entry and the application icon beside the executable and its pictures, and
# describes the Debian package that CPack builds from the same install.
include(GNUInstallDirs)

install(FILES ${CMAKE_SOURCE_DIR}/packaging/kapparo.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The software centres' description (AppStream), the manual page, and what Debian wants of every
# package's documentation folder: the copyright and the changelog.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/com.brisklane.Kapparo.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
find_program(KAPPARO_GZIP gzip REQUIRED)
foreach(doc kapparo.1 changelog)
  # -n: no name or time stamp inside, so the same text gives the same bytes.
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/${doc}.gz
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
                     COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/packaging/${doc}
                             ${CMAKE_BINARY_DIR}/packaging/${doc}
                     COMMAND ${KAPPARO_GZIP} -9nf ${CMAKE_BINARY_DIR}/packaging/${doc}
                     DEPENDS ${CMAKE_SOURCE_DIR}/packaging/${doc} VERBATIM)
endforeach()
add_custom_target(kapparo_docs ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/kapparo.1.gz
                                           ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/packaging/kapparo.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kapparo)

# Each square kapparo*.png of the resources goes into the hicolor theme under its own pixel size,
# read from the PNG header (width at byte 16, height at byte 20).
file(GLOB kapparo_icons ${CMAKE_SOURCE_DIR}/resources/kapparo.png
     ${CMAKE_SOURCE_DIR}/resources/kapparo-*.png)
foreach(icon ${kapparo_icons})
  file(READ ${icon} header LIMIT 24 HEX)
  string(SUBSTRING "${header}" 32 8 width_hex)
  string(SUBSTRING "${header}" 40 8 height_hex)
  math(EXPR width "0x${width_hex}")
  math(EXPR height "0x${height_hex}")
  if(width EQUAL height)
    install(FILES ${icon} RENAME kapparo.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${width}x${height}/apps)
  endif()
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kapparo)
set(CPACK_PACKAGE_VENDOR "Kapparo project")
set(CPACK_PACKAGE_CONTACT "Kapparo maintainers <maintainers@kapparo.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "electricity supply monitor for Japan's grid areas")
set(CPACK_PACKAGE_DESCRIPTION
    "Shows the electricity demand of one of Japan's ten grid areas as a share of\n\
the supply capacity in a small window and a tray item, the chart of the day,\n\
the supply outlook (today's and tomorrow's peak and the wide-area reserve\n\
margin) with alerts, the planned-outage schedule for up to three places, and\n\
desktop notifications of new figures.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its display plugins, and OpenSSL for https, at run time, out of sight of the library
# scan; the chart window's module, loaded on first use, needs Qt Charts; Wayland sessions need
# Qt's Wayland display plugin.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-wayland, libssl3, libqt6charts6")
# Chinese-Japanese fonts stand in for the Japanese font the texts are set in; Qt's Japanese
# translations give its own menus and dialogs Japanese texts (without them they stay English).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, qt6-translations-l10n")
include(CPack)
