// The few threads a large drawing is worked on: how many, running a
// function on each so that every thread is joined and the first exception
// reaches the caller whatever happens, and chunks of output formatted and
// written by the same thread, each at the offset where the one before it
// ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "block_writer.h"

// Up to `most` (4 writers keep one file's lock busy), and no more than the
// machine has cores. Under a limit on the address space, only as many as
// leave room for the `still_needed` bytes the run is yet to take: threads
// that took it would make a run fail that one thread finishes.
int worker_thread_count(int most = 4, uint64_t still_needed = 0);

// Calls `work(i)` for i = 0 .. count - 1, each on its own thread (the
// last on the calling thread), waits for all, then rethrows the exception
// of the lowest i that threw.
void run_on_threads(int count, const std::function<void(int)>& work);

// Formats one chunk of the output.
using ChunkFormat = std::function<void(BlockWriter&)>;

// Runs up to `workers` threads, the calling thread among them, that take
// chunks from `deal` in turn: it is called under a lock, once for each
// chunk in order, and returns the chunk's format, or an empty function when
// none is left. Each thread formats into a buffer of its own of 1.1 blocks
// (records of up to `slack` bytes) and writes the bytes to `sink` itself,
// at the offset where the chunk before ends, as soon as that one is
// formatted: each block is written by the thread that formatted it, and a
// chunk larger than its buffer goes out block by block. When anything throws,
// no thread writes another block (one already handed to `sink` finishes),
// every thread is joined, and the exception of the earliest chunk that
// failed is rethrown. Returns the bytes
// written.
uint64_t write_chunks(int workers, size_t slack,
                      const std::function<ChunkFormat()>& deal,
                      const PositionedSink& sink);
