include(GoogleTest)

# Headers that nearly every test file pulls in, compiled once per test program.
set(VESKOR_TEST_PRECOMPILED_HEADERS
  <gtest/gtest.h> <gmock/gmock.h> <nlohmann/json.hpp>
  <string> <string_view> <vector> <map> <memory> <functional> <filesystem>
  <fstream> <sstream> <thread> <chrono> <mutex> <optional>)

# The GoogleTest cases a test file declares (TEST, TEST_F, TEST_P and typed
# tests), as a --gtest_filter pattern that matches those cases and no other
# file's, parameterised and typed instances included ("Prefix/Suite.Case/0").
function(veskor_test_file_filter src out)
  file(READ ${src} text)
  set(id "[A-Za-z_][A-Za-z0-9_]*")
  set(ws "[ \t\r\n]*")
  string(REGEX MATCHALL "[^A-Za-z0-9_](TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)${ws}\\(${ws}${id}${ws},${ws}${id}"
         declarations "\n${text}")
  set(patterns)
  foreach(declaration ${declarations})
    string(REGEX REPLACE "^[^A-Za-z0-9_]([A-Z_]+)${ws}\\(${ws}(${id})${ws},${ws}(${id})$" "\\1;\\2;\\3" parts "${declaration}")
    list(GET parts 0 macro)
    list(GET parts 1 suite)
    list(GET parts 2 case)
    if(macro STREQUAL "TEST_P")
      list(APPEND patterns "*/${suite}.${case}/*")
    elseif(macro MATCHES "^TYPED_TEST")
      list(APPEND patterns "${suite}/*.${case}" "*/${suite}/*.${case}")
    else()
      list(APPEND patterns "${suite}.${case}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES patterns)
  list(JOIN patterns ":" filter)
  set(${out} "${filter}" PARENT_SCOPE)
endfunction()

# One GoogleTest program NAME for every *_test.cpp file in DIR, linked
# against LIBS. CTest runs each file's cases as one test, NAME.<file>, in a
# process of its own (a start of a sanitized program costs most of a short
# case's time; a failing case is named in the test's output), with:
#   TIMEOUT 900 for the whole file, or <file>_TIMEOUT when the caller sets it;
#   COST <file>_COST when the caller sets it (a long file starts first);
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
  # The code under test is the libraries' (optimised as the build says); the
  # tests' own code compiles unoptimised, which halves their compile time, and
  # keeps line tables only, enough for a failing test's stack trace.
  target_compile_options(${NAME} PRIVATE -O0 -g1)
  target_include_directories(${NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  target_precompile_headers(${NAME} PRIVATE ${VESKOR_TEST_PRECOMPILED_HEADERS})
  set_target_properties(${NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(VESKOR_FUZZ)
    # The fuzzer's coverage hooks serve the libraries the fuzz targets link;
    # in the tests' own code they only cost compile time (about a tenth).
    target_compile_options(${NAME} PRIVATE
      -fno-sanitize-coverage=inline-8bit-counters,indirect-calls,trace-cmp,pc-table)
  endif()
  if(VESKOR_SANITIZE)
    # Every test runs in a process of its own; a position-independent test
    # program of this size spends a third of a short test's time relocating
    # itself at start.
    target_link_options(${NAME} PRIVATE -no-pie)
  endif()
  if(ARG_LAUNCHER)
    set_target_properties(${NAME} PROPERTIES CROSSCOMPILING_EMULATOR "${ARG_LAUNCHER}")
  endif()
  set(all_filters)
  foreach(src ${test_sources})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${src})
    get_filename_component(file_name ${src} NAME_WE)
    veskor_test_file_filter(${src} filter)
    if(NOT filter)
      continue()
    endif()
    set(timeout 900)
    if(DEFINED ${file_name}_TIMEOUT)
      set(timeout ${${file_name}_TIMEOUT})
    endif()
    add_test(NAME ${NAME}.${file_name} COMMAND ${NAME} --gtest_filter=${filter})
    set_tests_properties(${NAME}.${file_name} PROPERTIES TIMEOUT ${timeout} LABELS ${file_name})
    # A file known to run for minutes starts first, so that a parallel run
    # does not end on it alone.
    if(DEFINED ${file_name}_COST)
      set_tests_properties(${NAME}.${file_name} PROPERTIES COST ${${file_name}_COST})
    endif()
    list(APPEND all_filters "${filter}")
  endforeach()
  # A case the reading of the files missed (declared through a macro of its
  # own, say) is still listed and run, with the default properties.
  list(JOIN all_filters ":" all_filter)
  gtest_discover_tests(${NAME}
    TEST_FILTER "-${all_filter}"
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT 300)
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
