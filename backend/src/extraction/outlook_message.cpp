/*
 * Reads an Outlook message held in memory as a compound file, through libgsf, and renders it as
 * header lines followed by the body text. The helpers read the streams of one storage. String
 * properties come from "__substg1.0_" streams, either UTF-16LE or in an 8-bit code page. Binary
 * properties come from streams of their own, and fixed-size values from the 16-byte entries of the
 * property stream. extract_msg finds the code page first, because every 8-bit string read after it
 * depends on it, then gathers sender, recipients, subject, date and body, and names the
 * attachments in a warning.
 */
#include "extraction/outlook_message.hpp"

#include <gsf/gsf.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "extraction/compressed_rtf.hpp"
#include "extraction/html_text.hpp"
#include "extraction/rtf_text.hpp"
#include "extraction/text_encoding.hpp"

namespace veskor::backend::extraction {
namespace {

// Property ids of the message and its attachments.
constexpr unsigned kSubject = 0x0037;
constexpr unsigned kClientSubmitTime = 0x0039;
constexpr unsigned kSentRepresentingName = 0x0042;
constexpr unsigned kSentRepresentingEmail = 0x0065;
constexpr unsigned kSenderName = 0x0C1A;
constexpr unsigned kSenderEmail = 0x0C1F;
constexpr unsigned kSenderSmtpAddress = 0x5D01;
constexpr unsigned kSentRepresentingSmtpAddress = 0x5D02;
constexpr unsigned kRecipientType = 0x0C15;
constexpr unsigned kInternetCodepage = 0x3FDE;
constexpr unsigned kMessageCodepage = 0x3FFD;
constexpr unsigned kDisplayName = 0x3001;
constexpr unsigned kEmailAddress = 0x3003;
constexpr unsigned kSmtpAddress = 0x39FE;
constexpr unsigned kDisplayCc = 0x0E03;
constexpr unsigned kDisplayTo = 0x0E04;
constexpr unsigned kBody = 0x1000;
constexpr unsigned kRtfCompressed = 0x1009;
constexpr unsigned kHtmlBody = 0x1013;
constexpr unsigned kAttachFilename = 0x3704;
constexpr unsigned kAttachLongFilename = 0x3707;

// Deleter for the unique_ptr aliases below, so each libgsf object is released when its holder
// leaves scope, on every early return as well; a null pointer is skipped.
struct Unref {
  void operator()(gpointer p) const { if (p) g_object_unref(p); }
};
using InfilePtr = std::unique_ptr<GsfInfile, Unref>;
using InputPtr = std::unique_ptr<GsfInput, Unref>;

// Four uppercase hex digits of the low 16 bits, as stream names need them: 0x37 gives "0037",
// 0x1ABCD gives "ABCD".
std::string hex4(unsigned value) {
  char buffer[5];
  std::snprintf(buffer, sizeof buffer, "%04X", value & 0xFFFF);
  return buffer;
}

// One stream of a storage read whole; nullopt when absent or over the cap.
std::optional<std::string> read_stream(GsfInfile* storage, const std::string& name, std::size_t cap) {
  // The size is checked before anything is allocated, so a stream over `cap` is refused unread; a
  // failed read also gives nullopt, while an empty stream gives an empty string.
  InputPtr input(gsf_infile_child_by_name(storage, name.c_str()));
  if (!input) return std::nullopt;
  const gsf_off_t size = gsf_input_size(input.get());
  if (size < 0 || static_cast<std::uint64_t>(size) > cap) return std::nullopt;
  std::string data(static_cast<std::size_t>(size), '\0');
  if (size > 0 && !gsf_input_read(input.get(), static_cast<std::size_t>(size), reinterpret_cast<guint8*>(data.data()))) {
    return std::nullopt;
  }
  return data;
}

// A string property, stored as UTF-16LE (type 001F) or in the message's 8-bit
// code page (001E; `codepage` such as "CP950", empty when the message names none).
std::string string_property(GsfInfile* storage, unsigned id, std::size_t cap, const std::string& codepage) {
  // The stream name is this base plus a type suffix; the subject in UTF-16 is
  // "__substg1.0_0037001F". The 8-bit stream is tried only when the wide one is absent or over the
  // cap.
  const std::string base = "__substg1.0_" + hex4(id);
  std::optional<std::string> text;
  if (auto wide = read_stream(storage, base + "001F", cap)) {
    // An odd last byte cannot form a UTF-16 unit, so it is dropped before conversion.
    if (wide->size() % 2) wide->pop_back();
    text = convert_to_utf8(*wide, "UTF-16LE");
  } else if (auto narrow = read_stream(storage, base + "001E", cap)) {
    while (!narrow->empty() && narrow->back() == '\0') narrow->pop_back();
    // The named code page is tried first; when it is empty or its conversion fails, the encoding
    // is guessed instead.
    if (!codepage.empty()) text = convert_to_utf8(*narrow, codepage);
    if (!text) text = decode_text_to_utf8(*narrow);
  }
  // A missing stream and a failed conversion both give an empty string, so callers cannot tell an
  // absent property from an empty one.
  if (!text) return {};
  while (!text->empty() && text->back() == '\0') text->pop_back();
  return *text;
}

std::optional<std::string> binary_property(GsfInfile* storage, unsigned id, std::size_t cap) {
  return read_stream(storage, "__substg1.0_" + hex4(id) + "0102", cap);
}

// The 8-byte value of a fixed-size property (`tag`: id and type) from a
// storage's property stream, whose entries start after `header` bytes.
std::optional<std::uint64_t> fixed_property(GsfInfile* storage, std::uint32_t tag, std::size_t header) {
  // The property stream has its own 1 MiB cap, independent of the caller's limits.
  const auto props = read_stream(storage, "__properties_version1.0", 1u << 20);
  if (!props) return std::nullopt;
  // Entries are 16 bytes each: the tag in the first four, the value in bytes 8 to 15, both
  // little-endian. A trailing partial entry is ignored, and the first matching entry wins.
  for (std::size_t at = header; at + 16 <= props->size(); at += 16) {
    std::uint32_t found = 0;
    // Little-endian assembly: the bytes 03 00 15 0C give 0x0C150003, the tag that recipients()
    // looks for.
    for (int i = 3; i >= 0; --i) found = (found << 8) | static_cast<unsigned char>((*props)[at + static_cast<std::size_t>(i)]);
    if (found != tag) continue;
    std::uint64_t value = 0;
    // All eight value bytes are read; callers of 4-byte values mask off the low half themselves.
    for (int i = 7; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>((*props)[at + 8 + static_cast<std::size_t>(i)]);
    return value;
  }
  return std::nullopt;
}

// "Name <address>", the name quoted where it holds what separates addresses.
std::string mailbox_text(const std::string& name, const std::string& address) {
  if (address.empty() || address == name) return name;
  if (name.empty()) return address;
  const bool quote = name.find_first_of(",;<>@\"") != std::string::npos;
  std::string shown = name;
  if (quote) {
    shown = "\"";
    for (char c : name) {
      if (c == '"' || c == '\\') shown += '\\';
      shown += c;
    }
    shown += '"';
  }
  return shown + " <" + address + ">";
}

// The first of the properties that holds an Internet address.
std::string internet_address(GsfInfile* storage, std::initializer_list<unsigned> ids, const std::string& codepage) {
  for (unsigned id : ids) {
    std::string value = string_property(storage, id, 4096, codepage);
    // A value counts only when it holds '@' and does not start with '/'; front() is safe here
    // because a string in which '@' was found is not empty.
    if (value.find('@') != std::string::npos && value.front() != '/') return value;
  }
  return {};
}

// found becomes true once any recipient storage yields a name or an address, even one whose type
// is neither To nor Cc, and the caller then ignores the display lists.
struct Recipients {
  std::string to;
  std::string cc;
  bool found = false;
};

// The recipients' names and addresses from the recipient storages (blind
// copies are left out, as a received message does not show them).
Recipients recipients(GsfInfile* root, const std::string& codepage) {
  Recipients out;
  const int children = gsf_infile_num_children(root);
  for (int i = 0; i < children; ++i) {
    const char* name = gsf_infile_name_by_index(root, i);
    // rfind with position 0 is a prefix test; only children named with the recipient prefix are
    // read.
    if (!name || std::string_view(name).rfind("__recip_version1.0_", 0) != 0) continue;
    InputPtr child(gsf_infile_child_by_index(root, i));
    // Plain streams are skipped; only sub-storages hold recipient properties.
    if (!child || !GSF_IS_INFILE(child.get())) continue;
    auto* storage = GSF_INFILE(child.get());
    const std::string display = string_property(storage, kDisplayName, 4096, codepage);
    const std::string address = internet_address(storage, {kSmtpAddress, kEmailAddress}, codepage);
    const std::string text = mailbox_text(display, address);
    if (text.empty()) continue;
    out.found = true;
    // A recipient storage's property stream starts its entries after 8 bytes. A missing type
    // defaults to 1, so such a recipient lands in To; type 2 goes to Cc, and any other type is
    // found but listed nowhere.
    const auto type = fixed_property(storage, (kRecipientType << 16) | 0x0003, 8).value_or(1) & 0xFFFFFFFFu;
    std::string* list = type == 1 ? &out.to : type == 2 ? &out.cc : nullptr;
    if (list) *list += (list->empty() ? "" : ", ") + text;
  }
  return out;
}

// The sending time from the fixed-size property stream, as "YYYY-MM-DD HH:MM:SS UTC".
std::string submit_time(GsfInfile* root) {
  // The message's own property stream starts its entries after 32 bytes; the value counts 100 ns
  // steps.
  const auto value = fixed_property(root, (kClientSubmitTime << 16) | 0x0040, 32);
  if (!value) return {};
  const std::uint64_t filetime = *value;
  constexpr std::uint64_t kUnixEpoch = 116444736000000000ull;  // 1970-01-01 in 100 ns steps since 1601
  // Times before 1970 give no date line instead of a negative time.
  if (filetime < kUnixEpoch) return {};
  // A value of kUnixEpoch + 10,000,000 is one second, shown as "1970-01-01 00:00:01 UTC".
  const std::time_t seconds = static_cast<std::time_t>((filetime - kUnixEpoch) / 10000000ull);
  std::tm utc{};
  if (!gmtime_r(&seconds, &utc)) return {};
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S UTC", &utc);
  return buffer;
}

}  // namespace

ExtractionResult extract_msg(std::string_view bytes, const ExtractionLimits& limits) {
  // gsf_init runs once per process, even when several threads extract at the same time.
  static std::once_flag initialised;
  std::call_once(initialised, [] { gsf_init(); });
  // This cap bounds the message-level streams; recipient, address and attachment names use a fixed
  // 4096-byte cap.
  const std::size_t cap = limits.max_uncompressed_bytes;

  // FALSE keeps the buffer owned by the caller, so `bytes` must outlive both `input` and `root`.
  InputPtr input(gsf_input_memory_new(reinterpret_cast<const guint8*>(bytes.data()),
                                      static_cast<gsf_off_t>(bytes.size()), FALSE));
  if (!input) return ExtractionResult::fail(kExtractionFailed, "The file is not an Outlook message.");
  GError* error = nullptr;
  InfilePtr root(gsf_infile_msole_new(input.get(), &error));
  // The error is only freed; whether the file opened is judged by `root` alone.
  if (error) g_error_free(error);
  if (!root) return ExtractionResult::fail(kExtractionFailed, "The file is not an Outlook message.");

  // The code page of the message's 8-bit strings (PR_MESSAGE_CODEPAGE, else PR_INTERNET_CPID).
  std::string codepage;
  // The message code page is read first. The Internet one is used only when the first is missing
  // or zero, because `codepage` is set once. A value of 950 gives "CP950".
  for (unsigned id : {kMessageCodepage, kInternetCodepage}) {
    const auto page = fixed_property(root.get(), (id << 16) | 0x0003, 32);
    if (page && (*page & 0xFFFF) > 0 && codepage.empty()) codepage = "CP" + std::to_string(*page & 0xFFFF);
  }
  // Falls back to the represented sender's name when the sender name is empty.
  std::string sender_name = string_property(root.get(), kSenderName, cap, codepage);
  if (sender_name.empty()) sender_name = string_property(root.get(), kSentRepresentingName, cap, codepage);
  // The address is the first of four properties, in this order, that looks like an Internet
  // address.
  const std::string sender = mailbox_text(
      sender_name, internet_address(root.get(), {kSenderSmtpAddress, kSenderEmail, kSentRepresentingSmtpAddress,
                                                 kSentRepresentingEmail}, codepage));
  // The display lists hold names only; the recipient storages hold addresses.
  const Recipients listed = recipients(root.get(), codepage);
  // The recipient storages win; the display lists, which hold names only, serve only when no
  // recipient storage yielded anything.
  const std::string to = listed.found ? listed.to : string_property(root.get(), kDisplayTo, cap, codepage);
  const std::string cc = listed.found ? listed.cc : string_property(root.get(), kDisplayCc, cap, codepage);
  const std::string subject = string_property(root.get(), kSubject, cap, codepage);
  const std::string date = submit_time(root.get());

  // The body falls back in order: plain text, then HTML, then compressed RTF.
  std::string body = string_property(root.get(), kBody, cap, codepage);
  if (body.empty()) {
    // The binary HTML body has its encoding guessed; the string form is tried only when no binary
    // stream is found.
    if (auto html = binary_property(root.get(), kHtmlBody, cap)) {
      if (auto utf8 = decode_text_to_utf8(*html)) body = html_to_text(*utf8);
    } else if (const std::string html_text = string_property(root.get(), kHtmlBody, cap, codepage); !html_text.empty()) {
      body = html_to_text(html_text);
    }
  }
  // Set only when a compressed RTF stream exists but cannot be decompressed or parsed. The
  // extraction still succeeds with the headers and a warning.
  bool body_unreadable = false;
  if (body.empty()) {
    if (auto packed = binary_property(root.get(), kRtfCompressed, cap)) {
      auto rtf = decompress_rtf(*packed, cap);
      // A failed decompression becomes a failed result, so both failures take the same path.
      ExtractionResult from_rtf = rtf ? extract_rtf(*rtf, limits) : ExtractionResult::fail(kExtractionFailed, "");
      if (from_rtf.ok()) body = from_rtf.document().text;
      else body_unreadable = true;
    }
  }
  // Only sender, To, subject and body count here; a file with only a Cc list or a date is
  // rejected.
  if (sender.empty() && to.empty() && subject.empty() && body.empty()) {
    return ExtractionResult::fail(kExtractionFailed, "The file is not an Outlook message.");
  }

  ExtractedDocument document;
  document.extraction_method = "msg";
  // Empty values add no line, so absent headers leave no trace.
  auto line = [&](const char* label, const std::string& value) {
    if (!value.empty()) document.text += std::string(label) + ": " + value + "\n";
  };
  line("From", sender);
  line("To", to);
  line("Cc", cc);
  line("Subject", subject);
  line("Date", date);
  // The header lines each end in '\n', so this adds the blank line before the body; with no
  // headers the text starts with a newline.
  if (!body.empty()) document.text += "\n" + body;
  if (body_unreadable) {
    document.warnings.push_back({"EMAIL_BODY_UNAVAILABLE",
                                 "The message body could not be read; only the headers were processed.", {}});
  }

  // Attachment storages are scanned for their names only; their content is never read.
  std::vector<std::string> attachments;
  const int children = gsf_infile_num_children(root.get());
  for (int i = 0; i < children; ++i) {
    const char* name = gsf_infile_name_by_index(root.get(), i);
    if (!name || std::string_view(name).rfind("__attach_version1.0_", 0) != 0) continue;
    InputPtr child(gsf_infile_child_by_index(root.get(), i));
    if (!child || !GSF_IS_INFILE(child.get())) continue;
    auto* storage = GSF_INFILE(child.get());
    std::string file_name = string_property(storage, kAttachLongFilename, 4096, codepage);
    if (file_name.empty()) file_name = string_property(storage, kAttachFilename, 4096, codepage);
    // "unnamed" stands in when both the long and the short file name are empty.
    attachments.push_back(file_name.empty() ? "unnamed" : file_name);
  }
  if (!attachments.empty()) {
    std::string names;
    for (const auto& n : attachments) names += (names.empty() ? "" : ", ") + n;
    // The joined names go both into the message and into the "names" parameter.
    document.warnings.push_back({"EMAIL_ATTACHMENT_UNSUPPORTED", "Attachments were not read: " + names,
                                 {{"names", names}}});
  }
  return ExtractionResult::ok(std::move(document));
}

}  // namespace veskor::backend::extraction
