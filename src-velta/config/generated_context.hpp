#pragma once
// The application context of Veskor: identity, the main window, the content
// security policy, build and packaging settings, the updater's settings, the
// window icon, the embedded web interface and the capability table.
#include "velta/context.hpp"

namespace veskor {

inline constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; "
    "font-src 'self' data:; connect-src 'self' ipc:; object-src 'none'; base-uri 'self'; "
    "frame-src 'none'; form-action 'self'; frame-ancestors 'none'";

// Builds the context from constant data; throws std::runtime_error when one of
// its constant parse steps fails (a program fault).
velta::AppContext generated_context(const velta::AssetTableData& assets);

// The window icon: 32 x 32 RGBA pixels in constant data.
velta::WindowIcon window_icon();

}  // namespace veskor
