include(GoogleTest)

# Headers that nearly every test file pulls in, compiled once per test program.
set(VESKOR_TEST_PRECOMPILED_HEADERS
  <gtest/gtest.h> <gmock/gmock.h> <nlohmann/json.hpp>
  <string> <string_view> <vector> <map> <memory> <functional> <filesystem>
  <fstream> <sstream> <thread> <chrono> <mutex> <optional>)

# The GoogleTest suite names a test file declares (TEST, TEST_F, TEST_P and
# typed tests), as a --gtest_filter pattern that also matches parameterised
# instances ("Prefix/Suite.Case/0").
function(veskor_test_file_filter src out)
  file(READ ${src} text)
  string(REGEX MATCHALL "[^A-Za-z0-9_](TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)[ \t\r\n]*\\([ \t\r\n]*[A-Za-z_][A-Za-z0-9_]*"
         declarations "\n${text}")
  set(suites)
  foreach(declaration ${declarations})
    string(REGEX REPLACE ".*\\([ \t\r\n]*" "" suite "${declaration}")
    list(APPEND suites ${suite})
  endforeach()
  list(REMOVE_DUPLICATES suites)
  set(patterns)
  foreach(suite ${suites})
    list(APPEND patterns "${suite}.*" "*/${suite}.*")
  endforeach()
  list(JOIN patterns ":" filter)
  set(${out} "${filter}" PARENT_SCOPE)
endfunction()

# One GoogleTest program NAME for every *_test.cpp file in DIR, linked
# against LIBS. CTest lists its test cases one by one (each runs in a process
# of its own); every case carries the properties of its file:
#   TIMEOUT 300, or <file>_TIMEOUT when the caller sets that variable;
#   LAUNCHER: a command the program runs under (for discovery too).
# A file's suite names are read from its text, so a new *_test.cpp joins by
# itself, and the build is configured anew when a file's text changes.
function(veskor_add_test_program NAME DIR)
  cmake_parse_arguments(ARG "" "" "LIBS;LAUNCHER" ${ARGN})
  if(NOT VESKOR_BUILD_TESTS)
    return()
  endif()
  file(GLOB test_sources CONFIGURE_DEPENDS ${DIR}/*_test.cpp)
  if(NOT test_sources)
    return()
  endif()
  add_executable(${NAME} ${test_sources})
  target_link_libraries(${NAME} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${NAME} PRIVATE VESKOR_TESTDATA_DIR="${VESKOR_TESTDATA_DIR}")
  # Line tables are enough for a failing test's stack trace.
  target_compile_options(${NAME} PRIVATE -g1)
  target_include_directories(${NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  target_precompile_headers(${NAME} PRIVATE ${VESKOR_TEST_PRECOMPILED_HEADERS})
  set_target_properties(${NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(ARG_LAUNCHER)
    set_target_properties(${NAME} PROPERTIES CROSSCOMPILING_EMULATOR "${ARG_LAUNCHER}")
  endif()
  foreach(src ${test_sources})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${src})
    get_filename_component(file_name ${src} NAME_WE)
    veskor_test_file_filter(${src} filter)
    if(NOT filter)
      continue()
    endif()
    set(timeout 300)
    if(DEFINED ${file_name}_TIMEOUT)
      set(timeout ${${file_name}_TIMEOUT})
    endif()
    gtest_discover_tests(${NAME}
      TEST_FILTER "${filter}"
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 120
      PROPERTIES TIMEOUT ${timeout} LABELS ${file_name})
  endforeach()
endfunction()

# Less compile work for a library: its heavy headers precompiled once, and its
# files compiled a few at a time as one unit. A file whose file-local names
# clash with a neighbour's is kept out of the batches with
# set_source_files_properties(... PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON).
function(veskor_compile_together TARGET)
  cmake_parse_arguments(ARG "" "" "HEADERS" ${ARGN})
  target_precompile_headers(${TARGET} PRIVATE
    <string> <string_view> <vector> <map> <memory> <functional> <optional> <filesystem> ${ARG_HEADERS})
  set_target_properties(${TARGET} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
endfunction()
