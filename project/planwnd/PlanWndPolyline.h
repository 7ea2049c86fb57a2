// Drawing of the polylines and text labels of a design file (linework or QJ3 project) in the
// plan window, shared by the base's site pass and the QJ3 window: straight segments clipped to
// the window, arcs in chords that stay within half a pixel of them, the selection symbols of a
// selected polyline and the in-view marks the file's selection operations read. Included only by
// the plan window's sources.
#pragma once

#include "project/planwnd/PlanWndB.h"

#include "tessam/GeoArc.h"

#include <cmath>
#include <numbers>
#include <type_traits>

namespace planwnd_polyline {

// Flag bits shared by both files.
constexpr std::uint16_t kClosed = 0x01;
constexpr std::uint16_t kDeleted = 0x02;
constexpr std::uint16_t kSelected = 0x08;
constexpr std::uint16_t kLabelDeleted = 0x02;
constexpr std::uint16_t kLabelSelected = 0x08;

} // namespace planwnd_polyline

template <class File>
void CPlanWndB::DrawFileBulge(File& file, std::uint16_t layer, std::uint16_t polyline, std::uint16_t vertex,
                              geo_clip& clip, int width, int solid)
{
  const std::uint16_t count = file.PLineVCount(layer, polyline);
  const bool last = vertex + 1 >= count;
  if (last && !(file.PLineFlags(layer, polyline) & planwnd_polyline::kClosed))
    return;
  const std::uint16_t next = last ? 0 : static_cast<std::uint16_t>(vertex + 1);
  geo_clip end;
  end.code = planwnd_ClipUnset;
  TransformAndClipPoint(file.PLineNEZ(layer, polyline, next), end);
  auto markInView = [&] {
    file.SetPLineSegInView(layer, polyline, vertex, 1);
    file.SetPLineInView(layer, polyline, 1);
  };
  if (end.x == clip.x && end.y == clip.y && clip.code == 1) {
    drawpixel(clip.x, clip.y);
    markInView();
    clip = end;
    return;
  }
  const double radius = file.PLineBulgeRadius(layer, polyline, vertex);
  const double angle = file.PLineBulgeAngle(layer, polyline, vertex);
  CGeoArc arc(CGeoPoint(file.PLineNEZ(layer, polyline, vertex)),
              CGeoPoint(file.PLineNEZ(layer, polyline, next)), radius, angle,
              file.PLineBulgeDirection(layer, polyline, vertex));
  int cx = 0, cy = 0;
  Transform(arc.CentrePt().Grid(), cx, cy);
  // In pixels as a double: the radius of an arc that is all but straight lies beyond the int range.
  const double r = m_Scale * radius;
  const double half = PixelsToMeters(1) * 0.5;
  const double step = radius <= half ? std::numbers::pi / 2 : 2 * std::acos(1 - half / radius);
  const bool culled = cx - r > m_Width || cx + r < 0 || cy - r > m_Height || cy + r < 0;
  if (culled || !(step >= 0)) {
    clip = end;
    return;
  }
  geo_clip from = clip;
  auto chord = [&](const geo_clip& to) {
    geo_clip a = from, b = to;
    if (ClipLineToRect(0, 0, m_Width, m_Height, a, b)) {
      drawline(a.x, a.y, b.x, b.y, width, solid);
      markInView();
    }
    from = to;
  };
  // A step of 0 is an arc so near its chord that the chord alone stays within half a pixel of it.
  for (double t = step; step > 0 && t < angle; t += step) {
    CGeoPoint p;
    arc.GridHorzPointByAngle(t, p);
    geo_clip at;
    at.code = planwnd_ClipUnset;
    TransformAndClipPoint(p.Grid(), at);
    chord(at);
  }
  chord(end);
  clip = end;
}

namespace planwnd_polyline {

// The file's own screen cache of a vertex, where the file keeps one (linework does; its
// selection operations read the positions and marks of the last render).
template <class File> geo_clip* VertexClip(File& file, std::uint16_t layer, std::uint16_t p, std::uint16_t v)
{
  if constexpr (requires { file.PLineClip(layer, p, v); })
    return file.PLineClip(layer, p, v);
  else
    return nullptr;
}

} // namespace planwnd_polyline

template <class File>
void CPlanWndB::DrawFilePolyline(File& file, std::uint16_t layer, std::uint16_t p, int width,
                                 bool alwaysSolid)
{
  using planwnd_polyline::VertexClip;
  const std::uint16_t flags = file.PLineFlags(layer, p);
  file.SetPLineInView(layer, p, 0);
  const std::uint16_t count = file.PLineVCount(layer, p);
  if (count == 0)
    return;
  const bool selected = (flags & planwnd_polyline::kSelected) != 0;
  const int solid = alwaysSolid || !selected ? 1 : 0;
  // Keeps a vertex's fresh screen point in the file's cache too.
  auto transform = [&](std::uint16_t v, geo_clip& at) {
    at.code = planwnd_ClipUnset;
    const int state = TransformAndClipPoint(file.PLineNEZ(layer, p, v), at);
    if (geo_clip* kept = VertexClip(file, layer, p, v))
      *kept = at;
    return state;
  };
  geo_clip current;
  if (transform(0, current) == 1 && selected)
    DrawSelectionSymbol(current.x, current.y);
  for (std::uint16_t k = 0; k < count; ++k) {
    const bool last = k + 1 >= count;
    const std::uint16_t next = last ? 0 : static_cast<std::uint16_t>(k + 1);
    file.SetPLineSegInView(layer, p, k, 0);
    if (file.PLineBulgeAngle(layer, p, k) == 0) {
      geo_clip to;
      const bool visible = transform(next, to) == 1;
      if (visible && selected)
        DrawSelectionSymbol(to.x, to.y);
      if (last && !(flags & planwnd_polyline::kClosed))
        break;
      geo_clip a = current, b = to;
      if (ClipLine(a, b)) {
        drawline(a.x, a.y, b.x, b.y, width, solid);
        file.SetPLineSegInView(layer, p, k, 1);
        file.SetPLineInView(layer, p, 1);
      }
      current = to;
    } else {
      if constexpr (std::is_same_v<File, CLN3File>) {
        // Linework arcs go through the window's virtual, which a subclass may replace.
        geo_clip* at = VertexClip(file, layer, p, k);
        *at = current;
        DrawBulge(&file, layer, p, k, &at, solid);
        current = *at;
      } else {
        DrawFileBulge(file, layer, p, k, current, width, solid);
      }
      if (selected && current.code == 1)
        DrawSelectionSymbol(current.x, current.y);
      if (last)
        break;
    }
  }
}

template <class File> void CPlanWndB::DrawFileLabels(File& file, std::uint16_t layer, bool clearInView)
{
  for (std::uint16_t l = 0; l < file.NumberOfLabels(layer); ++l) {
    const std::uint16_t flags = file.LabelFlags(layer, l);
    const std::uint16_t n = file.LabelSegmentCount(layer, l);
    if ((flags & planwnd_polyline::kLabelDeleted) || n == 0)
      continue;
    if (clearInView)
      file.SetLabelInView(layer, l, 0);
    const int style = (flags & planwnd_polyline::kLabelSelected) ? 0 : 1;
    for (std::uint16_t k = 1; k < n; ++k)
      if (file.LabelSegmentType(layer, l, k) == 1)
        DrawWorldLine(geo_nee{file.LabelSegmentY(layer, l, k - 1), file.LabelSegmentX(layer, l, k - 1), 0},
                      geo_nee{file.LabelSegmentY(layer, l, k), file.LabelSegmentX(layer, l, k), 0}, 1, style);
  }
}
