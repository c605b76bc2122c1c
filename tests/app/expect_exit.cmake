# Runs PROGRAM with ARGS (a ;-list) and checks its exit status and that stderr holds SAYS.
execute_process(COMMAND ${PROGRAM} ${ARGS} RESULT_VARIABLE status ERROR_VARIABLE err OUTPUT_VARIABLE out)
if(NOT "${status}" STREQUAL "${STATUS}")
  message(FATAL_ERROR "expected exit status ${STATUS}, got ${status}\nstderr:\n${err}")
endif()
string(FIND "${err}" "${SAYS}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "expected stderr to hold: ${SAYS}\nstderr:\n${err}")
endif()
