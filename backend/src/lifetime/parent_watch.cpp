/*
 * Stops the process on SIGTERM, SIGINT or the loss of its parent. arm_parent_watch blocks the
 * signals before other threads exist, so every later thread inherits the mask and the signals wait
 * pending. The StopWatcher thread collects them with sigtimedwait, which also wakes each 250 ms to
 * compare getppid with the recorded parent.
 */
#include "lifetime/parent_watch.hpp"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace veskor::backend::lifetime {
namespace {

// How often the parent is checked even when no signal arrives.
constexpr long kPollNanoseconds = 250'000'000;

sigset_t watched_signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, kParentDeathSignal);
  return set;
}

}  // namespace

pid_t arm_parent_watch() {
  const sigset_t set = watched_signals();
  // Threads created after this inherit the mask, which is why it must run before any other thread
  // starts.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  signal(SIGPIPE, SIG_IGN);

  const pid_t parent = getppid();
  prctl(PR_SET_PDEATHSIG, kParentDeathSignal);
  // The parent may have ended before the request above took effect.
  return getppid() == parent ? parent : -1;
}

StopWatcher::StopWatcher(pid_t original_parent, std::function<void(const std::string&)> on_stop)
    : original_parent_(original_parent), on_stop_(std::move(on_stop)) {
  thread_ = std::thread([this] { watch(); });
}

StopWatcher::~StopWatcher() {
  // The thread sees done_ only when sigtimedwait returns, so join can wait up to one poll
  // interval.
  done_ = true;
  thread_.join();
}

void StopWatcher::watch() {
  const sigset_t set = watched_signals();
  const timespec poll{0, kPollNanoseconds};
  while (!done_) {
    siginfo_t info{};
    const int signo = sigtimedwait(&set, &info, &poll);
    if (signo == SIGTERM || signo == SIGINT) {
      on_stop_(signo == SIGTERM ? "received SIGTERM" : "received SIGINT");
      return;
    }
    // kParentDeathSignal and a timeout both fall through to the parent check; any other wait error
    // ends the watch without calling on_stop_.
    if (signo < 0 && errno != EAGAIN && errno != EINTR) return;
    if (original_parent_ > 0 && getppid() != original_parent_) {
      on_stop_("parent process ended");
      return;
    }
  }
}

}  // namespace veskor::backend::lifetime
