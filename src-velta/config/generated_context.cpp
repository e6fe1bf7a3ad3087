/*
 * Builds the application context the host starts from: product and package identity, one main
 * window, security settings, the development server URL, icons, updater plugin settings, embedded
 * assets and the command capability table. Three build settings must be defined or compilation
 * stops; the app identifier and the updater endpoint and public key come from them. Each value
 * parsed here (development URL, version, window and remote URL patterns) is checked on the spot,
 * and a failed check throws std::runtime_error through build_fault while the context is built.
 */
#include "generated_context.hpp"

#include <stdexcept>

#include "velta/url.hpp"
#include "velta/url_pattern.hpp"

#ifndef VESKOR_APP_IDENTIFIER
#error "VESKOR_APP_IDENTIFIER is a build setting"
#endif
#ifndef VESKOR_UPDATER_ENDPOINT
#error "VESKOR_UPDATER_ENDPOINT is a build setting"
#endif
#ifndef VESKOR_UPDATER_PUBKEY
#error "VESKOR_UPDATER_PUBKEY is a build setting"
#endif

namespace veskor {

namespace {

velta::WindowConfig main_window() {
  velta::WindowConfig w;
  w.label = "main";
  w.title = "Veskor";
  w.url = "index.html";
  w.width = 1280;
  w.height = 800;
  w.min_width = 1024;
  w.min_height = 600;
  w.center = true;
  w.background_color = velta::Rgba{10, 10, 10, 255};
  w.create = true;
  w.visible = true;
  w.focus = true;
  w.resizable = true;
  w.decorations = true;
  w.drag_drop_enabled = true;
  w.zoom_hotkeys_enabled = false;
  return w;
}

// Marked noreturn so callers can use it as the failing branch of a check without a following
// return.
[[noreturn]] void build_fault(const std::string& what) { throw std::runtime_error(what); }

velta::CapabilityTable capability_table() {
  velta::CapabilityTable table;
  // Each of these three commands gets two grants, one for local content and one for pages matching
  // the remote URL pattern, both limited to windows matching "main"; the patterns are compiled
  // anew for every command.
  for (const char* command : {"plugin:app|version", "plugin:event|listen", "plugin:event|unlisten"}) {
    auto local_windows = velta::WindowPattern::compile("main");
    auto remote = velta::parse_remote_url_pattern();
    auto remote_windows = velta::WindowPattern::compile("main");
    if (!local_windows || !remote_windows) build_fault("invalid window pattern \"main\"");
    if (!remote) build_fault("invalid remote URL pattern: " + remote.error);
    table.allow(command, velta::CommandGrant::local({*local_windows}));
    table.allow(command, velta::CommandGrant::remote(remote.pattern, {*remote_windows}));
  }
  return table;
}

}  // namespace

velta::AppContext generated_context(const velta::AssetTableData& assets) {
  velta::AppContext ctx;
  auto& config = ctx.config;
  config.product_name = "Veskor";
  // The package version below parses its own copy of this string, so both literals must change
  // together.
  config.version = "1.0.10";
  config.identifier = VESKOR_APP_IDENTIFIER;
  config.windows = {main_window()};
  config.security.csp = kContentSecurityPolicy;
  config.security.freeze_prototype = false;
  config.security.asset_protocol = false;

  config.build.dev_url = "http://localhost:5173/";
  // Parsed only to check it; the stored value stays the literal text.
  if (!velta::Url::parse(config.build.dev_url)) build_fault("invalid development server URL");
  config.build.frontend_dist = "../frontend/dist";

  config.packaging.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                            "icons/icon.ico"};
  config.plugins["updater"] = nlohmann::json{
      {"endpoints", nlohmann::json::array({VESKOR_UPDATER_ENDPOINT})},
      {"pubkey", VESKOR_UPDATER_PUBKEY},
      {"windows", {{"installMode", "passive"}}},
  };

  ctx.assets = std::make_shared<velta::EmbeddedAssetProvider>(assets);

  ctx.package.name = "Veskor";
  auto version = velta::SemVer::parse("1.0.10");
  if (!version) build_fault("invalid application version");
  ctx.package.version = *version;
  ctx.package.authors = "Veskor";
  ctx.package.description = "Local-first document anonymization for LLM workflows";
  ctx.package.package_name = "veskor";

  ctx.capabilities = capability_table();
  ctx.icon = window_icon();
  return ctx;
}

}  // namespace veskor
