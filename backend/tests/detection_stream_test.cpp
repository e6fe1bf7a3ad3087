/*
 * Runs stream_pattern_stage over generated address text and checks how its findings reach the
 * sink. Batches are numbered upward from first_sequence and arrive in text order. A sink that
 * returns false stops the run. A text without findings sends no batch. Invalid text or a zero
 * batch size throws before the sink is ever called.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "detection/detection_stream.hpp"

namespace veskor::backend::detection {
namespace {

// Each line holds exactly one address, so count is also the number of EMAIL findings the pattern
// stage must yield.
std::string addresses(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "Mail an person" + std::to_string(i) + "@example.org.\n";
  return text;
}

TEST(DetectionStream, BatchesCarryRisingSequencesAndEveryDetectionOnce) {
  std::vector<DetectionBatch> batches;
  const auto outcome = stream_pattern_stage(addresses(7), {},
                                            [&](const DetectionBatch& b) {
                                              batches.push_back(b);
                                              return true;
                                            },
                                            {.first_sequence = 3, .batch_size = 3});
  // Seven findings in batches of three split as 3, 3 and 1, so there are three batches numbered 3,
  // 4 and 5, and next_sequence is 6.
  ASSERT_EQ(batches.size(), 3u);
  std::size_t total = 0;
  std::size_t last_end = 0;
  for (std::size_t i = 0; i < batches.size(); ++i) {
    EXPECT_EQ(batches[i].sequence, 3 + i);
    EXPECT_EQ(batches[i].stage, "patterns");
    EXPECT_LE(batches[i].detections.size(), 3u);
    for (const Detection& d : batches[i].detections) {
      EXPECT_GE(d.start, last_end);  // text order across batches
      last_end = d.end;
      EXPECT_EQ(d.pii_type, "EMAIL");
    }
    total += batches[i].detections.size();
  }
  EXPECT_EQ(total, 7u);
  EXPECT_EQ(outcome.detections_found, 7u);
  EXPECT_EQ(outcome.next_sequence, 6u);
  EXPECT_FALSE(outcome.cancelled);
}

TEST(DetectionStream, SinkStopsTheRun) {
  int calls = 0;
  const auto outcome = stream_pattern_stage(addresses(5), {},
                                            [&](const DetectionBatch&) { return ++calls < 2; },
                                            {.first_sequence = 1, .batch_size = 2});
  // The sink answers true on its first call and false on its second, so two batches of two (four
  // findings) go out, the outcome is cancelled, and next_sequence is 1 plus the two used, 3.
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(outcome.cancelled);
  EXPECT_EQ(outcome.detections_found, 4u);
  EXPECT_EQ(outcome.next_sequence, 3u);
}

TEST(DetectionStream, NothingFoundSendsNoBatch) {
  int calls = 0;
  const auto outcome = stream_pattern_stage("nichts zu finden", {}, [&](const DetectionBatch&) {
    ++calls;
    return true;
  });
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(outcome.detections_found, 0u);
  // No batch used a sequence number, so next_sequence stays at the first one.
  EXPECT_EQ(outcome.next_sequence, 1u);
}

TEST(DetectionStream, BadInputFailsBeforeAnyBatch) {
  int calls = 0;
  const BatchSink sink = [&](const DetectionBatch&) { return ++calls > 0; };
  // The trailing byte makes the text invalid UTF-8; the sink counts its calls, so any batch sent
  // before either throw would show up in the check below.
  EXPECT_THROW(stream_pattern_stage(std::string("a@b.de \xFF", 8), {}, sink), std::invalid_argument);
  EXPECT_THROW(stream_pattern_stage("a@b.de", {}, sink, {.first_sequence = 1, .batch_size = 0}),
               std::invalid_argument);
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace veskor::backend::detection
