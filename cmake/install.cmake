# Installing the app and making its Debian package.
#
# Layout under the prefix (the host finds the backend at
# {executable dir}/../lib/Veskor/backend/veskor-backend):
#   bin/veskor                                  the host
#   lib/Veskor/backend/veskor-backend           the stand-in backend
#   lib/Veskor/web/                             the built web interface the backend serves
#   share/applications/veskor.desktop           the desktop entry
#   share/icons/hicolor/<size>/apps/veskor.png  its icons
#   share/man/man1/veskor.1.gz                  the manual page
#   share/doc/veskor/copyright                  licences (machine-readable)
#   share/doc/veskor/changelog.Debian.gz        the package's changelog
#
# Include before the backend's folder: with VESKOR_INSTALLED_LAYOUT the
# backend's default web root becomes the installed web assets.
include(GNUInstallDirs)

option(VESKOR_INSTALLED_LAYOUT "The stand-in backend serves the web assets installed under the prefix" OFF)
set(veskor_install_app_dir "lib/Veskor")
if(VESKOR_INSTALLED_LAYOUT)
  # A normal variable: it takes the place of the backend's cache default.
  set(VESKOR_BACKEND_DEFAULT_WEB_ROOT "${CMAKE_INSTALL_PREFIX}/${veskor_install_app_dir}/web")
endif()

# Called at the end of the top-level list, once every target exists.
function(veskor_install_rules)
  install(TARGETS veskor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(TARGET veskor-backend)
    install(TARGETS veskor-backend RUNTIME DESTINATION ${veskor_install_app_dir}/backend)
  endif()
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/frontend/dist/ DESTINATION ${veskor_install_app_dir}/web)
  install(FILES ${CMAKE_SOURCE_DIR}/cmake/packaging/veskor.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  set(icons ${CMAKE_SOURCE_DIR}/src-velta/icons)
  install(FILES ${icons}/32x32.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps RENAME veskor.png)
  install(FILES ${icons}/128x128.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps RENAME veskor.png)
  install(FILES ${icons}/128x128@2x.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME veskor.png)

  # The manual page and the changelog go in compressed without a time stamp
  # (gzip -n), so that the same sources give the same package.
  set(packaging ${CMAKE_SOURCE_DIR}/cmake/packaging)
  set(VESKOR_DEB_VERSION "${PROJECT_VERSION}-1")
  configure_file(${packaging}/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog.Debian @ONLY)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/veskor.1.gz
                     COMMAND gzip -9nc ${packaging}/veskor.1 > ${CMAKE_BINARY_DIR}/packaging/veskor.1.gz
                     DEPENDS ${packaging}/veskor.1 VERBATIM)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
                     COMMAND gzip -9nc ${CMAKE_BINARY_DIR}/packaging/changelog.Debian > ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
                     DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.Debian VERBATIM)
  add_custom_target(veskor_package_docs ALL
                    DEPENDS ${CMAKE_BINARY_DIR}/packaging/veskor.1.gz ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/veskor.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${packaging}/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/veskor)
  install(FILES ${packaging}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME veskor)

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME veskor)
  set(CPACK_PACKAGE_VENDOR "Veskor")
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Anonymizes documents on this machine before they are used with language models")
  # The extended description; the summary above is its first line.
  string(JOIN "\n" CPACK_DEBIAN_PACKAGE_DESCRIPTION
         "Veskor loads documents (PDF, DOCX, TXT, CSV, RTF, ODT, XLSX, EML, MSG) or"
         "pasted text, finds the personal data in them, lets the user review what"
         "it found and copies the text with every finding replaced by a numbered"
         "placeholder such as [PERSON_1]. A mapping kept per project puts the"
         "original values back into text that comes back from a model. Nothing"
         "leaves the machine.")
  set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
  # Installed binaries lose their debug information but keep their build id.
  set(CPACK_STRIP_FILES TRUE)
  set(CPACK_PACKAGE_CONTACT "support@veskor.app")
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Veskor <support@veskor.app>")
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
  include(CPack)
endfunction()
