#pragma once

// The bytes of a PDF built with qpdf, for the tests and benchmarks that make
// their own files.
#include <qpdf/Pl_String.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <optional>
#include <string>

namespace veskor::backend::testing {

// `q` written as a file; `decode` overrides how far the writer decodes
// streams (qpdf_dl_none keeps them as they were made).
inline std::string written_pdf(QPDF& q, std::optional<qpdf_stream_decode_level_e> decode = std::nullopt) {
  std::string out;
  Pl_String sink("written", nullptr, out);
  QPDFWriter writer(q);
  writer.setOutputPipeline(&sink);
  if (decode) writer.setDecodeLevel(*decode);
  writer.write();
  return out;
}

}  // namespace veskor::backend::testing
