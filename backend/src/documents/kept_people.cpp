#include "documents/kept_people.hpp"

#include <algorithm>
#include <cctype>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "security/secret_box.hpp"

namespace veskor::backend::documents {
namespace {

using Json = nlohmann::json;

std::string document_context(std::string_view document_id) {
  return "kept_people.document:" + std::string(document_id);
}
std::string project_context(std::string_view project_id) {
  return "kept_people.project:" + std::string(project_id);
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
  if (part.empty() || part.size() > whole.size()) return false;
  return std::search(whole.begin(), whole.end(), part.begin(), part.end()) != whole.end();
}

// Each surface once (folded as the review's clusters are), each with its person.
std::vector<KeptName> with_persons(const std::vector<std::string>& surfaces) {
  std::vector<std::string> names;
  std::set<std::string> seen;
  for (const std::string& surface : surfaces) {
    if (seen.insert(cluster_key(surface, "PERSON")).second) names.push_back(surface);
  }
  std::vector<std::vector<std::string>> words;
  for (const std::string& name : names) words.push_back(words_of(name));
  std::vector<KeptName> kept;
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
  if (!query.step()) return std::nullopt;
  const std::vector<unsigned char> sealed = query.column_blob(0);
  const std::optional<std::string> opened = security::open(key, sealed, context);
  if (!opened) return std::nullopt;
  Json value = Json::parse(*opened, nullptr, false);
  if (value.is_discarded() || !value.is_object()) return std::nullopt;
  return value;
}

}  // namespace

KeptByDocument kept_by_document(const std::vector<StoredDetection>& detections, std::vector<std::string> applied) {
  std::set<std::string> rejected;
  std::vector<std::string> surfaces;
  for (const StoredDetection& d : detections) {
    if (d.pii_type != "PERSON") continue;
    if (d.status == kDetectionRejected) rejected.insert(cluster_key(d.text, d.pii_type));
    if (d.status == kDetectionConfirmed) surfaces.push_back(d.text);
  }
  // A name the user rejected after it was applied is taken back.
  std::erase_if(applied, [&](const std::string& name) { return rejected.contains(cluster_key(name, "PERSON")); });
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
  kept.names = names_from(value->value("names", Json::array()));
  for (const Json& name : value->value("applied", Json::array())) {
    if (name.is_string()) kept.applied.push_back(name.get<std::string>());
  }
  return kept;
}

std::optional<std::vector<ProjectPerson>> KeptPeopleTable::project(std::string_view project_id) {
  const auto value = open_row(connection_, key_, "SELECT sealed FROM kept_people WHERE project_id = ?1",
                              project_id, project_context(project_id));
  if (!value) return std::nullopt;
  std::vector<ProjectPerson> people;
  for (const Json& item : value->value("people", Json::array())) {
    if (!item.is_object()) continue;
    people.push_back({item.value("name", ""), item.value("person", ""), item.value("documents", std::int64_t{0})});
  }
  return people;
}

void KeptPeopleTable::set_document(std::string_view project_id, std::string_view document_id,
                                   const KeptByDocument& kept) {
  const std::optional<KeptByDocument> before = document(document_id);
  recount(project_id, before ? before->names : std::vector<KeptName>{}, kept.names);
  write_document(project_id, document_id, kept);
}

void KeptPeopleTable::forget_document(std::string_view project_id, std::string_view document_id) {
  const std::optional<KeptByDocument> before = document(document_id);
  if (!before) return;
  recount(project_id, before->names, {});
  connection_.prepare("DELETE FROM kept_people_sources WHERE document_id = ?1").bind(1, document_id).run();
}

void KeptPeopleTable::set_project(std::string_view project_id, const std::vector<ProjectPerson>& people) {
  Json list = Json::array();
  for (const ProjectPerson& p : people) {
    list.push_back({{"name", p.name}, {"person", p.person}, {"documents", p.documents}});
  }
  const security::Sealed sealed = security::seal(key_, Json{{"people", std::move(list)}}.dump(), project_context(project_id));
  connection_
      .prepare(
          "INSERT INTO kept_people (project_id, sealed) VALUES (?1, ?2)"
          " ON CONFLICT (project_id) DO UPDATE SET sealed = excluded.sealed")
      .bind(1, project_id)
      .bind_blob(2, sealed)
      .run();
}

void KeptPeopleTable::write_document(std::string_view project_id, std::string_view document_id,
                                     const KeptByDocument& kept) {
  if (kept.names.empty() && kept.applied.empty()) {
    connection_.prepare("DELETE FROM kept_people_sources WHERE document_id = ?1").bind(1, document_id).run();
    return;
  }
  const Json value = {{"names", names_json(kept.names)}, {"applied", kept.applied}};
  const security::Sealed sealed = security::seal(key_, value.dump(), document_context(document_id));
  connection_
      .prepare(
          "INSERT INTO kept_people_sources (document_id, project_id, sealed) VALUES (?1, ?2, ?3)"
          " ON CONFLICT (document_id) DO UPDATE SET project_id = excluded.project_id, sealed = excluded.sealed")
      .bind(1, document_id)
      .bind(2, project_id)
      .bind_blob(3, sealed)
      .run();
}

void KeptPeopleTable::recount(std::string_view project_id, const std::vector<KeptName>& before,
                              const std::vector<KeptName>& after) {
  auto same_names = [](const std::vector<KeptName>& a, const std::vector<KeptName>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const KeptName& x, const KeptName& y) {
             return x.name == y.name && x.person == y.person;
           });
  };
  if (same_names(before, after)) return;
  // A project without its row gets it made from all its documents at the next read.
  std::optional<std::vector<ProjectPerson>> people = project(project_id);
  if (!people) return;
  for (const KeptName& name : before) {
    for (ProjectPerson& p : *people) {
      if (p.name == name.name) --p.documents;
    }
  }
  std::erase_if(*people, [](const ProjectPerson& p) { return p.documents <= 0; });
  add_kept(*people, after);
  set_project(project_id, *people);
}

void add_kept(std::vector<ProjectPerson>& people, const std::vector<KeptName>& kept) {
  for (const KeptName& name : kept) {
    auto found = std::find_if(people.begin(), people.end(), [&](const ProjectPerson& p) { return p.name == name.name; });
    if (found != people.end()) {
      ++found->documents;
    } else {
      people.push_back({name.name, name.person, 1});
    }
  }
}

std::vector<std::string> names_kept_elsewhere(const std::vector<ProjectPerson>& people, const KeptByDocument* own) {
  std::vector<std::string> names;
  for (const ProjectPerson& p : people) {
    std::int64_t elsewhere = p.documents;
    if (own) {
      for (const KeptName& name : own->names) {
        if (name.name == p.name) --elsewhere;
      }
    }
    if (elsewhere > 0) names.push_back(p.name);
  }
  return names;
}

}  // namespace veskor::backend::documents
