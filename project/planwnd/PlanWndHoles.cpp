// Drill patterns in the plan window: two point indexes over the holes' tops and bottoms, and
// the drawing of the holes around the view, a white dot with its label at the top and a cross at
// the bottom.
#include "project/planwnd/PlanWndB.h"

#include "project/DrillPattern.h"
#include "tessam/GeoQuadTree.h"

#include "zentha/tlVector.h"

// Rebuilds the two indexes under the render lock, then draws by querying them with a box around
// the view centre and projecting the holes whose indices come back. The trees are filled with
// index ranges and an accessor, and the drawing code takes the pattern from the top tree's caller
// data. Both trees must therefore be built over the same pattern.
void CPlanWndB::SetPatternData(CDrillPattern* pattern)
{
  ::EnterCriticalSection(&m_RenderLock);
  // A null pattern leaves both trees empty, which makes RenderHolePattern return at once.
  m_pPatternTree.reset();
  m_pPatternTree2.reset();
  if (pattern) {
    const auto count = static_cast<std::uint32_t>(pattern->size());
    m_pPatternTree = std::make_unique<CGeoQuadTree>(64, &CDrillPattern::TopOfHole, pattern, nullptr);
    m_pPatternTree->AddPoints(0, count);
    m_pPatternTree2 = std::make_unique<CGeoQuadTree>(64, &CDrillPattern::BottomOfHole, pattern, nullptr);
    m_pPatternTree2->AddPoints(0, count);
  }
  ::LeaveCriticalSection(&m_RenderLock);
}

void CPlanWndB::RenderHolePattern(CGeoQuadTree* top, CGeoQuadTree* bottom)
{
  if (!top || !bottom || !top->GetCallerData())
    return;
  auto& pattern = *static_cast<CDrillPattern*>(top->GetCallerData());
  // Half the box side is the full window width: if the window spans 400 m, the box reaches 400 m
  // each way where the view needs 200 across.
  const double w = PixelsToMeters(m_Width);
  const geo_nee from{m_CenterNEZ.north - w, m_CenterNEZ.east - w, 0};
  const geo_nee to{m_CenterNEZ.north + w, m_CenterNEZ.east + w, 0};
  qelv_lib::tlVector<std::uint32_t> tops, bottoms;
  top->FindAll(from, to, nullptr, nullptr, tops);
  bottom->FindAll(from, to, nullptr, nullptr, bottoms);

  HDC dc = m_BackBufferDC.m_hDC;
  HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(WHITE_PEN));
  HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(WHITE_BRUSH));
  // Bit 18 of this half, 0x40000, is bit 50 of m_Layers; depth and bottom elevation follow as 51
  // and 52.
  const std::uint32_t high = static_cast<std::uint32_t>(m_Layers >> 32);
  for (std::uint32_t i : tops) {
    // The index dates from when the tree was filled, so it is checked against the pattern's
    // present size.
    if (i >= pattern.size())
      continue;
    CDrillHole& hole = pattern[i];
    geo_clip at;
    at.code = planwnd_ClipUnset;
    if (TransformAndClipPoint(hole.StartPt().Grid(), at) != 1)
      continue;
    ::Ellipse(dc, at.x - 4, at.y - 4, at.x + 4, at.y + 4);
    CString label;
    auto add = [&](const CString& part) {
      if (!label.IsEmpty())
        label += L",";
      label += part;
    };
    if (high & 0x40000)
      add(hole.Name());
    if (high & 0x80000)
      add(FormatVDistance(hole.Depth()));
    if (high & 0x100000)
      add(FormatVDistance(hole.EndPt().Grid().elev));
    if (!label.IsEmpty()) {
      // With DT_NOCLIP the rectangle only anchors the text; longer labels run past it.
      RECT r{at.x + 3, at.y + 3, at.x + 100, at.y + 20};
      ::DrawTextW(dc, label.GetString(), label.GetLength(), &r, DT_NOCLIP);
    }
  }
  for (std::uint32_t i : bottoms) {
    if (i >= pattern.size())
      continue;
    geo_clip at;
    at.code = planwnd_ClipUnset;
    if (TransformAndClipPoint(pattern[i].EndPt().Grid(), at) != 1)
      continue;
    ::MoveToEx(dc, at.x - 10, at.y - 10, nullptr);
    ::LineTo(dc, at.x + 10, at.y + 10);
    ::MoveToEx(dc, at.x - 10, at.y + 10, nullptr);
    ::LineTo(dc, at.x + 10, at.y - 10);
  }
  ::SelectObject(dc, oldBrush);
  ::SelectObject(dc, oldPen);
}
