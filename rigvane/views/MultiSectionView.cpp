/*
 * Cuts all usable surfaces of a project along one left-to-right line and draws the cuts together.
 * Data passes through three steps in order: Calc fills one section per surface plus the view's
 * main section and steer point, Copy takes a snapshot of the sections, and Render draws the
 * snapshot. The steer point has no snapshot; Render reads the one Calc left. SetQJ3Data must come
 * first, because it sizes the vectors that share one index with the surfaces and the iterators.
 * The window and button classes at the end only choose the matching rule and stop drawing before
 * the part is destroyed.
 */
#include "rigvane/views/MultiSectionView.h"

#include "pemrin/ControlFonts.h"
#include "project/QJ3Surface.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoPointArray.h"
#include "tessam/GeoSurfaceIterator.h"
#include "tessam/road/GeoRoadIterator.h"
#include "zentha/DrawingHelpers.h"

#include <cmath>

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;
constexpr double kPi = 3.14159265358979323846;

// The child's name wins; the surface's own name serves when there is no child or the child's name
// is empty.
CString SurfaceLabel(CQJ3Surface& surface)
{
  CGeoSurfaceImpl* impl = surface.Child();
  CString name = impl ? impl->Name() : CString();
  return name.IsEmpty() ? surface.Name() : name;
}

} // namespace

// ---- CMultiSectionPart ----

CMultiSectionPart::CMultiSectionPart(CSectionViewCore& view, bool firstMatch) : m_view(view), m_firstMatch(firstMatch)
{
}

CMultiSectionPart::~CMultiSectionPart()
{
  // Waits for a running step to end before the sections go. The view is the base of the object
  // holding this part, so its lock still exists here.
  Guard lock(m_view.m_viewLock);
  m_sections.clear();
  m_drawSections.clear();
}

void CMultiSectionPart::SetQJ3Data(const std::vector<CQJ3Surface*>& surfaces, CGeoSurfaceIterator* iterators,
                                   std::uint16_t designId, std::uint16_t steerId, double tolerance)
{
  Guard lock(m_view.m_viewLock);
  m_tolerance = tolerance;
  m_design = -1;
  m_steer = -1;
  // Stops once both indices are found. Null and hidden surfaces are passed over, and an id that
  // matches nothing leaves -1. With visible surfaces of ids 7, 5, 5, design 5 and steer 7 give
  // m_design 1 and m_steer 0; equal ids give the same index twice.
  for (size_t i = 0; i < surfaces.size() && (m_design < 0 || m_steer < 0); ++i) {
    CQJ3Surface* s = surfaces[i];
    if (!s || !s->isSurfaceVisible())
      continue;
    // The first surface in vector order with the id.
    if (s->Id() == designId && m_design < 0)
      m_design = static_cast<int>(i);
    if (s->Id() == steerId && m_steer < 0)
      m_steer = static_cast<int>(i);
  }
  m_subFound = false;
  m_subIndex = -1;
  if (designId == steerId)
    for (size_t i = 0; i < surfaces.size() && !m_subFound; ++i)
      if (surfaces[i] && surfaces[i]->IsAUsefulSurface() && surfaces[i]->isSurfaceVisible() &&
          surfaces[i]->Name().Find(L"_SUB") >= 0) {
        m_subFound = true;
        m_subIndex = static_cast<int>(i);
      }
  m_sections.clear();
  m_drawSections.clear();
  m_surfaces.clear();
  // Nothing of an earlier project stays drawn.
  m_view.m_section = CGeoSection();
  m_view.m_drawSection = CGeoSection();
  m_view.m_steerPoint = CGeoPoint();
  // A single null surface counts as no project. The null iterator array makes Calc return at once,
  // and the emptied surface list leaves Render no surface to loop over.
  if (surfaces.empty() || (surfaces.size() == 1 && !surfaces[0])) {
    m_iterators = nullptr;
    return;
  }
  // Copies the pointers, not the surfaces. From here one index addresses a surface, its iterator,
  // its section and its drawn section, so the iterator array needs an entry for every surface,
  // null ones included.
  m_surfaces = surfaces;
  m_iterators = iterators;
  m_sections.resize(surfaces.size());
  m_drawSections.resize(surfaces.size());
}

bool CMultiSectionPart::Usable(int i) const
{
  CQJ3Surface* s = m_surfaces[static_cast<size_t>(i)];
  return s && s->IsAUsefulSurface() && s->isSurfaceVisible() && s->Child() && s->Type() != geosurf_None;
}

