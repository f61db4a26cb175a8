# The bundled DOS files of drive C:, laid out as an install has them,
# relative to the executables: ../share/dizerod/drive_c.
set(DRIVE_C_DIR ${CMAKE_BINARY_DIR}/share/dizerod/drive_c)
set(HELP_SOURCE ${CMAKE_SOURCE_DIR}/data/cvn.txt)
add_custom_command(
  OUTPUT ${DRIVE_C_DIR}/corvane/bin/cvn.hlp ${DRIVE_C_DIR}/corvane/bin/cvn.hdx
  COMMAND ${CMAKE_COMMAND} -E make_directory ${DRIVE_C_DIR}/corvane/bin
  COMMAND dizerod-hc ${HELP_SOURCE} -o ${DRIVE_C_DIR}/corvane/bin/cvn.hlp
  DEPENDS dizerod-hc ${HELP_SOURCE}
  COMMENT "Compiling the bundled help file")
add_custom_target(drive_c ALL DEPENDS ${DRIVE_C_DIR}/corvane/bin/cvn.hlp)
install(DIRECTORY ${DRIVE_C_DIR} DESTINATION ${CMAKE_INSTALL_DATADIR}/dizerod)
