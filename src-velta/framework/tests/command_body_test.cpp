// A command's JSON arguments: long plain strings stay in the body, read in
// place; everything else reads as the whole text would.
#include <gtest/gtest.h>

#include "velta/command_body.hpp"

namespace velta {
namespace {

using nlohmann::json;

TEST(CommandBody, LongPlainTopLevelStringsStayInTheBody) {
  const std::string long_text(100, 'Q');
  const std::string text = R"( { "path" : "/tmp/a" , "contentsBase64":")" + long_text + R"(", "n": [1, {"x": "}"}] } )";
  CommandBody body = parse_command_body(text, 50);
  ASSERT_TRUE(body.valid);
  EXPECT_EQ(body.args, (json{{"path", "/tmp/a"}, {"contentsBase64", ""}, {"n", {1, {{"x", "}"}}}}}));
  ASSERT_TRUE(body.strings.find("contentsBase64"));
  EXPECT_EQ(*body.strings.find("contentsBase64"), long_text);
  EXPECT_FALSE(body.strings.find("path")) << "short strings stay in the tree";
}

// Each of these is read exactly as a JSON parser reads the whole text.
TEST(CommandBody, EverythingElseIsParsedWhole) {
  const std::string long_text(100, 'Q');
  const std::string cases[] = {
      "",
      "[1, 2]",
      "\"" + long_text + "\"",
      R"({"a": ")" + long_text + R"(", "a": "short"})",             // a repeated key
      R"({"a": ")" + long_text + R"(\n"})",                          // an escape
      R"({"a": ")" + long_text + "\xC3\xA9" + R"("})",              // not ASCII
      R"({"k\u0061": ")" + long_text + R"("})",                      // an escaped key
      R"({"a": ")" + long_text + R"("} trailing)",                   // not JSON
      R"({"a": ")" + long_text + R"(", })",                          // not JSON
      R"({"a": )" + long_text + "}",                                 // not JSON
  };
  for (const auto& text : cases) {
    CommandBody body = parse_command_body(text, 50);
    EXPECT_TRUE(body.strings.spans.empty()) << text;
    if (text.empty()) {
      EXPECT_TRUE(body.valid);
      EXPECT_EQ(body.args, json::object());
      continue;
    }
    json whole = json::parse(text, nullptr, false);
    EXPECT_EQ(body.valid, !whole.is_discarded()) << text;
    if (body.valid) EXPECT_EQ(body.args, whole) << text;
  }
}

TEST(CommandBody, TheBodyMovesInWithoutACopy) {
  std::string text = R"({"a": ")" + std::string(1 << 20, 'A') + R"("})";
  const char* bytes = text.data();
  CommandBody body = parse_command_body(std::move(text));
  ASSERT_TRUE(body.strings.text);
  EXPECT_EQ(body.strings.text->data(), bytes);
  EXPECT_EQ(body.strings.find("a")->data(), bytes + 7);
}

}  // namespace
}  // namespace velta