// Fills the section of surface i and, for an isolated design surface, the main section too. The
// new end points are set before the usability check, so an unusable surface's section follows the
// line as well.
void CMultiSectionPart::CalcSurface(int i, const geo_nee& left, const geo_nee& right)
{
  CGeoSection& section = m_sections[static_cast<size_t>(i)];
  section.Set(left, right, L"");
  if (!Usable(i))
    return;
  CGeoSurfaceIterator& iterator = m_iterators[i];
  iterator.Lock();
  // The region restriction is lifted so that this cut covers the whole surface, then put back as
  // it was found. The later cut into the main section depends on that restored setting.
  const bool isolated = iterator.UsesIsolatedSurfaceRegionOnly();
  iterator.EnableIsolatedSurfaceRegionOnly(false);
  iterator.Section(section, GEO_UNSET);
  iterator.EnableIsolatedSurfaceRegionOnly(isolated);
  iterator.Unlock();
  section.Consolidate(m_tolerance);
  // Only an isolated design surface gets here. Its full section is shifted against the additional
  // offset (an offset of 0.2 gives Raise(-0.2)), and the main section is cut separately from the
  // same iterator.
  if (i == m_design && m_surfaces[static_cast<size_t>(i)]->SurfaceIsIsolated()) {
    section.Raise(-iterator.AdditionalOffset());
    iterator.Section(m_view.m_section, GEO_UNSET);
  }
}

// Needs the section CalcSurface has just made for the same index. When no crossing or feature is
// found, the steer point stays as Calc reset it.
void CMultiSectionPart::FindSteerPoint(int i, const geo_nee& left, const geo_nee& right)
{
  CGeoSection& section = m_sections[static_cast<size_t>(i)];
  CGeoSurfaceIterator& iterator = m_iterators[i];
  CQJ3Surface* surface = m_surfaces[static_cast<size_t>(i)];
  const double offset = m_view.m_steerOffset;
  CGeoPoint& steer = m_view.m_steerPoint;
  if (iterator.SurfaceType() == geosurf_Road && iterator.Child() && !(surface && surface->IsAUsefulSurface())) {
    // A road without a usable surface: its centre line where the section line crosses it.
    CGeoLine line(left, right);
    CGeoPointArray points;
    static_cast<CGeoRoadIterator*>(iterator.Child())->CenterlineIntersects(line, points);
    if (points.empty())
      return;
    steer = points[0];
    if (offset != 0.0) {
      // The offset is applied along the section: the point becomes a station, the adjustment is
      // added, and the sum is turned back into a point. Station 12.5 with an adjustment of -2
      // gives 10.5. The adjustment gets a copy because it takes its point by non-const reference.
      const double station = line.GridStation(steer);
      CGeoPoint at = steer;
      section.StationPt(station + SteerPointAdjustment(i, at, offset), steer);
    }
    return;
  }
  // m_firstMatch decides which of several segments with the steer name is taken; a negative result
  // means there is none.
  const int n = CSectionViewCore::SteerSegment(section, m_view.m_steerName, m_view.m_steerSide, m_firstMatch);
  if (n < 0)
    return;
  const double station = section.NthStation(n);
  section.StationPt(station, steer);
  if (offset != 0.0) {
    CGeoPoint at = steer;
    section.StationPt(station + SteerPointAdjustment(i, at, offset), steer);
  }
}

void CMultiSectionPart::Calc(const geo_nee& left, const geo_nee& right)
{
  Guard lock(m_view.m_viewLock);
  if (!m_iterators)
    return;
  m_view.m_section.Set(left, right, L"");
  // Reset on each run, so a line that misses the steer feature does not keep the point of an
  // earlier calculation.
  m_view.m_steerPoint = CGeoPoint();
  for (int i = 0; i < static_cast<int>(m_surfaces.size()); ++i) {
    // The cut comes before the steer search, which reads this very section. An empty steer name
    // skips the search.
    CalcSurface(i, left, right);
    if (i == m_steer && !m_view.m_steerName.IsEmpty())
      FindSteerPoint(i, left, right);
  }
}

double CMultiSectionPart::SteerPointAdjustment(int index, CGeoPoint& point, double offset)
{
  // Calc already holds this lock when it gets here through FindSteerPoint; that works only because
  // the mutex is recursive.
  Guard lock(m_view.m_viewLock);
  if (index < 0 || index >= static_cast<int>(m_surfaces.size()) || !m_iterators)
    return 0.0;
  CQJ3Surface* surface = m_surfaces[static_cast<size_t>(index)];
  if (!surface || surface->Type() != geosurf_Road)
    return 0.0;
  return CSectionViewCore::SteerAdjustment(&m_iterators[index], m_sections[static_cast<size_t>(index)], point,
                                           offset);
}

