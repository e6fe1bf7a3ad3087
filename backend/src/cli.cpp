/*
 * Turns the arguments after the program name into one of three commands, or into an error message
 * that names the first problem found. parse_command_line picks the command by the first word and
 * hands "serve" to parse_serve, which walks the options left to right and checks each value as
 * soon as it reads it: the host with is_loopback_literal and the port with parse_port. A later
 * copy of an option overwrites an earlier one.
 */
#include "cli.hpp"

#include <arpa/inet.h>

#include <charconv>

namespace veskor::backend {
namespace {

std::optional<std::uint16_t> parse_port(const std::string& text) {
  // The five-character cap refuses long input before any conversion. from_chars takes no sign and
  // no spaces, so "+80" and " 80" are refused, and "65536" converts but then fails the range
  // check.
  if (text.empty() || text.size() > 5) return std::nullopt;
  unsigned value = 0;
  const auto* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // ptr != end refuses text left after the digits, such as "80a"; a value that overflows
  // `unsigned` sets ec.
  if (ec != std::errc{} || ptr != end || value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

std::variant<Command, CommandLineError> parse_serve(const std::vector<std::string>& args) {
  ServeCommand serve;
  // The index starts at 1 because args[0] is "serve". The flag takes no value; every other option
  // takes the next argument through ++i, so a value is never read again as an option.
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& option = args[i];
    if (option == "--dev-allow-no-token") {
      serve.dev_allow_no_token = true;
      continue;
    }
    if (option != "--host" && option != "--port" && option != "--web-root") {
      return CommandLineError{"unknown option for serve: '" + option + "'"};
    }
    // A value-taking option given last has nothing after it to read.
    if (i + 1 >= args.size()) return CommandLineError{"option " + option + " needs a value"};
    const std::string& value = args[++i];
    if (option == "--host") {
      if (!is_loopback_literal(value)) {
        return CommandLineError{"refusing to listen on '" + value +
                                "': only a loopback address (127.0.0.1 or ::1) is allowed"};
      }
      serve.host = value;
    } else if (option == "--port") {
      auto port = parse_port(value);
      if (!port) return CommandLineError{"invalid port '" + value + "': expected 0 to 65535"};
      serve.port = *port;
    } else {
      if (value.empty()) return CommandLineError{"option --web-root needs a non-empty path"};
      serve.web_root = value;
    }
  }
  return Command{serve};
}

}  // namespace

bool is_loopback_literal(const std::string& host) {
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) {
    return (ntohl(v4.s_addr) >> 24) == 127;
  }
  in6_addr v6{};
  // A host name such as "localhost" fails both parses and falls through to false.
  if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) {
    return IN6_IS_ADDR_LOOPBACK(&v6);
  }
  return false;
}

std::variant<Command, CommandLineError> parse_command_line(const std::vector<std::string>& args) {
  if (args.empty()) return CommandLineError{"missing command"};
  const std::string& command = args[0];
  if (command == "serve") return parse_serve(args);
  if (command == "packaged-self-check") {
    // Any extra argument is refused rather than ignored.
    if (args.size() > 1) return CommandLineError{"packaged-self-check takes no arguments"};
    return Command{SelfCheckCommand{}};
  }
  if (command == "--help" || command == "-h" || command == "help") return Command{HelpCommand{}};
  return CommandLineError{"unknown command '" + command + "'"};
}

std::string usage_text() {
  return "usage: veskor-backend serve [--host 127.0.0.1] [--port 0] [--web-root DIR]\n"
         "                            [--dev-allow-no-token]\n"
         "       veskor-backend packaged-self-check\n"
         "\n"
         "serve: listens on a loopback address (port 0 lets the kernel choose), prints\n"
         "  one line 'VESKOR_SIDECAR_BOUND {json}' on standard output and serves the API\n"
         "  under /api and the web interface at /. Environment: VESKOR_API_TOKEN,\n"
         "  VESKOR_NATIVE_LAUNCH_ID, VESKOR_WEB_ROOT (web root unless --web-root is given),\n"
         "  VESKOR_DATA_DIR (data directory, else ~/.veskor).\n"
         "  --dev-allow-no-token admits API requests that carry no token headers at all,\n"
         "  for working on the web interface in a browser; never use it otherwise.\n"
         "packaged-self-check: loads the detection engines and prints the verdict as JSON.\n";
}

}  // namespace veskor::backend
