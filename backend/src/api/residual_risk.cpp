/*
 * Decides whether a document's detections pair a birth date with a place or organisation, and
 * serves that flag at GET /api/documents/{id}/residual-risk. residual_risk_flagged walks the
 * detections once and skips rejected ones. Each DATE is tested until one counts as a birth date:
 * its UTF-16 start is turned into a byte offset, and the 40 bytes before it are searched for birth
 * wording. The route loads the document text only when the document exists and is not purged, and
 * answers {flagged}.
 */
#include "api/residual_risk.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "api/answers.hpp"
#include "server/errors.hpp"

namespace veskor::backend::api {
namespace {

// How far before a date its birth wording may stand, in bytes.
constexpr std::size_t kContextBytes = 40;

// Matched against lower-cased text; "geb." and "d.o.b" keep their punctuation as part of the word.
constexpr std::array<std::string_view, 7> kBirthWords = {
    "geb.", "geboren", "geburt", "born", "birth", "d.o.b", "dob"};

// The byte offset of a UTF-16 offset in UTF-8 text (the end when beyond it).
std::size_t byte_offset(std::string_view text, std::int64_t utf16_offset) {
  // Counts UTF-16 units while stepping over whole UTF-8 sequences. For example, in "é1" ('é' is
  // two bytes and one unit), offset 1 gives byte 2.
  std::int64_t units = 0;
  std::size_t i = 0;
  while (i < text.size() && units < utf16_offset) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte gives the sequence length; only four-byte sequences take two UTF-16 units, a
    // surrogate pair.
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    units += length == 4 ? 2 : 1;
    i += length;
  }
  // A sequence cut off at the end of the text can step i past the size, so the result is clamped.
  return std::min(i, text.size());
}

bool is_letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

bool names_birth(std::string_view before) {
  std::string lower(before);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (std::string_view word : kBirthWords) {
    // Every occurrence is tried, searching again from one past the last hit, so a bad first hit
    // does not hide a later good one.
    for (std::size_t at = lower.find(word); at != std::string::npos; at = lower.find(word, at + 1)) {
      // Words stand on their own at the start ("geburt" also opens
      // "Geburtsdatum", "birth" ends "date of birth", but "dob" must not be
      // the middle of another word).
      const bool starts_word = at == 0 || !is_letter(lower[at - 1]);
      const std::size_t after = at + word.size();
      // Only "dob" needs a word end. For example, "dobby" starts a word at 0 but has a letter
      // after "dob", so it fails.
      const bool ends_word = word != "dob" || after >= lower.size() || !is_letter(lower[after]);
      if (starts_word && ends_word) return true;
    }
  }
  return false;
}

bool rejected(const documents::StoredDetection& d) { return d.status == documents::kDetectionRejected; }

}  // namespace

bool residual_risk_flagged(std::string_view text, const std::vector<documents::StoredDetection>& detections) {
  bool place_or_organisation = false;
  bool birth_date = false;
  for (const auto& d : detections) {
    if (rejected(d)) continue;
    if (d.pii_type == "ADDRESS" || d.pii_type == "LOCATION" || d.pii_type == "ORGANIZATION") {
      place_or_organisation = true;
    } else if (d.pii_type == "DATE" && !birth_date) {
      const std::size_t start = byte_offset(text, d.start);
      // The window is at most 40 bytes and never starts before the text. A date at byte 100 looks
      // at bytes 60 to 99; a date at byte 10 looks at bytes 0 to 9.
      const std::size_t from = start > kContextBytes ? start - kContextBytes : 0;
      birth_date = names_birth(text.substr(from, start - from));
    }
  }
  // Both kinds must be present; the order in which they occur among the detections does not
  // matter.
  return birth_date && place_or_organisation;
}

void register_residual_risk_routes(httplib::Server& server, documents::DocumentStore& documents,
                                   documents::DetectionStore& detections) {
  server.Get(R"(/api/documents/([^/]+)/residual-risk)",
             [&documents, &detections](const httplib::Request& req, httplib::Response& res) {
               const std::string id = req.matches[1];
               const auto document = documents.find(id);
               if (!document) return send_document_not_found(res, id);
               bool flagged = false;
               // A purged document's text is never read, so flagged stays false.
               if (document->status != documents::kStatusPurged) {
                 const auto text = documents.text(id);
                 // When the text cannot be had, the answer is false rather than an error.
                 flagged = text && residual_risk_flagged(*text, detections.list(id));
               }
               send_json(res, 200, {{"flagged", flagged}});
             });
}

}  // namespace veskor::backend::api
