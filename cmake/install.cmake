# Installing the app and making its Debian package.
#
# Layout under the prefix (the host finds the backend at
# {executable dir}/../lib/Veskor/backend/veskor-backend):
#   bin/veskor                                  the host
#   lib/Veskor/backend/veskor-backend           the stand-in backend
#   lib/Veskor/web/                             the built web interface the backend serves
#   share/applications/veskor.desktop           the desktop entry
#   share/icons/hicolor/<size>/apps/veskor.png  its icons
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

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME veskor)
  set(CPACK_PACKAGE_VENDOR "Veskor")
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Anonymizes documents on this machine before they are used with language models")
  set(CPACK_PACKAGE_CONTACT "support@veskor.app")
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Veskor <support@veskor.app>")
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
  include(CPack)
endfunction()
