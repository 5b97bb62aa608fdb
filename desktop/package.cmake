# The Debian package, made by `cmake --workflow --preset deb` from the install
# rules: gyrovan_<version>_<arch>.deb, installing under /usr, its
# dependencies worked out from the libraries the programs link.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gyrovan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Gyrovan developers")
set(CPACK_PACKAGE_CONTACT "Gyrovan developers <gyrovan@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "front end of the KR4 motor-control demonstration board")
set(CPACK_PACKAGE_DESCRIPTION
    "Gyrovan connects to the KR4 motor-control demonstration board over one
RS-232 port, sets up and drives its stepper motor and two DC motor channels,
plots the speed and current profiles it is asked to follow, replaces its
firmware and keeps every setting in a file.
With it come gyrovan-cli, the bench command line that drives many boards at
once without a display, and gyrovan-board, a board simulator on a
pseudo-terminal.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What no program links but a desktop uses: the toolkit's desktop themes and
# input methods, and the opener of the documents.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-qpa-plugins, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion")
set(CPACK_STRIP_FILES ON)
# Only the programs' own files: the tests' and tools' install rules, if any
# came in, stay out.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};ALL;/")
include(CPack)
