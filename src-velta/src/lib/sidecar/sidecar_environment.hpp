// The environments the backend runs with: the served backend gets the run's
// identity and offline switches and loses the host's library-path and
// toolkit variables; the engine self-check only gets the offline switches.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "lib/app_state.hpp"

namespace veskor {

// Removed from the served backend's environment in every launch, in order.
inline constexpr std::array<std::string_view, 21> kScrubbedBackendVariables = {
    "LD_LIBRARY_PATH",        "GTK_PATH",          "GTK_EXE_PREFIX",           "GTK_DATA_PREFIX",
    "GTK_IM_MODULE_FILE",     "GTK_THEME",         "GDK_PIXBUF_MODULE_FILE",   "GDK_PIXBUF_MODULE_DIR",
    "GIO_MODULE_DIR",         "GIO_EXTRA_MODULES", "GSETTINGS_SCHEMA_DIR",     "GST_PLUGIN_SYSTEM_PATH",
    "GST_PLUGIN_SYSTEM_PATH_1_0", "GST_PLUGIN_PATH", "GST_REGISTRY",           "GST_PLUGIN_SCANNER",
    "GI_TYPELIB_PATH",        "FONTCONFIG_FILE",   "FONTCONFIG_PATH",          "PYTHONHOME",
    "PYTHONPATH",
};

// The served backend's environment, from the host's own ("NAME=value"
// entries): the offline switches, PYTHONUTF8, the API token, the launch
// identity and, when the configuration holds one, the integration token are
// set (replacing inherited values); the scrubbed variables are removed, and
// so is an inherited VESKOR_INTEGRATION_TOKEN when the configuration holds
// none, so that a token the user never enabled cannot reach the backend.
std::vector<std::string> backend_environment(std::vector<std::string> inherited,
                                             const SidecarLaunchConfig& config);

// The self-check's environment: the host's own plus HF_HUB_OFFLINE and
// TRANSFORMERS_OFFLINE set to "1"; nothing removed.
std::vector<std::string> self_check_environment(std::vector<std::string> inherited);

// The variable name of a "NAME=value" entry (the whole entry without "=").
std::string_view environment_entry_name(std::string_view entry);

}  // namespace veskor
