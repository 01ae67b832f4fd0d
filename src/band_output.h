// The rewritten exchange file: for every line record, band_count pairs of
// colour record and band record, band 0 first, each line ending in CR LF.
// A large drawing is worked on several threads in chunks of record pairs,
// each written at its own offset.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "block_writer.h"
#include "plan.h"
#include "records.h"

// The fewest bytes write_bands can write for this many line records: a
// digit for each colour and "0.000000" for each coordinate. Saturates at
// UINT64_MAX.
uint64_t least_output_size(uint64_t records, const Plan& plan);

// Segments that may still be arriving: before it uses segments below a
// count, write_bands calls `ready` with that count, from any of its
// threads; it returns once they are there, or throws. Empty when all are.
struct SegmentSource {
  const Segment* segments = nullptr;
  uint64_t count = 0;
  std::function<void(uint64_t)> ready;
};

// Output sizes are judged from the first this many records: they are read
// first, and the writers need not wait for the rest (64 segments spread
// over them judged 1k to 100k records within 1.5 %).
inline constexpr uint64_t kSizeSampleRecords = 256;

// What write_bands throws for a segment whose bands across would not be
// finite (check_bands_finite names its record).
inline constexpr const char* kBandsNotFinite =
    "a line record gives bands whose corners are beyond the numbers a "
    "drawing can hold";

// Writes the bands of every segment to `sink`. Returns the bytes written.
uint64_t write_bands(const SegmentSource& source, const Plan& plan,
                     const PositionedSink& sink);
inline uint64_t write_bands(const std::vector<Segment>& segments,
                            const Plan& plan, const PositionedSink& sink) {
  return write_bands({segments.data(), segments.size(), {}}, plan, sink);
}

// About how many bytes write_bands writes for `records` line records, judged
// from the record pairs of `sample`, segments spread over them (band i of
// the ith segment, band numbers wrapping): what the reservation of the new
// file aims at. 0, unknown, without a sample, and for an output of one
// block, which is reserved exactly by its one write.
uint64_t expected_output_size(const Segment* sample, size_t sample_count,
                              uint64_t records, const Plan& plan);
