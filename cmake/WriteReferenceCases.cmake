# Run by kw_reference_cases: writes what PYTHON SCRIPT prints to OUTPUT, whole or not at all.
execute_process(COMMAND ${PYTHON} ${SCRIPT} OUTPUT_FILE ${OUTPUT}.part RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUTPUT}.part)
  message(FATAL_ERROR "${SCRIPT} failed (${status})")
endif()
file(RENAME ${OUTPUT}.part ${OUTPUT})
