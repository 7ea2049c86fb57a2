// The template preview: the template drawn into a bitmap of the caller's rectangle.
#include "tessam/road/GeoTemplate.h"

#include "platform/mfc/Dc.h"
#include "zentha/DrawingHelpers.h"
#include "zentha/GeoTypes.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Truncation toward zero into pixels. A damaged template's values (not numbers, or far beyond any
// bitmap) are held to a quarter of a billion pixels, so the sums of a few terms still fit an int.
int truncPixels(double value)
{
  constexpr double kLimit = 2.5e8;
  if (std::isnan(value))
    return 0;
  return static_cast<int>(std::clamp(value, -kLimit, kLimit));
}

// Maps template positions (H, V) to pixels of the preview.
struct PreviewScale {
  double scale = 0.0;
  int y0 = 0;
  int width = 0;
  bool mirrored = false;

  int Trunc(double value) const { return truncPixels(value * scale); }
  int X(int x) const { return mirrored ? width - x : x; }
  // The pixel of (h, v), each term truncated on its own; (dh, dv) is a further template offset.
  POINT Pixel(double h, double v, double dh = 0.0, double dv = 0.0) const
  {
    return POINT{X(15 + Trunc(h) + Trunc(dh)), y0 - Trunc(v) - Trunc(dv)};
  }
};

// An 8 x 8 "X" centred on the point (symmetric, so a mirrored preview draws it the same way).
void drawCross(CDC* dc, POINT centre)
{
  const int x = centre.x, y = centre.y;
  dc->MoveTo(x - 4, y - 4);
  dc->LineTo(x + 4, y + 4);
  dc->MoveTo(x - 4, y + 4);
  dc->LineTo(x + 4, y - 4);
}

} // namespace

