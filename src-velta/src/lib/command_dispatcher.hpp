#pragma once
#include "velta/app.hpp"

namespace veskor {

// Routes the page's host commands by name; every call is answered once.
void invoke_handler(velta::AppHandle& app, velta::Invoke call);

}  // namespace veskor
