/*
 * Persists detection profiles in the `profiles` table and turns them to and from JSON. Request
 * bodies pass through profile_body_from_json, which uses setup_from_json, and its result feeds add
 * or update. Rows come back through kSelectProfile and read_profile, so list and get share one
 * column order. List fields are stored as JSON text and the threshold as fixed decimal text. Each
 * method takes its own database session; update keeps its checks and writes inside one
 * transaction.
 */
#include "profiles/profile_store.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

#include "detection/pii_types.hpp"
#include "util/random_id.hpp"
#include "util/clock_text.hpp"
#include "util/utf8.hpp"

namespace veskor::backend::profiles {
namespace {

using Json = nlohmann::json;

// read_profile reads these columns by position, so reordering them here means changing its indexes
// too.
constexpr const char* kSelectProfile =
    "SELECT id, name, pii_types_json, threshold, detection_language, detection_depth,"
    " public_authorities_are_pii, rule_ids_json FROM profiles";

// Parses without exceptions, so invalid JSON or a non-array gives an empty list, and non-string
// items are skipped: '["a",1,"b"]' gives {"a","b"}.
std::vector<std::string> string_list(const std::string& json_text) {
  std::vector<std::string> out;
  const Json list = Json::parse(json_text, nullptr, false);
  if (!list.is_array()) return out;
  for (const Json& item : list) {
    if (item.is_string()) out.push_back(item.get<std::string>());
  }
  return out;
}

Profile read_profile(const storage::Statement& row) {
  Profile p;
  p.id = row.column_text(0);
  p.name = row.column_text(1);
  p.setup.pii_types = string_list(row.column_text(2));
  // SQLite renders the REAL as text; read it without the locale's help.
  const std::string threshold = row.column_text(3);
  // When the text does not parse, from_chars leaves the value untouched, so the threshold stays at
  // Setup's default of 0.5.
  std::from_chars(threshold.data(), threshold.data() + threshold.size(), p.setup.threshold);
  p.setup.detection_language = row.column_text(4);
  p.setup.detection_depth = row.column_text(5);
  // Any nonzero integer reads as true.
  p.setup.public_authorities_are_pii = row.column_int64(6) != 0;
  p.rule_ids = string_list(row.column_text(7));
  return p;
}

// Uses the same shortest fixed notation as threshold_text, so 0.55 is stored as "0.55".
std::string number_text(double value) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, end);
}

// Only an exact string match counts, and a non-string never matches, so a missing field is
// refused.
bool one_of(const Json& value, std::initializer_list<const char*> choices) {
  if (!value.is_string()) return false;
  for (const char* choice : choices) {
    if (value.get<std::string>() == choice) return true;
  }
  return false;
}

}  // namespace

nlohmann::ordered_json to_json(const Profile& p) {
  return {{"id", p.id},
          {"name", p.name},
          {"pii_types", p.setup.pii_types},
          {"threshold", p.setup.threshold},
          {"detection_language", p.setup.detection_language},
          {"detection_depth", p.setup.detection_depth},
          {"public_authorities_are_pii", p.setup.public_authorities_are_pii},
          {"rule_ids", p.rule_ids}};
}

SetupCheck setup_from_json(const Json& body) {
  // An absent key yields a null Json, which fails every type check below, so a missing field gets
  // the same message as a wrongly typed one.
  auto field = [&](const char* key) { return body.contains(key) ? body.at(key) : Json(); };
  Setup setup;
  const Json types = field("pii_types");
  if (!types.is_array()) return {std::nullopt, "`pii_types` must be a list of type codes."};
  std::set<std::string> seen;
  for (const Json& code : types) {
    if (!code.is_string() || !detection::is_pii_type(code.get<std::string>())) {
      return {std::nullopt, "`pii_types` holds an unknown type code."};
    }
    // A repeated code is kept once, at its first position: ["A","B","A"] becomes ["A","B"].
    if (seen.insert(code.get<std::string>()).second) setup.pii_types.push_back(code.get<std::string>());
  }
  const Json threshold = field("threshold");
  // Both bounds are inclusive and integers count as numbers: 0 and 1 pass, while 1.01 and -0.1 are
  // refused.
  if (!threshold.is_number() || !std::isfinite(threshold.get<double>()) ||
      threshold.get<double>() < 0 || threshold.get<double>() > 1) {
    return {std::nullopt, "`threshold` must be a number from 0 to 1."};
  }
  setup.threshold = threshold.get<double>();
  const Json language = field("detection_language");
  if (!one_of(language, {"de", "en", "both"})) {
    return {std::nullopt, "`detection_language` must be one of \"de\", \"en\", \"both\"."};
  }
  setup.detection_language = language.get<std::string>();
  const Json depth = field("detection_depth");
  if (!one_of(depth, {"thorough", "fast"})) {
    return {std::nullopt, "`detection_depth` must be one of \"thorough\", \"fast\"."};
  }
  setup.detection_depth = depth.get<std::string>();
  const Json authorities = field("public_authorities_are_pii");
  if (!authorities.is_boolean()) {
    return {std::nullopt, "`public_authorities_are_pii` must be true or false."};
  }
  setup.public_authorities_are_pii = authorities.get<bool>();
  return {std::move(setup), {}};
}

std::vector<Profile> ProfileStore::list() {
  auto session = database_.session();
  storage::Statement query =
      session.connection().prepare(std::string(kSelectProfile) + " ORDER BY rowid");
  std::vector<Profile> out;
  while (query.step()) out.push_back(read_profile(query));
  return out;
}

