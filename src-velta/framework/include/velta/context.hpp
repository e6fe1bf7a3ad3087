/*
 * The plain data the application is described by: its configuration (product name, identifier,
 * window list, security, build and packaging settings, per-plug-in JSON), its package identity
 * with a parsed SemVer, and its window icon. They are gathered into AppContext together with the
 * embedded asset provider and the capability table. Nothing here has behaviour beyond the SemVer
 * parse declaration and Rgba comparison.
 */
#pragma once
// The application context: everything the framework needs to know about the
// application, built once at start-up and read-only afterwards.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "velta/assets.hpp"
#include "velta/capability.hpp"

namespace velta {

struct Rgba {
  // Alpha defaults to 255, so a default Rgba is opaque black.
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  // Defaulted comparison checks all four channels, alpha included.
  bool operator==(const Rgba&) const = default;
};

struct WindowConfig {
  std::string label = "main";
  std::string title;
  std::string url = "index.html";  // relative: an embedded page
  int width = 800;
  int height = 600;
  std::optional<int> min_width, min_height;
  bool center = false;
  std::optional<Rgba> background_color;
  bool create = true;
  bool visible = true;
  bool focus = true;
  bool resizable = true;
  bool decorations = true;
  bool drag_drop_enabled = true;
  bool zoom_hotkeys_enabled = false;
  bool fullscreen = false;
  bool maximized = false;
};

struct SecuritySettings {
  std::string csp;
  bool freeze_prototype = false;
  bool asset_protocol = false;
};

struct BuildSettings {
  std::string dev_url;
  std::string frontend_dist;
};

struct PackagingSettings {
  std::vector<std::string> icons;
};

struct SemVer {
  unsigned major = 0, minor = 0, patch = 0;
  std::string pre, build;
  // Parses "1.2.3", with optional "-pre" and "+build". Empty on failure.
  static std::optional<SemVer> parse(std::string_view text);
};

struct PackageIdentity {
  std::string name;
  SemVer version;
  std::string authors;
  std::string description;
  std::string package_name;
};

struct WindowIcon {
  std::uint32_t width = 0, height = 0;
  // Only a view: whatever it refers to must outlive every copy of the context.
  std::span<const std::uint8_t> rgba;  // refers to constant data
};

struct AppConfiguration {
  std::string product_name;
  std::optional<std::string> version;
  std::string identifier;
  std::vector<WindowConfig> windows;
  SecuritySettings security;
  BuildSettings build;
  PackagingSettings packaging;
  std::map<std::string, nlohmann::json> plugins;
};

struct AppContext {
  AppConfiguration config;
  PackageIdentity package;
  // The provider keeps only a pointer to its asset table, so that table must outlive this shared
  // provider.
  std::shared_ptr<const EmbeddedAssetProvider> assets;
  WindowIcon icon;
  // Decides which "plugin:..." commands a page may call, with a matching deny entry winning over
  // any grant.
  CapabilityTable capabilities;
};

}  // namespace velta
