# Runs PROGRAM with ARGS (a ;-list) and checks its exit status, that stderr holds SAYS and, when
# SHOWS is given, that stdout holds it; when HIDES is given, that stdout does not; when UNSAID is
# given, that stderr does not hold it. A sanitizer report ends the run with 86 (appended to the
# environment's options, so it wins), never with a status a row expects.
set(ENV{ASAN_OPTIONS} "$ENV{ASAN_OPTIONS}:exitcode=86")
set(ENV{UBSAN_OPTIONS} "$ENV{UBSAN_OPTIONS}:exitcode=86")
execute_process(COMMAND ${PROGRAM} ${ARGS} RESULT_VARIABLE status ERROR_VARIABLE err OUTPUT_VARIABLE out)
if("${status}" STREQUAL "86")
  message(FATAL_ERROR "the sanitizer reported a fault (exit status 86)\nstderr:\n${err}")
endif()
if(NOT "${status}" STREQUAL "${STATUS}")
  message(FATAL_ERROR "expected exit status ${STATUS}, got ${status}\nstderr:\n${err}")
endif()
# expect(STREAM TEXT PIECE HELD): that TEXT, what the program wrote on STREAM, holds PIECE (HELD
# on) or does not (off).
function(expect stream text piece held)
  string(FIND "${text}" "${piece}" at)
  if(held AND at EQUAL -1)
    message(FATAL_ERROR "expected ${stream} to hold: ${piece}\n${stream}:\n${text}")
  elseif(NOT held AND NOT at EQUAL -1)
    message(FATAL_ERROR "expected ${stream} not to hold: ${piece}\n${stream}:\n${text}")
  endif()
endfunction()
expect(stderr "${err}" "${SAYS}" ON)
if(DEFINED SHOWS)
  expect(stdout "${out}" "${SHOWS}" ON)
endif()
if(DEFINED HIDES)
  expect(stdout "${out}" "${HIDES}" OFF)
endif()
if(DEFINED UNSAID)
  expect(stderr "${err}" "${UNSAID}" OFF)
endif()
