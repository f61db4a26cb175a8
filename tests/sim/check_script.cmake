# One simulator script against its expected output: runs
#   SIM [--echo] SCRIPT
# and compares what it prints (standard output and standard error in the
# order written, then "exit N") with EXPECTED. A difference fails with a
# unified diff against ACTUAL, where the output is left. With
# DIZEROD_UPDATE_GOLDEN set in the environment EXPECTED is written instead,
# to be reviewed before it is committed.
#
#   cmake -DSIM=... -DSCRIPT=... -DEXPECTED=... -DACTUAL=... [-DECHO=ON] -P check_script.cmake
cmake_minimum_required(VERSION 3.20)

set(options "")
if(ECHO)
  list(APPEND options --echo)
endif()
execute_process(COMMAND ${SIM} ${options} ${SCRIPT}
  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
string(APPEND output "exit ${status}\n")

if(DEFINED ENV{DIZEROD_UPDATE_GOLDEN})
  file(WRITE ${EXPECTED} "${output}")
  message(STATUS "wrote ${EXPECTED}")
  return()
endif()

file(READ ${EXPECTED} expected)
if(NOT output STREQUAL expected)
  file(WRITE ${ACTUAL} "${output}")
  execute_process(COMMAND diff -u ${EXPECTED} ${ACTUAL})
  message(FATAL_ERROR "${SCRIPT} printed other than ${EXPECTED} (the diff above)")
endif()
