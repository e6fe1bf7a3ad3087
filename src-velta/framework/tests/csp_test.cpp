// The Content-Security-Policy header built from the policy text and a page's
// hash sources.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "velta/csp.hpp"

namespace {

using velta::CspHashKind;
using velta::CspHashSource;

// The application's policy: script-src already holds 'self', and every other directive must pass
// through unchanged.
constexpr std::string_view kPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; "
    "font-src 'self' data:; connect-src 'self' http://ipc.localhost ipc:; object-src 'none'; base-uri 'self'; "
    "frame-src 'none'; form-action 'self'; frame-ancestors 'none'";

// Two opaque sources; only where they land in the header is tested.
constexpr std::string_view kHashA = "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='";
constexpr std::string_view kHashB = "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='";

TEST(CspHeader, AddsTheScriptHashesToTheApplicationPolicy) {
  // Pins the policy text, so an edit to it fails here before the expected header below is
  // compared.
  ASSERT_EQ(kPolicy.size(), 266u);
  const std::vector<CspHashSource> hashes{{CspHashKind::Script, kHashA}, {CspHashKind::Script, kHashB}};
  // Hashes follow script-src's existing sources in the given order, separated by single spaces,
  // and the directive keeps its place.
  EXPECT_EQ(velta::build_csp_header(kPolicy, hashes),
            "default-src 'self'; script-src 'self' "
            "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=' "
            "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='; "
            "style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; font-src 'self' data:; "
            "connect-src 'self' http://ipc.localhost ipc:; object-src 'none'; base-uri 'self'; frame-src 'none'; "
            "form-action 'self'; frame-ancestors 'none'");
  // With no hashes the policy comes back byte for byte.
  EXPECT_EQ(velta::build_csp_header(kPolicy, {}), kPolicy);
}

TEST(CspHeader, PlacesHashesByKindAndKeepsOtherDirectives) {
  struct Case {
    std::string_view name;
    std::string_view policy;
    std::vector<CspHashSource> hashes;
    std::string_view header;
  };
  // 'self' is added before the hashes when absent, and a missing script-src is appended as
  // "script-src 'self'" plus the hashes. Style hashes go to style-src, and runs of whitespace and
  // empty pieces collapse to "; " separators. Directive names match without case but keep their
  // spelling, and an empty policy becomes a bare script-src.
  const Case cases[] = {
      {"script-src without 'self' gets it before the hashes",
       "script-src https://cdn.test",
       {{CspHashKind::Script, "'sha256-a'"}},
       "script-src https://cdn.test 'self' 'sha256-a'"},
      {"missing script-src is appended",
       "default-src 'none'; img-src data:",
       {{CspHashKind::Script, "'sha256-a'"}},
       "default-src 'none'; img-src data:; script-src 'self' 'sha256-a'"},
      {"style hashes go to style-src",
       "script-src 'self'; style-src 'self' 'unsafe-inline'",
       {{CspHashKind::Style, "'sha256-s'"}, {CspHashKind::Script, "'sha256-a'"}},
       "script-src 'self' 'sha256-a'; style-src 'self' 'unsafe-inline' 'sha256-s'"},
      {"no hashes leave a policy without script-src alone",
       "default-src 'none'",
       {},
       "default-src 'none'"},
      {"whitespace and empty pieces are tidied",
       "  default-src   'self' ;; \tscript-src 'self'  ;",
       {{CspHashKind::Script, "'sha256-a'"}},
       "default-src 'self'; script-src 'self' 'sha256-a'"},
      {"directive names match without case",
       "Script-Src 'self'",
       {{CspHashKind::Script, "'sha256-a'"}},
       "Script-Src 'self' 'sha256-a'"},
      {"empty policy", "", {{CspHashKind::Script, "'sha256-a'"}}, "script-src 'self' 'sha256-a'"},
  };
  for (const Case& c : cases) EXPECT_EQ(velta::build_csp_header(c.policy, c.hashes), c.header) << c.name;
}

}  // namespace
