// Hands the integration token to the backend, or withdraws it, through
// POST /api/integration/token under the API token and launch identity.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "velta/app.hpp"

namespace veskor {

// {"token":"<token>"} or {"token":null}, compact.
std::string token_handover_body(const std::optional<std::string>& token);

// "403 Forbidden"; "<number> <unknown status code>" for a status without a
// standard reason phrase.
std::string status_with_reason(long status);

// One hand-over to the backend on 127.0.0.1:`port`, at most 5 seconds, no
// proxy. Answers nothing on a 2xx answer, else the error text.
std::optional<std::string> post_integration_token(std::uint16_t port, const std::string& api_token,
                                                  const std::string& launch_identity,
                                                  const std::optional<std::string>& token);

// The hand-over to the application's backend, once its endpoint is known.
std::optional<std::string> send_integration_token(velta::AppHandle& app, const std::optional<std::string>& token);

}  // namespace veskor
