#pragma once
// After the user deleted all data: this application's entries leave the
// desktop's recent files (earlier versions' file dialogs put the chosen
// documents there).
#include <optional>
#include <string>

#include "desktop_commands/desktop_services.hpp"
#include "lib/app_state.hpp"
#include "velta/invoke.hpp"

namespace veskor {

// Answers null, or "the recent files could not be cleaned".
velta::Answer forget_recent_documents(const std::optional<std::string>& page_url, const ManagedOrigin& origin,
                                      DesktopServices& services);

}  // namespace veskor
