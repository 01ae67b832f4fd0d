#include "parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

// Threads of this process, from Linux's /proc; -1 elsewhere.
int thread_count() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  return -1;
}

TEST(WriteChunksInOrder, SinkSeesChunksInOrderWhateverTheirSpeed) {
  for (int workers : {1, 2, 4}) {
    std::string out;
    write_chunks_in_order(
        37, workers, 16,
        [](size_t chunk, BlockWriter& writer) {
          // Uneven work: later chunks of a worker often finish first.
          std::this_thread::sleep_for(
              std::chrono::microseconds(chunk % 3 * 300));
          writer.put("<" + std::to_string(chunk) + std::string(chunk * 7, '.') +
                     ">");
        },
        [&](std::string_view block) { out += block; });
    std::string expected;
    for (size_t chunk = 0; chunk < 37; ++chunk)
      expected +=
          "<" + std::to_string(chunk) + std::string(chunk * 7, '.') + ">";
    EXPECT_EQ(out, expected) << workers;
  }
}

TEST(WriteChunksInOrder, AFailureAnywhereStopsAllAndLeavesNoThread) {
  const int before = thread_count();
  for (const char* failing : {"format", "sink"}) {
    SCOPED_TRACE(failing);
    size_t written = 0;
    EXPECT_THROW(write_chunks_in_order(
                     1000, 4, 16,
                     [&](size_t chunk, BlockWriter& writer) {
                       if (failing == std::string("format") && chunk == 9)
                         throw std::runtime_error("cannot format");
                       writer.put("x");
                     },
                     [&](std::string_view) {
                       if (failing == std::string("sink") && written == 5)
                         throw std::runtime_error("disk full");
                       ++written;
                     }),
                 std::runtime_error);
    EXPECT_LE(written, 9u);
    EXPECT_EQ(thread_count(), before);
  }
}

// A chunk far larger than a block reaches the sink block by block, in
// order, without its buffer growing.
TEST(WriteChunksInOrder, LargeChunksComeInBoundedBlocks) {
  std::string out;
  size_t largest = 0;
  write_chunks_in_order(
      6, 3, 16,
      [](size_t chunk, BlockWriter& writer) {
        const std::string text(chunk % 2 ? 5 * kBlockSize + 7 : 3, 'a' + chunk);
        writer.put(text);
      },
      [&](std::string_view block) {
        largest = std::max(largest, block.size());
        out += block;
      });
  std::string expected;
  for (size_t chunk = 0; chunk < 6; ++chunk)
    expected += std::string(chunk % 2 ? 5 * kBlockSize + 7 : 3, 'a' + chunk);
  EXPECT_TRUE(out == expected);
  EXPECT_LE(largest, kBlockSize * 11 / 10);
}

}  // namespace
