// Chaining polylines end to end: what joining polylines into one and turning polylines into an
// alignment share. The polylines are put into one chain by their end points (each further one
// goes in front of the chain or behind it, walked backwards when its ends meet the chain the other
// way round), then walked vertex pair by vertex pair, the two ends that meet at a joint both
// replaced by their midpoint.
#pragma once

#include "zentha/GeoTypes.h"

#include <cstdint>
#include <functional>
#include <vector>

class CQJ3File;

// One polyline of a chain.
struct qj3_pline_entry {
  std::uint16_t layer = 0;
  std::uint16_t pline = 0;
  std::uint8_t reversed = 0;  // walked from its last vertex to its first
  std::uint8_t closed = 0;    // walked round through its closing segment, back to its first vertex
                              // (its end then its start): set by the caller that keeps that segment
  geo_nee start{GEO_UNSET, GEO_UNSET, GEO_UNSET}; // the end points in walking order
  geo_nee end{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  std::uint32_t placed = 0;   // already in the chain
};

namespace qjfile_chain {

// The entry of a polyline, unreversed and unplaced; false (and nothing filled) when the project
// has no such polyline or it has no vertex.
bool MakeEntry(const CQJ3File& project, std::uint16_t layer, std::uint16_t pline, qj3_pline_entry& entry);

// Orders the entries into one chain, the first entry its seed. For each further place the
// unplaced entries are tried in their order, each against the chain's two ends, horizontally
// within `tolerance`, in this order: its start at the chain's start (goes in front, reversed),
// its end at the chain's start (in front), its start at the chain's end (behind), its end at the
// chain's end (behind, reversed). The first match is placed. False when no entry matches: the
// polylines are not contiguous (the entries are then partly ordered).
bool ChainEntries(std::vector<qj3_pline_entry>& entries, double tolerance);

// One vertex pair of a chain walk.
struct Segment {
  const qj3_pline_entry* entry = nullptr;
  geo_nee from{}, to{};         // a joint's end replaced by the midpoint of the two ends that meet
  std::uint16_t storedVertex = 0; // the pair's first vertex in the polyline's stored order: the
                                  // vertex whose bulge shapes the segment
};

// Walks the chained entries in order and each polyline's vertices in walking order (an entry marked
// closed with its first vertex again at the end of its walk, either way round). `segment` is
// called for every pair whose ends differ (nee_equal: by half a millimetre or more in some
// coordinate); `entryEnd` after each entry with the last pair's end (the midpoint at a joint), or
// the only vertex of a one-vertex polyline, and whether the entry had a pair at all.
void WalkChain(const CQJ3File& project, const std::vector<qj3_pline_entry>& chain,
               const std::function<void(const Segment&)>& segment,
               const std::function<void(const qj3_pline_entry&, const geo_nee&, bool)>& entryEnd);

} // namespace qjfile_chain
