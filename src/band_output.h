// The rewritten exchange file: for every segment, band_count pairs of
// colour record and band record, band 0 first, each line ending in CR LF,
// streamed to a sink in blocks of about 1 MiB.
#pragma once

#include <cstdint>
#include <vector>

#include "band.h"
#include "block_writer.h"
#include "color_ramp.h"

// `band_count` must be at least 1. Large outputs are formatted on several
// threads; the bytes are the same.
void write_bands(const std::vector<Segment>& segments, const ColorRamp& ramp,
                 int32_t band_count, double band_height, const BlockSink& sink);
