#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "export/export_types.hpp"

// Decoding a PDF's streams within a limit. A stream's filters can inflate a
// few kilobytes into gigabytes (Flate inside Flate); whoever reads a PDF's
// streams decodes them through one budget per pass over the file, so the
// work and the memory stay in proportion to the file.
namespace veskor::backend::exporting {

// The decoded bytes one pass over a PDF of `file_size` bytes may take:
// 64 times its size (content streams inflate 3 to 15 times, vector drawings
// and cross-reference streams up to some 40), at least 16 MiB (a small file
// with a long page or a padded metadata packet; inflating it takes a fraction
// of a second) and at most 1 GiB.
std::size_t decode_limit(std::size_t file_size);

// Past the budget: the file is refused as too large to check.
class DecodeLimitExceeded : public ExportFailure {
 public:
  explicit DecodeLimitExceeded(std::size_t limit);
};

// What a pass over one PDF may still decode.
class DecodeBudget {
 public:
  explicit DecodeBudget(std::size_t file_size) : limit_(decode_limit(file_size)) {}

  std::size_t limit() const { return limit_; }
  std::size_t remaining() const { return limit_ - spent_; }
  // Takes `bytes` from what remains; throws DecodeLimitExceeded past it.
  void spend(std::size_t bytes);

 private:
  std::size_t limit_;
  std::size_t spent_ = 0;
};

// The stream's data with its filters undone (nested filters in one
// pipeline, at `level`), taken from `budget` as it comes and never held
// beyond it. Nothing when qpdf cannot decode it (an unknown, unsupported or
// damaged filter). Throws DecodeLimitExceeded when the data would pass what
// the budget has left; the budget is then spent.
std::optional<std::string> bounded_stream_data(QPDFObjectHandle stream, DecodeBudget& budget,
                                               qpdf_stream_decode_level_e level = qpdf_dl_generalized);

// Decodes every stream of the PDF but its pictures once, through one
// budget, and drops what it decoded: a file whose page content, forms or
// fonts would inflate past the budget is refused (DecodeLimitExceeded)
// before a reader that decodes without a limit, poppler among them, opens
// it. A file qpdf cannot open passes; whoever opens it next decides.
void refuse_decode_bombs(std::string_view pdf);

}  // namespace veskor::backend::exporting
