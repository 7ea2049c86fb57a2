// What the machine drawing tests share: a raster device context over a top-down 32-bit DIB
// section whose pixels a test reads, and a plan view whose world-to-window mapping is a grid
// offset and a scale (north up), as a plan view hands it to a machine.
#pragma once

#include "morvath/Geo7PTrans.h"
#include "platform/mfc/Dc.h"
#include "platform/tests/gui/GdiTestSupport.h"
#include "tessam/GeoPoint.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace drawtest {

// The bounding box of a colour's pixels, right and bottom included; empty: left > right.
struct Box {
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  bool Empty() const { return left > right; }
};

class Canvas {
public:
  Canvas(int width, int height, COLORREF fill) : m_pixels(width, height, fill) { m_dc.Attach(m_pixels.dc); }
  ~Canvas() { m_dc.Detach(); }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  CDC* Dc() { return &m_dc; }
  int Width() const { return m_pixels.width; }
  int Height() const { return m_pixels.height; }
  COLORREF At(int x, int y) const { return m_pixels.At(x, y); }
  bool Is(int x, int y, COLORREF c) const
  {
    return x >= 0 && y >= 0 && x < Width() && y < Height() && At(x, y) == c;
  }
  int Count(COLORREF c) const
  {
    int n = 0;
    for (int y = 0; y < Height(); ++y)
      for (int x = 0; x < Width(); ++x)
        n += At(x, y) == c;
    return n;
  }
  Box BoxOf(COLORREF c) const
  {
    Box box;
    for (int y = 0; y < Height(); ++y)
      for (int x = 0; x < Width(); ++x)
        if (At(x, y) == c) {
          box.left = std::min(box.left, x);
          box.right = std::max(box.right, x);
          box.top = std::min(box.top, y);
          box.bottom = std::max(box.bottom, y);
        }
    return box;
  }
  // Every pixel the same as in another canvas of the same size.
  bool SameAs(const Canvas& other) const
  {
    for (int y = 0; y < Height(); ++y)
      for (int x = 0; x < Width(); ++x)
        if (At(x, y) != other.At(x, y))
          return false;
    return true;
  }
  std::string Picture(COLORREF c) const { return m_pixels.Picture(c); }

private:
  gditest::Canvas32 m_pixels;
  CDC m_dc;
};

// A plan view: window x = x0 + (east - east0) * scale, y = y0 - (north - north0) * scale, rounded.
struct PlanView {
  double north0 = 0.0, east0 = 0.0;
  double scale = 1.0;
  int x0 = 0, y0 = 0;
  int calls = 0;

  static void Map(void* view, const CGeoPoint& point, CGeo7PTrans* trans, POINT& window)
  {
    auto* self = static_cast<PlanView*>(view);
    ++self->calls;
    CGeoPoint p = point;
    if (trans)
      p.GridTransform(*trans);
    window.x = self->x0 + static_cast<LONG>(std::lround((p.Easting() - self->east0) * self->scale));
    window.y = self->y0 - static_cast<LONG>(std::lround((p.Northing() - self->north0) * self->scale));
  }
};

// A plan view with (north0, east0) at window (x0, y0) and `scale` pixels a metre.
inline PlanView PlanViewAt(double north0, double east0, double scale, int x0, int y0)
{
  PlanView view;
  view.north0 = north0;
  view.east0 = east0;
  view.scale = scale;
  view.x0 = x0;
  view.y0 = y0;
  return view;
}

// The box of the window points of `points` (each through `frame` when given) in a plan view.
inline Box MappedBox(PlanView& view, std::vector<CGeoPoint> points, CGeo7PTrans* frame)
{
  Box box;
  for (CGeoPoint& p : points) {
    POINT w{};
    PlanView::Map(&view, p, frame, w);
    box.left = std::min<int>(box.left, w.x);
    box.right = std::max<int>(box.right, w.x);
    box.top = std::min<int>(box.top, w.y);
    box.bottom = std::max<int>(box.bottom, w.y);
  }
  return box;
}

// The smallest box holding both.
inline Box Joined(Box a, const Box& b)
{
  a.left = std::min(a.left, b.left);
  a.right = std::max(a.right, b.right);
  a.top = std::min(a.top, b.top);
  a.bottom = std::max(a.bottom, b.bottom);
  return a;
}

// Two views drawing at once, each on a thread of its own: `draw(view, dc)` draws view 0 or 1 on
// a device context, first alone and then `times` times on each thread on a cleared canvas; for
// each view, how many of those pictures were not the one it drew alone.
template <class Draw>
std::array<int, 2> DrawnApartAtOnce(int width, int height, COLORREF background, int times, Draw draw)
{
  std::unique_ptr<Canvas> alone[2], canvas[2];
  for (int k = 0; k < 2; ++k) {
    alone[k] = std::make_unique<Canvas>(width, height, background);
    canvas[k] = std::make_unique<Canvas>(width, height, background);
    draw(k, alone[k]->Dc());
  }
  std::array<int, 2> differing{};
  const auto run = [&](int k) {
    for (int i = 0; i < times; ++i) {
      canvas[k]->Dc()->FillSolidRect(0, 0, width, height, background);
      draw(k, canvas[k]->Dc());
      differing[k] += !canvas[k]->SameAs(*alone[k]);
    }
  };
  std::thread other(run, 1);
  run(0);
  other.join();
  return differing;
}

} // namespace drawtest
