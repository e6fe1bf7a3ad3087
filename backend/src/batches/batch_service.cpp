/*
 * Puts checks in front of BatchStore::create. It refuses while key recovery is needed, then runs
 * the preflight on the batch's files with the current free space, and only then creates the batch.
 * Free space comes from a replaceable probe function guarded by probe_mutex_.
 */
#include "batches/batch_service.hpp"

namespace veskor::backend::batches {

BatchService::BatchService(storage::Database& database, security::StorageKeyService& keys,
                           std::filesystem::path data_dir, PreflightLimits limits)
    : store_(database, keys), keys_(keys), limits_(limits) {
  // The default probe keeps its own copy of the data directory and asks statvfs on every call.
  free_space_ = [dir = std::move(data_dir)] { return free_bytes_of(dir); };
}

std::variant<Batch, PreflightRefusal, security::KeyProblem> BatchService::create(const std::string& project_id,
                                                                                 const std::vector<NewItem>& items) {
  if (keys_.key_recovery_needed()) return security::KeyProblem::KeyRecoveryRequired;
  // The probe is copied under the lock and called outside it, so a slow statvfs does not hold the
  // mutex and a replacement does not disturb a call already running.
  std::function<std::optional<std::uint64_t>()> probe;
  {
    std::lock_guard lock(probe_mutex_);
    probe = free_space_;
  }
  if (auto refusal = preflight(items, probe(), limits_)) return *refusal;
  return store_.create(project_id, items);
}

void BatchService::set_free_space_probe(std::function<std::optional<std::uint64_t>()> probe) {
  std::lock_guard lock(probe_mutex_);
  free_space_ = std::move(probe);
}

}  // namespace veskor::backend::batches
