#pragma once
// The bookmark names a written document defines and the names its anchors
// and field references point at, read from its raw markup, for checking that
// every reference still names a bookmark after the names were rewritten.
#include <glib.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace veskor::backend::testing {

struct BookmarkUse {
  std::vector<std::string> defined;
  std::vector<std::string> referenced;
};

inline std::vector<std::string> all_matches(const std::string& text, const std::string& pattern) {
  std::vector<std::string> out;
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it) {
    out.push_back((*it)[1].str());
  }
  return out;
}

inline std::string percent_decoded(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// format: "docx" (an XML part), "odt" (an XML part) or "rtf" (the file).
inline BookmarkUse bookmark_use(const std::string& markup, const std::string& format) {
  BookmarkUse use;
  auto add = [](std::vector<std::string>& to, const std::vector<std::string>& names) {
    to.insert(to.end(), names.begin(), names.end());
  };
  const std::string field_refs = R"re((?:REF|PAGEREF|NOTEREF) +([^ \\"}<&]+))re";
  if (format == "docx") {
    add(use.defined, all_matches(markup, R"re(<w:bookmarkStart [^>]*w:name="([^"]*)")re"));
    add(use.referenced, all_matches(markup, R"re(w:anchor="([^"]*)")re"));
    add(use.referenced, all_matches(markup, field_refs));
    add(use.referenced, all_matches(markup, R"re(\\l (?:&quot;|")([^&"]*))re"));
  } else if (format == "odt") {
    add(use.defined, all_matches(markup, R"re(<text:bookmark(?:-start)? [^>]*text:name="([^"]*)")re"));
    add(use.referenced, all_matches(markup, R"re(<text:bookmark-end [^>]*text:name="([^"]*)")re"));
    add(use.referenced, all_matches(markup, R"re(text:ref-name="([^"]*)")re"));
    for (const std::string& target : all_matches(markup, R"re(xlink:href="#([^"|]*)")re")) {
      use.referenced.push_back(percent_decoded(target));
    }
  } else {
    add(use.defined, all_matches(markup, R"re(\\bkmkstart ([^}]*)\})re"));
    add(use.referenced, all_matches(markup, R"re(\\bkmkend ([^}]*)\})re"));
    add(use.referenced, all_matches(markup, field_refs));
    add(use.referenced, all_matches(markup, R"re(\\\\l "([^"]*)")re"));
  }
  return use;
}

// The references that name no defined bookmark (Word compares names
// without case, OpenDocument with it).
inline std::vector<std::string> dangling_references(const BookmarkUse& use, const std::string& format) {
  auto folded = [&](std::string name) {
    if (format != "odt") std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return g_ascii_tolower(c); });
    return name;
  };
  std::set<std::string> defined;
  for (const std::string& name : use.defined) defined.insert(folded(name));
  std::vector<std::string> out;
  for (const std::string& name : use.referenced) {
    if (!defined.count(folded(name))) out.push_back(name);
  }
  return out;
}

}  // namespace veskor::backend::testing
