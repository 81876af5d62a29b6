# docs/classes.md must be what `haunted classes --markdown` prints now. The
# fresh listing is left next to this test's build folder for comparison.
set(fresh ${CMAKE_CURRENT_BINARY_DIR}/classes.md)
execute_process(COMMAND ${HAUNTED} classes --markdown OUTPUT_FILE ${fresh} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "haunted classes --markdown failed (exit ${status})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${DOC} ${fresh} RESULT_VARIABLE differs)
if(differs)
  find_program(DIFF diff)
  if(DIFF)
    execute_process(COMMAND ${DIFF} -u ${DOC} ${fresh})
  endif()
  message(FATAL_ERROR "docs/classes.md is out of date with the registered classes.\n"
                      "Regenerate it with: make classes-doc\n"
                      "(which runs: build/release/haunted classes --markdown > docs/classes.md)")
endif()
