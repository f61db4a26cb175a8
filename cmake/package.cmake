# cpack -G DEB in the build tree: a .deb that installs what cmake --install
# does, under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dizerod)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "dizerod developers <dizerod@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "pop-up help on the word under the cursor, in any terminal program")
set(CPACK_PACKAGE_DESCRIPTION "dizerod is a memory-resident pop-up help viewer on an emulated MS-DOS PC of its own. \
In a terminal session, a hot key opens a window with help on the word under the cursor of any program. \
dizerod-hc makes help files, also from the system's manual pages.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# Library dependencies (libstdc++6, libc6...; libvterm is linked in) as dpkg-shlibdeps
# finds them in the executables.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Manual pages are formatted by groff, and by man where others than the
# system may have written them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "man-db, groff-base")
include(CPack)
