// Decodes compressed answer bodies with zlib and brotli.
#include "processing_log/answer_body.hpp"

#include <brotli/decode.h>
#include <zlib.h>

#include <array>
#include <memory>

namespace veskor::backend::processing_log {
namespace {

// 16 + MAX_WBITS makes zlib expect a gzip header and trailer rather than a raw zlib stream.
std::optional<std::string> gunzip_all(const std::string& bytes) {
  z_stream stream{};
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return std::nullopt;
  // The guard calls inflateEnd on every return, failures included.
  const std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&stream, inflateEnd);
  // zlib's input pointer is not const, but inflate only reads through it.
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  std::string out;
  std::array<char, 16384> chunk{};
  int status = Z_OK;
  while (status != Z_STREAM_END) {
    stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
    stream.avail_out = static_cast<uInt>(chunk.size());
    status = inflate(&stream, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) return std::nullopt;
    // Each round keeps only the bytes inflate produced, the chunk size minus the space left over.
    out.append(chunk.data(), chunk.size() - stream.avail_out);
    // Z_OK with all input used and output space to spare means the stream stopped before its end:
    // a truncated body gives nothing instead of a loop.
    if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) return std::nullopt;
  }
  return out;
}

// Drains the decoder 16 KiB at a time while it asks for more output; all input is given at once,
// so asking for more input means a truncated body and gives nothing, as does an error.
std::optional<std::string> brotli_all(const std::string& bytes) {
  const std::unique_ptr<BrotliDecoderState, void (*)(BrotliDecoderState*)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), BrotliDecoderDestroyInstance);
  if (!state) return std::nullopt;
  const auto* next_in = reinterpret_cast<const uint8_t*>(bytes.data());
  size_t available_in = bytes.size();
  std::string out;
  std::array<uint8_t, 16384> chunk{};
  for (;;) {
    uint8_t* next_out = chunk.data();
    size_t available_out = chunk.size();
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        state.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - available_out);
    if (result == BROTLI_DECODER_RESULT_SUCCESS) return out;
    if (result != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) return std::nullopt;
  }
}

}  // namespace

// A body with no encoding or "identity" is returned as it is, gzip and br are decoded, and any
// other value, such as deflate or a list like "gzip, br", gives nothing.
std::optional<std::string> decoded_answer_body(const httplib::Response& res) {
  const std::string encoding = res.get_header_value("Content-Encoding");
  if (encoding.empty() || encoding == "identity") return res.body;
  if (encoding == "gzip") return gunzip_all(res.body);
  if (encoding == "br") return brotli_all(res.body);
  return std::nullopt;
}

}  // namespace veskor::backend::processing_log
