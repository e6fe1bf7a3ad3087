#pragma once

#include <httplib.h>

namespace veskor::backend::api {

// GET /api/health: answers while the service runs. Open without the token
// headers, since the web interface's start-up poll sends none.
void register_health_routes(httplib::Server& server);

}  // namespace veskor::backend::api
