/*
 * Tests the path backend output takes. LineReader splits a descriptor's bytes into lines. The
 * stdout pump copies them to a prefixed console stream and to a log under the data folder, and
 * hands the first listener announcement to a bound-message channel; the stderr pump copies with
 * its own prefix and log and never announces. The channel pairs a BoundSender with a
 * BoundReceiver, whose recv_until ends with a message, a timeout, or a disconnect once the sender
 * is gone. Feeder supplies the input pipe, and Sink supplies the console stream and data folder.
 */
#include "lib/sidecar/sidecar_pumps.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <variant>

#include "sidecar_test_support.hpp"

namespace veskor {
namespace {

using namespace std::chrono_literals;
using std::string;
using testing::read_text;
using testing::ScratchDir;

// kSoon is a lambda so that each call gives a fresh deadline 5s ahead.
const auto kSoon = [] { return std::chrono::steady_clock::now() + 5s; };

// Feeds `bytes` into a pipe from another thread (so any size fits) and
// answers the read end.
class Feeder {
 public:
  // Writing on a separate thread lets inputs larger than the pipe buffer through while the test
  // thread reads. Closing the write end gives the reader end of file. Feeder never closes read_fd
  // itself.
  explicit Feeder(string bytes) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    read_fd = fds[0];
    writer_ = std::thread([fd = fds[1], bytes = std::move(bytes)] {
      std::size_t done = 0;
      while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
      }
      ::close(fd);
    });
  }
  // Joining waits until every byte has been taken or a write has failed, so read_fd must be
  // drained or closed before a Feeder is destroyed.
  ~Feeder() { writer_.join(); }
  int read_fd = -1;

 private:
  std::thread writer_;
};

// A pump's console stream and data directory, read back after the pump ran.
struct Sink {
  ScratchDir dir;
  std::FILE* console = std::tmpfile();
  ~Sink() { std::fclose(console); }
  PumpTarget target() const { return PumpTarget{console, dir.path()}; }
  // The flush and rewind let everything written through the FILE* be read back from the start.
  string console_text() const {
    std::fflush(console);
    std::rewind(console);
    string text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, console)) > 0;) text.append(buffer, n);
    return text;
  }
  string log(const char* name) const { return read_text(dir.path() / "logs" / name); }
};

std::vector<string> lines_of(string bytes) {
  Feeder feeder(std::move(bytes));
  LineReader reader(feeder.read_fd);
  std::vector<string> lines;
  for (string line; reader.next(line);) lines.push_back(line);
  ::close(feeder.read_fd);
  return lines;
}

// Trace: a CR is dropped only directly before an LF, so "a\r\r\n" keeps one CR and "a\rb" keeps
// its inner one. A final line without an LF is still returned, trailing CR included. Empty input
// yields no lines, and "\n\n" yields two empty ones.
TEST(LineReader, SplitsAtLineFeedsAndDropsOneCarriageReturnBeforeThem) {
  struct Case {
    string bytes;
    std::vector<string> lines;
  } cases[] = {
      {"", {}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},
      {"\n\n", {"", ""}},
      {"a\r\r\n", {"a\r"}},
      {"a\rb\n", {"a\rb"}},
      {"last\r", {"last\r"}},
      {"x\n\r", {"x", "\r"}},
  };
  for (const auto& c : cases) EXPECT_EQ(lines_of(c.bytes), c.lines) << c.bytes;
}

TEST(LineReader, KeepsLinesLongerThanItsBufferWhole) {
  const string long_line(100000, 'z');
  EXPECT_EQ(lines_of(long_line + "\nnext\n"), (std::vector<string>{long_line, "next"}));
  // Lines exactly kPumpBufferBytes long, one ending in an LF and one not, cover the buffer-sized
  // edge.
  const string exact(kPumpBufferBytes, 'y');
  EXPECT_EQ(lines_of(exact + "\n" + exact), (std::vector<string>{exact, exact}));
}

