# Install rules, the Debian package (cpack -G DEB) and the source release
# (cmake --build BUILD --target package_source).
include(GNUInstallDirs)

# One name for the desktop entry, the metainfo and what software centres list.
set(QOLT_APP_ID invalid.qolt.qolt)

# A game installed by hand goes to bin/, next to the user's other commands; the
# Debian package puts it in /usr/games, where Debian's games live. The second
# copy is left out of a plain install and only the package asks for it.
install(TARGETS qolt RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game)
install(TARGETS qolt RUNTIME DESTINATION games COMPONENT debian_game EXCLUDE_FROM_ALL)
# A stripped game (cmake --install --strip, the package) loses the compilers' notes of
# themselves too, as Debian's own stripping does.
function(qolt_strip_notes dir component)
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${dir}/qolt\"
                  COMMAND_ERROR_IS_FATAL ANY)
endif()" COMPONENT ${component} ${ARGN})
endfunction()
if(CMAKE_OBJCOPY)
  qolt_strip_notes(${CMAKE_INSTALL_BINDIR} game)
  qolt_strip_notes(games debian_game EXCLUDE_FROM_ALL)
endif()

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
  install(FILES ${PROJECT_BINARY_DIR}/doc/qolt.6.gz DESTINATION ${QOLT_MAN_DIR} COMPONENT data)
  install(FILES ${PROJECT_BINARY_DIR}/doc/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR}
          COMPONENT data)
else()
  message(STATUS "gzip not found: the manual page and the changelog are installed uncompressed")
  install(FILES ${PROJECT_SOURCE_DIR}/doc/qolt.6 DESTINATION ${QOLT_MAN_DIR} COMPONENT data)
  install(FILES ${PROJECT_SOURCE_DIR}/doc/changelog DESTINATION ${CMAKE_INSTALL_DOCDIR}
          COMPONENT data)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright
        COMPONENT data)

# Where desktops look for a menu entry, its icon, and software centres for the metainfo.
install(FILES ${PROJECT_SOURCE_DIR}/dist/qolt.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications RENAME ${QOLT_APP_ID}.desktop
        COMPONENT data)
install(FILES ${PROJECT_SOURCE_DIR}/dist/qolt.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT data)
install(FILES ${PROJECT_SOURCE_DIR}/dist/qolt.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo RENAME ${QOLT_APP_ID}.metainfo.xml
        COMPONENT data)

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
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CHECKSUM SHA256)
# Directories made by the install get the usual modes whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# One package made of the components it names: the game in games/, not bin/. Unspecified is
# where install rules without a COMPONENT go, so that they reach the package too.
set(CPACK_COMPONENTS_ALL debian_game data Unspecified)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends is read off the libraries the game links, and nothing else.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
find_program(QOLT_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(NOT QOLT_DPKG_SHLIBDEPS)
  message(STATUS "dpkg-shlibdeps not found: cpack -G DEB needs it (Debian's dpkg-dev)")
endif()

# The source release: what git tracks, without build trees and editor leftovers.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION})
set(CPACK_SOURCE_IGNORE_FILES
    "/\\\\.git$" "/\\\\.git/" "/build[^/]*/" "/out/" "\\\\.swp$" "/__pycache__/"
    "/node_modules/")

include(CPack)
