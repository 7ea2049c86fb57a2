/*
 * Cuts a set of surfaces along one line and paints the resulting profiles, in a window and in a
 * button that share the same code. Set stores the surfaces and sizes the sections, Calc cuts the
 * working sections, Copy hands those to the drawn set, and Render takes its profiles from the
 * drawn set, so a new cut shows only after Copy. Surfaces, iterators and both sets of sections are
 * matched by index, which is why null surfaces keep their slot. A main section without segments is
 * treated as a main surface that is not isolated, and pens, ticks and vertex names depend on that.
 */
#include "rigvane/views/MultiProfile.h"

#include "morvath/Geo7PTrans.h"
#include "project/QJ3Surface.h"
#include "project/SiteParameters.h"
#include "rigvane/views/ProfileGeometry.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoPoint.h"
#include "tessam/GeoSurfaceIterator.h"
#include "zentha/Conversions.h"
#include "zentha/DrawingHelpers.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Surfaces are counted with 16-bit counters.
constexpr std::size_t kMaxSurfaces = 65535;
// The main surface's pieces marked for the dotted pen.
constexpr std::uint32_t kDottedPiece = 0x10000;
constexpr int kLabelFontHeight = 14;

POINT ToWindow(const MultiProfileFrame& frame, const geo_nee& p) { return ProfileWorldToWindow(*frame.trans, p); }

} // namespace

// ---- Label fonts ----

ProfileLabelFonts::ProfileLabelFonts()
{
  // CreateFontW takes angles in tenths of a degree: index 0 gives -450, index 45 gives 0 (level)
  // and index 89 gives 440.
  for (int i = 0; i < 90; ++i)
    m_fonts[i] = ::CreateFontW(kLabelFontHeight, 0, (i - 45) * 10, (i - 45) * 10, FW_NORMAL, FALSE, FALSE, FALSE,
                               DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                               DEFAULT_PITCH | FF_SWISS, L"Arial");
}

ProfileLabelFonts::~ProfileLabelFonts()
{
  for (HFONT font : m_fonts)
    if (font)
      ::DeleteObject(font);
}

// Rounds to whole degrees first and clamps afterwards. An angle of 0.5 radians is 28.6 degrees, so
// 29 and index 74; 1 radian is 57 degrees, held to 44, so index 89.
int ProfileLabelFonts::DegreeIndex(double angle)
{
  if (angle == GEO_UNSET || !std::isfinite(angle))
    return 45;
  const long degrees = std::lround(angle * 180.0 / kPi);
  return static_cast<int>(std::clamp<long>(degrees, -45, 44) + 45);
}

HFONT ProfileLabelFonts::GetFont(double angle) const { return m_fonts[DegreeIndex(angle)]; }

// ---- The shared sections ----

CMultiProfileSections::CMultiProfileSections() = default;
CMultiProfileSections::~CMultiProfileSections() = default;

void CMultiProfileSections::Set(const std::vector<CQJ3Surface*>& surfaces, CGeoSurfaceIterator* iterators,
                                const wchar_t* mainName, double tolerance)
{
  m_tolerance = tolerance;
  m_main = -1;
  // The search for the main surface and the stored list share this limit, so the main index stays
  // inside the sections sized below.
  const std::size_t count = std::min(surfaces.size(), kMaxSurfaces);
  for (std::size_t i = 0; i < count && m_main < 0; ++i) {
    CQJ3Surface* s = surfaces[i];
    if (s && s->IsAUsefulSurface() && s->isSurfaceVisible() && mainName &&
        s->Name().CompareNoCase(mainName) == 0)
      m_main = static_cast<int>(i);
  }
  m_working.clear();
  m_drawn.clear();
  // Nothing of an earlier project stays drawn: a project without surfaces computes no main
  // section that would replace its isolated region.
  m_mainWorking = CGeoSection();
  m_mainDrawn = CGeoSection();
  m_surfaces.clear();
  // Stays null on the early return, which turns Calc into a no-op.
  m_iterators = nullptr;
  if (surfaces.empty() || (surfaces.size() == 1 && !surfaces[0]))
    return;
  m_surfaces.assign(surfaces.begin(), surfaces.begin() + static_cast<std::ptrdiff_t>(count));
  m_iterators = iterators;
  m_working.resize(count);
  m_drawn.resize(count);
}

// Stricter than the test that picks the main surface in Set, which asks for neither a child nor a
// type. A surface can therefore be the main one and still get no profile.
bool CMultiProfileSections::Drawable(const CQJ3Surface* s) const
{
  return s && s->IsAUsefulSurface() && s->isSurfaceVisible() && s->Child() && s->Type() != geosurf_None;
}

