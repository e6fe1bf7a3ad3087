#pragma once

#include <qpdf/QPDF.hh>

#include <set>

// What a PDF's streams are, for reading and rewriting what they hold.
namespace veskor::backend::exporting {

enum class StreamKind {
  Picture,      // an image: named, its pixels cannot be searched
  FontProgram,  // a font descriptor's font file: glyph outlines and the font's own names
  Drawing,      // content operators: page contents, forms (whatever their subtype says), PostScript, patterns, glyph procedures
  Text,         // anything else: metadata, scripts, embedded files, form data, streams of unknown use
  Structure,    // an object stream the file's objects were read from: each of them is read on its own
};

class StreamKinds {
 public:
  // Reads the roles streams play from every object of the file.
  explicit StreamKinds(QPDF& pdf);

  StreamKind of(QPDFObjectHandle stream) const;
  // Whether the stream is an image's soft mask or stencil mask (named with its image).
  bool is_mask(QPDFObjectHandle stream) const { return masks_.count(stream.getObjGen()) > 0; }

 private:
  std::set<QPDFObjGen> font_programs_;
  std::set<QPDFObjGen> content_streams_;  // pages' contents and glyph procedures
  std::set<QPDFObjGen> masks_;
  std::set<QPDFObjGen> object_streams_;
};

}  // namespace veskor::backend::exporting
