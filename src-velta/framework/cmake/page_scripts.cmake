# Writes OUT: a C++ source that holds each page script as a string constant,
# in the order of SCRIPTS, for velta::page_scripts().
set(body "// Generated from src-velta/framework/js; do not edit.\n#include <string_view>\n#include <vector>\nnamespace velta {\nconst std::vector<std::string_view>& page_scripts() {\n  static const std::vector<std::string_view> scripts = {\n")
foreach(script ${SCRIPTS})
  file(READ ${script} text)
  set(body "${body}    std::string_view(R\"velta_js(${text})velta_js\"),\n")
endforeach()
set(body "${body}  };\n  return scripts;\n}\n}  // namespace velta\n")
file(WRITE ${OUT} "${body}")
