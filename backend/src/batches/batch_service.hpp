#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <variant>

#include "batches/batch_preflight.hpp"
#include "batches/batch_store.hpp"
#include "security/storage_key_service.hpp"

namespace veskor::backend::batches {

// Batches with their start-up checks: a batch is made only when the stored
// data can be opened and the machine can take its files.
class BatchService {
 public:
  BatchService(storage::Database& database, security::StorageKeyService& keys, std::filesystem::path data_dir,
               PreflightLimits limits);

  BatchStore& store() { return store_; }

  // The batch, a refusal of the preflight, or KEY_RECOVERY_REQUIRED. The
  // project must exist.
  std::variant<Batch, PreflightRefusal, security::KeyProblem> create(const std::string& project_id,
                                                                     const std::vector<NewItem>& items);

  // Tests replace how free room is measured.
  void set_free_space_probe(std::function<std::optional<std::uint64_t>()> probe);

 private:
  BatchStore store_;
  security::StorageKeyService& keys_;
  PreflightLimits limits_;
  std::mutex probe_mutex_;
  std::function<std::optional<std::uint64_t>()> free_space_;
};

}  // namespace veskor::backend::batches
