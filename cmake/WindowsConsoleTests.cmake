# The console backend's own tests need a console: under wine that is a terminal,
# which script(1) provides.
find_program(QOLT_SCRIPT script)
if(QOLT_SCRIPT AND QOLT_UNIT_TESTS)
  add_executable(qolt_console_tests console/windows_console_test.cpp)
  target_link_libraries(qolt_console_tests PRIVATE qolt_windows qolt_warnings GTest::gtest
                                                   GTest::gtest_main)
  # The report goes to a file: on the terminal it would be drawn over by the tests.
  set(log ${PROJECT_BINARY_DIR}/windows_console_tests.log)
  add_test(NAME windows_console
           COMMAND ${QOLT_SCRIPT} -qec
                   "stty cols 80 rows 25; '${PROJECT_SOURCE_DIR}/cmake/wine-run' '$<TARGET_FILE:qolt_console_tests>' >'${log}' 2>&1; status=$?; cat '${log}' >&2; exit $status"
                   /dev/null)
  set_tests_properties(windows_console PROPERTIES TIMEOUT 120)
elseif(QOLT_UNIT_TESTS)
  message(WARNING "Console backend tests not registered: script (bsdutils) not found")
endif()

# qolt.exe played under wine64 on a pty, by the Python harness of the terminal's
# end-to-end tests (Debian's python3-pyte). The test runs on the build machine.
find_program(QOLT_E2E_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT QOLT_E2E_PYTHON)
  message(WARNING "End-to-end test under wine not registered: /usr/bin/python3 not found")
  return()
endif()
execute_process(COMMAND ${QOLT_E2E_PYTHON} -c "import pyte" RESULT_VARIABLE QOLT_E2E_NO_PYTE
                OUTPUT_QUIET ERROR_QUIET)
if(QOLT_E2E_NO_PYTE)
  message(WARNING "End-to-end test under wine not registered: it needs python3-pyte")
  return()
endif()
add_test(NAME e2e_windows
         COMMAND ${QOLT_E2E_PYTHON} -B -m unittest -v e2e.test_windows
         WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
set_tests_properties(e2e_windows PROPERTIES ENVIRONMENT "QOLT_EXE=$<TARGET_FILE:qolt>"
                                            TIMEOUT 300)
