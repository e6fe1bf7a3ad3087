#include "extraction/outlook_message.hpp"

#include <gsf/gsf.h>

#include <cstdint>
#include <cstdio>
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
constexpr unsigned kSenderName = 0x0C1A;
constexpr unsigned kSenderEmail = 0x0C1F;
constexpr unsigned kDisplayCc = 0x0E03;
constexpr unsigned kDisplayTo = 0x0E04;
constexpr unsigned kBody = 0x1000;
constexpr unsigned kRtfCompressed = 0x1009;
constexpr unsigned kHtmlBody = 0x1013;
constexpr unsigned kAttachFilename = 0x3704;
constexpr unsigned kAttachLongFilename = 0x3707;

struct Unref {
  void operator()(gpointer p) const { if (p) g_object_unref(p); }
};
using InfilePtr = std::unique_ptr<GsfInfile, Unref>;
using InputPtr = std::unique_ptr<GsfInput, Unref>;

std::string hex4(unsigned value) {
  char buffer[5];
  std::snprintf(buffer, sizeof buffer, "%04X", value & 0xFFFF);
  return buffer;
}

// One stream of a storage read whole; nullopt when absent or over the cap.
std::optional<std::string> read_stream(GsfInfile* storage, const std::string& name, std::size_t cap) {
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

// A string property, stored as UTF-16LE (type 001F) or in the message's 8-bit code page (001E).
std::string string_property(GsfInfile* storage, unsigned id, std::size_t cap) {
  const std::string base = "__substg1.0_" + hex4(id);
  std::optional<std::string> text;
  if (auto wide = read_stream(storage, base + "001F", cap)) {
    if (wide->size() % 2) wide->pop_back();
    text = convert_to_utf8(*wide, "UTF-16LE");
  } else if (auto narrow = read_stream(storage, base + "001E", cap)) {
    text = decode_text_to_utf8(*narrow);
  }
  if (!text) return {};
  while (!text->empty() && text->back() == '\0') text->pop_back();
  return *text;
}

std::optional<std::string> binary_property(GsfInfile* storage, unsigned id, std::size_t cap) {
  return read_stream(storage, "__substg1.0_" + hex4(id) + "0102", cap);
}

// The sending time from the fixed-size property stream, as "YYYY-MM-DD HH:MM:SS UTC".
std::string submit_time(GsfInfile* root) {
  const auto props = read_stream(root, "__properties_version1.0", 1u << 20);
  if (!props) return {};
  for (std::size_t at = 32; at + 16 <= props->size(); at += 16) {
    std::uint32_t tag = 0;
    for (int i = 3; i >= 0; --i) tag = (tag << 8) | static_cast<unsigned char>((*props)[at + static_cast<std::size_t>(i)]);
    if (tag != ((kClientSubmitTime << 16) | 0x0040)) continue;
    std::uint64_t filetime = 0;
    for (int i = 7; i >= 0; --i) filetime = (filetime << 8) | static_cast<unsigned char>((*props)[at + 8 + static_cast<std::size_t>(i)]);
    constexpr std::uint64_t kUnixEpoch = 116444736000000000ull;  // 1970-01-01 in 100 ns steps since 1601
    if (filetime < kUnixEpoch) return {};
    const std::time_t seconds = static_cast<std::time_t>((filetime - kUnixEpoch) / 10000000ull);
    std::tm utc{};
    if (!gmtime_r(&seconds, &utc)) return {};
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S UTC", &utc);
    return buffer;
  }
  return {};
}

}  // namespace

ExtractionResult extract_msg(std::string_view bytes, const ExtractionLimits& limits) {
  static std::once_flag initialised;
  std::call_once(initialised, [] { gsf_init(); });
  const std::size_t cap = limits.max_uncompressed_bytes;

  InputPtr input(gsf_input_memory_new(reinterpret_cast<const guint8*>(bytes.data()),
                                      static_cast<gsf_off_t>(bytes.size()), FALSE));
  if (!input) return ExtractionResult::fail(kExtractionFailed, "The file is not an Outlook message.");
  GError* error = nullptr;
  InfilePtr root(gsf_infile_msole_new(input.get(), &error));
  if (error) g_error_free(error);
  if (!root) return ExtractionResult::fail(kExtractionFailed, "The file is not an Outlook message.");

  std::string sender = string_property(root.get(), kSenderName, cap);
  const std::string sender_email = string_property(root.get(), kSenderEmail, cap);
  if (!sender_email.empty() && sender_email.find('@') != std::string::npos && sender_email != sender) {
    sender = sender.empty() ? sender_email : sender + " <" + sender_email + ">";
  }
  const std::string to = string_property(root.get(), kDisplayTo, cap);
  const std::string cc = string_property(root.get(), kDisplayCc, cap);
  const std::string subject = string_property(root.get(), kSubject, cap);
  const std::string date = submit_time(root.get());

  std::string body = string_property(root.get(), kBody, cap);
  if (body.empty()) {
    if (auto html = binary_property(root.get(), kHtmlBody, cap)) {
      if (auto utf8 = decode_text_to_utf8(*html)) body = html_to_text(*utf8);
    } else if (const std::string html_text = string_property(root.get(), kHtmlBody, cap); !html_text.empty()) {
      body = html_to_text(html_text);
    }
  }
  bool body_unreadable = false;
  if (body.empty()) {
    if (auto packed = binary_property(root.get(), kRtfCompressed, cap)) {
      auto rtf = decompress_rtf(*packed, cap);
      ExtractionResult from_rtf = rtf ? extract_rtf(*rtf, limits) : ExtractionResult::fail(kExtractionFailed, "");
      if (from_rtf.ok()) body = from_rtf.document().text;
      else body_unreadable = true;
    }
  }
  if (sender.empty() && to.empty() && subject.empty() && body.empty()) {
    return ExtractionResult::fail(kExtractionFailed, "The file is not an Outlook message.");
  }

  ExtractedDocument document;
  document.extraction_method = "msg";
  auto line = [&](const char* label, const std::string& value) {
    if (!value.empty()) document.text += std::string(label) + ": " + value + "\n";
  };
  line("From", sender);
  line("To", to);
  line("Cc", cc);
  line("Subject", subject);
  line("Date", date);
  if (!body.empty()) document.text += "\n" + body;
  if (body_unreadable) {
    document.warnings.push_back({"EMAIL_BODY_UNAVAILABLE",
                                 "The message body could not be read; only the headers were processed.", {}});
  }

  std::vector<std::string> attachments;
  const int children = gsf_infile_num_children(root.get());
  for (int i = 0; i < children; ++i) {
    const char* name = gsf_infile_name_by_index(root.get(), i);
    if (!name || std::string_view(name).rfind("__attach_version1.0_", 0) != 0) continue;
    InputPtr child(gsf_infile_child_by_index(root.get(), i));
    if (!child || !GSF_IS_INFILE(child.get())) continue;
    auto* storage = GSF_INFILE(child.get());
    std::string file_name = string_property(storage, kAttachLongFilename, 4096);
    if (file_name.empty()) file_name = string_property(storage, kAttachFilename, 4096);
    attachments.push_back(file_name.empty() ? "unnamed" : file_name);
  }
  if (!attachments.empty()) {
    std::string names;
    for (const auto& n : attachments) names += (names.empty() ? "" : ", ") + n;
    document.warnings.push_back({"EMAIL_ATTACHMENT_UNSUPPORTED", "Attachments were not read: " + names,
                                 {{"names", names}}});
  }
  return ExtractionResult::ok(std::move(document));
}

}  // namespace veskor::backend::extraction
