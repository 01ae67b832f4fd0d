#include "parallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "file_system.h"
#include "message.h"

int worker_thread_count(int most, uint64_t still_needed) {
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  const int count = std::clamp(cores, 1, std::max(most, 1));
  const uint64_t left = address_space_left();
  if (left == UINT64_MAX) return count;
  const uint64_t room = left > still_needed ? left - still_needed : 0;
  const uint64_t more = room / std::max<uint64_t>(thread_address_space(), 1);
  return static_cast<int>(std::min<uint64_t>(count, 1 + more));
}

void run_on_threads(int count, const std::function<void(int)>& work) {
  std::vector<std::exception_ptr> errors(count);
  const auto guarded = [&](int i) {
    try {
      work(i);
    } catch (...) {
      errors[i] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(count);
  try {
    for (int i = 0; i + 1 < count; ++i) threads.emplace_back(guarded, i);
  } catch (...) {
    // Could not start a thread: do the rest here.
    for (int i = static_cast<int>(threads.size()); i + 1 < count; ++i)
      guarded(i);
  }
  if (count > 0) guarded(count - 1);
  for (std::thread& thread : threads) thread.join();
  for (const std::exception_ptr& error : errors)
    if (error) std::rethrow_exception(error);
}

namespace {

// A chunk is sized to about a block; one a little larger still goes in one
// piece, which keeps its thread from waiting on the chunks before it.
constexpr size_t kWorkerBlock = kBlockSize + kBlockSize / 10;

constexpr uint64_t kNotYet = UINT64_MAX;

// Unwinds a thread that waits for an earlier chunk once the run has
// stopped.
struct Stopped {};

}  // namespace

uint64_t write_chunks(int workers, size_t slack,
                      const std::function<ChunkFormat()>& deal,
                      const PositionedSink& sink) {
  std::mutex mutex;
  std::condition_variable chained;  // a chunk's end is known, or a stop
  std::vector<uint64_t> ends;       // per chunk dealt; kNotYet until known
  // Set under the lock, so that a waiting thread sees it; read without it
  // before each block.
  std::atomic<bool> stop{false};
  bool dealt_all = false;
  std::exception_ptr first_error;
  size_t failed_chunk = SIZE_MAX;

  const auto fail = [&](size_t chunk) {
    const std::lock_guard<std::mutex> lock(mutex);
    if (!first_error || chunk < failed_chunk) {
      failed_chunk = chunk;
      first_error = std::current_exception();
    }
    stop = true;
    chained.notify_all();
  };
  // A failed write stops the others at once, before its exception has
  // unwound to the catch that records it.
  const auto write_block = [&](uint64_t at, std::string_view block) {
    if (stop.load(std::memory_order_relaxed)) throw Stopped();
    try {
      sink(at, block);
    } catch (...) {
      stop = true;
      throw;
    }
  };
  const auto start_of = [&](size_t chunk) {
    if (chunk == 0) return uint64_t{0};
    std::unique_lock<std::mutex> lock(mutex);
    chained.wait(lock, [&] { return stop || ends[chunk - 1] != kNotYet; });
    if (stop) throw Stopped();
    return ends[chunk - 1];
  };
  // Takes the next chunk; false when there is none or the run stopped.
  const auto take = [&](size_t& chunk, ChunkFormat& format) {
    const std::lock_guard<std::mutex> lock(mutex);
    if (stop || dealt_all) return false;
    chunk = ends.size();
    format = deal();
    if (!format) {
      dealt_all = true;
      return false;
    }
    ends.push_back(kNotYet);
    return true;
  };

  const auto work = [&] {
    // A thread without its buffer leaves the work to those that have one.
    std::optional<OutputBuffer> buffer;
    try {
      buffer.emplace(kWorkerBlock);
    } catch (...) {
      return;
    }
    size_t chunk = SIZE_MAX;
    try {
      ChunkFormat format;
      while (take(chunk, format)) {
        buffer->clear();
        bool placed = false;
        uint64_t at = 0;
        const auto place = [&] {
          if (!placed) at = start_of(chunk);
          placed = true;
        };
        const BlockSink piece = [&](std::string_view block) {
          place();
          write_block(at, block);
          at += block.size();
        };
        BlockWriter writer(*buffer, piece, kWorkerBlock - slack);
        format(writer);
        place();
        // Known before the last block is written: the next chunk's thread
        // need not wait for the write, the file's lock in the kernel puts
        // them in turn (100k records took 53 ms so against 61 ms when each
        // waited for the write before it).
        {
          const std::lock_guard<std::mutex> lock(mutex);
          ends[chunk] = at + buffer->size();
          chained.notify_all();
        }
        if (buffer->size()) write_block(at, buffer->view());
      }
    } catch (const Stopped&) {
    } catch (...) {
      fail(chunk);
    }
  };

  // A process limit may allow fewer threads, or none: then this one does
  // it all.
  std::vector<std::thread> threads;
  try {
    threads.reserve(workers);
    for (int w = 1; w < workers; ++w) threads.emplace_back(work);
  } catch (const std::system_error&) {
  }
  work();
  for (std::thread& thread : threads) thread.join();
  if (first_error) std::rethrow_exception(first_error);
  if (!dealt_all)
    throw RunError("not enough memory for an output buffer of " +
                   size_words(kWorkerBlock));
  return ends.empty() ? 0 : ends.back();
}
