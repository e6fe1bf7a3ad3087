// A mutex that owns the value it guards and remembers when a holder failed.
//
// When an exception leaves a scope while that scope holds the lock, the
// guarded value may be half-updated; the mutex is then marked poisoned for
// good. Later lockers still get the lock, together with the news that it is
// poisoned, and decide for themselves whether to use the value.
#pragma once

#include <atomic>
#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>

namespace velta {

template <typename T>
class PoisonMutex {
 public:
  // Exclusive access to the value for as long as it lives.
  class Guard {
   public:
    Guard(Guard&& other) noexcept
        : owner_(std::exchange(other.owner_, nullptr)),
          exceptions_at_lock_(other.exceptions_at_lock_) {}
    Guard& operator=(Guard&&) = delete;
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

    ~Guard() {
      if (owner_ == nullptr) return;
      if (std::uncaught_exceptions() > exceptions_at_lock_) {
        owner_->poisoned_.store(true, std::memory_order_release);
      }
      owner_->mutex_.unlock();
    }

    T& operator*() const { return owner_->value_; }
    T* operator->() const { return &owner_->value_; }

   private:
    friend class PoisonMutex;
    explicit Guard(PoisonMutex& owner)
        : owner_(&owner), exceptions_at_lock_(std::uncaught_exceptions()) {}

    PoisonMutex* owner_;
    int exceptions_at_lock_;
  };

  // The outcome of lock(): the guard, and whether the lock was poisoned when
  // it was taken.
  class LockResult {
   public:
    bool poisoned() const { return poisoned_; }

    // The guard whether poisoned or not.
    Guard& guard() { return guard_; }
    Guard into_guard() && { return std::move(guard_); }

    // The guard when the lock is sound; nullopt (and the lock released)
    // when it is poisoned.
    std::optional<Guard> ok() && {
      if (poisoned_) return std::nullopt;
      return std::optional<Guard>(std::move(guard_));
    }

   private:
    friend class PoisonMutex;
    LockResult(Guard guard, bool poisoned) : guard_(std::move(guard)), poisoned_(poisoned) {}

    Guard guard_;
    bool poisoned_;
  };

  template <typename... Args>
  explicit PoisonMutex(Args&&... args) : value_(std::forward<Args>(args)...) {}

  PoisonMutex(const PoisonMutex&) = delete;
  PoisonMutex& operator=(const PoisonMutex&) = delete;

  // Blocks until the lock is free.
  [[nodiscard]] LockResult lock() {
    mutex_.lock();
    Guard guard(*this);
    return LockResult(std::move(guard), is_poisoned());
  }

  bool is_poisoned() const { return poisoned_.load(std::memory_order_acquire); }

 private:
  std::mutex mutex_;
  std::atomic<bool> poisoned_{false};
  T value_;
};

// Poisons the mutex the way a failing holder does: takes the lock and lets
// an exception leave the guarded scope. For tests of code that must cope with
// a poisoned lock.
template <typename T>
void poison_for_testing(PoisonMutex<T>& mutex) {
  try {
    auto locked = mutex.lock();
    throw std::runtime_error("poisoning the lock on purpose");
  } catch (const std::runtime_error&) {
  }
}

}  // namespace velta
