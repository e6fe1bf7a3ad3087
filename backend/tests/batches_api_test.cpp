/*
 * Drives the batch endpoints through the RestoreApi fixture's HTTP helpers, each of which asserts
 * the expected status and returns the parsed JSON body. A batch is created with its list of files,
 * and its items start as queued. An upload that names an item moves that item to uploaded together
 * with its document id, and item and batch updates answer with the whole batch. The tests cover
 * the lifecycle and the list filters, that every read shows an item's last update, request
 * validation and unknown ids, the size and free-space preflight, and refusal while the storage key
 * needs recovery.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/restore_api.hpp"

namespace veskor::backend {
namespace {

using Json = nlohmann::json;

class BatchApi : public testing::RestoreApi {
 protected:
  // Posts a batch with the given items for project_id and asserts the status; other tests pass
  // 404, 409, 413 or 507 to read the error body instead of a batch.
  Json create(const Json& items, int status = 201, const std::string& project_id = "default") {
    return post("/api/batches", {{"project_id", project_id}, {"items", items}}, status);
  }
};

TEST_F(BatchApi, LifecycleOfABatchAndItsItems) {
  // Two items, one of them an empty file: a size of 0 is accepted, and positions follow the item
  // order, 0 and 1.
  const Json batch = create({{{"filename", "a.txt"}, {"size_bytes", 12}}, {{"filename", "b.txt"}, {"size_bytes", 0}}});
  const std::string id = batch["id"];
  EXPECT_EQ(batch["project_id"], "default");
  EXPECT_EQ(batch["status"], "running");
  ASSERT_EQ(batch["items"].size(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(batch["items"][i]["position"], i);
    EXPECT_EQ(batch["items"][i]["status"], "queued");
    EXPECT_TRUE(batch["items"][i]["document_id"].is_null());
    EXPECT_TRUE(batch["items"][i]["error_code"].is_null());
  }
  EXPECT_EQ(batch["items"][0]["filename"], "a.txt");
  EXPECT_EQ(batch["items"][1]["size_bytes"], 0);
  // Reading the batch back gives exactly the JSON that its creation answered.
  EXPECT_EQ(get("/api/batches/" + id, 200), batch);

  // An upload that names the item marks it uploaded with its document.
  const std::string item = batch["items"][0]["id"];
  // Passing item 0's id ties this upload to that item; item 1 stays queued.
  const Json document = upload("a.txt", "Brief von Anna Meier", 201, item);
  Json after = get("/api/batches/" + id, 200);
  EXPECT_EQ(after["items"][0]["status"], "uploaded");
  EXPECT_EQ(after["items"][0]["document_id"], document["id"]);
  EXPECT_EQ(after["items"][1]["status"], "queued");

  // Item updates answer the whole batch; an error code is kept only with "failed".
  after = patch("/api/batches/" + id + "/items/" + item, {{"status", "detecting"}, {"error_code", "X"}}, 200);
  // The error code sent along with detecting is dropped, while the failed update below keeps its
  // code.
  EXPECT_EQ(after["items"][0]["status"], "detecting");
  EXPECT_TRUE(after["items"][0]["error_code"].is_null());
  const std::string second = batch["items"][1]["id"];
  after = patch("/api/batches/" + id + "/items/" + second,
                {{"status", "failed"}, {"error_code", "NOT_UPLOADED_BEFORE_RESTART"}}, 200);
  EXPECT_EQ(after["items"][1]["error_code"], "NOT_UPLOADED_BEFORE_RESTART");

  // Listing by project and status finds running batches only.
  const Json other = create({{{"filename", "c.txt"}, {"size_bytes", 1}}});
  // Two running batches are in the default project, and index 0 is the one just created, so the
  // list puts the newest first.
  EXPECT_EQ(get("/api/batches?project_id=default&status=running", 200)["batches"].size(), 2u);
  EXPECT_EQ(get("/api/batches?project_id=default&status=running", 200)["batches"][0]["id"], other["id"]);
  // Completing the first batch takes it out of the running list but not out of the unfiltered
  // list.
  EXPECT_EQ(patch("/api/batches/" + id, {{"status", "completed"}}, 200)["status"], "completed");
  const Json running = get("/api/batches?project_id=default&status=running", 200);
  ASSERT_EQ(running["batches"].size(), 1u);
  EXPECT_EQ(running["batches"][0]["id"], other["id"]);
  EXPECT_EQ(get("/api/batches", 200)["batches"].size(), 2u);
  // An unknown project in the filter gives an empty array, not a 404.
  EXPECT_EQ(get("/api/batches?project_id=elsewhere", 200)["batches"], Json::array());

  // Deleting the batch keeps its documents.
  EXPECT_EQ(del("/api/batches/" + id, 200), (Json{{"id", id}, {"deleted", true}}));
  // Deletion answers with the id and a deleted flag; the batch is then 404, while the next line
  // shows its uploaded document still reads.
  EXPECT_EQ(get("/api/batches/" + id, 404)["error_code"], "BATCH_NOT_FOUND");
  get("/api/documents/" + std::string(document["id"]), 200);
}

// Every update answers, and every later read shows, the item's last status,
// whichever status came before it.
TEST_F(BatchApi, AnItemShowsItsLastUpdate) {
  struct Update {
    const char* status;
    const char* error_code;
  };
  // error_code is Json so that a null expectation compares equal to the null the API returns.
  struct Case {
    const char* name;
    std::vector<Update> updates;
    const char* status;
    Json error_code;
  };
  const std::vector<Case> cases = {
      {"in the model", {{"detecting", nullptr}}, "detecting", nullptr},
      {"detected", {{"detecting", nullptr}, {"detected", nullptr}}, "detected", nullptr},
      {"halted back to uploaded", {{"detecting", nullptr}, {"uploaded", nullptr}}, "uploaded", nullptr},
      {"failed in the model", {{"detecting", nullptr}, {"failed", "DETECTION_FAILED"}}, "failed", "DETECTION_FAILED"},
      {"failed, then tried again", {{"failed", "DETECTION_FAILED"}, {"detecting", nullptr}}, "detecting", nullptr},
      {"twice in the model", {{"detecting", nullptr}, {"detected", nullptr}, {"detecting", nullptr}}, "detecting",
       nullptr},
  };
  // Each case builds a fresh two-item batch; item 1 is never updated and serves as the control
  // that must stay queued.
  for (const Case& c : cases) {
    const Json batch = create({{{"filename", "a.txt"}, {"size_bytes", 20}}, {{"filename", "b.txt"}, {"size_bytes", 20}}});
    const std::string id = batch["id"];
    const std::string item = batch["items"][0]["id"];
    upload("a.txt", "Brief von Anna Meier", 201, item);
    Json answered;
    for (const Update& u : c.updates) {
      Json body = {{"status", u.status}};
      if (u.error_code) body["error_code"] = u.error_code;
      answered = patch("/api/batches/" + id + "/items/" + item, body, 200);
    }
    // The patch answer, a direct read and the running list are checked alike; index 0 of the
    // running list is this case's batch because every earlier case completes its batch at the
    // loop's end.
    for (const Json& seen : {answered, get("/api/batches/" + id, 200), get("/api/batches?status=running", 200)["batches"][0]}) {
      EXPECT_EQ(seen["items"][0]["status"], c.status) << c.name;
      EXPECT_EQ(seen["items"][0]["error_code"], c.error_code) << c.name;
      EXPECT_EQ(seen["items"][1]["status"], "queued") << c.name;
    }
    // Completing the batch leaves the item's last status as it was.
    EXPECT_EQ(patch("/api/batches/" + id, {{"status", "completed"}}, 200)["items"][0]["status"], c.status) << c.name;
  }
  // An item of another batch is not this batch's to update.
  const Json one = create({{{"filename", "a.txt"}, {"size_bytes", 1}}});
  const Json two = create({{{"filename", "b.txt"}, {"size_bytes", 1}}});
  // One batch's id paired with another batch's item is 404, and the item in its own batch stays
  // queued.
  patch("/api/batches/" + std::string(one["id"]) + "/items/" + std::string(two["items"][0]["id"]),
        {{"status", "detecting"}}, 404);
  EXPECT_EQ(get("/api/batches/" + std::string(two["id"]), 200)["items"][0]["status"], "queued");
}

TEST_F(BatchApi, BadRequestsAndUnknownIds) {
  // Each body fails validation: no items, an empty item list, an empty filename, a negative or
  // fractional size, or an item that is not an object.
  for (const Json& body : {Json{{"project_id", "default"}}, Json{{"items", Json::array()}},
                           Json{{"items", {{{"filename", ""}, {"size_bytes", 1}}}}},
                           Json{{"items", {{{"filename", "a"}, {"size_bytes", -1}}}}},
                           Json{{"items", {{{"filename", "a"}, {"size_bytes", 1.5}}}}}, Json{{"items", {"a"}}}}) {
    EXPECT_EQ(post("/api/batches", body, 400)["error_code"], "INVALID_REQUEST_BODY") << body.dump();
  }
  // A well-formed body naming an unknown project is 404 rather than 400.
  EXPECT_EQ(create({{{"filename", "a"}, {"size_bytes", 1}}}, 404, "nope")["error_code"], "PROJECT_NOT_FOUND");

  const Json batch = create({{{"filename", "a.txt"}, {"size_bytes", 1}}});
  const std::string id = batch["id"];
  EXPECT_EQ(patch("/api/batches/" + id, {{"status", "paused"}}, 400)["error_code"], "INVALID_REQUEST_BODY");
  EXPECT_EQ(patch("/api/batches/nope", {{"status", "completed"}}, 404)["error_code"], "BATCH_NOT_FOUND");
  EXPECT_EQ(patch("/api/batches/" + id + "/items/nope", {{"status", "failed"}}, 404)["error_code"],
            "BATCH_ITEM_NOT_FOUND");
  // With both ids unknown, the batch is what gets reported.
  EXPECT_EQ(patch("/api/batches/nope/items/x", {{"status", "failed"}}, 404)["error_code"], "BATCH_NOT_FOUND");
  EXPECT_EQ(patch("/api/batches/" + id + "/items/" + std::string(batch["items"][0]["id"]), {{"status", "done"}}, 400)
                ["error_code"],
            "INVALID_REQUEST_BODY");
  EXPECT_EQ(del("/api/batches/nope", 404)["error_code"], "BATCH_NOT_FOUND");

  // An upload naming an unknown item, or an item of another project's
  // batch, is refused and stores nothing.
  EXPECT_EQ(upload("a.txt", "Text", 404, "no-such-item")["error_code"], "BATCH_ITEM_NOT_FOUND");
  // An unknown item is refused, and so is a real item sent with another project's id; afterwards
  // the default project has no documents and the item is still queued.
  const Json project = post("/api/projects", {{"name", "Zweites"}}, 201);
  EXPECT_EQ(upload("a.txt", "Text", 404, batch["items"][0]["id"], project["id"])["error_code"],
            "BATCH_ITEM_NOT_FOUND");
  EXPECT_EQ(get("/api/projects/default/documents", 200), Json::array());
  EXPECT_EQ(get("/api/batches/" + id, 200)["items"][0]["status"], "queued");
}

TEST_F(BatchApi, PreflightRefusesOversizedFilesAndAFullDisk) {
  // 200 MiB: a file of exactly this size is accepted, and one byte more is refused.
  const std::int64_t limit = 200ll * 1024 * 1024;
  // The size checks must not depend on how full the test machine's disk is.
  services_.services().batches().set_free_space_probe([] { return std::optional<std::uint64_t>(1ull << 40); });
  // The probe reports 1 TiB free, so only the per-file limit can refuse; one oversized file
  // refuses the whole batch with 413, and the context names that file.
  const Json too_large = create({{{"filename", "small.txt"}, {"size_bytes", 10}},
                                 {{"filename", "huge.pdf"}, {"size_bytes", limit + 1}}},
                                413);
  EXPECT_EQ(too_large["error_code"], "BATCH_PREFLIGHT_FAILED");
  EXPECT_EQ(too_large["context"]["reason"], "file_too_large");
  EXPECT_EQ(too_large["context"]["filename"], "huge.pdf");
  create({{{"filename", "at-limit.pdf"}, {"size_bytes", limit}}}, 201);

  // With 100 MiB reported free, a 30 MiB batch is refused with 507 and the available bytes are
  // reported, while a 10 MiB batch is accepted.
  services_.services().batches().set_free_space_probe([] { return std::optional<std::uint64_t>(100u * 1024 * 1024); });
  const Json full = create({{{"filename", "a.pdf"}, {"size_bytes", 30 * 1024 * 1024}}}, 507);
  EXPECT_EQ(full["error_code"], "BATCH_PREFLIGHT_FAILED");
  EXPECT_EQ(full["context"]["reason"], "insufficient_space");
  EXPECT_EQ(full["context"]["available_bytes"], 100u * 1024 * 1024);
  // Only the two accepted batches exist afterwards, so a refused batch leaves nothing behind.
  create({{{"filename", "a.pdf"}, {"size_bytes", 10 * 1024 * 1024}}}, 201);
  // Nothing refused was kept.
  EXPECT_EQ(get("/api/batches", 200)["batches"].size(), 2u);
}

TEST_F(BatchApi, KeyRecoveryRefusesANewBatch) {
  // Seal something with the key, then lose it from the credential store.
  upload("a.txt", "Anna Meier", 201);
  // The earlier upload sealed data with the key, so removing the entry puts the service into
  // recovery; creation then answers 409 and no batch is stored.
  services_.memory_key_store().entry.reset();
  const Json refused = create({{{"filename", "a.txt"}, {"size_bytes", 1}}}, 409);
  EXPECT_EQ(refused["error_code"], "KEY_RECOVERY_REQUIRED");
  EXPECT_EQ(get("/api/batches", 200)["batches"], Json::array());
}

}  // namespace
}  // namespace veskor::backend
