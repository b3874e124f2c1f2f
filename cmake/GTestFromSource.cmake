# GoogleTest built from Debian's sources (googletest) with the rest of the build: Debian
# ships the library built for its own machine and libstdc++ only, so a cross build or
# one against another C++ library builds its own. Sets QOLT_GTEST_BUILT.
set(QOLT_GTEST_BUILT OFF)
set(QOLT_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources (Debian's googletest)")
if(QOLT_TESTS AND EXISTS ${QOLT_GTEST_SOURCE}/CMakeLists.txt)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${QOLT_GTEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # Its headers are someone else's: no warnings of ours about them.
  set_target_properties(gtest gtest_main PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES
                        $<TARGET_PROPERTY:gtest,INTERFACE_INCLUDE_DIRECTORIES>)
  if(NOT TARGET GTest::gtest)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
  set(QOLT_GTEST_BUILT ON)
elseif(QOLT_TESTS STREQUAL "ON")
  message(FATAL_ERROR "No GoogleTest sources at ${QOLT_GTEST_SOURCE}: install Debian's googletest")
elseif(QOLT_TESTS)
  message(WARNING "Unit tests not built: no GoogleTest sources at ${QOLT_GTEST_SOURCE} "
                  "(Debian's googletest)")
endif()
