// The preview's line on standard output: what the run would do, in words,
// e.g. "3 line records -> 8 bands each, each band 15 units high, 120 in
// all, colours 255 (#ff0000) to 16515075 (#0300fc), steps blend, hanging
// down; 2 other lines dropped; picture in \"try.svg\"". Also the words it
// shares with the picture's legend.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plan.h"
#include "records.h"

// The summary, without line end. `picture` names the file written.
std::string preview_summary(const Records& records, const Plan& plan,
                            const std::string& picture);

// A note when the steps blend, whose steps are whole numbers, leaves the
// last band short of the end colour, or every band the same, or empty:
// "with 200 bands the steps are 0, so every band is #565656; --blend=rgb
// reaches #ffffff".
std::string steps_note(const Plan& plan);

// "1 band", "2 bands".
std::string plural(uint64_t n, const char* one, const char* many);

// Whether the stops are worth naming one by one: blended, and more than
// two, or two that do not simply sit at the ends of the ramp.
bool shows_stops(const Plan& plan);

// The blend and what shapes it: "steps blend", "rgb blend eased in-out,
// reversed, mirrored".
std::string blend_words(const Plan& plan);

// The bands, counted from 1 at the segment, that stop `i` lands on: "7",
// or "3, 9" when mirrored.
std::string stop_band_words(const Plan& plan, size_t i);

// Where hanging bands have no width, e.g. "2 segments are vertical, so
// their bands have no width: --perpendicular lays bands across them";
// empty where none.
std::string vertical_words(const std::vector<Segment>& segments,
                           const Plan& plan);

// Which way the bands go: "hanging down", "upward", "across the segments".
std::string direction_words(const Plan& plan);
