# How a GoogleTest program of the build becomes tests of CTest.
include(GoogleTest)

# Tests that qemu-user cannot host, each with the reason: CTest lists them as not run.
set(QOLT_NOT_UNDER_QEMU
    "Pty.EverySignalThatEndsTheProcessGivesTheTerminalBackFirst=qemu-user 7.2 does not deliver \
the two highest real-time signals: the host's C library and qemu keep host signals of their \
own, and none is left to stand for them")

# qolt_unit_tests(TARGET): every test of TARGET a test of its own, found by running it
# once it is built. Under wine the whole program is one test: one process (and one end of
# a process, see cmake/wine-gtest) instead of hundreds.
function(qolt_unit_tests target)
  if(CMAKE_CROSSCOMPILING AND WIN32)
    add_test(NAME ${target} COMMAND ${PROJECT_SOURCE_DIR}/cmake/wine-gtest $<TARGET_FILE:${target}>)
    set_tests_properties(${target} PROPERTIES TIMEOUT 300)
    return()
  endif()
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60)
  if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR MATCHES "qemu")
    set(script "")
    foreach(entry IN LISTS QOLT_NOT_UNDER_QEMU)
      string(REGEX REPLACE "=.*" "" name "${entry}")
      string(REGEX REPLACE "^[^=]*=" "" why "${entry}")
      string(APPEND script "set_tests_properties(${name} PROPERTIES DISABLED TRUE)\n"
                           "message(\"not run under qemu: ${name}: ${why}\")\n")
    endforeach()
    # After the file that the discovery writes, which defines the tests.
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${target}_not_under_qemu.cmake "${script}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
                 ${CMAKE_CURRENT_BINARY_DIR}/${target}_not_under_qemu.cmake)
  endif()
endfunction()
