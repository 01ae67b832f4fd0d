#include "parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

namespace {

// The ids of this process's threads, from Linux's /proc; none elsewhere.
std::set<std::string> thread_ids() {
  std::set<std::string> ids;
  std::error_code error;
  for (std::filesystem::directory_iterator it("/proc/self/task", error), end;
       !error && it != end; it.increment(error))
    ids.insert(it->path().filename().string());
  return ids;
}

// Whether no thread but those in `before` is left. Join returns once a
// thread has begun to exit, and the kernel lists it until it has finished,
// later still on a busy machine: that is waited for, while a thread left
// running fails it.
bool only_threads_of(const std::set<std::string>& before) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    const std::set<std::string> now = thread_ids();
    if (std::includes(before.begin(), before.end(), now.begin(), now.end()))
      return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Deals `count` chunks, chunk k being `text(k)`, and collects what the
// threads write at their offsets.
struct Chunks {
  Chunks(size_t count, std::function<std::string(size_t)> text)
      : count(count), text(std::move(text)) {}
  size_t count;
  std::function<std::string(size_t)> text;
  std::function<void(size_t)> before = [](size_t) {};
  size_t dealt = 0;
  std::mutex mutex;
  std::string out;
  size_t largest = 0;

  uint64_t run(int workers) {
    return write_chunks(
        workers, 16,
        [&]() -> ChunkFormat {
          if (dealt == count) return {};
          const size_t chunk = dealt++;
          return [this, chunk](BlockWriter& writer) {
            before(chunk);
            writer.put(text(chunk));
          };
        },
        [&](uint64_t offset, std::string_view block) {
          const std::lock_guard<std::mutex> lock(mutex);
          if (out.size() < offset + block.size())
            out.resize(offset + block.size(), '?');
          out.replace(offset, block.size(), block);
          largest = std::max(largest, block.size());
        });
  }
  std::string expected() const {
    std::string all;
    for (size_t chunk = 0; chunk < count; ++chunk) all += text(chunk);
    return all;
  }
};

TEST(WriteChunks, EachChunkLandsAfterTheOneBeforeWhateverTheirSpeed) {
  for (int workers : {1, 2, 4}) {
    Chunks chunks(37, [](size_t chunk) {
      return "<" + std::to_string(chunk) + std::string(chunk * 7, '.') + ">";
    });
    // Uneven work: later chunks often finish first.
    chunks.before = [](size_t chunk) {
      std::this_thread::sleep_for(std::chrono::microseconds(chunk % 3 * 300));
    };
    EXPECT_EQ(chunks.run(workers), chunks.expected().size());
    EXPECT_EQ(chunks.out, chunks.expected()) << workers;
  }
}

TEST(WriteChunks, AFailureAnywhereStopsAllAndLeavesNoThread) {
  // ThreadSanitizer starts a thread of its own with the first one made.
  std::thread([] {}).join();
  const std::set<std::string> before = thread_ids();
  for (const char* failing : {"format", "sink", "deal"}) {
    SCOPED_TRACE(failing);
    std::atomic<size_t> written{0}, writes{0};
    size_t dealt = 0;
    EXPECT_THROW(write_chunks(
                     4, 16,
                     [&]() -> ChunkFormat {
                       if (failing == std::string("deal") && dealt == 7)
                         throw std::runtime_error("cannot deal");
                       const size_t chunk = dealt++;
                       if (chunk == 1000) return {};
                       return [&, chunk](BlockWriter& writer) {
                         if (failing == std::string("format") && chunk == 9)
                           throw std::runtime_error("cannot format");
                         writer.put("x");
                       };
                     },
                     [&](uint64_t, std::string_view) {
                       // A full disk: writes numbered as they come, every
                       // one from the sixth fails, whichever threads write
                       // at once.
                       if (failing == std::string("sink") && writes++ >= 5)
                         throw std::runtime_error("disk full");
                       ++written;
                     }),
                 std::runtime_error);
    EXPECT_LE(written, 9u + 4);
    EXPECT_TRUE(only_threads_of(before));
  }
}

// A thread already writing a long chunk when another chunk fails writes
// no further block.
TEST(WriteChunks, NoBlockIsWrittenAfterAFailure) {
  std::atomic<bool> failed{false}, waiting{false}, stopped{false};
  std::atomic<size_t> written{0}, after{0};
  size_t dealt = 0;
  // Sets its flag when the chunk that holds it unwinds.
  struct OnUnwind {
    std::atomic<bool>& flag;
    ~OnUnwind() { flag = true; }
  };
  EXPECT_THROW(write_chunks(
                   3, 16,
                   [&]() -> ChunkFormat {
                     const size_t chunk = dealt++;
                     if (chunk == 3) return {};
                     return [&, chunk](BlockWriter& writer) {
                       const std::string block(2 * kBlockSize, 'x');
                       if (chunk == 2) {
                         // Its first block waits for chunk 1's end, which never
                         // comes: only the run's stop lets it go.
                         const OnUnwind unwinding{stopped};
                         waiting = true;
                         writer.put(block);
                         return;
                       }
                       if (chunk == 1) {
                         // Chunk 0's first block is out: it has its offset.
                         while (written == 0 || !waiting)
                           std::this_thread::yield();
                         failed = true;
                         throw std::runtime_error("cannot format");
                       }
                       writer.put(block);
                       // The stop has reached the other threads.
                       while (!stopped) std::this_thread::yield();
                       for (int i = 0; i < 20; ++i) writer.put(block);
                     };
                   },
                   [&](uint64_t, std::string_view) {
                     if (failed) ++after;
                     ++written;
                   }),
               std::runtime_error);
  EXPECT_EQ(after, 0u);
}

// A chunk far larger than a block goes out block by block, at the right
// offsets, without its buffer growing.
TEST(WriteChunks, LargeChunksComeInBoundedBlocks) {
  Chunks chunks(6, [](size_t chunk) {
    return std::string(chunk % 2 ? 5 * kBlockSize + 7 : 3,
                       static_cast<char>('a' + chunk));
  });
  chunks.run(3);
  EXPECT_TRUE(chunks.out == chunks.expected());
  EXPECT_LE(chunks.largest, kBlockSize * 11 / 10);
}

}  // namespace