// Four outcomes: a message sent before close still arrives. A closed sender with nothing queued
// gives Disconnected long before the 30s deadline. An open sender with nothing sent gives Timeout.
// Once the receiver is gone, send returns false.
TEST(BoundChannel, ReceiveOutcomes) {
  {
    auto [sender, receiver] = bound_message_channel();
    EXPECT_TRUE(sender.send({8123, "id"}));
    sender.close();  // a message sent before the drop still arrives
    auto got = receiver.recv_until(kSoon());
    ASSERT_TRUE(std::holds_alternative<SidecarBoundMessage>(got));
    EXPECT_EQ(std::get<SidecarBoundMessage>(got), (SidecarBoundMessage{8123, "id"}));
  }
  {
    auto [sender, receiver] = bound_message_channel();
    sender.close();
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(std::get<RecvFailure>(receiver.recv_until(before + 30s)), RecvFailure::Disconnected);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
  }
  {
    auto [sender, receiver] = bound_message_channel();
    EXPECT_EQ(std::get<RecvFailure>(receiver.recv_until(std::chrono::steady_clock::now() + 50ms)),
              RecvFailure::Timeout);
  }
  {
    auto channel = bound_message_channel();
    BoundSender sender = std::move(channel.first);
    { BoundReceiver gone = std::move(channel.second); }
    EXPECT_FALSE(sender.send({1, "late"}));
  }
  EXPECT_EQ(recv_failure_text(RecvFailure::Timeout), "timed out waiting on channel");
  EXPECT_EQ(recv_failure_text(RecvFailure::Disconnected), "channel is empty and sending half is closed");
}

// recv_until blocks until another thread's send wakes it, well before the deadline.
TEST(BoundChannel, WakesAWaitingReceiver) {
  auto [sender, receiver] = bound_message_channel();
  std::thread later([s = std::move(sender)]() mutable {
    std::this_thread::sleep_for(50ms);
    s.send({9, "w"});
  });
  auto got = receiver.recv_until(kSoon());
  later.join();
  ASSERT_TRUE(std::holds_alternative<SidecarBoundMessage>(got));
  EXPECT_EQ(std::get<SidecarBoundMessage>(got).port, 9);
}

// Trace: an announcement alone on its line is kept off the console and logged as "sidecar listener
// bound", while one with trailing text is an ordinary line. Only the first announcement reaches
// the channel; the second recv_until then sees Disconnected. CRLF becomes LF, and the final
// "done\r", which has no LF, keeps its CR and gains an LF.
TEST(StdoutPump, CopiesOrdinaryLinesAndHandsOverOnlyTheFirstAnnouncement) {
  Sink sink;
  auto [sender, receiver] = bound_message_channel();
  Feeder feeder(
      "starting\r\n"
      "\n"
      "VESKOR_SIDECAR_BOUND {\"port\":8123,\"launch_id\":\"abc\"} trailing\n"
      "VESKOR_SIDECAR_BOUND {\"port\":8123,\"launch_id\":\"abc\"}\n"
      "VESKOR_SIDECAR_BOUND {\"port\":9999,\"launch_id\":\"second\"}\r\n"
      "done\r");
  pump_sidecar_stdout_to(feeder.read_fd, std::move(sender), sink.target());

  auto got = receiver.recv_until(kSoon());
  ASSERT_TRUE(std::holds_alternative<SidecarBoundMessage>(got));
  EXPECT_EQ(std::get<SidecarBoundMessage>(got), (SidecarBoundMessage{8123, "abc"}));
  EXPECT_EQ(std::get<RecvFailure>(receiver.recv_until(kSoon())), RecvFailure::Disconnected);

  EXPECT_EQ(sink.console_text(),
            "[backend] starting\n"
            "[backend] \n"
            "[backend] VESKOR_SIDECAR_BOUND {\"port\":8123,\"launch_id\":\"abc\"} trailing\n"
            "[backend] done\r\n");
  EXPECT_EQ(sink.log(kSidecarStdoutLog),
            "starting\n"
            "\n"
            "VESKOR_SIDECAR_BOUND {\"port\":8123,\"launch_id\":\"abc\"} trailing\n"
            "sidecar listener bound\n"
            "sidecar listener bound\n"
            "done\r\n");
}