void CGeoTemplate::DrawSection(CRect rect, CDC* dc, CDC* memDC, COLORREF lineColour, COLORREF backColour,
                               bool rightSide, bool showNames, bool showPoints, int penWidth)
{
  if (!memDC)
    return;
  // 1. A fresh bitmap of the rectangle's size, selected into the memory DC, filled.
  if (m_previousBitmap) {
    memDC->SelectObject(m_previousBitmap);
    m_previousBitmap = nullptr;
  }
  if (m_previewBitmap) {
    ::DeleteObject(m_previewBitmap);
    m_previewBitmap = nullptr;
  }
  const int width = rect.Width();
  const int height = rect.Height();
  m_previewBitmap = ::CreateCompatibleBitmap(dc ? dc->GetSafeHdc() : memDC->GetSafeHdc(), width, height);
  if (!m_previewBitmap)
    return;
  m_previousBitmap = memDC->SelectObject(static_cast<HGDIOBJ>(m_previewBitmap));
  m_previewDC = memDC->GetSafeHdc();
  memDC->FillSolidRect(0, 0, width, height, backColour);
  if (empty())
    return;

  // 2. Extents in template units.
  const CGeoTemplateElement& last = back();
  const bool sideSlope = last.Type() == geotemp_SideSlope;
  double extentX = sideSlope ? (last.P(2) + m_hOffsetShoulder) * 1.2 : m_hOffsetShoulder;
  double minimum = 0.0, maximum = 0.0, running = 0.0;
  for (const CGeoTemplateElement& e : *this) {
    running += e.endV - e.startV;
    minimum = std::min(minimum, running);
    maximum = std::max(maximum, running);
    if (e.Type() == geotemp_SideSlope) {
      const double stroke = 0.2 * e.startH;
      maximum = std::max(maximum, running + std::sin(e.P(0)) * stroke);
      minimum = std::min(minimum, running - std::sin(e.P(1)) * stroke);
      minimum = std::min(minimum, -0.5 * e.P(2));
      break;
    }
  }
  for (const CGeoTemplateElement& e : *this) {
    if (e.Type() != geotemp_Curb)
      continue;
    if (extentX < e.P(0) + 0.5)
      extentX = e.P(0);
    minimum = std::min(minimum, e.P(1) - 0.35);
    maximum = std::max(maximum, e.P(1));
  }
  const double range = maximum - minimum;

  // 3. Pixels per template unit.
  PreviewScale s;
  s.width = width;
  s.mirrored = !rightSide;
  if (std::fabs(extentX) < 0.0005 || range / extentX < static_cast<double>(height) / width)
    s.scale = (width - 10) / (extentX * 1.2);
  else
    s.scale = (height - 10) / (range * 1.2);
  // A template without extent (markers only) has no scale: the preview shows the centre line.
  const bool scaled = std::isfinite(s.scale);
  s.y0 = scaled ? truncPixels((0.5 * range + minimum) * s.scale) + height / 2 : height / 2;

  // 4. The centre line and its label.
  const COLORREF centreColour = _complementarycolor(backColour);
  CPen centrePen(PS_SOLID, penWidth, centreColour);
  CPen* oldPen = memDC->SelectObject(&centrePen);
  memDC->MoveTo(s.X(15), 15);
  memDC->LineTo(s.X(15), height - 15);
  const int oldMode = memDC->SetBkMode(TRANSPARENT);
  const COLORREF oldText = memDC->SetTextColor(centreColour);
  CRect label(std::min(s.X(5), s.X(25)), 0, std::max(s.X(5), s.X(25)), 10);
  memDC->DrawText(CString(L"CL"), &label, DT_CENTER | DT_NOCLIP);
  if (!scaled) {
    memDC->SetTextColor(oldText);
    memDC->SetBkMode(oldMode);
    memDC->SelectObject(oldPen);
    return;
  }

  // 5. Curbs.
  {
    CBrush curbBrush(RGB(160, 160, 160));
    CBrush* oldBrush = memDC->SelectObject(&curbBrush);
    memDC->SelectStockObject(BLACK_PEN);
    static constexpr double kCurb[7][2] = {{0, 0},        {-0.2, 0},     {-0.2, -0.15}, {-0.6, 0},
                                           {-0.6, -0.2},  {-0.2, -0.35}, {0, -0.35}};
    for (const CGeoTemplateElement& e : *this) {
      if (e.Type() != geotemp_Curb)
        continue;
      POINT polygon[7];
      for (int k = 0; k < 7; ++k)
        polygon[k] = s.Pixel(e.P(0), e.P(1), kCurb[k][0], kCurb[k][1]);
      memDC->Polygon(polygon, 7);
    }
    memDC->SelectObject(oldBrush);
  }

  // 6. The template line.
  CPen linePen(PS_SOLID, penWidth, lineColour);
  memDC->SelectObject(&linePen);
  std::vector<POINT> line{s.Pixel(0.0, 0.0)};
  for (const CGeoTemplateElement& e : *this) {
    if (e.Type() == geotemp_Grade || e.Type() == geotemp_HVDist)
      line.push_back(s.Pixel(e.endH, e.endV));
    else if (e.Type() == geotemp_OffsetFromCL)
      line.back() = s.Pixel(e.endH, e.endV);
  }
  memDC->Polyline(line.data(), static_cast<int>(line.size()));

  // 7. The side slope: fill stroke, shoulder, ditch, cut stroke.
  if (sideSlope) {
    const double hs = m_hOffsetShoulder, vs = m_vOffsetShoulder;
    const double ditch = last.P(2);
    const double stroke = 0.2 * last.startH;
    std::vector<POINT> slope;
    slope.push_back(s.Pixel(hs, vs, stroke * std::cos(last.P(1)), -stroke * std::sin(last.P(1))));
    slope.push_back(s.Pixel(hs, vs));
    if (ditch > 0) {
      slope.push_back(s.Pixel(hs, vs, 0.17 * ditch, -0.35 * ditch));
      slope.push_back(s.Pixel(hs, vs, 0.5 * ditch, -0.5 * ditch));
      slope.push_back(s.Pixel(hs, vs, 0.85 * ditch, -0.35 * ditch));
      slope.push_back(s.Pixel(hs, vs, ditch, 0.0));
    }
    const double ditchWidth = ditch > 0 ? ditch : 0.0;
    POINT cut = s.Pixel(hs, vs, ditchWidth, stroke * std::sin(last.P(0)));
    cut.x = s.X(15 + s.Trunc(hs) + s.Trunc(ditchWidth) + s.Trunc(stroke * std::cos(last.P(0))));
    slope.push_back(cut);
    memDC->Polyline(slope.data(), static_cast<int>(slope.size()));
  }

  // 8. Markers at the centre line and at the end of every element but a curb.
  if (showPoints) {
    CPen markerPen(PS_SOLID, penWidth, RGB(192, 0, 0));
    memDC->SelectObject(&markerPen);
    drawCross(memDC, POINT{s.X(15), s.y0});
    for (const CGeoTemplateElement& e : *this)
      if (e.Type() != geotemp_Curb)
        drawCross(memDC, s.Pixel(e.endH, e.endV));
    memDC->SelectObject(&linePen);
  }

  // 9. Names below and beside the end of every named element but a curb.
  if (showNames) {
    for (const CGeoTemplateElement& e : *this) {
      if (e.Type() == geotemp_Curb || !e.HasName())
        continue;
      const POINT p = s.Pixel(e.endH, e.endV);
      const int left = s.mirrored ? p.x - 104 : p.x + 5;
      CRect box(left, p.y + 15, left + 99, p.y + 26);
      memDC->DrawText(geotemp_ElementName(e.record), &box, DT_NOCLIP);
    }
  }
  memDC->SetTextColor(oldText);
  memDC->SetBkMode(oldMode);
  memDC->SelectObject(oldPen);
}
