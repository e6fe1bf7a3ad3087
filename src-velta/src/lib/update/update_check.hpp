#pragma once
// The plain update check: reads the version manifest the maker publishes and
// answers what it says (version, download address, release notes in the
// user's language), or nothing at all when anything goes wrong.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace veskor {

// The German notes for a language starting with exactly "de" (the manifest's
// `notes_de`, or none), else `notes` unchanged.
std::optional<std::string> localized_release_notes(const nlohmann::json& manifest,
                                                   const std::optional<std::string>& notes,
                                                   const std::optional<std::string>& language);

// UpdateInfo {version, url, notes} from a manifest body, or none when the
// body is not an object with a string `version`.
std::optional<nlohmann::json> update_info_from_manifest(const std::string& body,
                                                        const std::optional<std::string>& language);

// VESKOR_UPDATE_URL as set (empty included; not valid UTF-8 counts as
// unset), else the maker's "/version.json".
std::string version_manifest_address();

// GET the manifest (5 s in all, the environment's proxy settings) and read it.
std::optional<nlohmann::json> fetch_version_manifest(const std::optional<std::string>& language);

}  // namespace veskor
