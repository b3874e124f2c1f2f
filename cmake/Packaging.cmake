# Install rules and the Debian package (cpack -G DEB).
include(GNUInstallDirs)

# Users expect a game they install themselves in bin/, next to their other commands.
install(TARGETS qolt RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Debian wants manual pages and the changelog compressed with gzip -9, and
# without a time stamp (-n) so that two builds give the same bytes.
set(QOLT_MAN_DIR ${CMAKE_INSTALL_MANDIR}/man6)
find_program(QOLT_GZIP gzip)
if(QOLT_GZIP)
  set(QOLT_DOCS_GZ)
  foreach(doc qolt.6 changelog)
    set(copy ${PROJECT_BINARY_DIR}/doc/${doc})
    add_custom_command(
      OUTPUT ${copy}.gz
      COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/doc/${doc} ${copy}
      COMMAND ${QOLT_GZIP} -n -9 -f ${copy}
      DEPENDS ${PROJECT_SOURCE_DIR}/doc/${doc}
      COMMENT "Compressing doc/${doc}"
      VERBATIM)
    list(APPEND QOLT_DOCS_GZ ${copy}.gz)
  endforeach()
  add_custom_target(qolt_docs ALL DEPENDS ${QOLT_DOCS_GZ})
  install(FILES ${PROJECT_BINARY_DIR}/doc/qolt.6.gz DESTINATION ${QOLT_MAN_DIR})
  install(FILES ${PROJECT_BINARY_DIR}/doc/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  message(STATUS "gzip not found: the manual page and the changelog are installed uncompressed")
  install(FILES ${PROJECT_SOURCE_DIR}/doc/qolt.6 DESTINATION ${QOLT_MAN_DIR})
  install(FILES ${PROJECT_SOURCE_DIR}/doc/changelog DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME qolt)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qolt)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "qolt developers <dev@qolt.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "mine-field game for the text terminal")
# One line per line of the package's long description, each under 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
       "qolt hides mines on a board of covered cells in an 80x25 colour text"
       "screen. Move the cursor with w, a, s and d, flag mines with Enter and"
       "open cells with Space: an opening uncovers every mine-free cell of the"
       "cursor's whole row and column at once. Flag all the mines to win; open one"
       "and the game is lost. Three fixed boards, and custom ones up to 69x23.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Directories made by the install get the usual modes whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
find_program(QOLT_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(QOLT_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  # Without dpkg-dev the versions cannot be read off the libraries; name them at least.
  message(STATUS "dpkg-shlibdeps not found (package dpkg-dev): the package depends on "
                 "libc6, libgcc-s1 and libstdc++6 without versions")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6")
endif()

include(CPack)
