/*
 * Keeps, for each document, the person names its review has confirmed or applied, and a
 * per-project index through which another document's text can find them. kept_by_document turns a
 * document's PERSON detections and applied names into a KeptByDocument. set_document stores that
 * sealed in kept_people_sources and, while the project has its kept_people row, adjusts
 * kept_people_names (one sealed row per name, counting the documents that keep it) and
 * kept_people_name_parts (the name's capitalised words). Names and parts are looked up by keyed
 * digests, not by their text. names_in splits a text into words, looks each one up by its part
 * digest, and answers the indexed names that at least one other document keeps.
 */
#include "documents/kept_people.hpp"

#include <algorithm>
#include <cctype>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include <sodium.h>

#include "detection/gazetteer/word_cursor.hpp"
#include "security/secret_box.hpp"

namespace veskor::backend::documents {
namespace {

using Json = nlohmann::json;

// Each sealed value gets a context naming its row, and that same context is given to seal and to
// open; document rows use the document id.
std::string document_context(std::string_view document_id) {
  return "kept_people.document:" + std::string(document_id);
}
std::string project_context(std::string_view project_id) {
  return "kept_people.project:" + std::string(project_id);
}

// The digest goes into the context as hex, two characters per byte: a byte 0xA3 gives b >> 4 = 10,
// "a", and b & 15 = 3, "3". A name row's value is thus tied to its project and digest.
std::string name_context(std::string_view project_id, const std::vector<unsigned char>& name_digest) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string context = "kept_people.name:" + std::string(project_id) + ":";
  for (const unsigned char b : name_digest) {
    context.push_back(kHex[b >> 4]);
    context.push_back(kHex[b & 15]);
  }
  return context;
}

// Runs `sql` (fixed text) on one name of the index: ?1 the project, ?2 the name's digest.
void on_name(storage::Connection& connection, const char* sql, std::string_view project_id,
             const std::vector<unsigned char>& name_digest) {
  connection.prepare(sql).bind(1, project_id).bind_blob(2, name_digest).run();
}

// The comparison follows order, so the same names in another order count as different, which only
// costs an index update.
bool same_names(const std::vector<KeptName>& a, const std::vector<KeptName>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const KeptName& x, const KeptName& y) {
           return x.name == y.name && x.person == y.person;
         });
}

// The capitalised words a name is found by, as detection reads words, and
// the capitalised parts of a hyphenated one ("Müller-Lüdenscheidt" also by
// "Müller"): detection finds a kept name only by such words.
void add_parts(std::string_view text, std::set<std::string>& parts) {
  detection::gazetteer::WordCursor cursor(text);
  while (const auto word = cursor.next()) {
    const std::string_view written = word->in(text);
    if (word->starts_upper) parts.emplace(written);
    // Only a hyphenated word goes on to be split. Each segment up to the next dash is read by a
    // cursor starting at `at`, and only the first word of that segment is taken.
    if (written.find('-') == std::string_view::npos) continue;
    std::size_t at = 0;
    while (at < written.size()) {
      const std::size_t dash = std::min(written.find('-', at), written.size());
      detection::gazetteer::WordCursor piece(written.substr(0, dash), at);
      const auto part = piece.next();
      // A part is kept only when it starts upper case and is shorter than the whole written word;
      // a segment whose word starts lower case adds nothing.
      if (part && part->starts_upper && part->end - part->begin < written.size()) parts.emplace(part->in(written));
      // Past the last segment, dash equals written.size(), so this ends the loop.
      at = dash + 1;
    }
  }
}

std::set<std::string> name_parts(std::string_view name) {
  std::set<std::string> parts;
  add_parts(name, parts);
  return parts;
}

// The words of a text a kept name may be found by, a word ending in "s"
// also without it (the genitive "Kammers").
std::set<std::string> text_words(std::string_view text) {
  std::set<std::string> words;
  add_parts(text, words);
  // Stripped forms are gathered first and inserted after the loop, so the loop never walks forms
  // it added itself and strips them again. The size check counts bytes: "Kammers" also gives
  // "Kammer", while a two-byte word keeps its "s".
  std::vector<std::string> genitives;
  for (const std::string& word : words) {
    if (word.size() > 2 && word.back() == 's') genitives.push_back(word.substr(0, word.size() - 1));
  }
  words.insert(genitives.begin(), genitives.end());
  return words;
}

std::vector<std::string> words_of(std::string_view name) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < name.size()) {
    while (at < name.size() && std::isspace(static_cast<unsigned char>(name[at]))) ++at;
    const std::size_t begin = at;
    while (at < name.size() && !std::isspace(static_cast<unsigned char>(name[at]))) ++at;
    if (at > begin) words.emplace_back(name.substr(begin, at - begin));
  }
  return words;
}

