# The game's answers to --help, --version and a wrong argument: the usage and the version
# on standard output with status 0, one line on standard error with status 2, and no game.
# Run as: cmake "-DGAME=[EMULATOR;...;]GAME" -DVERSION=1.2.3 -P cmake/CheckArguments.cmake
function(run argument)
  execute_process(COMMAND ${GAME} ${argument} INPUT_FILE /dev/null TIMEOUT 60
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  # The Windows edition writes its lines as text: CR LF.
  string(REPLACE "\r" "" out "${out}")
  string(REPLACE "\r" "" err "${err}")
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
  set(status "${status}" PARENT_SCOPE)
  message(STATUS "${argument}: status ${status}\n${out}${err}")
endfunction()

run(--help)
if(NOT status EQUAL 0 OR NOT out MATCHES "^Usage: qolt \\[--help \\| --version\\]\n.*\nThe manual: [^\n]+\n$"
   OR NOT err STREQUAL "")
  message(FATAL_ERROR "--help: expected the usage on standard output and status 0")
endif()
run(--version)
if(NOT status EQUAL 0 OR NOT out STREQUAL "qolt ${VERSION}\n" OR NOT err STREQUAL "")
  message(FATAL_ERROR "--version: expected 'qolt ${VERSION}' on standard output and status 0")
endif()
run(--bogus)
if(NOT status EQUAL 2 OR NOT out STREQUAL "" OR NOT err MATCHES "^qolt: [^\n]*'--bogus'[^\n]*\n$")
  message(FATAL_ERROR "--bogus: expected one line naming it on standard error and status 2")
endif()
