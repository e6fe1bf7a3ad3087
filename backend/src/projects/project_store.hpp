#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "documents/document_store.hpp"
#include "storage/database.hpp"

namespace veskor::backend::projects {

inline constexpr const char* kDefaultProjectId = "default";
inline constexpr const char* kDefaultProjectName = "Default Project";
inline constexpr std::size_t kMaxNameChars = 200;

struct Project {
  std::string id;
  std::string name;
  std::int64_t document_count = 0;
  bool has_mapping = false;
  std::optional<std::string> mapping_destroyed_at;
};

// The project record: `id`, `name`, `document_count`, `has_mapping`,
// `mapping_destroyed_at`.
nlohmann::ordered_json to_json(const Project& project);

// A project name as clients send it: text that is not blank after trimming
// white space at both ends, at most 200 characters. Answers the trimmed name,
// or a message for people.
struct NameCheck {
  std::optional<std::string> name;
  std::string error;
};
NameCheck check_project_name(const nlohmann::json& value);

// The projects. The built-in project "default" always exists: it is put back
// whenever it is missing and cannot be deleted.
class ProjectStore {
 public:
  explicit ProjectStore(storage::Database& database) : database_(database) {}

  void ensure_default_project();

  // "default" first, then the others in the order they were created.
  std::vector<Project> list();
  std::optional<Project> get(std::string_view id);
  // The project's name, when it exists; cheaper than get(), which counts the
  // project's documents.
  std::optional<std::string> name_of(std::string_view id);
  Project create(const std::string& name);
  std::optional<Project> rename(std::string_view id, const std::string& name);

  // Writes that belong with a removal: run in its transaction, before the
  // project goes.
  using AlongWithRemoval = std::function<void(storage::Connection&)>;

  enum class Removal { Removed, NotFound, Protected };
  Removal remove(std::string_view id, const AlongWithRemoval& along = nullptr);

 private:
  storage::Database& database_;
};

}  // namespace veskor::backend::projects
