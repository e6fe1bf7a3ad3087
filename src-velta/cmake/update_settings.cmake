# Settings of the update commands: the maker's web host behind the version
# manifest and the download page, and whether the build trusts an extra CA
# file and signing key for the update server (VESKOR_UPDATER_TEST_CA_FILE,
# VESKOR_UPDATER_TEST_PUBKEY: tests with a local TLS server only; never in a
# release build). Include after the veskor_host target is defined.
set_property(SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/src/lib/update/update_check.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS VESKOR_WEB_HOST="${VESKOR_WEB_HOST}")
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  set(update_test_ca_default OFF)
else()
  set(update_test_ca_default ON)
endif()
option(VESKOR_UPDATER_TEST_CA "Trust the CA file named by VESKOR_UPDATER_TEST_CA_FILE for updates (test builds)"
  ${update_test_ca_default})
# A release build ignores the option.
if(VESKOR_UPDATER_TEST_CA AND NOT CMAKE_BUILD_TYPE STREQUAL "Release")
  set_property(SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/src/lib/update/native_update.cpp APPEND PROPERTY
    COMPILE_DEFINITIONS VESKOR_UPDATER_TEST_CA)
endif()
