// veskor-export-pdf: sets the text read from standard input as a PDF on
// standard output, with the same engine the backend's PDF export uses. The
// tour illustrations script renders its pages from this.
#include <iostream>
#include <iterator>
#include <string>

#include "export/export_types.hpp"
#include "export/pdf/writer.hpp"

int main() {
  std::ios::sync_with_stdio(false);
  const std::string text{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  try {
    const std::string pdf = veskor::backend::exporting::pdf_from_text(text);
    std::cout.write(pdf.data(), static_cast<std::streamsize>(pdf.size()));
  } catch (const std::exception& failure) {
    std::cerr << "veskor-export-pdf: " << failure.what() << '\n';
    return 1;
  }
  return std::cout ? 0 : 1;
}
