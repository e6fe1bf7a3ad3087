# Settings of our own distribution used by the desktop commands: the web hosts
# whose https links the page may open, and the support address it may mail.
# Include after the veskor_host target is defined.
set(VESKOR_WEB_HOST "veskor.app" CACHE STRING "The maker's web host, approved for external links")
set(VESKOR_WWW_HOST "www.veskor.app" CACHE STRING "The maker's www host, approved for external links")
set(VESKOR_DOWNLOAD_HOST "download.veskor.app" CACHE STRING "The maker's download host, approved for external links")
set(VESKOR_SUPPORT_ADDRESS "support@veskor.app" CACHE STRING "The maker's support address, approved for mailto links")
set_property(SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/src/desktop_commands/approved_links.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS
    VESKOR_WEB_HOST="${VESKOR_WEB_HOST}"
    VESKOR_WWW_HOST="${VESKOR_WWW_HOST}"
    VESKOR_DOWNLOAD_HOST="${VESKOR_DOWNLOAD_HOST}"
    VESKOR_SUPPORT_ADDRESS="${VESKOR_SUPPORT_ADDRESS}")
