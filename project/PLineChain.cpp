/*
 * Turns separate polylines into one continuous run. MakeEntry notes a polyline's end points,
 * ChainEntries orders and turns the entries, and WalkChain fetches the vertices from the project
 * again by layer and index. The project's polylines must therefore stay unchanged between these
 * steps.
 */
#include "project/PLineChain.h"

#include "project/QJ3File.h"
#include "zentha/Geodesy.h"

#include <utility>

namespace qjfile_chain {

bool MakeEntry(const CQJ3File& project, std::uint16_t layer, std::uint16_t pline, qj3_pline_entry& entry)
{
  if (layer >= project.NumberOfLayers() || pline >= project.NumberOfPLines(layer, 1))
    return false;
  const std::uint16_t count = project.PLineVCount(layer, pline);
  qjfile_PLVertex first, last;
  if (count == 0 || !project.GetPLineVertex(layer, pline, 0, first) ||
      !project.GetPLineVertex(layer, pline, static_cast<std::uint16_t>(count - 1), last))
    return false;
  entry = qj3_pline_entry{};
  entry.layer = layer;
  entry.pline = pline;
  entry.start = first.nez;
  entry.end = last.nez;
  return true;
}

bool ChainEntries(std::vector<qj3_pline_entry>& entries, double tolerance)
{
  if (entries.empty())
    return true;
  entries[0].placed = 1;
  // The placed entries stand at positions 0 to k-1; the others keep their order behind them.
  for (std::size_t k = 1; k < entries.size(); ++k) {
    bool found = false;
    for (std::size_t c = 0; c < entries.size() && !found; ++c) {
      if (entries[c].placed)
        continue;
      const geo_nee& chainStart = entries[0].start;
      const geo_nee& chainEnd = entries[k - 1].end;
      // A copy, because the erase and insert below move the elements that references point to.
      qj3_pline_entry x = entries[c];
      bool front = false, reverse = false;
      // With a chain from 0 to 10, an entry from 0 to -5 is turned to run from -5 to 0 and goes in
      // front.
      if (geo_horz_dist(x.start, chainStart) <= tolerance) {
        front = reverse = true;
      } else if (geo_horz_dist(x.end, chainStart) <= tolerance) {
        front = true;
      } else if (geo_horz_dist(x.start, chainEnd) <= tolerance) {
      } else if (geo_horz_dist(x.end, chainEnd) <= tolerance) {
        reverse = true;
      } else {
        continue;
      }
      if (reverse) {
        x.reversed = x.reversed ? 0 : 1;
        std::swap(x.start, x.end);
      }
      x.placed = 1;
      // Placed entries fill positions 0 to k-1, so c is at least k and erasing there leaves
      // position k valid: A B C D with k = 1 and D matching behind becomes A D B C.
      entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(c));
      entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(front ? 0 : k), x);
      found = true;
    }
    if (!found)
      return false;
  }
  return true;
}

void WalkChain(const CQJ3File& project, const std::vector<qj3_pline_entry>& chain,
               const std::function<void(const Segment&)>& segment,
               const std::function<void(const qj3_pline_entry&, const geo_nee&, bool)>& entryEnd)
{
  for (std::size_t j = 0; j < chain.size(); ++j) {
    const qj3_pline_entry& x = chain[j];
    const std::uint32_t storedCount = project.PLineVCount(x.layer, x.pline);
    // A closed polyline's walk comes back to its first vertex.
    const std::uint32_t count = storedCount + (x.closed && storedCount > 1 ? 1 : 0);
    // The i-th vertex in walking order and its place in the stored order.
    auto stored = [&](std::uint32_t i) {
      // Four stored vertices walked closed and reversed give count 5 and the order 0, 3, 2, 1, 0.
      // With no vertices this is not called, so nothing is divided by zero.
      return static_cast<std::uint16_t>((x.reversed ? count - 1 - i : i) % storedCount);
    };
    auto nth = [&](std::uint32_t i) {
      qjfile_PLVertex v;
      project.GetPLineVertex(x.layer, x.pline, stored(i), v);
      return v.nez;
    };
    geo_nee last = count > 0 ? nth(0) : geo_nee{GEO_UNSET, GEO_UNSET, GEO_UNSET};
    for (std::uint32_t i = 0; i + 1 < count; ++i) {
      Segment s;
      s.entry = &x;
      s.from = nth(i);
      s.to = nth(i + 1);
      // Both sides of a joint average the same two unaltered entry ends, so the segments on either
      // side meet in one point.
      if (i == 0 && j > 0)
        geo_grid_centroid(s.from, chain[j - 1].end, s.from);
      if (i + 2 == count && j + 1 < chain.size())
        geo_grid_centroid(s.to, chain[j + 1].start, s.to);
      // Walking backwards from stored vertex 3 to 2, the segment's shape belongs to vertex 2, the
      // pair's second in walking order.
      s.storedVertex = x.reversed ? stored(i + 1) : stored(i);
      if (!nee_equal(s.from, s.to))
        segment(s);
      // Updated even for a pair too short to report, so entryEnd gets the true end.
      last = s.to;
    }
    entryEnd(x, last, count > 1);
  }
}

} // namespace qjfile_chain
