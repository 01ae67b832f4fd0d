// The few threads a large drawing is worked on: how many, running a
// function on each so that every thread is joined and the first exception
// reaches the caller whatever happens, and chunks formatted on workers but
// written strictly in order by the calling thread.
#pragma once

#include <cstddef>
#include <functional>

#include "block_writer.h"

// Up to 4, and no more than the machine has cores.
int worker_thread_count();

// Calls `work(i)` for i = 0 .. count - 1, each on its own thread (the
// last on the calling thread), waits for all, then rethrows the exception
// of the lowest i that threw.
void run_on_threads(int count, const std::function<void(int)>& work);

// Formats chunks 0 .. chunk_count - 1 with `format(chunk, writer)` on
// `workers` threads (worker w takes chunks w, w + workers, ...), each
// writer filling a buffer of 1.1 blocks, and hands them to `sink` in chunk
// order on the calling thread. A chunk larger than that is handed on in
// pieces of at most 1.1 blocks, its worker waiting for each to be written,
// so memory stays at two buffers per worker whatever the chunk sizes. When
// `format` or `sink` throws, the others stop at their next block, all threads
// are joined, and the first exception is rethrown.
void write_chunks_in_order(
    size_t chunk_count, int workers, size_t slack,
    const std::function<void(size_t, BlockWriter&)>& format,
    const BlockSink& sink);
