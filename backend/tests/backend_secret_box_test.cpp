/*
 * Checks the storage key's text form and the sealing of text under that key. A key leaves as
 * base64 and comes back only from exactly 32 bytes written in strict standard base64, with blanks
 * allowed only around it. Sealing a text under a key and a place string adds a fixed overhead
 * after a format byte. Opening needs the same key and the same place, and it refuses any altered,
 * shortened or lengthened bytes.
 */
#include <gtest/gtest.h>

#include "security/secret_box.hpp"
#include "security/storage_key.hpp"

namespace veskor::backend::security {
namespace {

TEST(StorageKeyText, Base64OfExactlyThirtyTwoBytes) {
  const StorageKey key = StorageKey::generate();
  const std::string text = key.to_base64();
  // 32 bytes need 11 groups of 4 characters, 44 in all, and the last group ends in padding.
  EXPECT_EQ(text.size(), 44u);
  auto back = StorageKey::from_base64(text);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->same_as(key));
  // Two freshly generated keys differ.
  EXPECT_FALSE(StorageKey::generate().same_as(key));

  const std::string zeros = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";  // 32 zero bytes
  // Decoding is strict. Every character must be in the standard alphabet and the padding must be
  // present. In 44 characters with one "=", the data characters carry 258 bits and only 256 are
  // used, so the 2 spare bits must be zero.
  const std::vector<std::pair<std::string, bool>> cases = {
      {text, true},
      {"  " + text + "\r\n", true},
      {zeros, true},
      {"", false},
      {"   ", false},
      {"not a key", false},
      {"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA==", false},   // 31 bytes
      {"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", false},   // 33 bytes
      {"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", false},    // padding missing
      {"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA-_", false},   // URL-safe alphabet
      {"AAAAAAAAAAAAAAAAAAAAAA AAAAAAAAAAAAAAAAAAAAA=", false},  // blank inside
      {zeros + "AAAA", false},
      // Bytes outside the alphabet, which a lax decoder reads as "/".
      {std::string(20, 'A') + "\xC3\xA9" + std::string(21, 'A') + "=", false},  // "é"
      {std::string(20, 'A') + "//" + std::string(21, 'A') + "=", true},    // what "é" was read as
      {std::string(42, 'A') + "\x80=", false},
      {std::string(42, 'A') + "\xFF=", false},
      {std::string(43, 'A') + "\x00", false},
      {"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAB=", false},   // non-zero padding bits
      {"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAE=", true},    // the same bits used
  };
  for (const auto& [input, valid] : cases) {
    EXPECT_EQ(StorageKey::from_base64(input).has_value(), valid) << '"' << input << '"';
  }
}

TEST(SecretBox, RoundTripOfAnyText) {
  const StorageKey key = StorageKey::generate();
  const std::string binary("a\0b\xff\xfe", 5);
  for (const std::string& text :
       {std::string(), std::string("Max Mustermann, IBAN DE89 3704 0044 0532 0130 00"), binary,
        std::string(1 << 20, 'x')}) {
    const Sealed sealed = seal(key, text, "documents.text:42");
    // A format byte plus 24 and 16 more bytes gives a 41-byte overhead: an empty text seals to 41
    // bytes and a 1 MiB text to 1048617.
    EXPECT_EQ(sealed.size(), text.size() + 1 + 24 + 16);
    EXPECT_EQ(sealed[0], kSealedFormat);
    auto opened = open(key, sealed, "documents.text:42");
    ASSERT_TRUE(opened) << text.size();
    EXPECT_EQ(*opened, text);
  }
}

TEST(SecretBox, TheSameTextSealsDifferentlyEachTime) {
  const StorageKey key = StorageKey::generate();
  const Sealed first = seal(key, "Erika Musterfrau", "c");
  const Sealed second = seal(key, "Erika Musterfrau", "c");
  // Sealing the same text twice under the same key and place gives different bytes, so each seal
  // takes in fresh bytes.
  EXPECT_NE(first, second);
  const std::string text = "Erika Musterfrau";
  EXPECT_EQ(std::search(first.begin(), first.end(), text.begin(), text.end()), first.end())
      << "no plaintext in the sealed bytes";
}

TEST(SecretBox, AnyChangeKeyOrPlaceIsDetected) {
  const StorageKey key = StorageKey::generate();
  const Sealed sealed = seal(key, "Erika Musterfrau, 12.03.1985", "mappings.original:7");

  // Flipping the lowest or the highest bit of any byte, the format byte included, must make
  // opening fail.
  for (std::size_t i = 0; i < sealed.size(); ++i) {
    for (unsigned char flip : {0x01, 0x80}) {
      Sealed changed = sealed;
      changed[i] ^= flip;
      EXPECT_FALSE(open(key, changed, "mappings.original:7")) << "byte " << i;
    }
  }
  Sealed shorter(sealed.begin(), sealed.end() - 1);
  Sealed longer = sealed;
  longer.push_back(0);
  EXPECT_FALSE(open(key, shorter, "mappings.original:7"));
  EXPECT_FALSE(open(key, longer, "mappings.original:7"));
  // 40 bytes is one short of the 41-byte overhead, so it cannot hold even an empty text.
  EXPECT_FALSE(open(key, Sealed(sealed.begin(), sealed.begin() + 40), "mappings.original:7"));
  EXPECT_FALSE(open(key, Sealed{}, "mappings.original:7"));
  EXPECT_FALSE(open(StorageKey::generate(), sealed, "mappings.original:7")) << "another key";
  // The place string is bound into the seal: a different or empty place fails just as a different
  // key does.
  EXPECT_FALSE(open(key, sealed, "mappings.original:8")) << "another place";
  EXPECT_FALSE(open(key, sealed, "")) << "no place";
  EXPECT_TRUE(open(key, sealed, "mappings.original:7"));
}

}  // namespace
}  // namespace veskor::backend::security
