# The Debian package, made by CPack from an installed tree:
#   cpack -G DEB   (in a build directory; scripts/package does it all)
# gives perfograph_VERSION_ARCH.deb with the program, its data files, the
# manual page, the bash completion and the package's copyright and
# changelog. The library dependencies are found from the binary by
# dpkg-shlibdeps (Debian's dpkg-dev).
install(FILES ${PROJECT_SOURCE_DIR}/data/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/changelog.gz
  COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/data/changelog > ${PROJECT_BINARY_DIR}/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/data/changelog)
add_custom_target(perfo_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME perfograph)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Perfograph")
set(CPACK_PACKAGE_CONTACT "Perfograph developers <perfograph@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tubesheet layout for shell-and-tube heat exchangers")
# The long description, in lines as the package shows them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Perfograph designs the tubesheet of a shell-and-tube heat exchanger. The"
  "design data (TEMA class, tubesheet and shell diameters, bolting, tubes and"
  "pitch, pattern type, tie rods, pattern offset, pass-partition lanes) are"
  "entered on two text-screen input pages; the program lays out every tube"
  "hole inside the outer tube limit by the TEMA rules, places the tie rods,"
  "shows the layout to scale, writes it as a DXF drawing and as X/Y"
  "coordinate lists for drilling, prints a design-data report and sorts the"
  "holes into a serpentine drilling order. Batch commands do the same from"
  "scripts.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The program loads cairo when it makes its first PDF drawing and libpng
# when it encodes its first picture instead of linking them, so the library
# scan does not see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS libcairo2 libpng16-16)
# The bash completion it installs is read by bash-completion.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS bash-completion)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
