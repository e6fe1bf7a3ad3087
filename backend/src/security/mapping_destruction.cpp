// Destroys a project's mapping and writes its certificate.
#include "security/mapping_destruction.hpp"

#include <nlohmann/json.hpp>

#include "export/pdf/writer.hpp"
#include "security/data_wipe.hpp"
#include "util/clock_text.hpp"

namespace veskor::backend::security {
namespace {

// Binds `id` as ?1 and reads the first column of the first row; a query with no row counts as 0.
std::int64_t count_rows(storage::Connection& connection, const char* sql, const std::string& id) {
  storage::Statement query = connection.prepare(sql);
  query.bind(1, id);
  return query.step() ? query.column_int64(0) : 0;
}

// Two lowercase hex digits per byte, high half first: 0xab gives "ab", 0x05 gives "05".
std::string hex(const std::vector<unsigned char>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

// The hash on a line of its own in two halves, so that where the page is too
// narrow for it the line breaks between the halves, never inside one.
std::string head_line(const std::vector<unsigned char>& hash) {
  // For a 4-byte hash, 8 hex digits split 4 and 4 around the space.
  const std::string text = hex(hash);
  return text.substr(0, text.size() / 2) + " " + text.substr(text.size() / 2) + "\n";
}

}  // namespace

std::optional<Destruction> destroy_mapping(storage::Database& database,
                                           processing_log::ProcessingLog& log,
                                           const std::string& project_id,
                                           const std::string& project_name) {
  // The log's keys are taken before the session opens, so they are at hand when the entry is
  // appended inside the transaction.
  const auto key = log.keys();
  Destruction done;
  {
    auto session = database.session();
    storage::Connection& connection = session.connection();
    storage::Transaction transaction(connection);
    storage::Statement mapping =
        connection.prepare("SELECT entry_count FROM project_mappings WHERE project_id = ?1");
    mapping.bind(1, project_id);
    // Returns before any write, so a project without a mapping row is left unchanged.
    if (!mapping.step()) return std::nullopt;
    // The counts are read before the deletes, since afterwards the rows that hold them are gone.
    done.placeholders_destroyed = mapping.column_int64(0);
    done.affected_documents =
        count_rows(connection, "SELECT COUNT(*) FROM anonymized_results WHERE project_id = ?1", project_id);
    // One timestamp serves both the project's mapping_destroyed_at and the log entry, so the two
    // records match.
    done.destroyed_at = util::now_iso8601();
    // Detections keep their rows but lose their cluster link; only those of documents in this
    // project are touched.
    for (const char* sql : {
             "DELETE FROM project_mappings WHERE project_id = ?1",
             "DELETE FROM anonymized_results WHERE project_id = ?1",
             "DELETE FROM entity_label_overrides WHERE project_id = ?1",
             "UPDATE detections SET cluster_id = NULL WHERE document_id IN "
             "(SELECT id FROM documents WHERE project_id = ?1)",
         }) {
      connection.prepare(sql).bind(1, project_id).run();
    }
    connection.prepare("UPDATE projects SET mapping_destroyed_at = ?2 WHERE id = ?1")
        .bind(1, project_id)
        .bind(2, done.destroyed_at)
        .run();
    processing_log::LogEntry entry;
    entry.operation = "mapping_destroyed";
    entry.created_at = done.destroyed_at;
    entry.project_id = project_id;
    entry.project_name = project_name;
    entry.details_json = nlohmann::json{{"placeholders_destroyed", done.placeholders_destroyed},
                                        {"affected_documents", done.affected_documents}}
                             .dump();
    // The log entry is written on the same connection and in the same transaction, so the
    // destruction and its record commit together or not at all.
    log.append(connection, std::move(entry), key);
    transaction.commit();
  }
  // Runs after the session block has closed, because VACUUM cannot run inside an open transaction
  // and compact_database opens its own session.
  compact_database(database);
  return done;
}

std::optional<std::string> destruction_certificate(processing_log::ProcessingLog& log,
                                                   const std::string& project_id,
                                                   std::string_view language,
                                                   std::string_view generated_at) {
  // Builds from the latest "mapping_destroyed" record of the project, so after several
  // destructions the certificate shows the last one.
  const auto record = log.latest("mapping_destroyed", project_id);
  if (!record) return std::nullopt;
  // Parsed without exceptions: broken or missing details give a value that is not an object, and
  // every count then prints as "0".
  const auto details =
      nlohmann::json::parse(record->entry.details_json.value_or("{}"), nullptr, false);
  const auto number = [&details](const char* key) -> std::string {
    if (!details.is_object() || !details.contains(key) || !details[key].is_number()) return "0";
    // dump() gives the number's own text, such as "42".
    return details[key].dump();
  };
  // Only "de" gives German; any other language gives English.
  const bool german = language == "de";
  std::string text;
  if (german) {
    text = "Vernichtungsnachweis der Zuordnungstabelle\n\n";
    text += "Projekt: " + record->entry.project_name.value_or("") + "\n";
    text += "Projekt-ID: " + project_id + "\n";
    text += "Vernichtet am: " + record->entry.created_at + "\n";
    text += "Vernichtete Zuordnungseinträge: " + number("placeholders_destroyed") + "\n";
    text += "Betroffene anonymisierte Dokumente: " + number("affected_documents") + "\n\n";
    text += "Verarbeitungsprotokoll, Eintrag Nr. " + std::to_string(record->entry.seq) + "\n";
    // The record's hash is printed as the chain head at the moment of destruction.
    text += "Kettenkopf (BLAKE2b) bei der Vernichtung:\n" + head_line(record->hash) + "\n";
    text += "Die Zuordnung von Platzhaltern zu Originalwerten wurde unwiderruflich gelöscht. "
            "Mit ihr anonymisierte Dokumente können mit Veskor nicht mehr re-identifiziert "
            "werden.\n\n";
    text += "Erstellt: " + std::string(generated_at) + "\n";
  } else {
    text = "Mapping destruction certificate\n\n";
    text += "Project: " + record->entry.project_name.value_or("") + "\n";
    text += "Project ID: " + project_id + "\n";
    text += "Destroyed at: " + record->entry.created_at + "\n";
    text += "Mapping entries destroyed: " + number("placeholders_destroyed") + "\n";
    text += "Anonymized documents affected: " + number("affected_documents") + "\n\n";
    text += "Processing log entry #" + std::to_string(record->entry.seq) + "\n";
    text += "Chain head (BLAKE2b) at destruction:\n" + head_line(record->hash) + "\n";
    text += "The assignment of placeholders to original values was irreversibly deleted. "
            "Documents anonymized with it can no longer be re-identified with Veskor.\n\n";
    text += "Generated: " + std::string(generated_at) + "\n";
  }
  // Any failure to make the PDF propagates from here as an exception.
  return exporting::pdf_from_text(text);
}

}  // namespace veskor::backend::security
