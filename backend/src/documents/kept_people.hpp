#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/detection_store.hpp"
#include "security/storage_key.hpp"
#include "storage/sqlite.hpp"

namespace veskor::backend::documents {

// A name the user kept, with the person it names: the longest kept name of
// the same document that holds it word for word ("Meisenbach" of "Edda
// Meisenbach"), else the name itself.
struct KeptName {
  std::string name;
  std::string person;
};

// What one document teaches its project: the names of its PERSON findings
// the user confirmed (or marked by hand), and those its last anonymization
// replaced (`applied`) unless the user rejected them since. Pending and
// rejected findings teach nothing.
struct KeptByDocument {
  std::vector<KeptName> names;
  std::vector<std::string> applied;
};

// A name the project keeps, and in how many of its documents.
struct ProjectPerson {
  std::string name;
  std::string person;
  std::int64_t documents = 0;
};

// The document's contribution made from its findings and the surfaces its
// last anonymization replaced as people.
KeptByDocument kept_by_document(const std::vector<StoredDetection>& detections, std::vector<std::string> applied);

// The sealed tables of kept people, inside a database session with the
// storage key at hand. Values that do not open count as absent.
class KeptPeopleTable {
 public:
  KeptPeopleTable(storage::Connection& connection, const security::StorageKey& key)
      : connection_(connection), key_(key) {}

  // The project a document belongs to (nothing for an unknown one).
  std::optional<std::string> project_of(std::string_view document_id);

  std::optional<KeptByDocument> document(std::string_view document_id);
  // The project's people, or nothing when its row is yet to be made.
  std::optional<std::vector<ProjectPerson>> project(std::string_view project_id);

  // Replaces the document's contribution; the project's row, where there is
  // one, follows.
  void set_document(std::string_view project_id, std::string_view document_id, const KeptByDocument& kept);
  // Drops the document's contribution (before the document goes).
  void forget_document(std::string_view project_id, std::string_view document_id);
  void set_project(std::string_view project_id, const std::vector<ProjectPerson>& people);

 private:
  void write_document(std::string_view project_id, std::string_view document_id, const KeptByDocument& kept);
  // Moves the project's counts from what the document kept to what it keeps now.
  void recount(std::string_view project_id, const std::vector<KeptName>& before, const std::vector<KeptName>& after);

  storage::Connection& connection_;
  const security::StorageKey& key_;
};

// The names of `people` kept by some document other than one whose
// contribution is `own`.
std::vector<std::string> names_kept_elsewhere(const std::vector<ProjectPerson>& people, const KeptByDocument* own);

// `people` with the names of `kept` counted once more.
void add_kept(std::vector<ProjectPerson>& people, const std::vector<KeptName>& kept);

}  // namespace veskor::backend::documents
