#pragma once

// Flate data for the tests and benchmarks of bounded decoding: a stream
// that is Flate inside Flate, a few kilobytes that inflate to gigabytes.
#include <qpdf/Pl_Flate.hh>
#include <qpdf/Pl_String.hh>
#include <qpdf/QPDF.hh>

#include <string>
#include <string_view>

namespace veskor::backend::testing {

inline std::string deflated(std::string_view data) {
  std::string out;
  Pl_String sink("deflated", nullptr, out);
  Pl_Flate deflate("deflate", &sink, Pl_Flate::a_deflate);
  deflate.write(reinterpret_cast<const unsigned char*>(data.data()), data.size());
  deflate.finish();
  return out;
}

inline std::string deflated_zeros(int mebibytes) {
  std::string out;
  Pl_String sink("deflated", nullptr, out);
  Pl_Flate deflate("deflate", &sink, Pl_Flate::a_deflate);
  const std::string zeros(1024 * 1024, '\0');
  for (int i = 0; i < mebibytes; ++i) deflate.write(reinterpret_cast<const unsigned char*>(zeros.data()), zeros.size());
  deflate.finish();
  return out;
}

// Adds to the document, through the catalog's /PieceInfo, a stream that
// inflates to `mebibytes` MiB of zeros through two Flate filters; it is
// written as it stands.
inline void add_inflate_bomb(QPDF& pdf, int mebibytes) {
  QPDFObjectHandle bomb = pdf.newStream();
  bomb.replaceStreamData(deflated(deflated_zeros(mebibytes)), QPDFObjectHandle::parse("[/FlateDecode /FlateDecode]"),
                         QPDFObjectHandle::newNull());
  bomb.setFilterOnWrite(false);
  QPDFObjectHandle piece = QPDFObjectHandle::parse("<< /Vx << >> >>");
  piece.getKey("/Vx").replaceKey("/Private", bomb);
  pdf.getRoot().replaceKey("/PieceInfo", piece);
}

}  // namespace veskor::backend::testing
