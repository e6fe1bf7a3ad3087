// The operation recorder reads the answers of finished requests; an answer
// body it cannot read as a JSON object records what it can and never throws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "processing_log/operation_recorder.hpp"

namespace veskor::backend::processing_log {
namespace {

TEST(OperationRecorder, AnswersThatAreNoJsonObjectDoNotThrow) {
  struct Case {
    const char* method;
    const char* path;
  };
  const std::vector<Case> routes = {
      {"POST", "/api/documents/upload"},          {"POST", "/api/documents/paste"},
      {"POST", "/api/documents/d1/detect"},       {"POST", "/api/documents/d1/anonymize"},
      {"POST", "/api/documents/d1/export"},       {"POST", "/api/deanonymize/text"},
  };
  // A compressed body, an empty one, a JSON array and a JSON string.
  const std::vector<std::string> bodies = {std::string("\x1f\x8b\x08\x00\x00", 5), "", "[1,2]", "\"x\""};
  const auto no_name = [](const std::string&) { return std::optional<std::string>(); };
  for (const Case& route : routes) {
    for (const std::string& body : bodies) {
      httplib::Request req;
      req.method = route.method;
      req.path = route.path;
      httplib::Response res;
      res.status = 200;
      res.body = body;
      EXPECT_NO_THROW((void)entry_for_request(req, res, no_name)) << route.path << " " << body;
    }
  }
}

}  // namespace
}  // namespace veskor::backend::processing_log
