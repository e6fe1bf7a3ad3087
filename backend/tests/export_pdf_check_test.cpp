/*
 * Tests that the PDF export check finds a person's name wherever a PDF can carry it, and that the
 * export either removes it or names the part that still holds it. Each fixture is built with qpdf
 * by page_pdf plus an Addition that plants the name. It is then read back by extraction into a
 * Source and handed as an ExportSource to check_export and export_document. The check must reject
 * the unchanged source bytes and name the expected surface. Separately, leftovers and object_text
 * reread every object of the export with qpdf alone to confirm that no decoded form holds the
 * value. Further tests cover the readers the check sees hidden text through (without_unseen, glyph
 * names, ToUnicode maps, font program names) and the decode budget that refuses an inflate bomb.
 */
#include <gtest/gtest.h>

#include <qpdf/Pl_QPDFTokenizer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "export/export_quality.hpp"
#include "export/exporter.hpp"
#include "export/link_targets.hpp"
#include "export/original_values.hpp"
#include "export/pdf/bounded_decode.hpp"
#include "export/pdf/font_encoding.hpp"
#include "export/pdf/font_program_names.hpp"
#include "export/pdf/to_unicode.hpp"
#include "export/pdf/raw_parts.hpp"
#include "export/text_decoding.hpp"
#include "extraction/extract.hpp"
#include "support/export_fixtures.hpp"
#include "support/inflate_bomb.hpp"
#include "support/process_memory.hpp"
#include "support/written_pdf.hpp"

namespace veskor::backend::exporting {
namespace {

// The name every fixture plants, whole or in part; Source reports it as a PERSON replacement, so
// both the check and leftovers look for it.
constexpr const char* kName = "Anna Zimtschnecke";

// ---- what a reader can open in a PDF, read independently of the check ----

// The strings and names a content stream holds, decoded, and its data.
class TokenText : public QPDFObjectHandle::TokenFilter {
 public:
  // Appends into a string the caller owns, so that string must outlive the filter; stream_text
  // declares the text before the filter to keep that order.
  explicit TokenText(std::string& out) : out_(out) {}
  // Called by the tokenizer for each token; only strings and names are kept, so operators and
  // numbers add nothing to the text.
  void handleToken(QPDFTokenizer::Token const& token) override {
    if (token.getType() == QPDFTokenizer::tt_string || token.getType() == QPDFTokenizer::tt_name) {
      // Each value ends in a newline, so a token stands alone on its line, which the whole-line
      // marker search in leftovers depends on.
      out_ += token.getValue() + "\n";
    }
  }

