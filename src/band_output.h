// The rewritten exchange file: for every segment, band_count pairs of
// colour record and band record, band 0 first, each line ending in CR LF,
// streamed to a sink in blocks of about 1 MiB.
#pragma once

#include <cstdint>
#include <vector>

#include "block_writer.h"
#include "plan.h"
#include "records.h"

// The fewest bytes write_bands can write for these segments: a digit for
// each colour and "0.000000" for each coordinate. Saturates at UINT64_MAX.
uint64_t least_output_size(const std::vector<Segment>& segments,
                           const Plan& plan);

// Large outputs are formatted on several threads; the bytes are the same.
void write_bands(const std::vector<Segment>& segments, const Plan& plan,
                 const BlockSink& sink);