void CMultiSectionPart::Copy()
{
  Guard lock(m_view.m_viewLock);
  m_drawSections = m_sections;
  m_view.m_drawSection = m_view.m_section;
}

// Fonts are made on first use and cached by whole degree, at most 90 of them. The map owns them,
// so callers must not delete the handle. An angle of atan(0.05) is about 2.86 degrees, rounds to 3
// and gives an escapement of 30 tenths; kPi / 4 rounds to 45 and is clamped to 44.
HFONT CMultiSectionPart::LabelFont(double angle)
{
  Guard lock(m_view.m_viewLock);
  int degrees = static_cast<int>(std::lround(angle * 180.0 / kPi));
  degrees = std::max(-45, std::min(44, degrees));
  std::unique_ptr<CFont>& font = m_labelFonts[degrees];
  if (!font) {
    font = std::make_unique<CFont>();
    font->CreateFont(-13, 0, degrees * 10, degrees * 10, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, _V21DefaultFont());
  }
  return static_cast<HFONT>(font->GetSafeHandle());
}

// Each segment runs from the previous point to its own point. A null dottedPen turns dotting off,
// whatever the segments' user words say.
void CMultiSectionPart::DrawSection(CDC& dc, CGeoSection& section, CPen& pen, CPen* dottedPen)
{
  geo_nee previous = section.Start();
  for (int n = 0; n < section.NumberOfSegments(); ++n) {
    geo_nee p{};
    section.GetNthSegmentPoint(n, p);
    if (section.NthSegmentType(n) == geosect_OnSurface) {
      const bool dotted = dottedPen && section.NthUserDWORD(n) == SECTION_DOTTED_WORD;
      dc.SelectObject(dotted ? dottedPen : &pen);
      m_view.DrawWorldLine(dc, previous, p);
    }
    // Moves on even when nothing was drawn, so gaps stay open: from start A through B, C and D,
    // with the segment to C off the surface, only A-B and C-D are drawn.
    previous = p;
  }
}

void CMultiSectionPart::LabelSurface(CDC& dc, int i)
{
  CQJ3Surface& surface = *m_surfaces[static_cast<size_t>(i)];
  CGeoSection& section = m_drawSections[static_cast<size_t>(i)];
  const double scale = m_view.m_drawing.scale;
  // Dividing by the scale turns a fixed screen length into a world length: at scale 10, 20 becomes
  // 2. The label tilts with the grade found there, or lies level when the grade is unset.
  const double grade = section.Grade(20.0 / scale);
  const double angle = grade == GEO_UNSET ? 0.0 : std::atan(grade);
  ::SelectObject(dc.GetSafeHdc(), LabelFont(angle));
  dc.SetTextColor(surface.PlanColor());
  CGeoLine line(section.Start(), section.End());
  CGeoPoint at;
  line.GridHorzPoint(60.0 / scale, at);
  geo_nee anchor{};
  at.GetGrid(anchor);
  anchor.elev = section.Elevation(20.0 / scale);
  const POINT p = m_view.WorldToWindow(anchor);
  // With DT_NOCLIP the rectangle only places the text; a longer name runs past its 100 pixels.
  CRect rect(p.x, p.y, p.x + 100, p.y + 100);
  dc.DrawText(SurfaceLabel(surface), &rect, DT_NOCLIP | DT_SINGLELINE);
}

void CMultiSectionPart::DrawFeatures(CDC& dc, CGeoSection& section, bool names, COLORREF background)
{
  const std::uint64_t flags = m_view.m_drawing.flags;
  for (int n = 0; n < section.NumberOfSegments(); ++n) {
    geo_nee p{};
    section.GetNthSegmentPoint(n, p);
    const CString name = section.NthName(n);
    if (flags & SECTION_FLAG_FEATURE_TICKS)
      m_view.DrawTick(dc, name == L"CL###" ? m_view.m_pens.centreLine : m_view.m_pens.featureMulti, p);
    if (names && (flags & SECTION_FLAG_FEATURE_NAMES) && !name.IsEmpty()) {
      const POINT w = m_view.WorldToWindow(p);
      ::SelectObject(dc.GetSafeHdc(), LabelFont(kPi / 4));
      dc.SetTextColor(_complementarycolor(background));
      // DT_BOTTOM puts the name on the lower edge, 20 pixels above the point: for w.y = 300 the
      // rectangle spans 200 to 280.
      CRect rect(w.x, w.y - 100, w.x + 100, w.y - 20);
      dc.DrawText(name, &rect, DT_NOCLIP | DT_BOTTOM | DT_SINGLELINE);
    }
  }
}

