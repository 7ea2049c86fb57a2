// The plan window's software rasteriser: pixels, one-pixel lines, convex polygons and cut/fill
// triangles written straight into the back buffer through its row table, and the clipper that
// keeps segments inside the window.
#include "project/planwnd/PlanWndB.h"

#include "zentha/DrawingHelpers.h"

#include <algorithm>
#include <cstdlib>

namespace {

// x counts pixels, not bytes, and every depth other than 32 is stored as 16 bits. Nothing is
// range-checked here, so each caller must have limited row and x beforehand.
inline void Put(unsigned char* row, int x, int bits, unsigned pixel)
{
  if (bits == 32)
    reinterpret_cast<std::uint32_t*>(row)[x] = pixel;
  else
    reinterpret_cast<std::uint16_t*>(row)[x] = static_cast<std::uint16_t>(pixel);
}

} // namespace

int CPlanWndB::ClipLineToRect(int left, int top, int right, int bottom, int& x1, int& y1, int& x2, int& y2)
{
  // Integer arithmetic as the window's pixels are; products in 64 bits so that saturated ends
  // do not overflow.
  long long ax = x1, ay = y1, bx = x2, by = y2;
  unsigned char c1 = OutCode(left, top, right, bottom, x1, y1);
  unsigned char c2 = OutCode(left, top, right, bottom, x2, y2);
  while (c1 || c2) {
    if (c1 & c2)
      return 0;
    const unsigned char code = c1 ? c1 : c2;
    long long x = 0, y = 0;
    // The divisor cannot be zero: this end is beyond the edge and the other one is not, so the two
    // y values differ. The same holds for x in the side branches.
    if (code & (m_OutCodeTop | m_OutCodeBottom)) {
      y = (code & m_OutCodeTop) ? top : bottom;
      x = ax + (bx - ax) * (y - ay) / (by - ay);
    } else if (code & m_OutCodeRight) {
      x = right;
      y = ay + (by - ay) * (right - ax) / (bx - ax);
    } else {
      x = left;
      y = ay + (by - ay) * (left - ax) / (bx - ax);
    }
    const int xi = static_cast<int>(std::clamp<long long>(x, INT32_MIN, INT32_MAX));
    const int yi = static_cast<int>(std::clamp<long long>(y, INT32_MIN, INT32_MAX));
    // Two equal non-zero codes would already have returned above, so this comparison identifies
    // the end that was moved.
    if (code == c1) {
      ax = xi, ay = yi;
      c1 = OutCode(left, top, right, bottom, xi, yi);
    } else {
      bx = xi, by = yi;
      c2 = OutCode(left, top, right, bottom, xi, yi);
    }
  }
  x1 = static_cast<int>(ax), y1 = static_cast<int>(ay), x2 = static_cast<int>(bx), y2 = static_cast<int>(by);
  return 1;
}

void CPlanWndB::DrawWorldLine(const geo_nee& a, const geo_nee& b, int width, int style)
{
  geo_clip ca, cb;
  ca.code = cb.code = planwnd_ClipUnset;
  TransformAndClipPoint(a, ca);
  TransformAndClipPoint(b, cb);
  if (ClipLine(ca, cb))
    drawline(ca.x, ca.y, cb.x, cb.y, width, style);
}

// Both limits are inclusive, so the row table must hold m_Height + 1 rows of m_Width + 1 pixels.
void CPlanWndB::drawpixel(int x, int y)
{
  if (m_pDIBRows && x >= 0 && x <= m_Width && y >= 0 && y <= m_Height)
    Put(m_pDIBRows[y], x, m_BitsPerPixel, m_LinePixel);
}

// Lines of width 2 or more go through GDI in m_LineColor, thinner ones are written directly in
// m_LinePixel, so the two must describe the same colour. Style 0 is dashed and 1 is solid on both
// routes. Nothing is clipped here: a line with an end outside is dropped whole, which is why
// callers run ClipLine first.
void CPlanWndB::drawline(int x1, int y1, int x2, int y2, int width, int style)
{
  if (!m_pDIBRows)
    return;
  if (y1 < 0 || y1 > m_Height || y2 < 0 || y2 > m_Height)
    return;
  if (width >= 2) {
    HPEN pen = nullptr;
    if (style == 1) {
      pen = ::CreatePen(PS_SOLID, width, m_LineColor);
    } else {
      // CreatePen draws dashes only at width 1, so a wide dashed line needs a geometric pen.
      LOGBRUSH brush{BS_SOLID, m_LineColor, 0};
      pen = ::ExtCreatePen(PS_GEOMETRIC | PS_DASH | PS_ENDCAP_SQUARE, width, &brush, 0, nullptr);
    }
    HGDIOBJ old = ::SelectObject(m_BackBufferDC.m_hDC, pen);
    ::MoveToEx(m_BackBufferDC.m_hDC, x1, y1, nullptr);
    ::LineTo(m_BackBufferDC.m_hDC, x2, y2);
    ::SelectObject(m_BackBufferDC.m_hDC, old);
    ::DeleteObject(pen);
    return;
  }
  // The pixels are written without further tests, so both ends must lie in the buffer.
  if (x1 < 0 || x1 > m_Width || x2 < 0 || x2 > m_Width)
    return;
  const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  const int sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
  const int bits = m_BitsPerPixel;
  const unsigned pixel = m_LinePixel;
  int x = x1, y = y1;
  Put(m_pDIBRows[y], x, bits, pixel);
  const bool xMajor = dx >= dy;
  const int steps = xMajor ? dx : dy;
  // err is twice the distance from the midpoint between two candidate pixels, kept in integers.
  // For dx = 4, dy = 1 it starts at -2 and reads -2, 0, 2, -4 at the four steps, so y moves once,
  // at the third.
  int err = xMajor ? 2 * dy - dx : 2 * dx - dy;
  for (int i = 1; i <= steps; ++i) {
    if (xMajor) {
      x += sx;
      if (err > 0) {
        y += sy;
        err -= 2 * dx;
      }
      err += 2 * dy;
    } else {
      y += sy;
      if (err > 0) {
        x += sx;
        err -= 2 * dy;
      }
      err += 2 * dx;
    }
    // Dashed: after the first pixel the pattern set, set, skip, skip repeats.
    if (style != 0 || ((i - 1) & 3) < 2)
      Put(m_pDIBRows[y], x, bits, pixel);
  }
}