void CMultiProfileSections::Calc(const geo_nee& start, const geo_nee& end)
{
  if (!m_iterators)
    return;
  m_mainWorking.Set(start, end, L"");
  for (std::size_t i = 0; i < m_surfaces.size(); ++i) {
    CGeoSection& section = m_working[i];
    section.Set(start, end, L"");
    CQJ3Surface* surface = m_surfaces[i];
    if (!Drawable(surface))
      continue;
    CGeoSurfaceIterator& it = m_iterators[i];
    it.Lock();
    // The full surface is wanted here, so the restriction to the isolated region is switched off
    // for this cut and the iterator then gets its earlier setting back.
    const bool isolatedOnly = it.UsesIsolatedSurfaceRegionOnly();
    it.EnableIsolatedSurfaceRegionOnly(false);
    it.Section(section, GEO_UNSET);
    it.EnableIsolatedSurfaceRegionOnly(isolatedOnly);
    it.Unlock();
    section.Consolidate(m_tolerance);
    if (static_cast<int>(i) == m_main && surface->SurfaceIsIsolated()) {
      // Only the full profile moves: with an additional offset of 0.2 it drops by 0.2. The
      // isolated region is cut into its own section under the iterator's restored setting.
      section.Raise(-it.AdditionalOffset());
      it.Section(m_mainWorking, GEO_UNSET);
    }
  }
}

void CMultiProfileSections::Copy()
{
  for (std::size_t i = 0; i < m_working.size(); ++i)
    m_drawn[i] = m_working[i];
  m_mainDrawn = m_mainWorking;
}

void CMultiProfileSections::Render(CDC& dc, const MultiProfileFrame& frame)
{
  const int saved = dc.SaveDC();
  CPen nullPen(PS_NULL, 0, RGB(0, 0, 0));
  for (std::size_t i = 0; i < m_surfaces.size(); ++i) {
    if (!m_surfaces[i] || m_drawn[i].NumberOfSegments() == 0)
      continue;
    RenderSurface(dc, frame, i);
    dc.SelectObject(&nullPen);
  }
  // Painted after the surfaces, so the main section lies on top of them.
  RenderMain(dc, frame);
  // Brings back the caller's pen, font and text settings, and does so before nullPen is destroyed
  // while still selected.
  dc.RestoreDC(saved);
}

void CMultiProfileSections::RenderSurface(CDC& dc, const MultiProfileFrame& frame, std::size_t i)
{
  const CQJ3Surface& surface = *m_surfaces[i];
  CGeoSection& drawn = m_drawn[i];
  const COLORREF colour = surface.ProfileColor();
  CPen solid(PS_SOLID, 1, colour);
  CPen dotted(PS_DOT, 1, colour);
  // The main surface is tested first, so a main surface that is a grid gets the surface pen rather
  // than the dotted one. While it is isolated it falls through to its own profile colour like the
  // others.
  if (static_cast<int>(i) == m_main && m_mainDrawn.NumberOfSegments() == 0)
    dc.SelectObject(frame.surfacePen);
  else if (surface.Type() == geosurf_Grid)
    dc.SelectObject(&dotted);
  else
    dc.SelectObject(&solid);
  ::SelectObject(dc.GetSafeHdc(), m_fonts.GetFont(drawn.Grade(20.0 / frame.scale)));
  dc.SetTextColor(colour);
  // From the section's start as it is (an elevation it has none for stays so).
  ProfileDrawSection(dc, *frame.trans, drawn, GEO_UNSET);
  if (frame.flags & kProfileSurfaceNames)
    LabelSurface(dc, frame, surface, drawn);
  // The local pens are destroyed on return, and GDI does not delete a pen that is still selected
  // into a device context.
  dc.SelectStockObject(NULL_PEN);
}

void CMultiProfileSections::LabelSurface(CDC& dc, const MultiProfileFrame& frame, const CQJ3Surface& surface,
                                         const CGeoSection& drawn)
{
  const bool reversed = CSiteParameters::Instance()->IsProfileMachineReversed();
  const int along = reversed ? 120 : frame.labelDistance;
  const UINT format = reversed ? DT_NOCLIP | DT_RIGHT : DT_NOCLIP;
  // Dividing pixels by the scale gives a distance along the line. At a scale of 10 the window
  // reads the elevation at 2 and, when not reversed, anchors the name at 22.
  const double elevation = drawn.Elevation(frame.labelElevation / frame.scale);
  // A section without an elevation there gives no anchor for the name.
  if (elevation == GEO_UNSET)
    return;
  CGeoLine line(const_cast<CGeoSection&>(drawn).Start(), const_cast<CGeoSection&>(drawn).End());
  CGeoPoint anchor;
  line.GridHorzPoint(along / frame.scale, anchor);
  anchor.SetGridElevation(elevation);
  const POINT p = ToWindow(frame, anchor.Grid());
  CRect box(p.x, p.y, p.x + 100, p.y + 100);
  dc.SetBkMode(TRANSPARENT);
  dc.DrawText(surface.Name(), &box, format);
}

