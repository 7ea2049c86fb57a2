/*
 * Keeps a region as a list of rectangles that never overlap, by cutting rectangles against each
 * other. Adding trims the new rectangle to the cells not yet held, appends the remains and merges
 * neighbours; subtracting replaces each rectangle it hits by its remains and does not merge.
 * Removal fills the gap with a rectangle from further back, so the order of the list carries no
 * meaning and indices do not stay valid.
 */
#include "AsBuiltClientView/RectSet.h"

#include <cstddef>

namespace asbuilt_client_view {

int CellRect::Difference(const CellRect& a, const CellRect& b, CellRect* pieces)
{
  // Bounds are inclusive, so rectangles that share one column overlap, while x1 = 7 beside x0 = 8
  // does not.
  if (b.x0 > a.x1 || b.x1 < a.x0 || b.y0 > a.y1 || b.y1 < a.y0)
    return -1;
  int count = 0;
  // The rows left for the side pieces, narrowed below to those both rectangles share so that no
  // cell is covered twice. Cutting 2..5 out of 0..9 on both axes gives rows 6..9 and 0..1 at full
  // width, then columns 0..1 and 6..9 for rows 2..5.
  std::int32_t top = b.y1, bottom = b.y0;
  if (b.y1 > a.y1) {
    pieces[count++] = {b.x0, a.y1 + 1, b.x1, b.y1};
    top = a.y1;
  }
  if (b.y0 < a.y0) {
    pieces[count++] = {b.x0, b.y0, b.x1, a.y0 - 1};
    bottom = a.y0;
  }
  if (b.x0 < a.x0)
    pieces[count++] = {b.x0, bottom, a.x0 - 1, top};
  if (b.x1 > a.x1)
    pieces[count++] = {a.x1 + 1, bottom, b.x1, top};
  return count;
}

void RectSet::CutAgainstSet(std::vector<CellRect>& work)
{
  CellRect pieces[4];
  for (std::size_t i = 0; i < m_rects.size(); ++i) {
    for (std::size_t j = 0; j < work.size();) {
      const CellRect existing = m_rects[i];
      if (work[j].Inside(existing)) {
        work[j] = work.back();
        work.pop_back();
        continue;
      }
      if (existing.Inside(work[j])) {
        // The set's last rectangle moves here and meets every piece again.
        m_rects[i] = m_rects.back();
        m_rects.pop_back();
        // The removed rectangle was the last one, so nothing is left at i to compare with.
        if (i >= m_rects.size())
          break;
        j = 0;
        continue;
      }
      const int count = CellRect::Difference(existing, work[j], pieces);
      // A count of -1 leaves the piece whole, and 0 cannot occur because a piece inside existing
      // was removed above.
      if (count >= 1) {
        work[j] = pieces[0];
        for (int k = 1; k < count; ++k)
          work.push_back(pieces[k]);
      }
      ++j;
    }
  }
}

void RectSet::Add(const CellRect& rect)
{
  std::vector<CellRect> work;
  work.reserve(m_rects.size());
  work.push_back(rect);
  CutAgainstSet(work);
  m_rects.insert(m_rects.end(), work.begin(), work.end());
  // Rows go first, so that the strips they form can then join along columns: the last quarter of a
  // square completes a half, and the two halves become one rectangle.
  MergePass(true);
  MergePass(false);
}

void RectSet::MergePass(bool rows)
{
  // Along rows the rectangles must share y0 and y1 and meet in x; along columns the reverse.
  auto lo = [rows](CellRect& r) -> std::int32_t& { return rows ? r.x0 : r.y0; };
  auto hi = [rows](CellRect& r) -> std::int32_t& { return rows ? r.x1 : r.y1; };
  auto sameBand = [rows](const CellRect& a, const CellRect& b) {
    return rows ? a.y0 == b.y0 && a.y1 == b.y1 : a.x0 == b.x0 && a.x1 == b.x1;
  };
  for (std::size_t i = 0; i < m_rects.size(); ++i) {
    for (std::size_t j = i + 1; j < m_rects.size();) {
      CellRect& a = m_rects[i];
      CellRect& b = m_rects[j];
      bool merged = false;
      if (sameBand(a, b)) {
        if (hi(a) + 1 == lo(b)) {
          hi(a) = hi(b);
          merged = true;
        } else if (lo(a) == hi(b) + 1) {
          lo(a) = lo(b);
          merged = true;
        }
      }
      if (merged) {
        m_rects[j] = m_rects.back();
        m_rects.pop_back();
      } else {
        ++j;
      }
    }
  }
}

void RectSet::Subtract(const CellRect& rect)
{
  CellRect pieces[4];
  std::size_t unexamined = m_rects.size();
  // Only the rectangles present at the start are cut; pieces appended behind them already lie
  // outside rect.
  for (std::size_t k = 0; k < unexamined;) {
    const int count = CellRect::Difference(rect, m_rects[k], pieces);
    if (count < 0) {
      ++k;
    } else if (count == 0) {
      // The last rectangle still to be examined takes this place, and the last piece appended
      // so far takes that one, so that appended pieces stay behind the unexamined ones.
      m_rects[k] = m_rects[unexamined - 1];
      m_rects[unexamined - 1] = m_rects.back();
      m_rects.pop_back();
      --unexamined;
    } else {
      m_rects[k] = pieces[0];
      for (int p = 1; p < count; ++p)
        m_rects.push_back(pieces[p]);
      ++k;
    }
  }
}

void RectSet::AddAll(const RectSet& other)
{
  // Add is needed because the sets may overlap. The other set must not be this one, since Add
  // changes the list being walked.
  for (const CellRect& rect : other.m_rects)
    Add(rect);
}

} // namespace asbuilt_client_view
