#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace veskor::backend {

struct ServeCommand {
  std::string host = "127.0.0.1";
  std::uint16_t port = 0;  // 0: the kernel picks a free port
  std::optional<std::string> web_root;
  bool dev_allow_no_token = false;  // --dev-allow-no-token: browser-mode development only
};

struct SelfCheckCommand {};
struct HelpCommand {};

using Command = std::variant<ServeCommand, SelfCheckCommand, HelpCommand>;

struct CommandLineError {
  std::string message;
};

// Parses the arguments after the program name.
std::variant<Command, CommandLineError> parse_command_line(const std::vector<std::string>& args);

// True for a literal loopback address this service may listen on:
// an IPv4 address in 127.0.0.0/8 or the IPv6 address ::1. Names are refused.
bool is_loopback_literal(const std::string& host);

std::string usage_text();

}  // namespace veskor::backend
