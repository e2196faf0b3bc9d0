# Where the programs and their documents go when installed: bin/ for the
# programs; on Windows the documents in the installation folder, elsewhere
# where Debian puts them.

include(GNUInstallDirs)
set(VELMAR_RELEASE_DATE "December 2026")  # of PROJECT_VERSION, for the man pages
set(VELMAR_MAINTAINER "Velmar HTML Compressor authors <authors@velmar-html-compressor.org>")
set(VELMAR_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR})
if(NOT WIN32)
  set(VELMAR_INSTALL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/velmar-html-compressor)
endif()

# Makes the man page `source` (NAME.1.in, with @PROJECT_VERSION@ and
# @MAN_DATE@) into NAME.1 in the build folder, and installs it gzipped.
# Sets ${name}_MAN_PAGE to the made page.
function(velmar_man_page source)
  get_filename_component(name ${source} NAME_WE)
  set(MAN_DATE ${VELMAR_RELEASE_DATE})
  set(page ${CMAKE_BINARY_DIR}/man/${name}.1)
  configure_file(${source} ${page} @ONLY)
  set(${name}_MAN_PAGE ${page} PARENT_SCOPE)
  if(WIN32)
    return()
  endif()
  add_custom_command(OUTPUT ${page}.gz COMMAND gzip -9nc ${page} > ${page}.gz DEPENDS ${page}
                     VERBATIM)
  add_custom_target(${name}_man_page ALL DEPENDS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

# The licence, the README and the changelog.
if(WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/CHANGELOG.md DESTINATION .)
else()
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${VELMAR_INSTALL_DOCDIR} RENAME copyright)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${VELMAR_INSTALL_DOCDIR})
  # The changelog in Debian's form, as a native package carries it.
  set(changelog ${CMAKE_BINARY_DIR}/doc/changelog.gz)
  add_custom_command(
    OUTPUT ${changelog}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/CHANGELOG.md -DOUTPUT=${changelog}
            -DPACKAGE=velmar-html-compressor -DMAINTAINER=${VELMAR_MAINTAINER} -P
            ${PROJECT_SOURCE_DIR}/cmake/DebianChangelog.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/cmake/DebianChangelog.cmake
    VERBATIM)
  add_custom_target(changelog ALL DEPENDS ${changelog})
  install(FILES ${changelog} DESTINATION ${VELMAR_INSTALL_DOCDIR})
endif()
