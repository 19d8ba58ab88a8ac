# Install rules and the Debian package: the one self-contained executable, its desktop entry,
# icons, software-centre metadata and manual page. `cpack -G DEB` in the build folder packs them.
include(GNUInstallDirs)

set(TALV_APPSTREAM_ID org.talverines.TalverinesDM)
set(_packaging ${PROJECT_SOURCE_DIR}/packaging)

install(TARGETS talverines RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${_packaging}/talverines.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(_size 64 128 256)
  install(FILES ${_packaging}/icons/talverines-${_size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps
          RENAME talverines.png)
endforeach()
install(FILES ${_packaging}/${TALV_APPSTREAM_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${_packaging}/talverines.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
# the embedded HUD face may only travel with its licence text
install(FILES ${PROJECT_SOURCE_DIR}/docs/PT-Sans-License.txt DESTINATION ${CMAKE_INSTALL_DOCDIR})
# who holds what in the package, in Debian's machine-readable form (/usr/share/doc/PACKAGE/copyright)
install(FILES ${_packaging}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME talverines)
set(CPACK_PACKAGE_VENDOR "TALVERINES DM")
set(CPACK_PACKAGE_CONTACT "TALVERINES DM developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen arcade shoot-'em-up over a scrolling night sky")
# Debian wants the long description in lines of under 80 characters
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "A small arcade game for one player: the ship flies over a scrolling night"
  "sky and fires volleys upwards while enemies of three kinds fall, drift,"
  "shoot and ram. Every picture and sound is built into the program; it reads"
  "no file and writes nothing.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY talverines)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# the libraries the executable really links, with the versions it needs, read from the binary
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# manual pages in a package are compressed; a plain install keeps talverines.6 as it is
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/CompressManPages.cmake)
include(CPack)
