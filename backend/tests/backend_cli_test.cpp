#include <gtest/gtest.h>

#include "cli.hpp"
#include "commands/serve.hpp"

namespace veskor::backend {
namespace {

// One expected parse result; dev_allow_no_token defaults to false so most rows can omit it.
struct ServeCase {
  std::vector<std::string> args;
  std::string host;
  std::uint16_t port;
  std::optional<std::string> web_root;
  bool dev_allow_no_token = false;
};

TEST(CommandLine, ServeArgumentsAreParsed) {
  // The rows include reordered options and --dev-allow-no-token, a flag that takes no value.
  const std::vector<ServeCase> cases = {
      {{"serve", "--host", "127.0.0.1", "--port", "0"}, "127.0.0.1", 0, std::nullopt},
      {{"serve"}, "127.0.0.1", 0, std::nullopt},
      {{"serve", "--port", "65535", "--host", "127.0.0.2"}, "127.0.0.2", 65535, std::nullopt},
      {{"serve", "--host", "::1", "--port", "8123", "--web-root", "/srv/ui"},
       "::1",
       8123,
       "/srv/ui"},
      {{"serve", "--dev-allow-no-token", "--port", "9000"}, "127.0.0.1", 9000, std::nullopt, true},
  };
  for (const auto& c : cases) {
    auto parsed = parse_command_line(c.args);
    ASSERT_TRUE(std::holds_alternative<Command>(parsed)) << c.args.size();
    const auto* serve = std::get_if<ServeCommand>(&std::get<Command>(parsed));
    ASSERT_NE(serve, nullptr);
    EXPECT_EQ(serve->host, c.host);
    EXPECT_EQ(serve->port, c.port);
    EXPECT_EQ(serve->web_root, c.web_root);
    EXPECT_EQ(serve->dev_allow_no_token, c.dev_allow_no_token);
  }
}

TEST(CommandLine, BadArgumentsAreRefusedWithAMessage) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, "missing command"},
      {{"listen"}, "unknown command"},
      {{"serve", "--host", "0.0.0.0", "--port", "0"}, "loopback"},
      {{"serve", "--host", "192.168.1.10"}, "loopback"},
      {{"serve", "--host", "localhost"}, "loopback"},
      {{"serve", "--host", "::"}, "loopback"},
      {{"serve", "--host", ""}, "loopback"},
      {{"serve", "--port", "65536"}, "invalid port"},
      {{"serve", "--port", "-1"}, "invalid port"},
      {{"serve", "--port", "80a"}, "invalid port"},
      {{"serve", "--port", ""}, "invalid port"},
      {{"serve", "--port"}, "needs a value"},
      {{"serve", "--web-root", ""}, "non-empty"},
      {{"serve", "--verbose"}, "unknown option"},
      {{"packaged-self-check", "extra"}, "no arguments"},
  };
  // Only a fragment of each message is required, so the surrounding wording can change without
  // breaking these cases.
  for (const auto& [args, fragment] : cases) {
    auto parsed = parse_command_line(args);
    ASSERT_TRUE(std::holds_alternative<CommandLineError>(parsed)) << fragment;
    EXPECT_NE(std::get<CommandLineError>(parsed).message.find(fragment), std::string::npos)
        << std::get<CommandLineError>(parsed).message;
  }
}

TEST(CommandLine, OtherCommands) {
  auto check = parse_command_line({"packaged-self-check"});
  ASSERT_TRUE(std::holds_alternative<Command>(check));
  EXPECT_TRUE(std::holds_alternative<SelfCheckCommand>(std::get<Command>(check)));
  auto help = parse_command_line({"--help"});
  ASSERT_TRUE(std::holds_alternative<Command>(help));
  EXPECT_TRUE(std::holds_alternative<HelpCommand>(std::get<Command>(help)));
}

TEST(CommandLine, LoopbackLiterals) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"127.0.0.1", true},  {"127.255.0.9", true}, {"::1", true},
      {"128.0.0.1", false}, {"0.0.0.0", false},    {"::", false},
      {"localhost", false}, {"127.1", false},      {"::ffff:127.0.0.1", false},
  };
  for (const auto& [host, loopback] : cases) EXPECT_EQ(is_loopback_literal(host), loopback) << host;
}

// An explicit path wins over the second argument. When the second argument is nullptr or empty,
// the built-in default is used, a path ending in frontend/dist.
TEST(CommandLine, WebRootPrecedence) {
  EXPECT_EQ(choose_web_root(std::string("/opt/ui"), "/env/ui"), "/opt/ui");
  EXPECT_EQ(choose_web_root(std::nullopt, "/env/ui"), "/env/ui");
  const std::filesystem::path built_in = choose_web_root(std::nullopt, nullptr);
  EXPECT_EQ(choose_web_root(std::nullopt, ""), built_in);
  EXPECT_EQ(built_in.filename(), "dist");
  EXPECT_EQ(built_in.parent_path().filename(), "frontend");
}

}  // namespace
}  // namespace veskor::backend
