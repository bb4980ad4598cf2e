# Runs a scenario script that must fail and checks its exit status.
execute_process(COMMAND ${BIN} --script ${SCRIPT} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL CODE)
  message(FATAL_ERROR "expected exit ${CODE}, got ${rc}\n${out}\n${err}")
endif()
message(STATUS "exit ${rc} as expected\n${out}${err}")
