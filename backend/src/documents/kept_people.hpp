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

// The document's contribution made from its findings and the surfaces its
// last anonymization replaced as people.
KeptByDocument kept_by_document(const std::vector<StoredDetection>& detections, std::vector<std::string> applied);

// The sealed tables of kept people, inside a database session with the
// storage key at hand. Each document keeps its contribution; the project's
// index holds each name once, with how many documents keep it, found by the
// words of the name (keyed digests of them, never the words). Values that do
// not open count as absent.
class KeptPeopleTable {
 public:
  KeptPeopleTable(storage::Connection& connection, const security::StorageKey& key)
      : connection_(connection), key_(key) {}

  // The project a document belongs to (nothing for an unknown one).
  std::optional<std::string> project_of(std::string_view document_id);

  std::optional<KeptByDocument> document(std::string_view document_id);

  // Whether the project's index is whole; one that is not is made again
  // from its documents' findings (clear_index, index_names, mark_indexed).
  bool indexed(std::string_view project_id);
  void mark_indexed(std::string_view project_id);
  void clear_index(std::string_view project_id);
  // Counts the names once more in the project's index.
  void index_names(std::string_view project_id, const std::vector<KeptName>& names);

  // Replaces the document's contribution; the project's index, where it is
  // whole, changes by the names the document keeps no more or keeps anew.
  void set_document(std::string_view project_id, std::string_view document_id, const KeptByDocument& kept);
  // Drops the document's contribution (before the document goes).
  void forget_document(std::string_view project_id, std::string_view document_id);

  // The names the project's documents other than `document_id` keep that
  // hold a word of `text` (a family name also in its genitive, "Kammers"),
  // each once. Reads only the index entries of those words.
  std::vector<std::string> names_in(std::string_view project_id, std::string_view document_id,
                                    std::string_view text);

 private:
  void write_document(std::string_view project_id, std::string_view document_id, const KeptByDocument& kept);
  void unindex_names(std::string_view project_id, const std::vector<KeptName>& names);
  std::vector<unsigned char> digest(std::string_view what, std::string_view project_id, std::string_view value) const;

  storage::Connection& connection_;
  const security::StorageKey& key_;
};

}  // namespace veskor::backend::documents
