#pragma once

// What the benches that work through the backend's endpoints share: the
// people of their made-up case files, a stopwatch, and a client that calls
// an endpoint as the page does and ends the bench when the answer is not
// the one expected.
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "server/auth.hpp"

namespace veskor::bench {

inline constexpr std::array<const char*, 8> kGivenNames = {"Annegret",  "Hinrich", "Frieda", "Ortwin",
                                                           "Mechthild", "Bertold", "Ute",    "Jorinde"};
inline constexpr std::array<const char*, 5> kFamilyNames = {"Quedenfeld", "Ommerborn", "Brakelmann", "Osterkamp",
                                                            "Habermehl"};

// Milliseconds `work` takes.
double ms_of(const auto& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

class BenchApi {
 public:
  BenchApi(httplib::Client& client, const char* bench) : client_(client), bench_(bench) {}

  // A GET or POST (with `body` as JSON); its answer's body.
  std::string send(const char* method, const std::string& path, int expected,
                   const nlohmann::json& body = nlohmann::json::object()) {
    const auto answer = std::string(method) == "POST" ? client_.Post(path, auth_, body.dump(), "application/json")
                                                      : client_.Get(path, auth_);
    if (!answer || answer->status != expected) {
      std::fprintf(stderr, "%s: %s %s failed\n", bench_, method, path.c_str());
      std::exit(1);
    }
    return answer->body;
  }

  // The same, its answer read as JSON.
  nlohmann::json call(const char* method, const std::string& path, const nlohmann::json& body, int expected) {
    return nlohmann::json::parse(send(method, path, expected, body));
  }

 protected:
  httplib::Client& client_;
  const char* bench_;
  const httplib::Headers auth_ = {{backend::kTokenHeader, "bench-token"}, {backend::kLaunchIdHeader, "bench-launch"}};
};

}  // namespace veskor::bench
