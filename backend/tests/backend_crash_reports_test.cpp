/*
 * Tests the crash-report path: parse_frontend_report's checks on a posted frame list, the fixed
 * layout that frontend_report and sample_reports build, and the HTTP routes that store consent,
 * keep a marker file, queue reports as JSON files, count them and serve samples. The
 * CrashReportsApi fixture starts a server over TestServices and sends the token and launch headers
 * with every request. Consent must be given through PUT /api/settings before a post is queued;
 * without the marker the post answers queued false. The report folder is state the server and the
 * tests share: tests drop host reports and stray files into it to check what is counted, capped
 * and removed.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>

#include "crash/crash_report.hpp"
#include "crash/report_folder.hpp"
#include "server/auth.hpp"
#include "support/running_server.hpp"
#include "support/test_services.hpp"

namespace veskor::backend::crash {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Reads the whole file in binary mode; a file that cannot be opened yields an empty string.
std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Keeps only entries whose extension is exactly ".json", case-sensitive, so "x.JSON" and
// "y.json.tmp" are left out. Sorting by name puts the oldest first because names start with a
// ten-digit time. The folder must exist, or directory_iterator throws.
std::vector<fs::path> reports_in(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The line is taken as Json so cases can pass negative, fractional or string lines.
Json frame(std::string file, Json line, std::string function) {
  return {{"file", std::move(file)}, {"line", std::move(line)}, {"function", std::move(function)}};
}

// The cases pin the accepted shape: at most 40 frames, a file of at most 256 characters, a
// function of at most 128, a non-negative integer line, exactly the three keys per frame and no
// top-level key but "frames".
TEST(FrontendReport, OnlyTheFramesOfTheAgreedShapeAreAccepted) {
  Json forty = Json::array();
  for (int i = 0; i < 40; ++i) forty.push_back(frame("assets/index.js", i, "f"));
  Json forty_one = forty;
  forty_one.push_back(frame("assets/index.js", 41, "f"));
  std::string umlaut_file;
  // 256 characters but 512 UTF-8 bytes; being accepted shows the file limit counts characters, not
  // bytes.
  for (int i = 0; i < 256; ++i) umlaut_file += "\u00e4";

  const std::vector<std::pair<Json, bool>> cases = {
      {{{"frames", Json::array()}}, true},
      {{{"frames", {frame("assets/index.js", 12, "render")}}}, true},
      {{{"frames", forty}}, true},
      {{{"frames", {frame(umlaut_file, 0, std::string(128, 'f'))}}}, true},
      {{{"frames", forty_one}}, false},
      {{{"frames", {frame(std::string(257, 'a'), 1, "f")}}}, false},
      {{{"frames", {frame("a.js", 1, std::string(129, 'f'))}}}, false},
      {{{"frames", {frame("a.js", -1, "f")}}}, false},
      {{{"frames", {frame("a.js", 1.5, "f")}}}, false},
      {{{"frames", {frame("a.js", "1", "f")}}}, false},
      {{{"frames", {{{"file", "a.js"}, {"line", 1}}}}}, false},
      {{{"frames", {{{"file", "a.js"}, {"line", 1}, {"function", "f"}, {"message", "secret"}}}}},
       false},
      {{{"frames", Json::array()}, {"message", "Max Mustermann"}}, false},
      {{{"frames", "none"}}, false},
      {Json::object(), false},
      {Json::array(), false},
      {nullptr, false},
  };
  // A result holding a vector of Frame means accepted; the failure message shows the first 120
  // characters of the body.
  for (const auto& [body, accepted] : cases) {
    auto parsed = parse_frontend_report(body);
    EXPECT_EQ(std::holds_alternative<std::vector<Frame>>(parsed), accepted)
        << body.dump().substr(0, 120);
  }
}

// nlohmann::json keeps object keys sorted, so dump() gives a fixed byte layout. The version is cut
// to 32 characters ("1.0.10-with-a-very-long-build-su"). The time is floored to a whole minute:
// 1000000019 mod 60 is 59, so 1000000019 - 59 = 999999960.
TEST(CrashReportFormat, SharedLayoutWithSortedKeysAndFlooredTime) {
  const Json report = frontend_report({{"assets/index.js", 7, "render"}},
                                      "1.0.10-with-a-very-long-build-suffix-here", 1'000'000'019);
  EXPECT_EQ(report.dump(),
            R"({"app_version":"1.0.10-with-a-very-long-build-su","arch":"x86_64","context":{},)"
            R"("created_at":999999960,"error_code":"frontend_error",)"
            R"("frames":[{"file":"assets/index.js","function":"render","line":7}],)"
            R"("os":"linux","schema":"veskor-crash-report/2","source":"frontend"})");

  // Samples are keyed by source; each has the same nine keys as the frontend report above.
  const Json samples = sample_reports("1.0.10", 1'000'000'019);
  ASSERT_EQ(samples.size(), 3u);
  for (const char* source : {"backend", "host", "frontend"}) {
    const Json& sample = samples.at(source);
    EXPECT_EQ(sample["source"], source);
    EXPECT_EQ(sample["schema"], "veskor-crash-report/2");
    EXPECT_EQ(sample["created_at"], 999'999'960);
    EXPECT_EQ(sample.size(), 9u);
  }
  EXPECT_EQ(samples["host"]["error_code"], "host_panic");
  EXPECT_EQ(samples["host"]["frames"][0]["function"], "panic");
}

constexpr const char* kToken = "crash-token";
constexpr const char* kLaunch = "crash-launch";

// Members are initialised in declaration order: services_ must exist before folder_ uses its data
// folder and before server_ calls config(), and client_ needs server_.
class CrashReportsApi : public ::testing::Test {
 protected:
  ServerConfig config() const { return services_.server_config(kToken, kLaunch); }
  // The consent value is sent as the string "true" or "false"; -1 means no answer came.
  int put_consent(const char* value) {
    auto res = client_.Put("/api/settings", auth_, Json{{"crash_reporting_enabled", value}}.dump(),
                           "application/json");
    return res ? res->status : -1;
  }
  // Checks the status and returns the parsed body.
  Json post_report(const Json& body, int expected_status = 200) {
    auto res = client_.Post("/api/crash-reports", auth_, body.dump(), "application/json");
    EXPECT_TRUE(res);
    EXPECT_EQ(res->status, expected_status) << res->body;
    return Json::parse(res->body);
  }
  std::size_t queued_count() {
    auto res = client_.Get("/api/crash-reports/status", auth_);
    EXPECT_TRUE(res && res->status == 200);
    return Json::parse(res->body)["queued_count"].get<std::size_t>();
  }

  testing::TestServices services_;
  // The folder the server writes queued reports into; marker_ inside it stands for given consent.
  fs::path folder_ = services_.data_dir() / "crash-reports";
  fs::path marker_ = folder_ / ".enabled";
  testing::RunningServer server_{config(), services_.services()};
  httplib::Client client_ = server_.client();
  httplib::Headers auth_ = {{kTokenHeader, kToken}, {kLaunchIdHeader, kLaunch}};
  Json report_ = {{"frames", {frame("assets/index.js", 3, "render")}}};
};

TEST_F(CrashReportsApi, MarkerFollowsTheConsentSetting) {
  EXPECT_FALSE(fs::exists(marker_));
  ASSERT_EQ(put_consent("true"), 200);
  EXPECT_TRUE(fs::is_regular_file(marker_));
  // The folder is owner-only, mode 0700.
  EXPECT_EQ(fs::status(folder_).permissions() & fs::perms::all, fs::perms::owner_all);
  // Giving consent again keeps the marker.
  ASSERT_EQ(put_consent("true"), 200);
  EXPECT_TRUE(fs::is_regular_file(marker_));

  // Reports of the host and of the web interface wait in the folder.
  std::ofstream(folder_ / "1700000000-host-0a1b2c3d.json") << R"({"attempts":0,"report":{}})";
  // The hand-written host file plus the posted report make two, so the count includes other
  // sources' files.
  EXPECT_EQ(post_report(report_)["queued"], true);
  EXPECT_EQ(queued_count(), 2u);

  // Withdrawing consent removes the marker and the waiting reports, nothing else.
  std::ofstream(folder_ / "notes.txt") << "kept";
  ASSERT_EQ(put_consent("false"), 200);
  EXPECT_FALSE(fs::exists(marker_));
  EXPECT_EQ(queued_count(), 0u);
  EXPECT_TRUE(fs::exists(folder_ / "notes.txt"));
  // After withdrawal a post still answers 200, but with queued false, and writes nothing.
  EXPECT_EQ(post_report(report_)["queued"], false);
  EXPECT_EQ(queued_count(), 0u);
}

// Constructing Services over the same data folder brings the marker in line with the stored
// consent; each block destroys it again at once.
TEST_F(CrashReportsApi, MarkerIsBroughtInStepAtStartUp) {
  ASSERT_EQ(put_consent("true"), 200);
  fs::remove(marker_);
  {
    Services reopened(ServiceOptions{services_.data_dir(),
                                     std::make_unique<testing::MemoryKeyStore>(),
                                     testing::test_machine_facts()});
  }
  EXPECT_TRUE(fs::is_regular_file(marker_)) << "consent stored, marker restored";

  ASSERT_EQ(put_consent("false"), 200);
  // An empty marker made by hand, to see start-up remove it.
  std::ofstream(marker_) << "";
  {
    Services reopened(ServiceOptions{services_.data_dir(),
                                     std::make_unique<testing::MemoryKeyStore>(),
                                     testing::test_machine_facts()});
  }
  EXPECT_FALSE(fs::exists(marker_)) << "no consent, no marker";

  // Consent stored, but crash reporting no longer offered: no marker either.
  ASSERT_EQ(put_consent("true"), 200);
  {
    // test_machine_facts(false) makes crash reporting unavailable, which outweighs the stored
    // consent.
    Services reopened(ServiceOptions{services_.data_dir(),
                                     std::make_unique<testing::MemoryKeyStore>(),
                                     testing::test_machine_facts(false)});
  }
  EXPECT_FALSE(fs::exists(marker_));
}

TEST_F(CrashReportsApi, AMarkerPlaceTakenBySomethingElseIsReplaced) {
  // Giving consent replaces the directory with a regular file.
  fs::create_directories(marker_);  // an empty folder where the marker belongs
  ASSERT_EQ(put_consent("true"), 200);
  EXPECT_TRUE(fs::is_regular_file(marker_));
}

TEST_F(CrashReportsApi, QueuedReportFileMatchesTheHostFormat) {
  ASSERT_EQ(put_consent("true"), 200);
  EXPECT_EQ(post_report(report_)["queued"], true);
  const auto files = reports_in(folder_);
  ASSERT_EQ(files.size(), 1u);
  // Name layout: ten-digit time, the source, eight lower-case hex digits.
  EXPECT_TRUE(std::regex_match(files[0].filename().string(),
                               std::regex(R"([0-9]{10}-frontend-[0-9a-f]{8}\.json)")))
      << files[0].filename();
  const std::string text = read_file(files[0]);
  // rfind at position 0 is a prefix test: the file wraps the report with attempts 0 first, and
  // keys come sorted.
  EXPECT_EQ(text.rfind(R"({"attempts":0,"report":{"app_version":")", 0), 0u) << text;
  EXPECT_EQ(text.find('\n'), std::string::npos);
  const Json file = Json::parse(text);
  EXPECT_EQ(file["report"]["frames"], report_["frames"]);
  EXPECT_EQ(file["report"]["source"], "frontend");
  // The stored time is floored to a whole minute.
  EXPECT_EQ(file["report"]["created_at"].get<std::int64_t>() % 60, 0);
  // Report files are owner read and write only, mode 0600.
  EXPECT_EQ(fs::status(files[0]).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(CrashReportsApi, KeepsAtMostTwentyFiveReports) {
  ASSERT_EQ(put_consent("true"), 200);
  for (int i = 0; i < 30; ++i) {
    // Names run from 1000000010 to 1000000039, so their order by name is their order by time.
    std::ofstream(folder_ / ("10000000" + std::to_string(10 + i) + "-host-00000000.json")) << "{}";
  }
  std::ofstream(folder_ / "x.JSON") << "{}";
  std::ofstream(folder_ / "y.json.tmp") << "{}";
  // With the new report there are 31 .json files; the cap of 25 removes the six oldest, 1000000010
  // to 1000000015, and leaves files with other extensions alone.
  EXPECT_EQ(post_report(report_)["queued"], true);
  const auto files = reports_in(folder_);
  ASSERT_EQ(files.size(), 25u);
  EXPECT_EQ(files.front().filename(), "1000000016-host-00000000.json") << "the six oldest went";
  EXPECT_TRUE(fs::exists(folder_ / "x.JSON"));
  EXPECT_TRUE(fs::exists(folder_ / "y.json.tmp"));
}

TEST_F(CrashReportsApi, InvalidReportsAreRefusedAndNothingIsWritten) {
  ASSERT_EQ(put_consent("true"), 200);
  // Not JSON, an extra top-level key and a negative line: each answers 400 with
  // INVALID_CRASH_REPORT.
  for (const std::string& body :
       {std::string("not json"), std::string(R"({"frames":[],"text":"x"})"),
        std::string(R"({"frames":[{"file":"a","line":-3,"function":"f"}]})")}) {
    auto res = client_.Post("/api/crash-reports", auth_, body, "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400) << body;
    EXPECT_EQ(Json::parse(res->body)["error_code"], "INVALID_CRASH_REPORT") << body;
  }
  EXPECT_EQ(queued_count(), 0u);
}

TEST_F(CrashReportsApi, SamplesOnePerSource) {
  auto res = client_.Get("/api/crash-reports/sample", auth_);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  const Json samples = Json::parse(res->body)["samples"];
  for (const char* source : {"backend", "host", "frontend"}) {
    ASSERT_TRUE(samples.contains(source)) << source;
    EXPECT_EQ(samples[source]["source"], source);
  }
}

// Machine facts with crash reporting not offered, over a TestServices built with a null first
// argument. The ServerConfig is filled by hand with the same token, launch id and a web root.
TEST(CrashReportsUnavailable, ConsentCannotBeGivenAndReportsAreDropped) {
  testing::TestServices services(nullptr, testing::test_machine_facts(false));
  ServerConfig config;
  config.api_token = kToken;
  config.launch_id = kLaunch;
  config.web_root = services.data_dir();
  testing::RunningServer server(config, services.services());
  auto client = server.client();
  const httplib::Headers auth = {{kTokenHeader, kToken}, {kLaunchIdHeader, kLaunch}};

  auto refused = client.Put("/api/settings", auth, R"({"crash_reporting_enabled":"true"})",
                            "application/json");
  ASSERT_TRUE(refused);
  // Consent is refused with 409; the stored setting stays "false" and no marker is made.
  EXPECT_EQ(refused->status, 409);
  EXPECT_EQ(Json::parse(refused->body)["error_code"], "CRASH_REPORTING_UNAVAILABLE");
  auto record = Json::parse(client.Get("/api/settings", auth)->body);
  EXPECT_EQ(record["crash_reporting_enabled"], "false");
  EXPECT_EQ(record["crash_reporting_available"], false);
  EXPECT_FALSE(fs::exists(services.data_dir() / "crash-reports" / ".enabled"));

  auto turned_off = client.Put("/api/settings", auth, R"({"crash_reporting_enabled":"false"})",
                               "application/json");
  // Turning consent off is still allowed, and a post is answered with queued false.
  EXPECT_EQ(turned_off->status, 200);
  auto posted = client.Post("/api/crash-reports", auth, R"({"frames":[]})", "application/json");
  EXPECT_EQ(Json::parse(posted->body)["queued"], false);
}

}  // namespace
}  // namespace veskor::backend::crash