// The ends may come in either order. Because the right end is exclusive, two polygons sharing an
// edge do not both paint its pixel.
void CPlanWndB::span(int row, float* a, float* b)
{
  if (!m_pDIBRows || row < 0 || row > m_Height)
    return;
  int x = adjust(std::min(*a, *b));
  const int end = adjust(std::max(*a, *b)); // exclusive
  if (x < 0)
    x = 0;
  unsigned char* line = m_pDIBRows[row];
  for (; x < end && x <= m_Width; ++x)
    Put(line, x, m_BitsPerPixel, m_FillPixel);
}

// Stores one x per row, from the upper end down to but not including the lower end, whose row
// belongs to the next edge. Always working downwards gives a shared edge the same values whichever
// way it is listed.
void CPlanWndB::edge(float* rows, POINT* p1, POINT* p2)
{
  const POINT* a = p1;
  const POINT* b = p2;
  if (b->y < a->y)
    std::swap(a, b);
  const int dy = b->y - a->y;
  if (dy == 0)
    return;
  // Dividing by dy - 1 makes the last stored row reach the lower end's x: from (0,0) to (9,10) the
  // step is 1 and rows 0..9 get 0..9. The minimum of 2 prevents a division by zero when dy is 1.
  const float step = static_cast<float>(b->x - a->x) / static_cast<float>(std::max(2, dy - 1));
  float x = static_cast<float>(a->x);
  for (int y = a->y; y < b->y; ++y, x += step)
    if (y >= 0 && y <= m_Height && y < m_SpanRows)
      rows[y] = x;
}

// Walks the outline from the topmost to the lowest point and back, giving each row one x per side,
// which is why the polygon must be convex. Either winding works, since span() sorts the two.
void CPlanWndB::poly(int count, POINT* points)
{
  if (count < 3 || !m_pDIBRows)
    return;
  int top = 0, bottom = 0;
  for (int i = 1; i < count; ++i) {
    if (points[i].y < points[top].y)
      top = i;
    if (points[i].y > points[bottom].y)
      bottom = i;
  }
  if (points[top].y == points[bottom].y)
    return;
  for (int i = top; i != bottom; i = (i + 1) % count)
    edge(m_SpanLeft, &points[i], &points[(i + 1) % count]);
  for (int i = bottom; i != top; i = (i + 1) % count)
    edge(m_SpanRight, &points[i], &points[(i + 1) % count]);
  // The row buffers still hold values of earlier polygons, so only rows the two walks have just
  // written may be read.
  const int first = std::max(points[top].y, 0);
  const int last = std::min({points[bottom].y, m_Height + 1, m_SpanRows});
  for (int row = first; row < last; ++row)
    span(row, &m_SpanLeft[row], &m_SpanRight[row]);
}

// The transform runs in double and only its result is narrowed to float.
void CPlanWndB::DrawCutFillShadedTriangle(const geo_nee& a, const geo_nee& b, const geo_nee& c)
{
  const geo_nee ta = Transform(a), tb = Transform(b), tc = Transform(c);
  m_Shader.DrawTriangle(
      {static_cast<float>(ta.east), static_cast<float>(ta.north), static_cast<float>(ta.elev)},
      {static_cast<float>(tb.east), static_cast<float>(tb.north), static_cast<float>(tb.elev)},
      {static_cast<float>(tc.east), static_cast<float>(tc.north), static_cast<float>(tc.elev)});
}

void CPlanWndB::DrawSelectionSymbol(int x, int y)
{
  // RenderPoints sets the line colour once per layer, so the pixel value has to be put back for
  // the points that follow.
  const unsigned saved = m_LinePixel;
  m_LinePixel = DevicePixel(_complementarycolor(m_MapBkColor));
  for (int i = x - 3; i <= x + 3; ++i) {
    drawpixel(i, y - 3);
    drawpixel(i, y + 3);
  }
  for (int j = y - 2; j <= y + 2; ++j) {
    drawpixel(x - 3, j);
    drawpixel(x + 3, j);
  }
  m_LinePixel = saved;
}
