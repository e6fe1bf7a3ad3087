#pragma once
// Bounds how many calls of one kind of file work (document reads, export
// writes) run at once. A call that hangs in the kernel (a stalled network or
// user-space file system) keeps its slot; once every slot is held, further
// calls are refused at once instead of piling up on the blocking-task pool,
// so the dialogs and the other file commands keep their threads.
#include <atomic>
#include <optional>

namespace veskor {

class InFlightLimit {
 public:
  explicit InFlightLimit(unsigned limit) : limit_(limit) {}
  InFlightLimit(const InFlightLimit&) = delete;
  InFlightLimit& operator=(const InFlightLimit&) = delete;

  // One call's hold on a slot, given back when it ends.
  class Slot {
   public:
    explicit Slot(InFlightLimit& owner) : owner_(&owner) {}
    Slot(Slot&& other) noexcept : owner_(other.owner_) { other.owner_ = nullptr; }
    Slot& operator=(Slot&&) = delete;
    ~Slot() {
      if (owner_) owner_->in_flight_.fetch_sub(1);
    }

   private:
    InFlightLimit* owner_;
  };

  // A slot, or nothing when `limit` calls already hold one.
  std::optional<Slot> try_enter();
  unsigned in_flight() const { return in_flight_.load(); }

 private:
  const unsigned limit_;
  std::atomic<unsigned> in_flight_{0};
};

// The process's limits: reads of picked documents, writes of exports.
InFlightLimit& document_read_limit();
InFlightLimit& export_write_limit();

}  // namespace veskor