// Whether `part` stands word for word inside `whole`.
bool holds_words(const std::vector<std::string>& whole, const std::vector<std::string>& part) {
  // std::search looks for a contiguous run, so ["Anna","Berg"] is held by ["Dr.","Anna","Berg"]
  // but not by ["Anna","K.","Berg"]; an empty part is never held.
  if (part.empty() || part.size() > whole.size()) return false;
  return std::search(whole.begin(), whole.end(), part.begin(), part.end()) != whole.end();
}

// Each surface once (folded as the review's clusters are), each with its person.
std::vector<KeptName> with_persons(const std::vector<std::string>& surfaces) {
  std::vector<std::string> names;
  std::set<std::string> seen;
  // The first spelling of each cluster is kept, and later surfaces that fold to the same key are
  // dropped.
  for (const std::string& surface : surfaces) {
    if (seen.insert(cluster_key(surface, "PERSON")).second) names.push_back(surface);
  }
  std::vector<std::vector<std::string>> words;
  for (const std::string& name : names) words.push_back(words_of(name));
  std::vector<KeptName> kept;
  // A name's person is the name with the most words that contains it word for word, the earliest
  // one on a tie because only a strictly longer name replaces it. A name that no other name
  // contains is its own person. With "Anna", "Anna Berg" and "Dr. Anna Berg", the person for
  // "Anna" moves from index 1 to index 2, so all three get "Dr. Anna Berg".
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::size_t person = i;
    for (std::size_t j = 0; j < names.size(); ++j) {
      if (words[j].size() > words[person].size() && holds_words(words[j], words[i])) person = j;
    }
    kept.push_back({names[i], names[person]});
  }
  return kept;
}

Json names_json(const std::vector<KeptName>& names) {
  Json list = Json::array();
  for (const KeptName& name : names) list.push_back({{"name", name.name}, {"person", name.person}});
  return list;
}

// A malformed list is read as far as it goes: anything but an array gives no names, non-object
// items are skipped, and a missing field reads as an empty string.
std::vector<KeptName> names_from(const Json& list) {
  std::vector<KeptName> names;
  if (!list.is_array()) return names;
  for (const Json& item : list) {
    if (!item.is_object()) continue;
    names.push_back({item.value("name", ""), item.value("person", "")});
  }
  return names;
}

std::optional<Json> open_row(storage::Connection& connection, const security::StorageKey& key, const char* sql,
                             std::string_view id, const std::string& context) {
  storage::Statement query = connection.prepare(sql);
  query.bind(1, id);
  // A missing row, a value that does not open and text that is not a JSON object all answer
  // nothing, so callers treat an unreadable row like an absent one.
  if (!query.step()) return std::nullopt;
  const std::vector<unsigned char> sealed = query.column_blob(0);
  const std::optional<std::string> opened = security::open(key, sealed, context);
  if (!opened) return std::nullopt;
  // With exceptions off, bad input is marked as discarded instead of throwing.
  Json value = Json::parse(*opened, nullptr, false);
  if (value.is_discarded() || !value.is_object()) return std::nullopt;
  return value;
}

}  // namespace

KeptByDocument kept_by_document(const std::vector<StoredDetection>& detections, std::vector<std::string> applied) {
  // Only PERSON detections count. Confirmed ones give surfaces, and rejected ones give cluster
  // keys that also take back applied names. With confirmed "Anna Berg", rejected "Kurt" and
  // applied ["Kurt", "Eva"], applied becomes ["Eva"] and the names are built from "Anna Berg" and
  // "Eva".
  std::set<std::string> rejected;
  std::vector<std::string> surfaces;
  for (const StoredDetection& d : detections) {
    if (d.pii_type != "PERSON") continue;
    if (d.status == kDetectionRejected) rejected.insert(cluster_key(d.text, d.pii_type));
    if (d.status == kDetectionConfirmed) surfaces.push_back(d.text);
  }
  // A name the user rejected after it was applied is taken back.
  std::erase_if(applied, [&](const std::string& name) { return rejected.contains(cluster_key(name, "PERSON")); });
  // Applied names come after the confirmed ones, so the confirmed spelling wins when both fold to
  // the same cluster.
  surfaces.insert(surfaces.end(), applied.begin(), applied.end());
  return {with_persons(surfaces), std::move(applied)};
}

std::optional<std::string> KeptPeopleTable::project_of(std::string_view document_id) {
  storage::Statement query = connection_.prepare("SELECT project_id FROM documents WHERE id = ?1");
  query.bind(1, document_id);
  if (!query.step()) return std::nullopt;
  return query.column_text(0);
}