void CMultiSectionPart::Render(CDC& dc, COLORREF background)
{
  Guard lock(m_view.m_viewLock);
  const int saved = dc.SaveDC();
  // Without a main section the design surface stands in for it: it takes the main section pen and
  // gets the feature ticks and names.
  const bool mainEmpty = m_view.m_drawSection.NumberOfSegments() == 0;
  for (int i = 0; i < static_cast<int>(m_surfaces.size()) && i < static_cast<int>(m_drawSections.size()); ++i) {
    CQJ3Surface* surface = m_surfaces[static_cast<size_t>(i)];
    CGeoSection& section = m_drawSections[static_cast<size_t>(i)];
    if (!surface || section.NumberOfSegments() == 0)
      continue;
    // Both pens live for one pass of the loop. The null pen is selected at the end of the pass so
    // that neither is destroyed while still selected in the device context.
    CPen solid(PS_SOLID, 1, surface->PlanColor());
    CPen dotted(PS_DOT, 1, surface->PlanColor());
    CPen* pen = &solid;
    if (i == m_design && mainEmpty)
      pen = &m_view.m_pens.section;
    else if (surface->Type() == geosurf_Grid)
      pen = &dotted;
    DrawSection(dc, section, *pen, nullptr);
    if (m_view.m_drawing.flags & SECTION_FLAG_SURFACE_NAMES)
      LabelSurface(dc, i);
    ::SelectObject(dc.GetSafeHdc(), ::GetStockObject(NULL_PEN));
  }
  // Drawn after the surfaces, so the main section lies on top of them.
  DrawSection(dc, m_view.m_drawSection, m_view.m_pens.section, &m_view.m_pens.dotted);
  if (m_design >= 0 && m_surfaces[static_cast<size_t>(m_design)] &&
      m_surfaces[static_cast<size_t>(m_design)]->isSurfaceVisible() && mainEmpty)
    DrawFeatures(dc, m_drawSections[static_cast<size_t>(m_design)], true, background);
  DrawFeatures(dc, m_view.m_drawSection, false, background);
  dc.RestoreDC(saved);
  // Works on a copy, since the elevation is replaced by that of the drawing's left end; the
  // calculated point stays unchanged.
  CGeoPoint steer = m_view.m_steerPoint;
  if (steer.Ok2DGrid()) {
    steer.SetGridElevation(m_view.m_drawing.left.elev);
    m_view.DrawSteerLine(dc, m_view.m_pens.multiSteer, steer.Grid());
  }
}

int CMultiSectionPart::DesignIndex()
{
  Guard lock(m_view.m_viewLock);
  return m_design;
}

int CMultiSectionPart::SteerIndex()
{
  Guard lock(m_view.m_viewLock);
  return m_steer;
}

double CMultiSectionPart::Tolerance()
{
  Guard lock(m_view.m_viewLock);
  return m_tolerance;
}

// Returns a copy, which the caller can read after the lock is released.
std::vector<CGeoSection> CMultiSectionPart::DrawnSections()
{
  Guard lock(m_view.m_viewLock);
  return m_drawSections;
}

CGeoSection CMultiSectionPart::DrawnMainSection()
{
  Guard lock(m_view.m_viewLock);
  return m_view.m_drawSection;
}

// ---- CMultiSectionWindow ----

CMultiSectionWindow::CMultiSectionWindow() : CMultiSectionWindow(ViewSteadyMilliseconds, VIEW_REQUEST_PERIOD) {}

CMultiSectionWindow::CMultiSectionWindow(ViewClock clock, std::uint64_t periodMs)
    : CMultiSectionSteps<CSectionWnd>(true, std::move(clock), periodMs)
{
}

CMultiSectionWindow::~CMultiSectionWindow()
{
  // Drawing must stop here, while the multi-surface part and this class's overrides still exist;
  // the base destructor would be too late.
  StopDrawing();
}

// ---- CMultiSectionViewButton ----

CMultiSectionViewButton::CMultiSectionViewButton(CWnd* parent, UINT id, COLORREF colour)
    : CMultiSectionViewButton(parent, id, colour, ViewSteadyMilliseconds, VIEW_REQUEST_PERIOD)
{
}

CMultiSectionViewButton::CMultiSectionViewButton(CWnd* parent, UINT id, COLORREF colour, ViewClock clock,
                                                 std::uint64_t periodMs)
    : CMultiSectionSteps<CSectionViewButton>(false, parent, id, colour, std::move(clock), periodMs)
{
}

CMultiSectionViewButton::~CMultiSectionViewButton()
{
  // Runs before the multi-surface part is destroyed, since the section steps call into it.
  CSectionViewButton::Destroy();
}
