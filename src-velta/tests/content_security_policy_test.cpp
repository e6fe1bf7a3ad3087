// The policy of the embedded pages, directive by directive: the command
// channel is reached only through its own scheme, never over http.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "generated_context.hpp"

namespace veskor {
namespace {

// Splits the policy at each ';' and reads the first word of a piece as the directive name and the
// remaining words as its sources, so "a x; b y z;" gives {a: [x], b: [y, z]}. Pieces holding only
// whitespace, such as the one after a trailing ';', are skipped, and a name given twice collects
// the sources of both.
std::map<std::string, std::vector<std::string>> directives(std::string_view policy) {
  std::map<std::string, std::vector<std::string>> out;
  std::stringstream text{std::string(policy)};
  std::string piece;
  while (std::getline(text, piece, ';')) {
    std::stringstream words(piece);
    std::string name, source;
    words >> name;
    if (name.empty()) continue;
    auto& sources = out[name];
    while (words >> source) sources.push_back(source);
  }
  return out;
}

TEST(ContentSecurityPolicy, EveryDirectiveAndItsSources) {
  const std::map<std::string, std::vector<std::string>> expected = {
      {"default-src", {"'self'"}},
      {"script-src", {"'self'"}},
      {"style-src", {"'self'", "'unsafe-inline'"}},
      {"img-src", {"'self'", "data:", "blob:"}},
      {"font-src", {"'self'", "data:"}},
      {"connect-src", {"'self'", "ipc:"}},
      {"object-src", {"'none'"}},
      {"base-uri", {"'self'"}},
      {"frame-src", {"'none'"}},
      {"form-action", {"'self'"}},
      {"frame-ancestors", {"'none'"}},
  };
  // Comparing whole maps fails on any added, missing or reordered source, while the order of the
  // directives themselves does not matter.
  EXPECT_EQ(directives(kContentSecurityPolicy), expected);
  EXPECT_EQ(std::string_view(kContentSecurityPolicy).find("ipc.localhost"), std::string_view::npos)
      << "http://ipc.localhost reaches whatever listens on 127.0.0.1:80";
}

}  // namespace
}  // namespace veskor
