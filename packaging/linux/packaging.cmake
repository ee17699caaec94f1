# The Debian package: the program, the emulator, the reader module's udev rule, a menu entry and
# an autostart entry for desktop sessions.
include(GNUInstallDirs)
install(TARGETS larkspur larkspur-emulator RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/platform/serial/60-larkspur-reader.rules
        DESTINATION lib/udev/rules.d)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/larkspur.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/larkspur-autostart.desktop
        DESTINATION /etc/xdg/autostart RENAME larkspur.desktop)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME larkspur)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Larkspur")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "RFID keyboard wedge for the Velmor-TQ9 reader module")
set(CPACK_PACKAGE_DESCRIPTION
    "Types the ID of every RFID tag held at the Velmor-TQ9 reader module, followed by Enter, into the application that has the keyboard focus, on X11 or on a wlroots Wayland compositor (sway and others). Includes larkspur-emulator, the module on a pseudo-terminal, for trying it without hardware.")
set(CPACK_PACKAGE_CONTACT "Larkspur maintainers <larkspur@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its Wayland platform, which the bar window uses on a Wayland session, as a plugin that
# the library dependencies cannot see.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
