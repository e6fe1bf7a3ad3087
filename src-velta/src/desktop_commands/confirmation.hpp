#pragma once
// A yes-or-no question in a native warning dialog.
#include <optional>
#include <string>

#include "desktop_commands/desktop_services.hpp"
#include "lib/app_state.hpp"
#include "velta/invoke.hpp"

namespace veskor {

inline constexpr std::size_t kMaxConfirmationMessageBytes = 16384;

// true exactly when the user chose Yes.
velta::Answer show_confirmation(const std::optional<std::string>& page_url, const ManagedOrigin& origin,
                                const std::string& message, DesktopServices& services);

}  // namespace veskor
