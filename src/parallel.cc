#include "parallel.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

int worker_thread_count() {
  const unsigned cores = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(cores, 1u, 4u));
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

constexpr size_t kSlotsPerWorker = 2;

// A chunk is sized to about a block; one a little larger still goes in one
// piece, which keeps its worker from waiting on the writer mid-chunk.
constexpr size_t kWorkerBlock = kBlockSize + kBlockSize / 10;

// A buffer handed back and forth between a worker and the writer, one
// block at a time.
struct Slot {
  explicit Slot(size_t size) : buffer(size) {}
  OutputBuffer buffer;
  bool full = false;
  bool last = false;  // the block ends its chunk
  // Each side waits on its slot alone: one shared condition would wake
  // every thread for every block.
  std::condition_variable changed;
};

// Unwinds a worker's format call once the run has stopped.
struct Stopped {};

}  // namespace

void write_chunks_in_order(
    size_t chunk_count, int workers, size_t slack,
    const std::function<void(size_t, BlockWriter&)>& format,
    const BlockSink& sink) {
  // Two slots per worker: one being formatted while the other waits for
  // its turn to be written. Made once the workers are counted.
  size_t slot_count = 0;
  std::vector<std::unique_ptr<Slot>> slots;
  std::mutex mutex;
  bool stop = false;
  // Any failure stops everyone; only the failing thread throws.
  const auto stop_all = [&] {
    const std::lock_guard<std::mutex> lock(mutex);
    stop = true;
    for (const auto& slot : slots) slot->changed.notify_all();
  };
  // Waits until `slot` is full or empty as asked; false once stopped.
  const auto wait_until = [&](Slot& slot, bool full) {
    std::unique_lock<std::mutex> lock(mutex);
    slot.changed.wait(lock, [&] { return stop || slot.full == full; });
    return !stop;
  };
  const auto hand_over = [&](Slot& slot, bool full, bool last) {
    const std::lock_guard<std::mutex> lock(mutex);
    slot.full = full;
    slot.last = last;
    slot.changed.notify_one();
  };

  const auto worker = [&](int w) {
    for (size_t chunk = w; chunk < chunk_count; chunk += workers) {
      Slot& slot = *slots[chunk % slot_count];
      if (!wait_until(slot, false)) return;
      slot.buffer.clear();
      // A block that fills up mid-chunk is written before the chunk goes
      // on in the same buffer.
      const BlockSink piece = [&](std::string_view) {
        hand_over(slot, true, false);
        if (!wait_until(slot, false)) throw Stopped();
      };
      BlockWriter writer(slot.buffer, piece, kWorkerBlock - slack);
      format(chunk, writer);
      hand_over(slot, true, true);
    }
  };
  const auto writer = [&] {
    for (size_t chunk = 0; chunk < chunk_count; ++chunk) {
      Slot& slot = *slots[chunk % slot_count];
      for (bool last = false; !last;) {
        if (!wait_until(slot, true)) return;
        sink(slot.buffer.view());
        last = slot.last;
        hand_over(slot, false, false);
      }
    }
  };

  // Threads are started here rather than through run_on_threads: a worker
  // run on this thread would wait for a writer that never comes. The
  // chunks are dealt out once it is known how many could be started (a
  // process limit may allow fewer, or none: then this thread does it all).
  std::vector<std::exception_ptr> errors(workers);
  std::exception_ptr writer_error;
  std::vector<std::thread> threads;
  threads.reserve(workers);
  bool dealt = false;
  std::condition_variable deal;
  try {
    for (int w = 0; w < workers; ++w)
      threads.emplace_back([&, w] {
        {
          std::unique_lock<std::mutex> lock(mutex);
          deal.wait(lock, [&] { return dealt; });
        }
        try {
          worker(w);
        } catch (const Stopped&) {
        } catch (...) {
          errors[w] = std::current_exception();
          stop_all();
        }
      });
  } catch (const std::system_error&) {
  }
  try {
    workers = static_cast<int>(threads.size());
    slot_count = static_cast<size_t>(workers) * kSlotsPerWorker;
    for (size_t i = 0; i < slot_count; ++i)
      slots.push_back(std::make_unique<Slot>(kWorkerBlock));
  } catch (...) {
    writer_error = std::current_exception();
  }
  {
    const std::lock_guard<std::mutex> lock(mutex);
    stop = writer_error != nullptr;
    dealt = true;
    deal.notify_all();
  }
  try {
    if (writer_error) {
      // No buffers: nothing to do but join.
    } else if (workers > 0) {
      writer();
    } else {
      OutputBuffer buffer(block_buffer_size(slack));
      BlockWriter alone(buffer, sink);
      for (size_t chunk = 0; chunk < chunk_count; ++chunk) format(chunk, alone);
      alone.flush();
    }
  } catch (...) {
    writer_error = std::current_exception();
    stop_all();
  }
  for (std::thread& thread : threads) thread.join();
  if (writer_error) std::rethrow_exception(writer_error);
  for (const std::exception_ptr& error : errors)
    if (error) std::rethrow_exception(error);
}
