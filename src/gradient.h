// The rewritten exchange file: for every segment, band_count pairs of
// colour record and band record, band 0 first, each line ending in CR LF,
// streamed to a sink in blocks of about 1 MiB.
#pragma once

#include <cstdint>
#include <vector>

#include "band.h"
#include "color_ramp.h"
#include "exchange_file.h"

// `band_count` must be at least 1. Band j's offset is j * band_height.
void write_bands(const std::vector<Segment>& segments, const ColorRamp& ramp,
                 int32_t band_count, double band_height,
                 const BlockSink& sink);