 private:
  std::string& out_;
};

// Returns the stream's fully decoded data followed by the strings and names its tokens hold, so a
// value shows up whether it is raw, inside a string token or written as a name.
std::string stream_text(QPDFObjectHandle stream) {
  std::string data;
  try {
    // qpdf_dl_all applies every filter qpdf supports; a stream it cannot decode throws and is
    // reported by a fixed marker instead of failing the test.
    auto buffer = stream.getStreamData(qpdf_dl_all);
    data.assign(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
  } catch (const std::exception&) {
    return "<undecodable>";
  }
  std::string text = data + "\n";
  TokenText tokens(text);
  // The tokenizer pushes each token of the decoded data through TokenText; finish flushes the last
  // pending token before the text is used.
  Pl_QPDFTokenizer tokenizer("test", &tokens);
  tokenizer.write(reinterpret_cast<const unsigned char*>(data.data()), data.size());
  tokenizer.finish();
  // Names as the tokenizer gives them may keep their escapes.
  text += unescaped(text);
  return text;
}

// Flattens one object into newline-separated text: strings in three readings, names and dictionary
// keys as written, arrays and dictionaries recursively, and streams as their dictionary plus
// stream_text.
void object_text(QPDFObjectHandle object, std::string& out, int depth = 0) {
  // Indirect objects below the top level are skipped because every caller walks all objects from
  // getAllObjects itself; the depth cap of 32 bounds recursion through deeply nested direct
  // objects.
  if (depth > 32 || (depth > 0 && object.isIndirect())) return;
  if (object.isString()) {
    // A string goes in as UTF-8, as its raw bytes and unescaped, so the value can match in
    // whichever reading holds it.
    out += object.getUTF8Value() + "\n" + object.getStringValue() + "\n" + unescaped(object.getUTF8Value()) + "\n";
  } else if (object.isName()) {
    out += object.getName() + "\n";
  } else if (object.isArray()) {
    for (int i = 0; i < object.getArrayNItems(); ++i) object_text(object.getArrayItem(i), out, depth + 1);
  } else if (object.isDictionary()) {
    for (const std::string& key : object.getKeys()) {
      // Keys are written too, so a dictionary key named after the person is found, not only
      // values.
      out += key + "\n";
      object_text(object.getKey(key), out, depth + 1);
    }
  } else if (object.isStream()) {
    // A stream contributes its dictionary first, then its decoded data and tokens.
    object_text(object.getDict(), out, depth + 1);
    out += stream_text(object);
  }
}

// Every object of the file whose decoded form holds a value or a part of a
// person's name, by number; and whether a script or launch action is left.
struct Leftovers {
  // Object numbers of matching objects; a direct object such as the trailer is recorded as 0.
  std::vector<int> objects;
  // Set when any object's text holds /JS, /JavaScript or /Launch as a whole line.
  bool code = false;
};

// Parses the PDF with qpdf alone, not through the exporter's readers, and tests each object's
// flattened text against the values the source's replacements give through link_target_values.
Leftovers leftovers(const std::string& pdf, const ExportSource& source) {
  Leftovers out;
  const OriginalValues values(link_target_values(source));
  QPDF q;
  // Warnings about damaged or unusual structure are not printed; the fixtures plant such structure
  // on purpose.
  q.setSuppressWarnings(true);
  q.processMemoryFile("export", pdf.data(), pdf.size());
  std::vector<QPDFObjectHandle> objects = q.getAllObjects();
  // The trailer is not among getAllObjects, so it is added to catch values in entries such as /ID
  // or in its keys.
  objects.push_back(q.getTrailer());
  for (QPDFObjectHandle object : objects) {
    std::string text;
    object_text(object, text);
    // The trailer is direct, so a match there is recorded as object 0.
    if (values.found_in(text)) out.objects.push_back(object.isIndirect() ? object.getObjectID() : 0);
    // Each marker is followed by the newline object_text and TokenText write, so a longer name
    // such as /JSX does not match.
    if (text.find("/JS\n") != std::string::npos || text.find("/JavaScript\n") != std::string::npos ||
        text.find("/Launch\n") != std::string::npos) {
      out.code = true;
    }
  }
  return out;
}

// ---- small PDFs built with qpdf ----

// One Helvetica page that greets without a name; `add` puts more into it.
using Addition = std::function<void(QPDF&, QPDFObjectHandle page, QPDFObjectHandle font)>;


// Builds a one-page PDF with font /F1 and a greeting line, lets `add` plant more, and writes it;
// the greeting gives extraction text that holds no name.
std::string page_pdf(const Addition& add) {
  QPDF q;
  q.emptyPDF();
  // The font is indirect so fixtures can hand the same font object to forms and patterns through
  // drawing.
  QPDFObjectHandle font = q.makeIndirectObject(
      QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
  QPDFObjectHandle page = q.makeIndirectObject(
      QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] /Resources << /Font << >> /XObject << >> >> >>"));
  page.getKey("/Resources").getKey("/Font").replaceKey("/F1", font);
  page.replaceKey("/Contents", q.newStream("BT /F1 12 Tf 72 720 Td (Sehr geehrte Damen und Herren,) Tj ET\n"));
  QPDFPageDocumentHelper(q).addPage(QPDFPageObjectHelper(page), false);
  // The handle is taken back from the document's page list, so `add` edits the page as the
  // document holds it.
  page = QPDFPageDocumentHelper(q).getAllPages().front().getObjectHandle();
  add(q, page, font);
  // With qpdf_dl_none the planted filters survive the write, e.g. the deflated script in
  // FlateScriptOpeningTheDocument stays compressed in the file.
  return testing::written_pdf(q, qpdf_dl_none);  // streams as they were made
}

// Reads /Contents as a single stream, so it is only usable while the page content is still one
// stream and not an array.
void append_content(QPDF& q, QPDFObjectHandle page, const std::string& content) {
  auto buffer = page.getKey("/Contents").getStreamData();
  std::string data(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
  // The greeting stream ends in a newline, as every appended piece does, so operators from
  // successive appends stay separate tokens.
  page.replaceKey("/Contents", q.newStream(data + content));
}

// Makes a stream whose dictionary takes every entry of `dict` plus a /Resources holding /F1 set to
// `font`, so text the stream draws with /F1 resolves.
QPDFObjectHandle drawing(QPDF& q, const std::string& dict, const std::string& content, QPDFObjectHandle font) {
  QPDFObjectHandle stream = q.newStream(content);
  QPDFObjectHandle parsed = QPDFObjectHandle::parse(dict);
  for (const std::string& key : parsed.getKeys()) stream.getDict().replaceKey(key, parsed.getKey(key));
  // Resources are set after the parsed entries, so any /Resources given in `dict` is replaced.
  stream.getDict().replaceKey("/Resources", QPDFObjectHandle::parse("<< /Font << >> >>"));
  stream.getDict().getKey("/Resources").getKey("/Font").replaceKey("/F1", font);
  return stream;
}

// A tiling pattern whose cell shows `content`, filling part of the page.
void fill_with_pattern(QPDF& q, QPDFObjectHandle page, QPDFObjectHandle font, const std::string& content) {
  QPDFObjectHandle pattern = drawing(
      q, "<< /Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 200 20] /XStep 200 /YStep 20 >>",
      content, font);
  // Each call replaces the page's whole /Pattern dictionary, so a page holds one pattern at a
  // time.
  page.getKey("/Resources").replaceKey("/Pattern", QPDFObjectHandle::newDictionary());
  page.getKey("/Resources").getKey("/Pattern").replaceKey("/P1", pattern);
  // The rectangle 72 300 400 200 is filled with the pattern, repeating the 200 by 20 cell two
  // times across and ten times up.
  append_content(q, page, "q /Pattern cs /P1 scn 72 300 400 200 re f Q\n");
}


// Creates /Annots when the page has none and then appends, so several annotations can go on one
// page.
void add_annotation(QPDFObjectHandle page, QPDFObjectHandle annotation) {
  if (!page.getKey("/Annots").isArray()) page.replaceKey("/Annots", QPDFObjectHandle::newArray());
  page.getKey("/Annots").appendItem(annotation);
}

// An indirect link annotation over 72 700 300 730 with no border; `rest` supplies its action or
// destination as raw PDF syntax.
QPDFObjectHandle link(QPDF& q, const std::string& rest) {
  return q.makeIndirectObject(
      QPDFObjectHandle::parse("<< /Type /Annot /Subtype /Link /Rect [72 700 300 730] /Border [0 0 0] " + rest + " >>"));
}

// An XMP packet naming its author.
std::string xmp(const std::string& author) {
  // The author is inserted without XML escaping, so fixtures can put comments, CDATA sections or
  // character references inside it.
  return "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
         "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
         "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:creator><rdf:Seq><rdf:li>" +
         author + "</rdf:li></rdf:Seq></dc:creator></rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
}

// Encodes ASCII text as UTF-16BE with a byte order mark: each byte gets a zero high byte, so "Ab"
// becomes FE FF 00 41 00 62.
std::string utf16be_with_mark(const std::string& ascii) {
  std::string out = "\xFE\xFF";
  for (const char c : ascii) {
    out += '\0';
    out += c;
  }
  return out;
}

// Stores `data` as the catalog's /Metadata stream, typed /Metadata /XML, replacing any metadata
// set before.
void set_metadata(QPDF& q, const std::string& data) {
  QPDFObjectHandle metadata = q.newStream(data);
  metadata.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
  metadata.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/XML"));
  q.getRoot().replaceKey("/Metadata", metadata);
}

// The source the export gets: the page text, the name replaced as a person
// (its place in the text when the page shows it).
struct Source {
  // bytes is the PDF, text what extraction read from it, and anonymized that text with the name
  // replaced where the text holds it.
  std::string bytes, text, anonymized;
  // Builds the ExportSource with exactly one PERSON replacement for kName.
  ExportSource source() const {
    ExportSource out{bytes, "source.pdf", "application/pdf", text, anonymized, {}};
    const std::size_t at = text.find(kName);
    // When the extracted text lacks the name, as for names kept only in metadata or objects, the
    // replacement still carries the value, at offsets 0 and 0.
    Replacement r{kName, "[PERSON_1]", 0, 0, "PERSON"};
    if (at != std::string::npos) r = testing::replacement_of(text, kName, "[PERSON_1]");
    // Set after replacement_of as well, so the type is PERSON whichever branch built r.
    r.pii_type = "PERSON";
    out.replacements.push_back(r);
    return out;
  }
};

// Extracts text from the built PDF with extraction::extract; a failed read leaves text empty and
// fails the calling test through EXPECT_TRUE.
Source source_of(std::string bytes) {
  Source out;
  out.bytes = std::move(bytes);
  const auto read = extraction::extract(out.bytes, "source.pdf", "application/pdf");
  EXPECT_TRUE(read.ok());
  if (read.ok()) out.text = read.document().text;
  // Without the name in the text, anonymized is the text unchanged.
  out.anonymized = out.text;
  if (const std::size_t at = out.text.find(kName); at != std::string::npos) {
    out.anonymized = testing::anonymized(out.text, {testing::replacement_of(out.text, kName, "[PERSON_1]")});
  }
  return out;
}

// True only for an exact surface name among unresolved_surfaces.
bool names(const ExportQuality& quality, const std::string& part) {
  return std::find(quality.unresolved_surfaces.begin(), quality.unresolved_surfaces.end(), part) !=
         quality.unresolved_surfaces.end();
}

// Brackets each surface for failure messages: {"page 1", "PDF objects"} gives "[page 1] [PDF
// objects] ".
std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& part : parts) out += "[" + part + "] ";
  return out;
}

// One planting of the name: the test name, the Addition that plants it, and the surface
// check_export must name for the source.
struct LeakCase {
  const char* name;
  Addition add;
  const char* part;  // where the check finds the value in the source as it stands
};

class PdfCheckLeaks : public ::testing::TestWithParam<LeakCase> {};

// The source as it stands is never verified, and the part holding the value
// is named; the export holds neither the value nor a part of the name in any
// decoded object, keeps no script or launch action, and is verified.
TEST_P(PdfCheckLeaks, TheCheckFindsTheValueAndTheExportHoldsNoneOfIt) {
  // The PDF is built, written and re-extracted, so the check sees exactly the bytes the fixture
  // produced.
  const Source in = source_of(page_pdf(GetParam().add));
  const ExportSource source = in.source();
  // Guards against a fixture that plants nothing qpdf can read; without it the later export
  // assertions could pass with nothing to remove.
  ASSERT_FALSE(leftovers(in.bytes, source).objects.empty()) << "the fixture holds the name";

  // The source bytes are checked as if they were the export, which must fail.
  ExportedFile unchanged;
  unchanged.bytes = in.bytes;
  const ExportQuality leaking = check_export(source, ExportFormat::Pdf, unchanged);
  EXPECT_FALSE(leaking.verified());
  EXPECT_TRUE(names(leaking, GetParam().part)) << joined(leaking.unresolved_surfaces);

  // export_document runs on the same source, and its output is read by leftovers independently of
  // check_export.
  const ExportedFile file = export_document(source, ExportFormat::Pdf);
  const Leftovers left = leftovers(file.bytes, source);
  // Only the first offending object number is printed.
  EXPECT_TRUE(left.objects.empty()) << "object " << (left.objects.empty() ? 0 : left.objects.front());
  EXPECT_FALSE(left.code);
  const ExportQuality quality = check_export(source, ExportFormat::Pdf, file);
  EXPECT_TRUE(quality.verified()) << joined(quality.unresolved_surfaces);
}

// Each row plants the name where a reader can reach it outside plain page text: link targets,
// actions, destinations, patterns and forms, names and keys, metadata, marked content, the
// structure tree and the trailer; the last argument labels each test by its row name.
INSTANTIATE_TEST_SUITE_P(
    Rows, PdfCheckLeaks,
    ::testing::Values(
        LeakCase{"LinkTargetWithTheFamilyName",
                 [](QPDF& q, QPDFObjectHandle page, QPDFObjectHandle) {
                   // Only the family name sits in the link query, so the check has to match a part
                   // of the name.
                   add_annotation(page, link(q, "/A << /S /URI /URI (https://example.org/profil?user=Zimtschnecke) >>"));
                 },
                 "page 1"},
        LeakCase{"PercentEncodedLinkTarget",
                 [](QPDF& q, QPDFObjectHandle page, QPDFObjectHandle) {
                   // Part of the family name is percent-encoded in the query, so only a reading
                   // that decodes the URI matches.
                   add_annotation(page, link(q, "/A << /S /URI /URI (https://example.org/profil?user=%5Aimtschnecke) >>"));
                 },
                 "page 1"},
        LeakCase{"FlateScriptOpeningTheDocument",
                 [](QPDF& q, QPDFObjectHandle, QPDFObjectHandle) {
                   // The script is stored deflated and written with qpdf_dl_none, so it stays
                   // compressed in the file and only a decoding reader sees the name.
                   QPDFObjectHandle script = q.newStream();
                   script.replaceStreamData(testing::deflated("app.launchURL('https://example.org/?u=Zimtschnecke');"),
                                            QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());
                   QPDFObjectHandle action = QPDFObjectHandle::parse("<< /S /JavaScript >>");
                   action.replaceKey("/JS", script);
                   // The script runs on opening; the action dictionary is direct inside the
                   // catalog.
                   q.getRoot().replaceKey("/OpenAction", action);
                 },
                 "PDF objects"},
        LeakCase{"ScriptNameTreeAndFieldTrigger",
                 [](QPDF& q, QPDFObjectHandle page, QPDFObjectHandle) {
                   // Two script places at once: the document-level JavaScript name tree and an
                   // annotation's additional action /E.
                   q.getRoot().replaceKey("/Names", QPDFObjectHandle::parse(
                       "<< /JavaScript << /Names [(start) << /S /JavaScript "
                       "/JS (app.alert\\('Zimtschnecke'\\);) >>] >> >>"));
                   add_annotation(page, link(q, "/AA << /E << /S /JavaScript /JS (app.alert\\('Zimtschnecke'\\);) >> >>"));
                 },
                 "PDF objects"},
        LeakCase{"LaunchAction",
                 [](QPDF& q, QPDFObjectHandle page, QPDFObjectHandle) {
                   // A launch action whose file name holds the family name; leftovers also flags
                   // /Launch itself in the export.
                   add_annotation(page, link(q, "/A << /S /Launch /F (Zimtschnecke.exe) >>"));
                 },
                 "page 1"},
        LeakCase{"EscapedNameAsADestination",
                 [](QPDF& q, QPDFObjectHandle page, QPDFObjectHandle) {
                   // A destination given as a name with a #-escape inside it, so the name reads
                   // whole only once it is unescaped.
                   add_annotation(page, link(q, "/Dest /Anna#20Zimtschnecke"));
                 },
                 "page 1"},
        LeakCase{"NamedDestinationInDests",
                 [](QPDF& q, QPDFObjectHandle page, QPDFObjectHandle) {
                   // The catalog's /Dests dictionary, keyed by the family name, points at page 1
                   // with /Fit.
                   QPDFObjectHandle dests = QPDFObjectHandle::newDictionary();
                   QPDFObjectHandle target = QPDFObjectHandle::parse("[null /Fit]");
                   // The page object replaces the null placeholder so that the destination
                   // resolves.
                   target.setArrayItem(0, page);
                   dests.replaceKey("/Zimtschnecke", target);
                   q.getRoot().replaceKey("/Dests", q.makeIndirectObject(dests));
                   add_annotation(page, link(q, "/Dest /Zimtschnecke"));
                 },
                 "PDF objects"},
        LeakCase{"NamedDestinationInTheNameTree",
                 [](QPDF& q, QPDFObjectHandle page, QPDFObjectHandle) {
                   QPDFObjectHandle target = QPDFObjectHandle::parse("[null /Fit]");
                   target.setArrayItem(0, page);
                   // The name tree holds the full name as a string key, followed by its
                   // destination array appended on the next line.
                   QPDFObjectHandle names = QPDFObjectHandle::parse("<< /Dests << /Names [(Anna Zimtschnecke)] >> >>");
                   names.getKey("/Dests").getKey("/Names").appendItem(target);
                   q.getRoot().replaceKey("/Names", names);
                   // The link refers to the named destination by the same string through a GoTo
                   // action.
                   add_annotation(page, link(q, "/A << /S /GoTo /D (Anna Zimtschnecke) >>"));
                 },
                 "PDF objects"},
        LeakCase{"TilingPatternDrawingTheName",
                 [](QPDF& q, QPDFObjectHandle page, QPDFObjectHandle font) {
                   // The name appears only in the pattern cell's content stream, not in the page's
                   // own content.
                   fill_with_pattern(q, page, font, "BT /F1 10 Tf 0 5 Td (Anna Zimtschnecke) Tj ET");
                 },
                 "PDF drawings"},
        LeakCase{"OctalEscapesInAPattern",
                 [](QPDF& q, QPDFObjectHandle page, QPDFObjectHandle font) {
                   // An octal escape stands in for one letter, so the name reads whole only once
                   // the string is decoded.
                   fill_with_pattern(q, page, font, "BT /F1 10 Tf 0 5 Td (Anna Zimtschn\\145cke) Tj ET");
                 },
                 "PDF drawings"},
        LeakCase{"PostScriptXObject",
                 [](QPDF& q, QPDFObjectHandle page, QPDFObjectHandle font) {
                   // A PostScript XObject (/Subtype /PS) drawn by Do, whose content is PostScript
                   // rather than PDF operators.
                   QPDFObjectHandle ps = drawing(q, "<< /Type /XObject /Subtype /PS >>", "(Anna Zimtschnecke) show", font);
                   page.getKey("/Resources").getKey("/XObject").replaceKey("/Ps1", ps);
                   append_content(q, page, "/Ps1 Do\n");
                 },
                 "page 1"},
        LeakCase{"FormWithADamagedSubtype",
                 [](QPDF& q, QPDFObjectHandle page, QPDFObjectHandle font) {
                   // The subtype /Frm is not /Form, yet the page still calls the stream with Do.
                   QPDFObjectHandle form = drawing(q, "<< /Type /XObject /Subtype /Frm /BBox [0 0 300 50] >>",
                                                   "BT /F1 12 Tf 0 10 Td (Anna Zimtschnecke) Tj ET", font);
                   page.getKey("/Resources").getKey("/XObject").replaceKey("/Fx", form);
                   append_content(q, page, "q 1 0 0 1 72 500 cm /Fx Do Q\n");
                 },
                 "page 1"},
        LeakCase{"HexStringInAFormNotDrawn",
                 [](QPDF& q, QPDFObjectHandle page, QPDFObjectHandle font) {
                   // The text is a hex string, and the form sits in the resources but is never
                   // drawn by the page content.
                   QPDFObjectHandle form = drawing(q, "<< /Type /XObject /Subtype /Form /BBox [0 0 300 50] >>",
                                                   "BT /F1 12 Tf 0 10 Td <416E6E61205A696D747363686E65636B65> Tj ET", font);
                   page.getKey("/Resources").getKey("/XObject").replaceKey("/Fx", form);
                 },
                 "page 1"},
        LeakCase{"FontSlotHoldingAnXObject",
                 [](QPDF& q, QPDFObjectHandle page, QPDFObjectHandle font) {
                   QPDFObjectHandle form = drawing(q, "<< /Type /XObject /Subtype /Form /BBox [0 0 300 50] >>",
                                                   "BT /F1 12 Tf 0 10 Td (Anna Zimtschnecke) Tj ET", font);
                   // A form stream sits under /Font /F2, where a reader expects a font dictionary;
                   // nothing draws it.
                   page.getKey("/Resources").getKey("/Font").replaceKey("/F2", form);
                 },
                 "PDF drawings"},
        LeakCase{"LinkToTheJoinedName",
                 [](QPDF& q, QPDFObjectHandle page, QPDFObjectHandle) {
                   // Given name and family name joined without a space.
                   add_annotation(page, link(q, "/A << /S /URI /URI (https://example.org/u/AnnaZimtschnecke) >>"));
                 },
                 "page 1"},
        LeakCase{"LinkToTheJoinedNameInLowerCase",
                 [](QPDF& q, QPDFObjectHandle page, QPDFObjectHandle) {
                   // The joined name in lower case, so matching has to ignore case.
                   add_annotation(page, link(q, "/A << /S /URI /URI (https://example.org/annazimtschnecke) >>"));
                 },
                 "page 1"},
        LeakCase{"DictionaryKeyNamedAfterThePerson",
                 [](QPDF& q, QPDFObjectHandle, QPDFObjectHandle) {
                   // The family name is a dictionary key, not a value.
                   q.getRoot().replaceKey("/PieceInfo", QPDFObjectHandle::parse(
                       "<< /Zimtschnecke << /LastModified (D:20260101) >> >>"));
                 },
                 "PDF objects"},
        LeakCase{"NameObjectJoinedInUpperCase",
                 [](QPDF& q, QPDFObjectHandle, QPDFObjectHandle) {
                   // The joined name in upper case, as a role map key.
                   q.getRoot().replaceKey("/StructTreeRoot", q.makeIndirectObject(QPDFObjectHandle::parse(
                       "<< /Type /StructTreeRoot /RoleMap << /ANNAZIMTSCHNECKE /P >> >>")));
                 },
                 "PDF objects"},
        LeakCase{"EscapedResourceNameTheContentUses",
                 [](QPDF& q, QPDFObjectHandle page, QPDFObjectHandle font) {
                   // The font is registered under the family name, and the content selects it with
                   // a #-escaped spelling of that same key.
                   page.getKey("/Resources").getKey("/Font").replaceKey("/Zimtschnecke", font);
                   append_content(q, page, "BT /Zimt#73chnecke 10 Tf 72 600 Td (Seite 1) Tj ET\n");
                 },
                 "page 1"},
        LeakCase{"XmpInUtf16",
                 [](QPDF& q, QPDFObjectHandle, QPDFObjectHandle) {
                   // The XMP packet is UTF-16BE with a mark, so a byte-level search in UTF-8
                   // misses it.
                   set_metadata(q, utf16be_with_mark(xmp("Anna Zimtschnecke")));
                 },
                 "PDF properties"},
        LeakCase{"XmpWithACharacterReference",
                 [](QPDF& q, QPDFObjectHandle, QPDFObjectHandle) { set_metadata(q, xmp("Anna Zimt&#115;chnecke")); },
                 "PDF properties"},
        LeakCase{"AltTextAsUtf16HexInMarkedContent",
                 [](QPDF& q, QPDFObjectHandle page, QPDFObjectHandle) {
                   // Alt text in a marked-content property list, written as UTF-16 hex with a byte
                   // order mark.
                   append_content(q, page,
                                  "/Figure << /Alt <FEFF0041006E006E00610020005A0069006D0074007300630068006E00650063006B0065> >> "
                                  "BDC 72 500 100 50 re f EMC\n");
                 },
                 "page 1"},
        LeakCase{"ExpansionOfAnAbbreviation",
                 [](QPDF& q, QPDFObjectHandle page, QPDFObjectHandle) {
                   // The page shows only an abbreviation; the full family name is in the span's /E
                   // expansion.
                   append_content(q, page, "/Span << /E (Zimtschnecke) >> BDC BT /F1 12 Tf 72 650 Td (Z.) Tj ET EMC\n");
                 },
                 "page 1"},
        LeakCase{"StructureTreeStrings",
                 [](QPDF& q, QPDFObjectHandle, QPDFObjectHandle) {
                   // ActualText as a literal string and Alt as UTF-16 hex, both in a direct
                   // structure element under the root.
                   q.getRoot().replaceKey("/StructTreeRoot", q.makeIndirectObject(QPDFObjectHandle::parse(
                       "<< /Type /StructTreeRoot /K << /S /Figure /ActualText (Anna Zimtschnecke) "
                       "/Alt <FEFF005A0069006D0074007300630068006E00650063006B0065> >> >>")));
                 },
                 "PDF objects"},
        LeakCase{"TrailerId",
                 [](QPDF& q, QPDFObjectHandle, QPDFObjectHandle) {
                   // Both halves of the file identifier are the family name.
                   q.getTrailer().replaceKey("/ID", QPDFObjectHandle::parse("[(Zimtschnecke) (Zimtschnecke)]"));
                 },
                 "PDF objects"},
        LeakCase{"TrailerKeyNamedAfterThePerson",
                 [](QPDF& q, QPDFObjectHandle, QPDFObjectHandle) {
                   // A trailer key shaped like a subset font name carries the joined name.
                   q.getTrailer().replaceKey("/ABCDEF+AnnaZimtschnecke-Bold", QPDFObjectHandle::newInteger(32));
                 },
                 "PDF objects"},
        LeakCase{"XfaScript",
                 [](QPDF& q, QPDFObjectHandle, QPDFObjectHandle) {
                   // The XFA template is a stream appended after its packet name in /XFA, and it
                   // holds a script.
                   QPDFObjectHandle xfa = q.newStream(
                       "<template><subform><script>app.alert('Zimtschnecke');</script></subform></template>");
                   QPDFObjectHandle form = QPDFObjectHandle::parse("<< /Fields [] /XFA [(template)] >>");
                   form.getKey("/XFA").appendItem(xfa);
                   q.getRoot().replaceKey("/AcroForm", q.makeIndirectObject(form));
                 },
                 "PDF objects"},
        LeakCase{"FormDrawnAndKeptInPieceInfo",
                 [](QPDF& q, QPDFObjectHandle page, QPDFObjectHandle font) {
                   // The same form is drawn on the page and also kept under /PieceInfo /Vx
                   // /Private, so it is reachable twice; the expected surface is page 1 because
                   // the page draws it.
                   QPDFObjectHandle form = drawing(q, "<< /Type /XObject /Subtype /Form /BBox [0 0 300 50] >>",
                                                   "BT /F1 12 Tf 0 10 Td (Brief an Anna Zimtschnecke) Tj ET", font);
                   page.getKey("/Resources").getKey("/XObject").replaceKey("/Fm", form);
                   append_content(q, page, "q 1 0 0 1 72 600 cm /Fm Do Q\n");
                   QPDFObjectHandle piece = QPDFObjectHandle::parse("<< /Vx << /LastModified (D:20260101) >> >>");
                   piece.getKey("/Vx").replaceKey("/Private", form);
                   q.getRoot().replaceKey("/PieceInfo", piece);
                 },
                 "page 1"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- hiding places: what a reader sees only through a font, a name
// table, an on-state, a comment, or with invisible marks taken out ----

// The text as a person reads it: zero-width characters, UTF-16 language
// escapes, XML comments, CDATA markers and tags taken out.
std::string as_read(const std::string& text) {
  // UTF-8 encodings of invisible marks and the byte order mark; each is skipped wherever it
  // starts.
  static const std::vector<std::string> kInvisible = {"\xE2\x80\x8B", "\xE2\x80\x8C", "\xE2\x80\x8D", "\xE2\x81\xA0",
                                                      "\xC2\xAD", "\xEF\xBB\xBF"};
  std::string out;
  // Single pass: each step skips a mark, an escape run, a tag or a CDATA end, or copies one byte.
  for (std::size_t i = 0; i < text.size();) {
    bool skipped = false;
    for (const std::string& mark : kInvisible) {
      if (text.compare(i, mark.size(), mark) == 0) {
        i += mark.size();
        skipped = true;
        break;
      }
    }
    if (skipped) continue;
    if (text[i] == '\x1B') {
      const std::size_t end = text.find('\x1B', i + 1);
      // An ESC with a closing ESC at most 9 bytes later drops the whole run: "Zi\x1Bde\x1Bmt" has
      // its closing ESC 3 bytes on and reads "Zimt"; a lone ESC, or one whose partner lies farther
      // on, drops only itself.
      i = end == std::string::npos || end - i > 9 ? i + 1 : end + 1;
    } else if (text[i] == '<' && i + 1 < text.size() && (std::isalpha(static_cast<unsigned char>(text[i + 1])) ||
                                                         text[i + 1] == '/' || text[i + 1] == '!')) {
      // A '<' followed by a letter, '/' or '!' opens a tag, comment or CDATA opener, which is
      // dropped up to the next '>'; "a < b" keeps its '<' because a space follows, and an unclosed
      // one drops only the '<'.
      const std::size_t end = text.find('>', i);
      i = end == std::string::npos ? i + 1 : end + 1;
    } else if (text.compare(i, 3, "]]>") == 0) {
      // A stray CDATA end is dropped as a whole.
      i += 3;
    } else {
      out += text[i++];
    }
  }
  return out;
}

// The string of two-byte codes 1, 2, ... for each letter of the name in
// order of first use ("Anna" -> 0001 0002 0002 0003), and its ToUnicode CMap.
struct Coded {
  std::string codes, cmap;
};

// Assigns codes by first appearance; for kName the 13 distinct characters, space included, give 13
// bfchar entries, and its 17 characters give 34 code bytes.
Coded coded_name(const std::string& name) {
  Coded out;
  std::string letters;
  std::string entries;
  for (const char c : name) {
    std::size_t at = letters.find(c);
    if (at == std::string::npos) {
      at = letters.size();
      letters += c;
      char entry[32];
      // Each new character adds one bfchar line mapping its code to its byte value as a code
      // point, e.g. <0001> <0041> for 'A'.
      std::snprintf(entry, sizeof entry, "<%04zX> <%04X>\n", at + 1, static_cast<unsigned char>(c));
      entries += entry;
    }
    // Codes are two bytes, a zero and then at+1, so the scheme holds for up to 255 distinct
    // characters.
    out.codes += '\0';
    out.codes += static_cast<char>(at + 1);
  }
  // The CMap declares the whole two-byte codespace, matching the two-byte codes Identity-H uses.
  out.cmap = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Adobe-Identity-UCS def "
             "1 begincodespacerange <0000> <FFFF> endcodespacerange " +
             std::to_string(letters.size()) + " beginbfchar\n" + entries + "endbfchar endcmap CMapName currentdict /CMap defineresource pop end end";
  return out;
}

// Upper-case hex, two digits per byte, for writing codes as a PDF hex string: the bytes 00 01 give
// "0001".
std::string hex_of(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (const char c : bytes) {
    out += digits[static_cast<unsigned char>(c) >> 4];
    out += digits[static_cast<unsigned char>(c) & 0x0F];
  }
  return out;
}

// A TrueType font program of a name table alone whose copyright names `who`.
std::string font_program_naming(const std::string& who) {
  std::string text;
  for (const char c : "Copyright " + who) {
    text += '\0';
    text += c;
  }
  // Big-endian 16-bit and 32-bit writers; u32 is built from two u16 halves.
  auto u16 = [](int v) { return std::string{static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)}; };
  auto u32 = [&](long v) { return u16(static_cast<int>(v >> 16)) + u16(static_cast<int>(v & 0xFFFF)); };
  // The name table: format 0, one record, strings at offset 18 (6 header bytes plus one 12-byte
  // record), then platform 3, encoding 1, a language, name ID 0, the string length and string
  // offset 0.
  const std::string name = u16(0) + u16(1) + u16(18) + u16(3) + u16(1) + u16(0x409) + u16(0) +
                           u16(static_cast<int>(text.size())) + u16(0) + text;
  // The offset table: version 0x00010000, one table, searchRange 16 and two zero fields, then one
  // 16-byte record for "name" with checksum 0, offset 28 (12 + 16) and the table length.
  return u32(0x00010000) + u16(1) + u16(16) + u16(0) + u16(0) + "name" + u32(0) + u32(28) +
         u32(static_cast<long>(name.size())) + name;
}

// The font is made indirect and placed under `key` in the page's font resources, replacing any
// entry with that key.
void add_font(QPDF& q, QPDFObjectHandle page, const std::string& key, QPDFObjectHandle font) {
  page.getKey("/Resources").getKey("/Font").replaceKey(key, q.makeIndirectObject(font));
}

// Like LeakCase, but some hiding places are expected to survive the export, and those rows name
// where.
struct HidingCase {
  const char* name;
  Addition add;
  const char* part;           // where the check finds the name in the source as it stands
  const char* exported_part;  // where it still finds it in the export (nullptr: nowhere, and the export holds none of it)
};

// A part named as expected: exactly, or by its end when it starts with "...".
bool names_part(const ExportQuality& quality, const std::string& part) {
  // A part without the leading "..." must match exactly; rfind at position 0 tests for the prefix.
  if (part.rfind("...", 0) != 0) return names(quality, part);
  const std::string end = part.substr(3);
  return std::any_of(quality.unresolved_surfaces.begin(), quality.unresolved_surfaces.end(), [&](const std::string& p) {
    // Suffix match: "...(font program)" accepts any surface ending in "(font program)", whatever
    // comes before it.
    return p.size() >= end.size() && p.compare(p.size() - end.size(), end.size(), end) == 0;
  });
}

class PdfHidingPlaces : public ::testing::TestWithParam<HidingCase> {};

// The source as it stands is never verified and the part holding the name
// is named; the export either holds the name in no decoded form, read as a
// person reads it, and is verified, or is unverified and names the part that still holds it.
TEST_P(PdfHidingPlaces, TheCheckFindsTheNameAndTheExportLosesItOrNamesThePart) {
  const HidingCase& row = GetParam();
  const Source in = source_of(page_pdf(row.add));
  const ExportSource source = in.source();

  ExportedFile unchanged;
  unchanged.bytes = in.bytes;
  // The unchanged source must fail and name the row's part, matched by names_part.
  const ExportQuality leaking = check_export(source, ExportFormat::Pdf, unchanged);
  EXPECT_FALSE(leaking.verified());
  EXPECT_TRUE(names_part(leaking, row.part)) << joined(leaking.unresolved_surfaces);

  const ExportedFile file = export_document(source, ExportFormat::Pdf);
  const ExportQuality quality = check_export(source, ExportFormat::Pdf, file);
  // A row with exported_part expects the export still unverified with that part named, and skips
  // the object scan below.
  if (row.exported_part) {
    EXPECT_FALSE(quality.verified());
    EXPECT_TRUE(names_part(quality, row.exported_part)) << joined(quality.unresolved_surfaces);
    return;
  }
  EXPECT_TRUE(quality.verified()) << joined(quality.unresolved_surfaces);
  // Otherwise the export must verify and, read object by object with qpdf, hold the value neither
  // decoded nor after as_read strips invisible marks, escapes and tags.
  const OriginalValues values(link_target_values(source));
  QPDF q;
  q.setSuppressWarnings(true);
  q.processMemoryFile("export", file.bytes.data(), file.bytes.size());
  std::vector<QPDFObjectHandle> objects = q.getAllObjects();
  // The trailer is added as in leftovers, since getAllObjects leaves it out.
  objects.push_back(q.getTrailer());
  for (QPDFObjectHandle object : objects) {
    std::string text;
    object_text(object, text);
    EXPECT_FALSE(values.found_in(text) || values.found_in(as_read(text))) << "object " << object.getObjectID();
  }
}

// Built once from kName and used by the Identity-H row for both its codes and its ToUnicode
// stream.
const Coded kCodedName = coded_name(kName);

// The name drawn glyph by glyph, each `per_object` letters of a word a
// text object of their own set by its own text matrix, along a baseline
// turned by `degrees`.
std::string name_by_glyphs(double degrees, std::size_t per_object = 1) {
  // Degrees to radians; the text matrix below rotates by this angle as [cos sin -sin cos].
  const double turn = degrees * 3.14159265358979 / 180.0;
  const double cosine = std::cos(turn), sine = std::sin(turn);
  const std::string name(kName);
  std::string content;
  // Walks the name taking up to per_object letters, never across a space; a space gives n == 0 and
  // is stepped over.
  for (std::size_t i = 0; i < name.size();) {
    std::size_t n = 0;
    while (n < per_object && i + n < name.size() && name[i + n] != ' ') ++n;
    if (n == 0) {
      ++i;
      continue;
    }
    // Each chunk starts 7 units per character index along the baseline, so spaces still leave a
    // gap: at 30 degrees, 'Z' at index 5 sits 35 units on, at x 150 + 35 × 0.866 ≈ 180.31 and y
    // 400 + 17.5 = 417.50.
    const double along = 7.0 * static_cast<double>(i);
    char line[160];
    // %.*s prints exactly n letters from position i; with per_object 2 the name gives 8 text
    // objects, "An" and "na" and then six pairs of the family name.
    std::snprintf(line, sizeof line, "BT /F1 12 Tf %.4f %.4f %.4f %.4f %.2f %.2f Tm (%.*s) Tj ET\n", cosine, sine, -sine, cosine,
                  150 + along * cosine, 400 + along * sine, static_cast<int>(n), name.data() + i);
    content += line;
    i += n;
  }
  return content;
}

// The name drawn one Tj per letter along a line, each moved on by Td.
std::string name_one_show_per_letter() {
  // All letters share one text object; each Td moves the line start 7 units right of the previous
  // one.
  std::string content = "BT /F1 12 Tf 72 500 Td ";
  for (const char c : std::string(kName)) {
    // The space gets no show but still a Td, so a 7-unit gap stands between the given name and the
    // family name.
    if (c != ' ') content += std::string("(") + c + ") Tj ";
    content += "7 0 Td ";
  }
  return content + "ET\n";
}

// Rows with exported_part nullptr expect the export to lose the name; the others expect the check
// to keep naming the part where it survives, such as a font program's name table, text placed off
// the page or crop box, and letters drawn apart.
INSTANTIATE_TEST_SUITE_P(
    Rows, PdfHidingPlaces,
    ::testing::Values(
        HidingCase{"FontNamedAfterThePerson",
                   [](QPDF& q, QPDFObjectHandle page, QPDFObjectHandle) {
                     // A font whose BaseFont and FontName hold the joined name after a
                     // subset-style prefix; it sits in the resources but no text uses it.
                     QPDFObjectHandle font = QPDFObjectHandle::parse(
                         "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+AnnaZimtschnecke-Bold /FirstChar 32 "
                         "/LastChar 32 /Widths [250] /Encoding /WinAnsiEncoding >>");
                     font.replaceKey("/FontDescriptor", q.makeIndirectObject(QPDFObjectHandle::parse(
                         "<< /Type /FontDescriptor /FontName /ABCDEF+AnnaZimtschnecke-Bold /Flags 32 "
                         "/FontBBox [0 0 1000 1000] /ItalicAngle 0 /Ascent 900 /Descent -200 /CapHeight 700 /StemV 80 >>")));
                     add_font(q, page, "/F2", font);
                   },
                   "PDF objects", nullptr},
        HidingCase{"NameTableOfTheFontProgram",
                   [](QPDF& q, QPDFObjectHandle page, QPDFObjectHandle) {
                     // The descriptor's own name is neutral; the name is only inside the embedded
                     // font program's name table under /FontFile2.
                     QPDFObjectHandle descriptor = QPDFObjectHandle::parse(
                         "<< /Type /FontDescriptor /FontName /Schrift /Flags 32 /FontBBox [0 0 1000 1000] "
                         "/ItalicAngle 0 /Ascent 900 /Descent -200 /CapHeight 700 /StemV 80 >>");
                     descriptor.replaceKey("/FontFile2", q.newStream(font_program_naming(kName)));
                     QPDFObjectHandle font = QPDFObjectHandle::parse(
                         "<< /Type /Font /Subtype /TrueType /BaseFont /Schrift /FirstChar 32 /LastChar 32 "
                         "/Widths [250] /Encoding /WinAnsiEncoding >>");
                     font.replaceKey("/FontDescriptor", q.makeIndirectObject(descriptor));
                     add_font(q, page, "/F2", font);
                   },
                   "...(font program)", "...(font program)"},
        HidingCase{"CheckBoxAndRadioButtonOnStates",
                   [](QPDF& q, QPDFObjectHandle page, QPDFObjectHandle) {
                     // On and off appearances for the button: on fills a blue square, off is
                     // empty.
                     QPDFObjectHandle on = q.newStream("0 0 1 rg 0 0 10 10 re f");
                     QPDFObjectHandle off = q.newStream("");
                     for (QPDFObjectHandle form : {on, off}) {
                       form.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
                       form.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
                       form.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 10 10]"));
                     }
                     // The field's value, its appearance state and the state keys of its
                     // appearance dictionaries are all the joined name, and /Opt holds the full
                     // name.
                     QPDFObjectHandle box = q.makeIndirectObject(QPDFObjectHandle::parse(
                         "<< /Type /Annot /Subtype /Widget /FT /Btn /T (Ankreuzen) /Rect [72 400 82 410] "
                         "/V /AnnaZimtschnecke /AS /AnnaZimtschnecke /Opt [(Anna Zimtschnecke)] "
                         "/AP << /N << >> /D << >> >> >>"));
                     // Normal and down appearances both get the on state under the name and the
                     // off state under /Off.
                     for (const char* kind : {"/N", "/D"}) {
                       box.getKey("/AP").getKey(kind).replaceKey("/AnnaZimtschnecke", on);
                       box.getKey("/AP").getKey(kind).replaceKey("/Off", off);
                     }
                     add_annotation(page, box);
                     // The widget is also the only field of the AcroForm.
                     QPDFObjectHandle form = QPDFObjectHandle::parse("<< /Fields [] >>");
                     form.getKey("/Fields").appendItem(box);
                     q.getRoot().replaceKey("/AcroForm", form);
                   },
                   "page 1", nullptr},
        HidingCase{"IdentityHTextOutsideThePage",
                   [](QPDF& q, QPDFObjectHandle page, QPDFObjectHandle) {
                     // A Type0 font with Identity-H whose ToUnicode map turns the two-byte codes
                     // into letters; no font program is embedded.
                     QPDFObjectHandle font = QPDFObjectHandle::parse(
                         "<< /Type /Font /Subtype /Type0 /BaseFont /Schrift /Encoding /Identity-H "
                         "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Schrift "
                         "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /DW 500 >>] >>");
                     font.replaceKey("/ToUnicode", q.newStream(kCodedName.cmap));
                     add_font(q, page, "/F2", font);
                     // The coded name is drawn at -900 -900 from the line start, outside the page,
                     // and is readable only through the ToUnicode map.
                     append_content(q, page, "BT /F2 12 Tf -900 -900 Td <" + hex_of(kCodedName.codes) + "> Tj ET\n");
                   },
                   "page 1", "page 1"},
        HidingCase{"DifferencesRecodeLettersOutsideTheCropBox",
                   [](QPDF& q, QPDFObjectHandle page, QPDFObjectHandle) {
                     // A /Differences array renames glyphs from code 97 on, so the lowercase
                     // string shown reads as other letters through those glyph names.
                     add_font(q, page, "/F3", QPDFObjectHandle::parse(
                         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /BaseEncoding "
                         "/WinAnsiEncoding /Differences [97 /A /n /n /a /space /Z /i /m /t /s /c /h /n /e /c /k /e] >> >>"));
                     // The crop box ends at 740 and the text sits at 760, outside the visible
                     // area.
                     page.replaceKey("/CropBox", QPDFObjectHandle::parse("[0 0 612 740]"));
                     append_content(q, page, "BT /F3 12 Tf 72 760 Td (abcdefghijklmnopq) Tj ET\n");
                   },
                   "page 1", "page 1"},
        HidingCase{"CommentInThePageContent",
                   [](QPDF& q, QPDFObjectHandle page, QPDFObjectHandle) {
                     // A PDF comment in the content stream: readers skip it, but its bytes hold
                     // the name.
                     append_content(q, page, "% drawn for Anna Zimtschnecke\n0 0 1 rg 72 300 10 10 re f\n");
                   },
                   "page 1", nullptr},
        HidingCase{"BareWordInThePageContent",
                   [](QPDF& q, QPDFObjectHandle page, QPDFObjectHandle) {
                     // BX and EX bracket operators a reader may ignore; between them is a bare
                     // word carrying the joined name.
                     append_content(q, page, "BX AnnaZimtschnecke EX 0 0 1 rg 72 300 10 10 re f\n");
                   },
                   "page 1", nullptr},
        HidingCase{"FormWithoutResourcesDrawingTheName",
                   [](QPDF& q, QPDFObjectHandle page, QPDFObjectHandle) {
                     // Unlike drawing(), this form gets no /Resources, so /F1 can resolve only
                     // through the page's resources.
                     QPDFObjectHandle form = q.newStream("BT /F1 12 Tf 0 10 Td (Brief an Anna Zimtschnecke) Tj ET");
                     form.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
                     form.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
                     form.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 300 50]"));
                     page.getKey("/Resources").getKey("/XObject").replaceKey("/Fx", form);
                     append_content(q, page, "q 1 0 0 1 72 500 cm /Fx Do Q\n");
                   },
                   "page 1", nullptr},
        HidingCase{"NameTurnedThirtyDegreesGlyphByGlyph",
                   [](QPDF& q, QPDFObjectHandle page, QPDFObjectHandle) { append_content(q, page, name_by_glyphs(30)); },
                   "page 1", "page 1"},
        HidingCase{"NameTurnedThirtyDegreesTwoGlyphsPerTextObject",
                   [](QPDF& q, QPDFObjectHandle page, QPDFObjectHandle) { append_content(q, page, name_by_glyphs(30, 2)); },
                   "page 1", "page 1"},
        HidingCase{"NameShownOneLetterPerShow",
                   [](QPDF& q, QPDFObjectHandle page, QPDFObjectHandle) { append_content(q, page, name_one_show_per_letter()); },
                   "page 1", "page 1"},
        HidingCase{"ZeroWidthSpaceInADocumentTitle",
                   [](QPDF& q, QPDFObjectHandle, QPDFObjectHandle) {
                     // The title has a zero-width space inside the family name, so only a reader
                     // that drops it sees the name whole.
                     QPDFObjectHandle info = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
                     info.replaceKey("/Title", QPDFObjectHandle::newUnicodeString("Brief an Anna Zimt\u200Bschnecke"));
                     q.getTrailer().replaceKey("/Info", info);
                   },
                   "PDF properties", nullptr},
        HidingCase{"LanguageEscapeInAUtf16Subject",
                   [](QPDF& q, QPDFObjectHandle, QPDFObjectHandle) {
                     // A UTF-16 subject with a language escape inside the name, read whole only
                     // once the escape is removed.
                     QPDFObjectHandle info = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
                     info.replaceKey("/Subject", QPDFObjectHandle::parse(
                         "<FEFF0041006E006E00610020005A0069001B6465001B006D0074007300630068006E00650063006B0065>"));
                     q.getTrailer().replaceKey("/Info", info);
                   },
                   "PDF properties", nullptr},
        HidingCase{"XmpSplitByAComment",
                   [](QPDF& q, QPDFObjectHandle, QPDFObjectHandle) { set_metadata(q, xmp("Anna Zimt<!-- x -->schnecke")); },
                   "PDF properties", nullptr},
        HidingCase{"XmpSplitByCdata",
                   [](QPDF& q, QPDFObjectHandle, QPDFObjectHandle) { set_metadata(q, xmp("Anna Zimt<![CDATA[schnecke]]>")); },
                   "PDF properties", nullptr},
        HidingCase{"RichTextSplitByTags",
                   [](QPDF& q, QPDFObjectHandle page, QPDFObjectHandle) {
                     // A FreeText annotation whose rich text splits the family name across two
                     // spans, so a tag sits between its halves.
                     add_annotation(page, q.makeIndirectObject(QPDFObjectHandle::parse(
                         "<< /Type /Annot /Subtype /FreeText /Rect [72 200 300 230] /DA (/Helv 10 Tf 0 g) /Contents (Notiz) "
                         "/RC (<body><p>An <span>Anna Zimt</span><span style=\"x\">schnecke</span></p></body>) >>")));
                   },
                   "page 1", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the readers the check sees hidden text through ----

TEST(PdfHiddenTextReaders, HiddenMarksGoAndTextWithoutThemStays) {
  // The text to clean and what without_unseen must return; nullopt means nothing was taken out.
  struct Row {
    std::string text;
    std::optional<std::string> plain;
  };
  // Rows cover plain text, zero-width and direction marks, language escapes, XML comments, CDATA
  // and tags; a lone '<' and '>' in prose are left alone.
  for (const Row& row : std::vector<Row>{
           {"Anna Zimtschnecke", std::nullopt},
           {"Zimt\u200Bschnecke \u202Eab\u202C", "Zimtschnecke ab"},
           {"Zi\x1B" "de\x1Bmt \x1B\xE6\x91\xA5\x1Bx", "Zimt x"},
           {"<li>Zimt<!-- a -->schnecke</li>", "Zimtschnecke"},
           {"<x>Zimt<![CDATA[schnecke]]></x>", "Zimtschnecke"},
           {"<p><span>Zimt</span><span a=\"1\">schnecke</span></p>", "Zimtschnecke"},
           {"a < b and c > d", std::nullopt},
           // A UTF-16 language escape with its country ("deDE"), read as UTF-8.
           {"Zimt\x1B\xE6\x91\xA5\xE4\x91\x85\x1Bschnecke", "Zimtschnecke"},
       }) {
    // With tags read away, without_unseen gives the plain text, or nullopt when there is nothing
    // unseen to remove.
    EXPECT_EQ(without_unseen(row.text), row.plain) << row.text;
  }
  // A rewrite keeps the tags and puts nothing where a comment or CDATA
  // marker stood; invisible characters go all the same.
  for (const Row& row : std::vector<Row>{
           {"<p><span>Zimt</span><!-- -->schnecke</p>", "<p><span>Zimt</span>schnecke</p>"},
           {"<x>Zimt<![CDATA[schnecke]]></x>", "<x>Zimtschnecke</x>"},
           {"<p>Zimt\u200B</p><p>schnecke</p>", "<p>Zimt</p><p>schnecke</p>"},
           {"<p>Zimt</p><p>schnecke</p>", std::nullopt},
       }) {
    // With false, tags stay and only comments, CDATA markers and invisible characters go; text
    // with none of them gives nullopt.
    EXPECT_EQ(without_unseen(row.text, false), row.plain) << row.text;
  }
}

TEST(PdfHiddenTextReaders, GlyphNamesAndToUnicodeReadAsText) {
  // Standard glyph names, uni followed by one or more four-digit groups, u followed by longer hex,
  // ligatures joined by underscores and suffixes after a dot all read as text; a surrogate code
  // and an unknown name give empty text.
  for (const auto& [name, text] : std::vector<std::pair<std::string, std::string>>{
           {"adieresis", "\u00e4"}, {"uni00FC", "\u00fc"}, {"uni00410042", "AB"}, {"u1F600", "\U0001F600"},
           {"f_i", "fi"}, {"a.sc", "a"}, {"uD800", ""}, {"g123", ""}, {"Euro", "\u20ac"}}) {
    EXPECT_EQ(glyph_name_text(name), text) << name;
  }
  // A CMap with both one-byte and two-byte codespaces, single mappings, and ranges given by a
  // start value and by an array.
  const auto map = ToUnicodeMap::parse(
      "2 begincodespacerange <00> <FF> <0000> <FFFF> endcodespacerange\n"
      "2 beginbfchar <01> <0041> <0002> <00E4> endbfchar\n"
      "2 beginbfrange <10> <12> <0061> <0020> <0021> [<0066> <006600690020>] endbfrange\n"
      "1 beginbfrange <1000> <2000> <4E00> endbfrange");
  ASSERT_TRUE(map.has_value());
  // text_of takes the code length in bytes and the code, so <01> and <0001> are looked up
  // separately.
  EXPECT_EQ(map->text_of(1, 0x01), "A");
  EXPECT_EQ(map->text_of(2, 0x0002), "\u00e4");
  // Range <10> <12> starting at 0061: 0x12 is 2 past the start, so 0x61 + 2 gives "c".
  EXPECT_EQ(map->text_of(1, 0x12), "c");
  // An array range takes the array entry at the offset: 0x21 is the second entry, "fi ".
  EXPECT_EQ(map->text_of(2, 0x0021), "fi ");
  // 0x1001 is one past 0x1000, so U+4E00 + 1 gives U+4E01; 0x2001 lies past the range end.
  EXPECT_EQ(map->text_of(2, 0x1001), "\u4e01");
  EXPECT_EQ(map->text_of(2, 0x2001), std::nullopt);
  // A CMap with no mappings gives no map at all.
  EXPECT_FALSE(ToUnicodeMap::parse("begincmap endcmap").has_value());
  // Codes written out of order, and one written twice: the first entry for
  // a code counts, as a reader takes it.
  const auto twice = ToUnicodeMap::parse(
      "3 beginbfchar <09> <0042> <01> <0041> <09> <005A> endbfchar\n"
      "1 beginbfrange <00> <02> <0078> endbfrange");
  ASSERT_TRUE(twice.has_value());
  // The bfchar for 0x09 written first wins over its later duplicate.
  EXPECT_EQ(twice->text_of(1, 0x09), "B");
  // 0x01 also lies in the range, but its bfchar is written earlier and wins.
  EXPECT_EQ(twice->text_of(1, 0x01), "A");
  EXPECT_EQ(twice->text_of(1, 0x00), "x");
  // 0x02 falls only in the range: 0x78 + 2 gives "z"; 0x05 lies outside both.
  EXPECT_EQ(twice->text_of(1, 0x02), "z");
  EXPECT_EQ(twice->text_of(1, 0x05), std::nullopt);
}

TEST(PdfHiddenTextReaders, FontProgramsGiveTheirNames) {
  // A CFF font: header, a name INDEX of one name, an empty top DICT INDEX
  // and a string INDEX of two strings.
  std::string cff = std::string("\x01\x00\x04\x01", 4) + std::string("\x00\x01\x01\x01\x05", 5) + "Zimt" +
                    std::string("\x00\x00", 2) + std::string("\x00\x02\x01\x01\x06\x0A", 6) + "Anna Zimt";
  // The name from the name INDEX is followed by a newline, and the strings of the string INDEX
  // appear as well.
  EXPECT_NE(font_program_names(cff).find("Zimt\n"), std::string::npos) << font_program_names(cff);
  EXPECT_NE(font_program_names(cff).find("Anna "), std::string::npos);
  EXPECT_NE(font_program_names(font_program_naming(kName)).find("Copyright Anna Zimtschnecke"), std::string::npos);
  const std::string type1 = "%!PS-AdobeFont-1.0: Zimt\n/FullName (Anna Zimtschnecke) readonly def\ncurrentfile eexec \x80\x81";
  // For a Type 1 program only the cleartext part before eexec is returned.
  EXPECT_EQ(font_program_names(type1), type1.substr(0, type1.find("eexec")));
  // Damaged: a table directory past the end is read as it stands.
  const std::string damaged = std::string("\x00\x01\x00\x00\x00\x09", 6) + "Anna Zimtschnecke";
  // Table data that cannot be read falls back to the whole input.
  EXPECT_EQ(font_program_names(damaged), damaged);
}

// ---- what is not written at all ----

// A form no page draws, XFA and the old /ID are gone from the export; the
// form fields and what the page draws stay.
TEST(PdfOutsideThePages, UndrawnFormsXfaAndTheOldIdAreNotWritten) {
  // One drawn and one undrawn form, an AcroForm with one text field and an XFA packet holding a
  // script, and a fixed /ID.
  const Source in = source_of(page_pdf([](QPDF& q, QPDFObjectHandle page, QPDFObjectHandle font) {
    QPDFObjectHandle drawn = drawing(q, "<< /Type /XObject /Subtype /Form /BBox [0 0 300 50] >>",
                                     "BT /F1 12 Tf 0 10 Td (Rezept) Tj ET", font);
    QPDFObjectHandle undrawn = drawing(q, "<< /Type /XObject /Subtype /Form /BBox [0 0 300 50] >>",
                                       "BT /F1 12 Tf 0 10 Td (Notiz) Tj ET", font);
    page.getKey("/Resources").getKey("/XObject").replaceKey("/Fd", drawn);
    page.getKey("/Resources").getKey("/XObject").replaceKey("/Fu", undrawn);
    append_content(q, page, "q 1 0 0 1 72 500 cm /Fd Do Q\n");
    QPDFObjectHandle field = q.makeIndirectObject(QPDFObjectHandle::parse("<< /FT /Tx /T (Feld) /V (frei) >>"));
    QPDFObjectHandle form = QPDFObjectHandle::parse("<< /Fields [] /XFA [(template)] >>");
    form.getKey("/Fields").appendItem(field);
    form.getKey("/XFA").appendItem(q.newStream("<template><script>app.alert(1);</script></template>"));
    q.getRoot().replaceKey("/AcroForm", form);
    q.getTrailer().replaceKey("/ID", QPDFObjectHandle::parse("[<00112233445566778899AABBCCDDEEFF> <00112233445566778899AABBCCDDEEFF>]"));
  }));
  const ExportedFile file = export_document(in.source(), ExportFormat::Pdf);
  QPDF out;
  out.processMemoryFile("export", file.bytes.data(), file.bytes.size());
  QPDFObjectHandle page = out.getAllPages().front();
  QPDFObjectHandle xobjects = page.getKey("/Resources").getKey("/XObject");
  EXPECT_TRUE(xobjects.hasKey("/Fd"));
  // Only the form the content calls with Do stays in the page resources.
  EXPECT_FALSE(xobjects.hasKey("/Fu"));
  // No stream anywhere in the export holds the undrawn form's text.
  for (QPDFObjectHandle object : out.getAllObjects()) {
    EXPECT_FALSE(object.isStream() && stream_text(object).find("Notiz") != std::string::npos) << object.getObjectID();
  }
  QPDFObjectHandle form = out.getRoot().getKey("/AcroForm");
  EXPECT_FALSE(form.hasKey("/XFA"));
  // The one text field stays.
  EXPECT_EQ(form.getKey("/Fields").getArrayNItems(), 1);
  QPDFObjectHandle id = out.getTrailer().getKey("/ID");
  ASSERT_TRUE(id.isArray());
  // The export has an /ID, but its first half differs from the source's.
  EXPECT_NE(id.getArrayItem(0).getStringValue(), std::string("\x00\x11\x22\x33\x44\x55\x66\x77\x88\x99\xAA\xBB\xCC\xDD\xEE\xFF", 16));
}

// A value in a script written without spaces is found inside a run of it,
// and goes.
TEST(PdfOutsideThePages, AValueInsideARunOfChineseOrJapaneseIsFound) {
  // Four CJK characters, placed inside a longer run without spaces in the document subject.
  const std::string value = "\u5c71\u7530\u592a\u90ce";
  const Source in = source_of(page_pdf([&](QPDF& q, QPDFObjectHandle, QPDFObjectHandle) {
    QPDFObjectHandle info = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
    info.replaceKey("/Subject", QPDFObjectHandle::newUnicodeString("\u79c1\u306f" + value + "\u3067\u3059"));
    q.getTrailer().replaceKey("/Info", info);
  }));
  // Built by hand because the value is not in the page text, so the replacement has offsets 0 and
  // 0.
  ExportSource source{in.bytes, "source.pdf", "application/pdf", in.text, in.anonymized, {}};
  source.replacements.push_back({value, "[PERSON_1]", 0, 0, "PERSON"});
  ExportedFile unchanged;
  unchanged.bytes = in.bytes;
  const ExportQuality leaking = check_export(source, ExportFormat::Pdf, unchanged);
  EXPECT_FALSE(leaking.verified());
  EXPECT_TRUE(names(leaking, "PDF properties")) << joined(leaking.unresolved_surfaces);

  const ExportedFile file = export_document(source, ExportFormat::Pdf);
  EXPECT_TRUE(leftovers(file.bytes, source).objects.empty());
  const ExportQuality quality = check_export(source, ExportFormat::Pdf, file);
  EXPECT_TRUE(quality.verified()) << joined(quality.unresolved_surfaces);
}

// ---- bounded decoding ----

struct LimitRow {
  std::size_t file_size;
  std::size_t limit;
};

// The rows expect the limit to be 64 times the file size, held between 16 MiB and 1 GiB: 1 MiB
// gives 64 MiB, 10 MiB gives 640 MiB, 100 MiB hits the 1 GiB cap, and 0 or 2800 bytes get the
// floor.
TEST(PdfDecodeBudget, TheLimitFollowsTheFileSizeBetweenAFloorAndACap) {
  constexpr std::size_t MiB = 1024 * 1024;
  // SIZE_MAX / 2 would overflow if multiplied by 64, and it must still give the cap.
  for (const LimitRow& row : {LimitRow{0, 16 * MiB}, LimitRow{2800, 16 * MiB}, LimitRow{MiB, 64 * MiB},
                              LimitRow{10 * MiB, 640 * MiB}, LimitRow{100 * MiB, 1024 * MiB},
                              LimitRow{SIZE_MAX / 2, 1024 * MiB}}) {
    EXPECT_EQ(decode_limit(row.file_size), row.limit) << row.file_size;
  }
}

TEST(PdfDecodeBudget, StreamsDecodeWithinTheBudgetAndNotPastIt) {
  QPDF q;
  q.emptyPDF();
  // 3 MiB of a single byte value, deflated twice, so it compresses to very little.
  const std::string text(3 * 1024 * 1024, 'a');
  QPDFObjectHandle compressed = q.newStream();
  compressed.replaceStreamData(testing::deflated(testing::deflated(text)), QPDFObjectHandle::parse("[/FlateDecode /FlateDecode]"),
                               QPDFObjectHandle::newNull());
  QPDFObjectHandle unknown = q.newStream();
  unknown.replaceStreamData("xyz", QPDFObjectHandle::newName("/NoSuchDecode"), QPDFObjectHandle::newNull());
  QPDFObjectHandle damaged = q.newStream();
  damaged.replaceStreamData("not deflated at all", QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());

  DecodeBudget budget(0);  // the floor: 16 MiB
  // Five full decodes use 15 MiB of the 16 MiB budget, charged by the decoded text size.
  for (int i = 0; i < 5; ++i) {
    const auto data = bounded_stream_data(compressed, budget);
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(*data, text);
  }
  // The remaining budget is 16 MiB - 5 × 3 MiB = 1 MiB.
  EXPECT_EQ(budget.remaining(), budget.limit() - 5 * text.size());
  // An unknown filter, or data that does not inflate, gives nullopt rather than throwing.
  EXPECT_FALSE(bounded_stream_data(unknown, budget).has_value());
  EXPECT_FALSE(bounded_stream_data(damaged, budget).has_value());
  // A sixth 3 MiB decode would exceed the 1 MiB left, so it must throw DecodeLimitExceeded.
  try {
    (void)bounded_stream_data(compressed, budget);
    ADD_FAILURE() << "decoded past the budget";
  } catch (const DecodeLimitExceeded& e) {
    EXPECT_EQ(e.code(), kExportFailed);
    EXPECT_NE(std::string(e.what()).find("too large to check"), std::string::npos) << e.what();
  }
  // After the refusal the budget is spent down to 0.
  EXPECT_EQ(budget.remaining(), 0u);
}

// Flate inside Flate: a few kilobytes that inflate to 1 GiB, kept aside
// (/PieceInfo) or drawn as the page's own content, which poppler reads too.
std::string inflate_bomb(bool in_page_content) {
  // add_inflate_bomb puts the bomb stream under /PieceInfo /Vx /Private, which is where it is
  // taken from when it must become page content.
  return page_pdf([in_page_content](QPDF& q, QPDFObjectHandle page, QPDFObjectHandle) {
    testing::add_inflate_bomb(q, 1024);
    if (!in_page_content) return;
    QPDFObjectHandle bomb = q.getRoot().getKey("/PieceInfo").getKey("/Vx").getKey("/Private");
    // Moved from /PieceInfo to a second /Contents entry after the greeting stream, so drawing the
    // page decodes it.
    q.getRoot().removeKey("/PieceInfo");
    page.replaceKey("/Contents", QPDFObjectHandle::newArray({page.getKey("/Contents"), q.makeIndirectObject(bomb)}));
  });
}

class PdfInflateBomb : public ::testing::TestWithParam<bool> {};

// false keeps the bomb aside, and true makes it page content.
INSTANTIATE_TEST_SUITE_P(Placements, PdfInflateBomb, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "InPageContent" : "KeptAside"; });

TEST_P(PdfInflateBomb, IsRefusedInLittleMemory) {
  const std::string bomb = inflate_bomb(GetParam());
  // The file stays under 16 KiB; by the limit rows, a file that small gets the 16 MiB floor.
  ASSERT_LT(bomb.size(), 16u * 1024);
  const Source in = source_of(bomb);
  const ExportSource source = in.source();

  // The peak resident size is reset and the current size read first, so the growth below counts
  // only this export and check.
  testing::reset_peak();
  const long before_kib = testing::status_kib("VmRSS");
  try {
    (void)export_document(source, ExportFormat::Pdf);
    ADD_FAILURE() << "the bomb was exported";
  } catch (const ExportFailure& e) {
    EXPECT_EQ(e.code(), kExportFailed);
    EXPECT_NE(std::string(e.what()).find("too large to check"), std::string::npos) << e.what();
  }
  // The check of such a file, were it written, names it instead of reading it whole.
  ExportedFile unchanged;
  unchanged.bytes = bomb;
  const ExportQuality quality = check_export(source, ExportFormat::Pdf, unchanged);
  // VmHWM is the peak resident size since the reset; subtracting the earlier VmRSS gives the
  // growth in KiB.
  const long grown_kib = testing::status_kib("VmHWM") - before_kib;
  EXPECT_FALSE(quality.verified());
  // The check must name the stream surface as too large to check instead of reading it whole.
  EXPECT_TRUE(names(quality, "PDF streams (too large to check)")) << joined(quality.unresolved_surfaces);
  // Unbounded, the export alone took 24 s and 3 GiB; bounded it takes a
  // fraction of a second and some tens of MiB (bench/pdf_inflate_bomb.cpp
  // measures). The bound here leaves room for the sanitizers.
  EXPECT_LT(grown_kib, 512 * 1024) << "KiB";
}

}  // namespace
}  // namespace veskor::backend::exporting
