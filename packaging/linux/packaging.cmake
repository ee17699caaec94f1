# The Debian package: the program, the emulator, the udev rules of the reader module and of
# uinput, a menu entry with its icon, an autostart entry for desktop sessions, the entry that
# grants KWin's interfaces, the manual pages, the copyright and the changelog.
include(GNUInstallDirs)
set(CPACK_PACKAGE_CONTACT "Larkspur maintainers <larkspur@localhost>")
install(TARGETS larkspur larkspur-emulator RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/platform/serial/60-larkspur-reader.rules
              ${PROJECT_SOURCE_DIR}/platform/uinput/70-larkspur-uinput.rules
        DESTINATION lib/udev/rules.d)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/larkspur.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# KWin offers fake input and its window list only to the program whose absolute path a desktop
# entry names in Exec=, and only the interfaces its X-KDE-Wayland-Interfaces lists.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/larkspur-kwin-grant.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/larkspur-autostart.desktop
        DESTINATION /etc/xdg/autostart RENAME larkspur.desktop)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/larkspur.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/larkspur)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME larkspur)

# Debian keeps manual pages and changelogs compressed, without a time stamp in the gzip header.
string(TIMESTAMP LARKSPUR_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
set(compressed)
foreach(source IN ITEMS ${CMAKE_CURRENT_LIST_DIR}/man/larkspur.1
                        ${CMAKE_CURRENT_LIST_DIR}/man/larkspur-emulator.1
                        ${CMAKE_BINARY_DIR}/packaging/changelog)
    get_filename_component(name ${source} NAME)
    set(zipped ${CMAKE_BINARY_DIR}/packaging/${name}.gz)
    add_custom_command(OUTPUT ${zipped}
        COMMAND gzip -9n -c ${source} > ${zipped}
        DEPENDS ${source}
        VERBATIM)
    list(APPEND compressed ${zipped})
endforeach()
add_custom_target(larkspur_package_docs ALL DEPENDS ${compressed})
install(FILES ${CMAKE_BINARY_DIR}/packaging/larkspur.1.gz
              ${CMAKE_BINARY_DIR}/packaging/larkspur-emulator.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/larkspur)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME larkspur)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Larkspur")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "RFID keyboard wedge for the Velmor-TQ9 module and PC/SC readers")
# Lines of at most 80 characters, as Debian's control files want them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Types the ID of every RFID tag held at the Velmor-TQ9 reader module, or the"
    "UID of every card at a PC/SC contactless reader, followed by Enter, into the"
    "application that has the keyboard focus, on an X11 or a Wayland desktop."
    "Includes larkspur-emulator, the module on a pseudo-terminal or a card at"
    "vsmartcard's virtual PC/SC reader, for trying it without hardware.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its Wayland platform, which the bar window uses on a Wayland session, as a plugin that
# the library dependencies cannot see. PC/SC readers are read through the pcscd daemon, which
# libpcsclite talks to but does not bring; the module needs neither.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, pcscd")
# The autostart entry is the administrator's to change or remove: an upgrade keeps their version.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_CURRENT_LIST_DIR}/postinst ${CMAKE_CURRENT_LIST_DIR}/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
