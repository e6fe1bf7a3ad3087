/*
 * Decodes PDF streams through qpdf against a byte budget that can be shared across streams, so a
 * small file whose streams inflate hugely is refused. decode_limit scales a limit with file size,
 * BoundedSink charges each decoded chunk to the budget, bounded_stream_data decodes one stream and
 * gives nothing when it cannot be fully filtered, and refuse_decode_bombs runs every non-image
 * stream of a file through one budget, discarding the data.
 */
#include "export/pdf/bounded_decode.hpp"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>

#include <algorithm>
#include <vector>

namespace veskor::backend::exporting {
namespace {

constexpr std::size_t kMiB = 1024 * 1024;
constexpr std::size_t kRatio = 64;
constexpr std::size_t kFloor = 16 * kMiB;
constexpr std::size_t kCap = 1024 * kMiB;

// Collects decoded bytes while the budget lasts. qpdf catches what a
// pipeline throws and reports the stream as undecodable, so the sink
// remembers that it was the budget that stopped it.
class BoundedSink : public Pipeline {
 public:
  BoundedSink(DecodeBudget& budget, std::string& out) : Pipeline("bounded decode", nullptr), budget_(budget), out_(out) {}

  void write(unsigned char const* data, size_t length) override {
    // Once over, every later chunk is refused too, even if qpdf keeps writing after swallowing the
    // first throw.
    if (over_) throw DecodeLimitExceeded(budget_.limit());
    try {
      budget_.spend(length);
    } catch (const DecodeLimitExceeded&) {
      // Set before rethrowing, because qpdf may swallow the exception and only this flag then
      // tells why decoding stopped.
      over_ = true;
      throw;
    }
    out_.append(reinterpret_cast<const char*>(data), length);
  }
  void finish() override {}

  bool over() const { return over_; }

 private:
  DecodeBudget& budget_;
  std::string& out_;
  bool over_ = false;
};

}  // namespace

std::size_t decode_limit(std::size_t file_size) {
  // The test keeps the multiplication from overflowing: past 16 MiB the cap applies directly. A 1
  // MiB file gets 64 MiB; a 100 KiB file gets 6.25 MiB, raised to the 16 MiB floor.
  const std::size_t scaled = file_size > kCap / kRatio ? kCap : file_size * kRatio;
  return std::clamp(scaled, kFloor, kCap);
}

DecodeLimitExceeded::DecodeLimitExceeded(std::size_t limit)
    : ExportFailure(kExportFailed, "The PDF is too large to check: its streams decode to more than " +
                                       std::to_string(limit / kMiB) + " MiB.") {}

void DecodeBudget::spend(std::size_t bytes) {
  if (bytes > remaining()) {
    // The failed request still marks the whole budget as spent before throwing.
    spent_ = limit_;
    throw DecodeLimitExceeded(limit_);
  }
  spent_ += bytes;
}

std::optional<std::string> bounded_stream_data(QPDFObjectHandle stream, DecodeBudget& budget,
                                               qpdf_stream_decode_level_e level) {
  if (!stream.isStream()) return std::nullopt;
  // Whether qpdf can undo every filter at this level, asked without data.
  bool filterable = false;
  // A stream without /Filter needs no decoding, so the check is skipped and its raw data is read
  // under the budget.
  const bool has_filters = !stream.getDict().getKey("/Filter").isNull();
  if (has_filters) {
    try {
      stream.pipeStreamData(nullptr, &filterable, 0, level, true, false);
    } catch (const std::exception&) {
      return std::nullopt;
    }
    // Data qpdf could not fully undo would still be partly encoded, so such a stream yields
    // nothing.
    if (!filterable) return std::nullopt;
  }
  std::string out;
  BoundedSink sink(budget, out);
  bool attempted = false;
  bool ok = false;
  try {
    ok = stream.pipeStreamData(&sink, &attempted, 0, level, true, false);
  } catch (const DecodeLimitExceeded&) {
    throw;
  } catch (const std::exception&) {
    ok = false;
  }
  // qpdf may have caught the sink's throw and returned, so the flag is checked here.
  if (sink.over()) throw DecodeLimitExceeded(budget.limit());
  // Filters present but not attempted would leave out holding encoded bytes, not decoded ones.
  if (!ok || (has_filters && !attempted)) return std::nullopt;
  return out;
}

void refuse_decode_bombs(std::string_view pdf) {
  QPDF file;
  file.setSuppressWarnings(true);
  try {
    file.processMemoryFile("source", pdf.data(), pdf.size());
  } catch (const std::exception&) {
    // A file qpdf cannot open is not refused here; only decoded size is judged.
    return;
  }
  DecodeBudget budget(pdf.size());
  std::vector<QPDFObjectHandle> objects;
  try {
    objects = file.getAllObjects();
  } catch (const std::exception&) {
    return;
  }
  for (QPDFObjectHandle& object : objects) {
    if (!object.isStream()) continue;
    try {
      // Images are skipped, and so is a stream whose dictionary cannot be read.
      if (object.getDict().getKey("/Subtype").isNameAndEquals("/Image")) continue;
    } catch (const std::exception&) {
      continue;
    }
    // The data is discarded; the call charges the one budget, which throws once the streams
    // together exceed it.
    bounded_stream_data(object, budget);
  }
}

}  // namespace veskor::backend::exporting
