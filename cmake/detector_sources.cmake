# The sources of the detector library (veskor_detector): every file under
# backend/src/detection/ (sub-folders too) that reaches for nothing outside
# detection, plus the pure text helpers it needs. A file that includes
# storage, HTTP, server, service or log headers is left to the service.
# The backend builds them as a library; fuzz targets compile them directly.
function(veskor_detector_sources out)
  set(src ${CMAKE_SOURCE_DIR}/backend/src)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${src}/detection/*.cpp)
  foreach(source ${sources})
    # Sorted again when a file's includes change.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    file(STRINGS ${source} outside_includes
         REGEX "#include [\"<](storage/|server/|api/|documents/|detection_runs/|security/|services|httplib|log\\.hpp)")
    if(outside_includes)
      list(REMOVE_ITEM sources ${source})
    endif()
  endforeach()
  list(APPEND sources ${src}/util/utf8.cpp ${src}/util/utf16.cpp)
  set(${out} ${sources} PARENT_SCOPE)
endfunction()
