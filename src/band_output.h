// The rewritten exchange file: for every line record, band_count pairs of
// colour record and band record, band 0 first, each line ending in CR LF.
// The records are parsed as the bands are written, so that writing starts
// at once; a large drawing is worked on several threads in chunks, each
// written at its own offset.
#pragma once

#include <cstdint>
#include <string_view>

#include "block_writer.h"
#include "plan.h"

// The fewest bytes write_bands can write for this many line records: a
// digit for each colour and "0.000000" for each coordinate. Saturates at
// UINT64_MAX.
uint64_t least_output_size(uint64_t records, const Plan& plan);

// Writes the bands of every line record of `lines` (the exchange file's
// bytes without a byte order mark; `records` is count_line_records of them,
// which sizes the chunks) to `sink`. A bad record stops the run
// with a RunError that does not name it: the caller finds it with
// check_line_records (what has been written by then is to be thrown away).
// Returns the bytes written.
uint64_t write_bands(std::string_view lines, uint64_t records, const Plan& plan,
                     const PositionedSink& sink);
