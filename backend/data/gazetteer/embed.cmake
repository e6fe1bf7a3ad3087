# Compiles the committed gazetteer word lists into the detector: a C++ source
# with the lists as string literals is written at configure time and written
# again whenever a list changes. veskor_gazetteer_source(<var>) answers its path.
set(VESKOR_GAZETTEER_DATA_DIR ${CMAKE_CURRENT_LIST_DIR})

function(veskor_gazetteer_source out_var)
  set(generated ${CMAKE_BINARY_DIR}/generated/gazetteer/gazetteer_lists.cpp)
  foreach(list given_names family_names places common_words given_name_sex german_nouns)
    set(file ${VESKOR_GAZETTEER_DATA_DIR}/${list}.txt)
    file(READ ${file} GAZETTEER_${list})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${VESKOR_GAZETTEER_DATA_DIR}/gazetteer_lists.cpp.in)
  configure_file(${VESKOR_GAZETTEER_DATA_DIR}/gazetteer_lists.cpp.in ${generated} @ONLY)
  set(${out_var} ${generated} PARENT_SCOPE)
endfunction()