std::optional<KeptByDocument> KeptPeopleTable::document(std::string_view document_id) {
  const auto value = open_row(connection_, key_, "SELECT sealed FROM kept_people_sources WHERE document_id = ?1",
                              document_id, document_context(document_id));
  if (!value) return std::nullopt;
  KeptByDocument kept;
  // Missing keys read as empty arrays, and applied entries that are not strings are skipped.
  kept.names = names_from(value->value("names", Json::array()));
  for (const Json& name : value->value("applied", Json::array())) {
    if (name.is_string()) kept.applied.push_back(name.get<std::string>());
  }
  return kept;
}

void KeptPeopleTable::set_document(std::string_view project_id, std::string_view document_id,
                                   const KeptByDocument& kept) {
  // These are the names stored before the change; when nothing is stored, it counts as no names.
  const std::optional<KeptByDocument> before = document(document_id);
  const std::vector<KeptName> none;
  const std::vector<KeptName>& was = before ? before->names : none;
  // The index is touched only when the names changed and the project has its kept_people row.
  // Unindexing the old names before indexing the new ones leaves a name that is in both lists with
  // the count it had before.
  if (!same_names(was, kept.names) && indexed(project_id)) {
    unindex_names(project_id, was);
    index_names(project_id, kept.names);
  }
  // The row is written even when the names are unchanged, because `applied` may differ.
  write_document(project_id, document_id, kept);
}

void KeptPeopleTable::forget_document(std::string_view project_id, std::string_view document_id) {
  const std::optional<KeptByDocument> before = document(document_id);
  if (!before) return;
  // The names leave the index before the row goes, using the names read from that row; a project
  // without its kept_people row keeps its index tables as they are.
  if (indexed(project_id)) unindex_names(project_id, before->names);
  connection_.prepare("DELETE FROM kept_people_sources WHERE document_id = ?1").bind(1, document_id).run();
}

void KeptPeopleTable::write_document(std::string_view project_id, std::string_view document_id,
                                     const KeptByDocument& kept) {
  // A document with neither names nor applied names has its row deleted rather than stored empty,
  // so document() then answers nothing for it.
  if (kept.names.empty() && kept.applied.empty()) {
    connection_.prepare("DELETE FROM kept_people_sources WHERE document_id = ?1").bind(1, document_id).run();
    return;
  }
  const Json value = {{"names", names_json(kept.names)}, {"applied", kept.applied}};
  const security::Sealed sealed = security::seal(key_, value.dump(), document_context(document_id));
  // A second write for the same document replaces both the sealed value and the project id.
  connection_
      .prepare(
          "INSERT INTO kept_people_sources (document_id, project_id, sealed) VALUES (?1, ?2, ?3)"
          " ON CONFLICT (document_id) DO UPDATE SET project_id = excluded.project_id, sealed = excluded.sealed")
      .bind(1, document_id)
      .bind(2, project_id)
      .bind_blob(3, sealed)
      .run();
}

std::vector<unsigned char> KeptPeopleTable::digest(std::string_view what, std::string_view project_id,
                                                   std::string_view value) const {
  // The message is what, project id and value joined by NUL bytes, so ("name", "ab", "c") and
  // ("name", "a", "bc") hash apart, and a name digest differs from the part digest of the same
  // text.
  std::string message(what);
  message.push_back('\0');
  message.append(project_id);
  message.push_back('\0');
  message.append(value);
  // crypto_generichash is a keyed BLAKE2b hash, here crypto_generichash_BYTES long, under the
  // storage key: the same name gives different digests in different projects and under a different
  // key.
  std::vector<unsigned char> out(crypto_generichash_BYTES);
  const auto key = key_.bytes();
  crypto_generichash(out.data(), out.size(), reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                     key.data(), key.size());
  return out;
}

// A project counts as indexed while its kept_people row exists; the row's content is not read
// here.
bool KeptPeopleTable::indexed(std::string_view project_id) {
  storage::Statement query = connection_.prepare("SELECT 1 FROM kept_people WHERE project_id = ?1");
  query.bind(1, project_id);
  return query.step();
}

void KeptPeopleTable::mark_indexed(std::string_view project_id) {
  // The sealed value is an empty JSON object; only the row's presence matters to indexed().
  const security::Sealed sealed = security::seal(key_, "{}", project_context(project_id));
  connection_
      .prepare(
          "INSERT INTO kept_people (project_id, sealed) VALUES (?1, ?2)"
          " ON CONFLICT (project_id) DO UPDATE SET sealed = excluded.sealed")
      .bind(1, project_id)
      .bind_blob(2, sealed)
      .run();
}

// Removes the mark and both index tables but leaves kept_people_sources, so indexed() answers
// false afterwards.
void KeptPeopleTable::clear_index(std::string_view project_id) {
  connection_.prepare("DELETE FROM kept_people WHERE project_id = ?1").bind(1, project_id).run();
  connection_.prepare("DELETE FROM kept_people_names WHERE project_id = ?1").bind(1, project_id).run();
  connection_.prepare("DELETE FROM kept_people_name_parts WHERE project_id = ?1").bind(1, project_id).run();
}

