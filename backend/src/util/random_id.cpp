/*
 * Makes random identifiers from libsodium's generator: a version 4 UUID built from 16 random
 * bytes, and lower-case hexadecimal text of any number of bytes. Both initialise libsodium first,
 * on every call, and throw when that fails.
 */
#include "util/random_id.hpp"

#include <sodium.h>

#include <array>
#include <stdexcept>

namespace veskor::backend::util {
namespace {

void ensure_sodium() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
}

std::string hex_of(const unsigned char* bytes, std::size_t size) {
  // sodium_bin2hex writes a closing NUL, so the buffer has one byte more, which is taken off
  // after.
  std::string out(size * 2 + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), bytes, size);
  out.pop_back();
  return out;
}

}  // namespace

std::string random_uuid() {
  ensure_sodium();
  std::array<unsigned char, 16> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  const std::string hex = hex_of(bytes.data(), bytes.size());
  // The 32 hex digits are split into groups of 8, 4, 4, 4 and 12.
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" +
         hex.substr(16, 4) + "-" + hex.substr(20, 12);
}

std::string random_hex(std::size_t byte_count) {
  ensure_sodium();
  std::string bytes(byte_count, '\0');
  randombytes_buf(bytes.data(), bytes.size());
  return hex_of(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

}  // namespace veskor::backend::util