std::optional<Profile> ProfileStore::get(std::string_view id) {
  auto session = database_.session();
  storage::Statement query =
      session.connection().prepare(std::string(kSelectProfile) + " WHERE id = ?1");
  query.bind(1, id);
  if (!query.step()) return std::nullopt;
  return read_profile(query);
}

std::optional<Profile> ProfileStore::add(std::string name, Setup setup, std::vector<std::string> rule_ids) {
  // Each call draws a fresh random id, so the name is the only field that can collide.
  Profile p{util::random_uuid(), std::move(name), std::move(setup), std::move(rule_ids)};
  auto session = database_.session();
  // OR IGNORE skips a row that conflicts with a table constraint instead of raising an error; a
  // changes() count of zero afterwards turns that skip into nullopt.
  storage::Statement insert = session.connection().prepare(
      "INSERT OR IGNORE INTO profiles (id, name, pii_types_json, threshold, detection_language,"
      " detection_depth, public_authorities_are_pii, rule_ids_json, created_at)"
      " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
  insert.bind(1, p.id).bind(2, p.name).bind(3, Json(p.setup.pii_types).dump());
  // Bound as text (the statement binds no floating point); the REAL column
  // converts it.
  insert.bind(4, number_text(p.setup.threshold));
  insert.bind(5, p.setup.detection_language).bind(6, p.setup.detection_depth);
  // The bool is stored as the integer 0 or 1.
  insert.bind(7, std::int64_t{p.setup.public_authorities_are_pii});
  insert.bind(8, Json(p.rule_ids).dump()).bind(9, util::now_iso8601());
  insert.run();
  if (session.connection().changes() == 0) return std::nullopt;
  return p;
}

ProfileBodyCheck profile_body_from_json(const Json& body, bool name_only) {
  const auto name = body.find("name");
  if (name == body.end() || !name->is_string()) return {std::nullopt, "`name` must be text."};
  ProfileBody out;
  // The name is trimmed of Unicode whitespace first, and its length is counted in UTF-8 characters
  // rather than bytes, so 80 accented letters still pass.
  out.name = std::string(util::trim_unicode_whitespace(name->get<std::string>()));
  const std::size_t length = util::utf8_length(out.name);
  if (length == 0 || length > 80) return {std::nullopt, "`name` must have 1 to 80 characters."};
  // Only these two keys mark a full setup. With name_only set, a body of {name, threshold} is
  // treated as a plain rename and its threshold is ignored.
  const bool setup_given = body.contains("pii_types") || body.contains("rule_ids");
  if (name_only && !setup_given) return {std::move(out), {}};
  SetupCheck setup = setup_from_json(body);
  if (!setup.setup) return {std::nullopt, setup.error};
  out.setup = std::move(setup.setup);
  const auto ids = body.find("rule_ids");
  // rule_ids is required whenever a setup is read. Repeated ids are kept once in first-seen order,
  // and each is found by a linear search.
  if (ids == body.end() || !ids->is_array()) return {std::nullopt, "`rule_ids` must be a list of rule ids."};
  for (const Json& id : *ids) {
    if (!id.is_string()) return {std::nullopt, "`rule_ids` must be a list of rule ids."};
    const std::string text = id.get<std::string>();
    if (std::find(out.rule_ids.begin(), out.rule_ids.end(), text) == out.rule_ids.end()) out.rule_ids.push_back(text);
  }
  return {std::move(out), {}};
}

ProfileStore::Change ProfileStore::update(std::string_view id, const std::string& name,
                                          const std::optional<Setup>& setup,
                                          const std::vector<std::string>& rule_ids) {
  auto session = database_.session();
  storage::Connection& connection = session.connection();
  // The checks and writes share one transaction; only the Done path reaches commit.
  storage::Transaction transaction(connection);
  storage::Statement exists = connection.prepare("SELECT 1 FROM profiles WHERE id = ?1");
  exists.bind(1, id);
  if (!exists.step()) return Change::NotFound;
  // Only other profiles are compared, so keeping a profile's own name is allowed.
  storage::Statement taken = connection.prepare("SELECT 1 FROM profiles WHERE name = ?1 AND id <> ?2");
  taken.bind(1, name).bind(2, id);
  if (taken.step()) return Change::NameTaken;
  connection.prepare("UPDATE profiles SET name = ?2 WHERE id = ?1").bind(1, id).bind(2, name).run();
  // The rules are written only together with a setup, so a rename keeps the stored rule_ids.
  if (setup) {
    connection
        .prepare("UPDATE profiles SET pii_types_json = ?2, threshold = ?3, detection_language = ?4,"
                 " detection_depth = ?5, public_authorities_are_pii = ?6, rule_ids_json = ?7 WHERE id = ?1")
        .bind(1, id)
        .bind(2, Json(setup->pii_types).dump())
        .bind(3, number_text(setup->threshold))
        .bind(4, setup->detection_language)
        .bind(5, setup->detection_depth)
        .bind(6, std::int64_t{setup->public_authorities_are_pii})
        .bind(7, Json(rule_ids).dump())
        .run();
  }
  transaction.commit();
  return Change::Done;
}

bool ProfileStore::remove(std::string_view id) {
  auto session = database_.session();
  session.connection().prepare("DELETE FROM profiles WHERE id = ?1").bind(1, id).run();
  // Answers false when no row had the id.
  return session.connection().changes() > 0;
}

}  // namespace veskor::backend::profiles