void KeptPeopleTable::index_names(std::string_view project_id, const std::vector<KeptName>& names) {
  for (const KeptName& name : names) {
    const std::vector<unsigned char> name_digest = digest("name", project_id, name.name);
    on_name(connection_,
            "UPDATE kept_people_names SET documents = documents + 1 WHERE project_id = ?1 AND name_digest = ?2",
            project_id, name_digest);
    // An existing row only has its count raised; its sealed person and its parts stay as first
    // written.
    if (connection_.changes() > 0) continue;
    // A new name is stored sealed with its person under its own context, with a count of one.
    const Json value = {{"name", name.name}, {"person", name.person}};
    const security::Sealed sealed = security::seal(key_, value.dump(), name_context(project_id, name_digest));
    connection_
        .prepare("INSERT INTO kept_people_names (project_id, name_digest, sealed, documents) VALUES (?1, ?2, ?3, 1)")
        .bind(1, project_id)
        .bind_blob(2, name_digest)
        .bind_blob(3, sealed)
        .run();
    // A name without a capitalised word gets no part rows, so names_in never finds it; OR IGNORE
    // skips a part pair that is already present.
    for (const std::string& part : name_parts(name.name)) {
      connection_
          .prepare(
              "INSERT OR IGNORE INTO kept_people_name_parts (project_id, part_digest, name_digest)"
              " VALUES (?1, ?2, ?3)")
          .bind(1, project_id)
          .bind_blob(2, digest("part", project_id, part))
          .bind_blob(3, name_digest)
          .run();
    }
  }
}

void KeptPeopleTable::unindex_names(std::string_view project_id, const std::vector<KeptName>& names) {
  for (const KeptName& name : names) {
    const std::vector<unsigned char> name_digest = digest("name", project_id, name.name);
    on_name(connection_,
            "UPDATE kept_people_names SET documents = documents - 1 WHERE project_id = ?1 AND name_digest = ?2",
            project_id, name_digest);
    storage::Statement left =
        connection_.prepare("SELECT documents FROM kept_people_names WHERE project_id = ?1 AND name_digest = ?2");
    left.bind(1, project_id).bind_blob(2, name_digest);
    // The row stays while other documents still keep the name. When the count reaches zero, or no
    // row exists, the name and its parts are deleted, so a count of 1 becomes 0 here and the name
    // goes.
    if (left.step() && left.column_int64(0) > 0) continue;
    on_name(connection_, "DELETE FROM kept_people_names WHERE project_id = ?1 AND name_digest = ?2", project_id,
            name_digest);
    on_name(connection_, "DELETE FROM kept_people_name_parts WHERE project_id = ?1 AND name_digest = ?2", project_id,
            name_digest);
  }
}

std::vector<std::string> KeptPeopleTable::names_in(std::string_view project_id, std::string_view document_id,
                                                   std::string_view text) {
  // The names this document keeps count once less: it never learns from itself.
  std::map<std::string, std::int64_t> own;
  if (const std::optional<KeptByDocument> kept = document(document_id)) {
    for (const KeptName& name : kept->names) ++own[name.name];
  }
  // A name found through several words of the text is answered once, at its first matching word in
  // the sorted word set.
  std::set<std::vector<unsigned char>> seen;
  std::vector<std::string> names;
  for (const std::string& word : text_words(text)) {
    storage::Statement query = connection_.prepare(
        "SELECT n.name_digest, n.sealed, n.documents FROM kept_people_name_parts p"
        " JOIN kept_people_names n ON n.project_id = p.project_id AND n.name_digest = p.name_digest"
        " WHERE p.project_id = ?1 AND p.part_digest = ?2");
    query.bind(1, project_id).bind_blob(2, digest("part", project_id, word));
    while (query.step()) {
      std::vector<unsigned char> name_digest = query.column_blob(0);
      if (!seen.insert(name_digest).second) continue;
      const std::optional<std::string> opened =
          security::open(key_, query.column_blob(1), name_context(project_id, name_digest));
      // A name row that does not open, or is not an object, is skipped rather than failing the
      // lookup.
      if (!opened) continue;
      const Json value = Json::parse(*opened, nullptr, false);
      if (!value.is_object()) continue;
      std::string name = value.value("name", "");
      const auto mine = own.find(name);
      // A name kept only by this document drops out: with documents = 1 and this document keeping
      // it, 1 - 1 = 0 and it is skipped, while documents = 2 gives 1 and it is answered.
      if (name.empty() || query.column_int64(2) - (mine == own.end() ? 0 : mine->second) <= 0) continue;
      names.push_back(std::move(name));
    }
  }
  return names;
}

}  // namespace veskor::backend::documents
