#pragma once

#include <httplib.h>

namespace veskor::backend::api {

// GET /api/readiness: the host's probe after the listener announcement; any
// 2xx answer counts as ready. Token-protected like the rest of the API.
void register_readiness_routes(httplib::Server& server);

}  // namespace veskor::backend::api
