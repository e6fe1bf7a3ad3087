/*
 * Declares what url.cpp, url_host.cpp and url_pattern.cpp share; every function declared below is
 * defined in url_host.cpp.
 */
#pragma once
// Building blocks of the URL parser: code-point classes, percent-encoding and
// host parsing (domains, IPv4 in all its forms, IPv6).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "url_text.hpp"
#include "velta/url.hpp"

namespace velta::url_detail {

// -1 lies outside the byte values 0 to 255, so it can't be mistaken for input.
constexpr int kEof = -1;
// These select which bytes percent_encode_byte escapes; in_encode_set defines how the sets nest.
enum class EncodeSet { c0_control, fragment, query, special_query, path, userinfo };

// The special schemes, for the parser and the pattern matcher alike.
inline constexpr std::array<std::string_view, 6> kSpecialSchemes = {"ftp", "file", "http", "https", "ws", "wss"};

bool is_alpha(int c);
bool is_digit(int c);
bool is_hex(int c);
char to_lower(char c);
int hex_value(char c);
bool is_special_scheme(std::string_view s);
std::optional<std::uint16_t> default_port(std::string_view scheme);
std::optional<std::uint64_t> parse_ipv4_number(std::string_view s);
bool in_encode_set(unsigned char c, EncodeSet set);
void percent_encode_byte(unsigned char c, EncodeSet set, std::string& out);
std::string percent_encode(std::string_view s, EncodeSet set);
std::string percent_decode(std::string_view s);
bool is_forbidden_host_code_point(unsigned char c);
bool is_forbidden_domain_code_point(unsigned char c);
std::vector<std::string_view> split_dots(std::string_view s);
bool ends_in_a_number(std::string_view s);
std::optional<std::string> parse_ipv4(std::string_view s);
std::optional<std::string> parse_ipv6(std::string_view in);
std::optional<std::string> parse_host(std::string_view input, bool opaque, UrlError& error);
bool is_windows_drive_letter(std::string_view s);
bool is_normalized_windows_drive_letter(std::string_view s);
bool starts_with_windows_drive_letter(std::string_view s);
bool equals_lower(std::string_view s, std::string_view lower);
bool is_single_dot(std::string_view s);
bool is_double_dot(std::string_view s);


}  // namespace velta::url_detail