// The invalid line ends the pump: neither it nor anything after it, not even an announcement, is
// copied, and the channel reports Disconnected.
TEST(StdoutPump, StopsAtALineThatIsNotUtf8) {
  Sink sink;
  auto [sender, receiver] = bound_message_channel();
  Feeder feeder("before\nbad \xFF byte\nVESKOR_SIDECAR_BOUND {\"port\":1,\"launch_id\":\"a\"}\nafter\n");
  pump_sidecar_stdout_to(feeder.read_fd, std::move(sender), sink.target());

  EXPECT_EQ(std::get<RecvFailure>(receiver.recv_until(kSoon())), RecvFailure::Disconnected);
  EXPECT_EQ(sink.console_text(), "[backend] before\n");
  EXPECT_EQ(sink.log(kSidecarStdoutLog), "before\n");
}

// With the receiver gone, the announcement is still logged and the lines after it are still
// copied.
TEST(StdoutPump, AnAnnouncementAfterTheLaunchGaveUpIsOnlyLogged) {
  Sink sink;
  auto channel = bound_message_channel();
  { BoundReceiver gone = std::move(channel.second); }
  Feeder feeder("VESKOR_SIDECAR_BOUND {\"port\":1,\"launch_id\":\"a\"}\nstill copied\n");
  pump_sidecar_stdout_to(feeder.read_fd, std::move(channel.first), sink.target());
  EXPECT_EQ(sink.console_text(), "[backend] still copied\n");
  EXPECT_EQ(sink.log(kSidecarStdoutLog), "sidecar listener bound\nstill copied\n");
}

// On stderr an announcement is an ordinary line, and a final line without an LF gains one. No
// stdout log is created.
TEST(StderrPump, CopiesLinesWithItsOwnPrefixAndFileAndKeepsLongLinesWhole) {
  Sink sink;
  const string long_line(100000, 'e');
  Feeder feeder("warn\r\n\n" + long_line + "\nVESKOR_SIDECAR_BOUND {\"port\":1,\"launch_id\":\"a\"}");
  pump_sidecar_stderr_to(feeder.read_fd, sink.target());
  EXPECT_EQ(sink.console_text(), "[backend:err] warn\n[backend:err] \n[backend:err] " + long_line +
                                     "\n[backend:err] VESKOR_SIDECAR_BOUND {\"port\":1,\"launch_id\":\"a\"}\n");
  EXPECT_EQ(sink.log(kSidecarStderrLog),
            "warn\n\n" + long_line + "\nVESKOR_SIDECAR_BOUND {\"port\":1,\"launch_id\":\"a\"}\n");
  EXPECT_FALSE(std::filesystem::exists(sink.dir.path() / "logs" / kSidecarStdoutLog));
}

// The pump stops at the first line, which is not valid UTF-8, while the write end is still open,
// and by the time it returns its read end is closed. SIGPIPE is ignored so the later write fails
// with EPIPE instead of ending the test.
TEST(StderrPump, ClosesItsPipeEndSoTheWriterGetsABrokenPipe) {
  Sink sink;
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::write(fds[1], "\xC0\n", 2), 2);
  pump_sidecar_stderr_to(fds[0], sink.target());
  std::signal(SIGPIPE, SIG_IGN);
  EXPECT_EQ(::write(fds[1], "x\n", 2), -1);
  EXPECT_EQ(errno, EPIPE);
  ::close(fds[1]);
  EXPECT_EQ(sink.console_text(), "");
}

}  // namespace
}  // namespace veskor
