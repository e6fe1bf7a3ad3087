#pragma once

// One-page PDFs written by hand for the page editor's tests and fuzz target.
#include <string>
#include <vector>

#include "document_fixtures.hpp"

namespace veskor::backend::testing {

// A one-page PDF written by hand: objects 1 (catalog), 2 (pages) and 3 (the
// page, 400 x 200) come first, then its content stream as object 4 and the
// given objects from 5 on; the page's resources are `resources`.
inline std::string hand_pdf(const std::string& resources, const std::string& content,
                            const std::vector<std::string>& objects, const std::string& page_entries = "") {
  auto stream = [](const std::string& dict, const std::string& data) {
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
  };
  std::vector<std::string> bodies{"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 200] /Resources " + resources +
                                      " /Contents 4 0 R " + page_entries + ">>",
                                  stream("", content)};
  for (const std::string& object : objects) {
    // "stream:<dict>|<data>" marks a stream object.
    if (object.rfind("stream:", 0) == 0) {
      const std::size_t bar = object.find('|');
      bodies.push_back(stream(object.substr(7, bar - 7), object.substr(bar + 1)));
    } else {
      bodies.push_back(object);
    }
  }
  return pdf_of_objects(bodies, "1.7");
}

}  // namespace veskor::backend::testing