void CMultiProfileSections::RenderMain(CDC& dc, const MultiProfileFrame& frame)
{
  geo_nee previous = m_mainDrawn.Start(), point;
  for (int n = 0; n < m_mainDrawn.NumberOfSegments(); ++n) {
    m_mainDrawn.GetNthSegmentPoint(n, point);
    // Segment n runs from the previous point to point n. A piece off the surface is left as a gap,
    // but its end still becomes the start of the next piece.
    if (m_mainDrawn.NthSegmentType(n) == geosect_OnSurface) {
      dc.SelectObject(m_mainDrawn.NthUserDWORD(n) == kDottedPiece ? frame.dottedPen : frame.surfacePen);
      ProfileDrawWorldLine(dc, *frame.trans, previous, point, frame.width, frame.height);
    }
    previous = point;
  }
  // Visibility is asked again at paint time, because the surface may have been hidden since Set
  // chose it.
  const bool mainShown = m_main >= 0 && m_surfaces[static_cast<std::size_t>(m_main)] &&
                         m_surfaces[static_cast<std::size_t>(m_main)]->isSurfaceVisible();
  if (mainShown && m_mainDrawn.NumberOfSegments() == 0) {
    const CGeoSection& drawn = m_drawn[static_cast<std::size_t>(m_main)];
    if (frame.flags & kProfileVertexTicks)
      Ticks(dc, frame, drawn);
    if (frame.flags & kProfileVertexNames)
      VertexNames(dc, frame, drawn);
  }
  // Serves the isolated case; otherwise the section has no segments and the ticks drawn above are
  // not repeated.
  if (frame.flags & kProfileVertexTicks)
    Ticks(dc, frame, m_mainDrawn);
}

void CMultiProfileSections::Ticks(CDC& dc, const MultiProfileFrame& frame, const CGeoSection& section)
{
  dc.SelectObject(frame.secondPen);
  geo_nee point;
  for (int n = 0; n < section.NumberOfSegments(); ++n) {
    section.GetNthSegmentPoint(n, point);
    // A vertex far off the view, or one without a number, has no tick in it: its window pixels
    // past the int range would wrap round and draw the tick down the whole view.
    geo_nee w = point;
    // Transform works in place, so it is given a copy and the world point stays intact for
    // ToWindow.
    frame.trans->Transform(w);
    if (qelv_util::FarOffWindow(w.elev, w.north))
      continue;
    const POINT p = ToWindow(frame, point);
    dc.MoveTo(p.x, p.y - 10);
    dc.LineTo(p.x, p.y + 10);
  }
}

// Uses one slanted font for the names, whatever the slope of the profile. The 45 degrees asked for
// are held to 44, the last font in the table.
void CMultiProfileSections::VertexNames(CDC& dc, const MultiProfileFrame& frame, const CGeoSection& section)
{
  ::SelectObject(dc.GetSafeHdc(), m_fonts.GetFont(_degtorad(45.0)));
  dc.SetTextColor(_complementarycolor(frame.nameBackground));
  dc.SetBkMode(TRANSPARENT);
  geo_nee point;
  for (int n = 0; n < section.NumberOfSegments(); ++n) {
    const wchar_t* name = section.NthName(n);
    if (!name || !name[0])
      continue;
    section.GetNthSegmentPoint(n, point);
    const POINT p = ToWindow(frame, point);
    CRect box(p.x, p.y - 20, p.x + 100, p.y - 100);
    dc.DrawText(CString(name), &box, DT_NOCLIP | DT_BOTTOM);
  }
}

// ---- The window ----

CMultiProfileWindow::CMultiProfileWindow(ViewClock clock, std::uint64_t periodMs)
    : CMultiProfileSteps<CProfileWnd>(std::move(clock), periodMs)
{
}

CMultiProfileWindow::~CMultiProfileWindow()
{
  // No frame may run these overrides while the window is taken down.
  StopDrawing();
  ReleaseSections();
}

void CMultiProfileWindow::RenderSectionData(CDC& dc) { RenderSections(dc, m_mapBkColor, 220, 20); }

// ---- The button ----

CMultiProfileViewButton::CMultiProfileViewButton(CWnd* parent, UINT id, COLORREF face, ViewClock clock,
                                                 std::uint64_t periodMs)
    : CMultiProfileSteps<CProfileViewButton>(parent, id, face, std::move(clock), periodMs)
{
}

CMultiProfileViewButton::~CMultiProfileViewButton()
{
  // Must happen here and before the release: m_sections no longer exists by the time the base
  // destructor runs, and a frame still being drawn would use it.
  Destroy();
  ReleaseSections();
}

void CMultiProfileViewButton::RenderSectionData(CDC& dc) { RenderSections(dc, FaceColor(), 60, 40); }
