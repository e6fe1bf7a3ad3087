#pragma once

#include "server/http_server.hpp"
#include "services.hpp"

namespace veskor::backend::api {

// The route table of the API: every route group under /api, registered on
// the server in one place, and the answers for the exceptions the handlers
// let through (see answer_exception). `services` must outlive the server.
ApiRoutes routes(Services& services);

}  // namespace veskor::backend::api
