#include "parallel.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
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

// A chunk's buffer, handed back and forth between a worker and the writer.
struct Slot {
  explicit Slot(size_t size) : buffer(size) {}
  OutputBuffer buffer;
  bool full = false;
  // Each side waits on its slot alone: one shared condition would wake
  // every thread for every chunk.
  std::condition_variable changed;
};

}  // namespace

void write_chunks_in_order(
    size_t chunk_count, int workers, size_t buffer_size,
    const std::function<void(size_t, OutputBuffer&)>& format,
    const BlockSink& sink) {
  // Two slots per worker: one being formatted while the other waits for
  // its turn to be written.
  const size_t slot_count = static_cast<size_t>(workers) * kSlotsPerWorker;
  std::vector<std::unique_ptr<Slot>> slots;
  for (size_t i = 0; i < slot_count; ++i)
    slots.push_back(std::make_unique<Slot>(buffer_size));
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
  const auto hand_over = [&](Slot& slot, bool full) {
    const std::lock_guard<std::mutex> lock(mutex);
    slot.full = full;
    slot.changed.notify_one();
  };

  const auto worker = [&](int w) {
    for (size_t chunk = w; chunk < chunk_count; chunk += workers) {
      Slot& slot = *slots[chunk % slot_count];
      if (!wait_until(slot, false)) return;
      slot.buffer.clear();
      format(chunk, slot.buffer);
      hand_over(slot, true);
    }
  };
  const auto writer = [&] {
    for (size_t chunk = 0; chunk < chunk_count; ++chunk) {
      Slot& slot = *slots[chunk % slot_count];
      if (!wait_until(slot, true)) return;
      sink(slot.buffer.view());
      hand_over(slot, false);
    }
  };

  // Threads are started here rather than through run_on_threads: a worker
  // run on this thread would wait for a writer that never comes.
  std::vector<std::exception_ptr> errors(workers);
  std::exception_ptr writer_error;
  std::vector<std::thread> threads;
  threads.reserve(workers);
  try {
    for (int w = 0; w < workers; ++w)
      threads.emplace_back([&, w] {
        try {
          worker(w);
        } catch (...) {
          errors[w] = std::current_exception();
          stop_all();
        }
      });
    writer();
  } catch (...) {
    // The writer failed, or a thread could not be started.
    writer_error = std::current_exception();
    stop_all();
  }
  for (std::thread& thread : threads) thread.join();
  if (writer_error) std::rethrow_exception(writer_error);
  for (const std::exception_ptr& error : errors)
    if (error) std::rethrow_exception(error);
}
