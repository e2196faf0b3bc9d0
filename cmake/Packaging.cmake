# Packages, built with CPack from the install rules:
#   Windows (the mingw-w64 build): an NSIS installer for 64-bit Windows and a
#     ZIP of the same files, for users who do not install;
#   elsewhere: a Debian package.
#
#   cpack -G DEB                 in a Linux build folder
#   cpack -G "NSIS;ZIP"          in a Windows build folder

# Values reach CPackConfig.cmake as written here, quotes and all.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME velmar-html-compressor)
set(CPACK_PACKAGE_VENDOR "the Velmar HTML Compressor authors")
set(CPACK_PACKAGE_CONTACT ${VELMAR_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "makes HTML files smaller, byte for byte and fast")
set(CPACK_PACKAGE_DESCRIPTION
    "Velmar HTML Compressor rewrites HTML as bytes: it drops quotes a browser
does not need, removes line breaks and runs of blanks next to tags (never
between two words), shortens strong, em and strike to b, i and s, and turns
centred paragraphs into center elements. It comes as a small window and as
the command htmlcompress, which also compresses whole sites, can prove with
an HTML5 parser that a page reads the same, and never leaves a file half
written.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Velmar HTML Compressor")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/;/build")

if(WIN32)
  set(CPACK_GENERATOR NSIS ZIP)
  set(CPACK_PACKAGE_FILE_NAME velmar-html-compressor-${PROJECT_VERSION}-win64)
  # A 64-bit installer, into Program Files rather than Program Files (x86).
  set(CPACK_NSIS_DEFINES "Target amd64-unicode")
  set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
  set(CPACK_NSIS_PACKAGE_NAME "Velmar HTML Compressor")
  set(CPACK_NSIS_DISPLAY_NAME "Velmar HTML Compressor")
  # The programs lie in bin\ (the folder the installer offers to add to
  # PATH, for htmlcompress), the licence and documents beside it.
  set(CPACK_PACKAGE_EXECUTABLES velmar-html-compressor "Velmar HTML Compressor")
  set(CPACK_NSIS_INSTALLED_ICON_NAME bin\\velmar-html-compressor.exe)
  set(CPACK_NSIS_MODIFY_PATH ON)
  # The vendor's key, left empty once the product's own key has gone.
  set(CPACK_NSIS_DELETE_ICONS_EXTRA
      "DeleteRegKey /ifempty SHCTX \"Software\\the Velmar HTML Compressor authors\"")
  set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
  set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS "!include \"${PROJECT_SOURCE_DIR}/cmake/nsis/Install.nsh\"")
  set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS
      "!include \"${PROJECT_SOURCE_DIR}/cmake/nsis/Uninstall.nsh\"")
  if(TARGET velmar-html-compressor)
    # The window's own icon, drawn by its build (app/win32).
    set(CPACK_NSIS_MUI_ICON ${CMAKE_BINARY_DIR}/app/win32/icon.ico)
    set(CPACK_NSIS_MUI_UNIICON ${CMAKE_BINARY_DIR}/app/win32/icon.ico)
  endif()
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION web)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # dpkg-shlibdeps finds the libraries the programs link (Qt, Gumbo, the C++
  # runtime) and names their packages.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
