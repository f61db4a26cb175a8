# The manual pages dizerod(1) and dizerod-hc(1), with the version filled in,
# laid out in the build tree as an install has them: share/man/man1.
set(MAN1_DIR ${CMAKE_BINARY_DIR}/share/man/man1)
set(VERSION ${PROJECT_VERSION})
foreach(page dizerod.1 dizerod-hc.1)
  configure_file(${CMAKE_SOURCE_DIR}/man/${page} ${MAN1_DIR}/${page} @ONLY)
endforeach()
install(DIRECTORY ${MAN1_DIR} DESTINATION ${CMAKE_INSTALL_MANDIR})
