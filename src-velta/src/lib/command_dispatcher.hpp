#pragma once
#include "velta/app.hpp"

namespace veskor {

// Routes the page's host commands by name. Returns false, without answering,
// for a name outside the command table; every matched call is answered once.
bool invoke_handler(velta::AppHandle& app, velta::Invoke& call);

}  // namespace veskor
