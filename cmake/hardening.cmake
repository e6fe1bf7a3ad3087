# The usual hardening of optimised builds (the ones that are packaged and
# shipped): fortified C library calls, stack protection, position-independent
# executables and a read-only relocation table bound at start-up. Builds with
# sanitizers or for fuzzing bring their own instrumentation and go without.
if(VESKOR_SANITIZE OR VESKOR_FUZZ)
  return()
endif()
include(CheckPIESupported)
check_pie_supported(LANGUAGES C CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(veskor_optimised "$<OR:$<CONFIG:Release>,$<CONFIG:RelWithDebInfo>,$<CONFIG:MinSizeRel>>")
add_compile_options("$<${veskor_optimised}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2;-fstack-protector-strong>")
add_link_options("$<${veskor_optimised}:LINKER:-z,relro,-z,now>")
