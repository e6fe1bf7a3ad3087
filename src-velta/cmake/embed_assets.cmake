# Compresses the built web interface into the program: the host tool
# embed_assets turns the files of VESKOR_FRONTEND_DIST into a generated C++
# source, compiled into the library veskor_assets, whose accessor
# velta::embedded_asset_table() is declared in <velta/embedded_assets.hpp>.
# The table also carries the CSP hash sources of the page scripts that the
# framework layer injects (VELTA_PAGE_SCRIPTS).

set(VESKOR_FRONTEND_DIST ${CMAKE_SOURCE_DIR}/frontend/dist CACHE PATH "Built web interface to embed")

add_executable(embed_assets ${CMAKE_CURRENT_LIST_DIR}/../tools/embed_assets/embed_assets.cpp)
target_link_libraries(embed_assets PRIVATE velta_core)
set_target_properties(embed_assets PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

# Checked again on every build: files added to or removed from the output
# folder (or the folder appearing at all) configure the build anew.
file(GLOB_RECURSE veskor_frontend_files CONFIGURE_DEPENDS ${VESKOR_FRONTEND_DIST}/*)

if(IS_DIRECTORY ${VESKOR_FRONTEND_DIST})
  set(embed_assets_input --assets ${VESKOR_FRONTEND_DIST})
else()
  set(embed_assets_input)
  message(WARNING "No built web interface at ${VESKOR_FRONTEND_DIST}: the program will embed an empty asset table. "
                  "Build the frontend, then build again.")
endif()

set(embed_assets_scripts)
foreach(script ${VELTA_PAGE_SCRIPTS})
  list(APPEND embed_assets_scripts --page-script ${script})
endforeach()

set(embedded_assets_cpp ${CMAKE_CURRENT_BINARY_DIR}/embedded_assets.cpp)
add_custom_command(OUTPUT ${embedded_assets_cpp}
  COMMAND embed_assets --output ${embedded_assets_cpp} ${embed_assets_input} ${embed_assets_scripts}
  DEPENDS embed_assets ${veskor_frontend_files} ${VELTA_PAGE_SCRIPTS}
  COMMENT "Embedding the web interface"
  VERBATIM)

add_library(veskor_assets STATIC ${embedded_assets_cpp})
target_link_libraries(veskor_assets PUBLIC velta_core)

# Round trip of the generated table against the files it was made from.
if(VESKOR_BUILD_TESTS)
  add_executable(embedded_assets_test ${CMAKE_CURRENT_LIST_DIR}/../tools/embed_assets/embedded_assets_test.cpp)
  target_link_libraries(embedded_assets_test PRIVATE veskor_assets GTest::gtest GTest::gtest_main)
  if(IS_DIRECTORY ${VESKOR_FRONTEND_DIST})
    target_compile_definitions(embedded_assets_test PRIVATE VESKOR_FRONTEND_DIST="${VESKOR_FRONTEND_DIST}")
  endif()
  string(REPLACE ";" "|" embedded_scripts_text "${VELTA_PAGE_SCRIPTS}")
  target_compile_definitions(embedded_assets_test PRIVATE VESKOR_PAGE_SCRIPTS="${embedded_scripts_text}")
  set_target_properties(embedded_assets_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME embedded_assets_test COMMAND embedded_assets_test)
endif()
