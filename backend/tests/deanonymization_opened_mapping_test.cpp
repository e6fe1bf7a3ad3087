// A restore reads the project's mapping as it is stored now: after the
// mapping grew, was destroyed or deleted, or the key went missing, no copy
// opened earlier answers in its place.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "security/data_wipe.hpp"
#include "security/mapping_destruction.hpp"
#include "support/test_services.hpp"

namespace veskor::backend {
namespace {

// Stores a document naming `name`, marks the name and anonymizes it.
void anonymize_name(Services& services, const std::string& project, const std::string& name) {
  const std::string text = "Brief von " + name + ".";
  documents::NewDocument document{project, text, text, "brief.txt", "text/plain", {}, {}, {}};
  const std::string id = services.documents().create(document).id;
  // Every name used here is ten bytes long and "Brief von " is ten bytes, so the marked span is
  // [10, 20) as signed 64-bit offsets.
  const auto at = static_cast<std::int64_t>(text.find(name));
  services.detections().add(id, {at, at + static_cast<std::int64_t>(name.size()), name, "PERSON", std::nullopt});
  // A fatal assertion in this void helper returns only from the helper, so the calling test keeps
  // running after a failed anonymization.
  ASSERT_TRUE(std::holds_alternative<anonymization::ResultView>(services.anonymization().anonymize(id, {})));
}

// What a restore of the text answers: the restored text, or the key problem's number.
std::string restored(Services& services, const std::string& project, const std::string& text) {
  auto answer = services.deanonymization().restore_text(project, text);
  if (auto* problem = std::get_if<security::KeyProblem>(&answer)) {
    // Must build the same string as key_problem so an expected key failure compares equal to the
    // answer.
    return "key problem " + std::to_string(static_cast<int>(*problem));
  }
  return std::get<deanonymization::RestoredText>(answer).restored_text;
}

std::string key_problem(security::KeyProblem problem) {
  return "key problem " + std::to_string(static_cast<int>(problem));
}

TEST(OpenedMapping, RestoresFollowTheStoredMapping) {
  testing::TestServices test_services;
  Services& services = test_services.services();
  auto& key_store = test_services.memory_key_store();
  // Two placeholders, so each step shows how many entries the mapping holds: none restored, only
  // the first, or both.
  const std::string answer = "[PERSON_1] und [PERSON_2]";
  // Holds the key entry taken out in the "key missing" step so the next step can put it back.
  std::optional<std::string> kept_key;

  struct Step {
    const char* name;
    std::function<void()> change;
    std::string expected;
  };
  // The steps run in order against one shared set of services, and each expectation depends on the
  // state every earlier step left behind.
  const std::vector<Step> steps = {
      {"first entry", [&] { anonymize_name(services, "default", "Anna Meier"); }, "Anna Meier und [PERSON_2]"},
      {"read again, unchanged", [] {}, "Anna Meier und [PERSON_2]"},
      {"the mapping grew", [&] { anonymize_name(services, "default", "Bernd Kurz"); }, "Anna Meier und Bernd Kurz"},
      {"key missing",
       [&] {
         kept_key = key_store.entry;
         // With no stored key entry the restore answers KeyRecoveryRequired instead of text.
         key_store.entry.reset();
       },
       key_problem(security::KeyProblem::KeyRecoveryRequired)},
      {"store unreachable",
       [&] {
         key_store.entry = kept_key;
         // The key is back but the store cannot be reached, which must answer
         // CredentialStoreUnavailable and not a stale opened mapping.
         key_store.reachable = false;
       },
       key_problem(security::KeyProblem::CredentialStoreUnavailable)},
      {"key back", [&] { key_store.reachable = true; }, "Anna Meier und Bernd Kurz"},
      // Straight on the database, as nothing but the stored rows tells of it.
      {"mapping destroyed",
       [&] {
         // After the mapping is destroyed the answer comes back unchanged, and the next
         // anonymization numbers from [PERSON_1] again.
         ASSERT_TRUE(security::destroy_mapping(services.database(), services.processing_log(), "default", "Default"));
       },
       answer},
      {"a new mapping", [&] { anonymize_name(services, "default", "Carla Roth"); }, "Carla Roth und [PERSON_2]"},
      {"all data deleted",
       [&] {
         // The test expects a falsy result here; afterwards the "default" project still answers,
         // with the text unchanged.
         ASSERT_FALSE(security::delete_all_data(services.database(), services.storage_key(), services.crash_reports(),
                                                services.projects(), services.processing_log()));
       },
       answer},
  };
  for (const Step& step : steps) {
    step.change();
    // The step name is streamed into the failure message to tell which step broke.
    EXPECT_EQ(restored(services, "default", answer), step.expected) << step.name;
  }
}

TEST(OpenedMapping, ProjectsKeepTheirOwnMappings) {
  testing::TestServices test_services;
  Services& services = test_services.services();
  const auto other = services.projects().create("Andere").id;
  anonymize_name(services, "default", "Anna Meier");
  anonymize_name(services, other, "Dora Fink");
  // Two rounds check that a second read of each project still answers that project's own original,
  // not the other's.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(restored(services, "default", "[PERSON_1]"), "Anna Meier") << round;
    EXPECT_EQ(restored(services, other, "[PERSON_1]"), "Dora Fink") << round;
  }
  ASSERT_EQ(services.projects().remove(other), projects::ProjectStore::Removal::Removed);
  // A removed project's id answers the input unchanged, and removing it leaves the default
  // project's mapping in place.
  EXPECT_EQ(restored(services, other, "[PERSON_1]"), "[PERSON_1]");
  EXPECT_EQ(restored(services, "default", "[PERSON_1]"), "Anna Meier");
}

}  // namespace
}  // namespace veskor::backend
