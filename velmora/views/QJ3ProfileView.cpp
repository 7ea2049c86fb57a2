/*
 * Draws the elevations of a project's visible surfaces along one profile line as a vertical
 * section, on the screen and on a printed page. BuildSections keeps a sampler and a section for
 * each surface of the project, at the same index as in the project's own list; ZoomExtents picks
 * centre and scale from those samples, and Render draws them into a memory DC that OnDraw copies
 * to the window. They must run in that order. Document changes come in through OnUpdate as hint
 * bits, while zooms and stations go out to the plan view as messages.
 */
#include "velmora/views/QJ3ProfileView.h"

#include "pemrin/PrintTitleBlock.h"
#include "pemrin/QuantityUnits.h"
#include "project/QJ3File.h"
#include "project/QJ3Surface.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/GeoSurface.h"
#include "tessam/road/GeoRoadIterator.h"
#include "velmora/AppSettings.h"
#include "velmora/QJ3Doc.h"
#include "velmora/StringManager.h"
#include "velmora/resources/PlanViewLifecycleResource.h"
#include "velmora/resources/PlanViewToolsResource.h"
#include "velmora/resources/ProjectProfileResource.h"
#include "velmora/resources/VelmoraResource.h"
#include "velmora/views/ProfileViewSupport.h"
#include "velmora/views/QJ3PlanView.h"
#include "velmora/views/QJ3ProfileFrame.h"
#include "velmora/views/RoadProfileView.h"
#include "zentha/DrawingHelpers.h"
#include "zentha/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <new>

IMPLEMENT_DYNCREATE(CQJ3ProfileView, CView)

namespace {

// Marks a station or elevation that has not been set. It is recognised by exact comparison, so it
// must be assigned as it is and never computed with. Zero could not serve, being a valid station
// and elevation.
constexpr double kProfileUnset = 2e-308;
// Handed to the samplers as the elevation to give where a surface has none. Drawing and the tool
// tip test for it before they use an elevation.
constexpr double kProfileNoElevation = 5e-309;
// WheelScale refuses to go below this, which keeps the scale, a divisor throughout the view, away
// from zero.
constexpr double kProfileSmallestWheelScale = 2.2e-8;
constexpr COLORREF kRoadPointColour = RGB(255, 255, 0);
// Sampling of the surfaces: station reassessment every 10 s, 5 cm tolerance.
constexpr std::uint32_t kProfileReassessment = 10000;
constexpr double kProfileTolerance = 0.05;
// The most ticks one render draws: a guard against a range the ladder cannot space.
constexpr int kProfileMostTicks = 2000;

} // namespace

// The decorator is named as the base class so that messages without an entry here reach it, and
// CView after it.
BEGIN_MESSAGE_MAP(CQJ3ProfileView, ToolTipDecorator<CView>)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SETCURSOR()
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_MBUTTONDOWN()
ON_WM_MBUTTONUP()
ON_WM_MOUSEWHEEL()
ON_WM_TIMER()
ON_COMMAND(ID_ZOOM_EXTENTS, &CQJ3ProfileView::OnZoomExtentsCommand)
ON_COMMAND(ID_PAN, &CQJ3ProfileView::OnPan)
ON_UPDATE_COMMAND_UI(ID_PAN, &CQJ3ProfileView::OnUpdatePan)
ON_COMMAND(ID_SELECT, &CQJ3ProfileView::OnSelect)
ON_UPDATE_COMMAND_UI(ID_SELECT, &CQJ3ProfileView::OnUpdateSelect)
ON_COMMAND(ID_PROFILE_EXAGGERATE, &CQJ3ProfileView::OnExaggerate)
ON_UPDATE_COMMAND_UI(ID_PROFILE_EXAGGERATE, &CQJ3ProfileView::OnUpdateExaggerate)
ON_COMMAND(ID_PROFILE_DECREASE, &CQJ3ProfileView::OnDecrease)
ON_UPDATE_COMMAND_UI(ID_PROFILE_DECREASE, &CQJ3ProfileView::OnUpdateDecrease)
ON_COMMAND(ID_ZOOM_IN, &CQJ3ProfileView::OnZoomIn)
ON_COMMAND(ID_MENU_ZOOM_IN, &CQJ3ProfileView::OnZoomIn)
ON_UPDATE_COMMAND_UI(ID_ZOOM_IN, &CQJ3ProfileView::OnUpdateZoom)
ON_COMMAND(ID_ZOOM_OUT, &CQJ3ProfileView::OnZoomOut)
ON_COMMAND(ID_MENU_ZOOM_OUT, &CQJ3ProfileView::OnZoomOut)
ON_UPDATE_COMMAND_UI(ID_ZOOM_OUT, &CQJ3ProfileView::OnUpdateZoom)
ON_UPDATE_COMMAND_UI_RANGE(ID_INDICATOR_VIEW_1, ID_INDICATOR_VIEW_3, &CQJ3ProfileView::OnUpdatePane)
ON_UPDATE_COMMAND_UI(ID_INDICATOR_PROFILE_Z, &CQJ3ProfileView::OnUpdatePane)
ON_COMMAND(ID_FILE_PRINT, &CView::OnFilePrint)
ON_COMMAND(ID_PROFILE_SNAP_TO_ROAD, &CQJ3ProfileView::OnSnapToRoad)
ON_UPDATE_COMMAND_UI(ID_PROFILE_SNAP_TO_ROAD, &CQJ3ProfileView::OnUpdateSnapToRoad)
ON_COMMAND(ID_PROFILE_STEP_BACKWARD, &CQJ3ProfileView::OnStepBackward)
ON_UPDATE_COMMAND_UI(ID_PROFILE_STEP_BACKWARD, &CQJ3ProfileView::OnUpdateStepBackward)
ON_COMMAND(ID_PROFILE_STEP_FORWARD, &CQJ3ProfileView::OnStepForward)
ON_UPDATE_COMMAND_UI(ID_PROFILE_STEP_FORWARD, &CQJ3ProfileView::OnUpdateStepForward)
ON_COMMAND(ID_PROFILE_PLAY, &CQJ3ProfileView::OnPlay)
ON_UPDATE_COMMAND_UI(ID_PROFILE_PLAY, &CQJ3ProfileView::OnUpdatePlay)
ON_COMMAND(ID_PROFILE_PAUSE, &CQJ3ProfileView::OnPause)
ON_UPDATE_COMMAND_UI(ID_PROFILE_PAUSE, &CQJ3ProfileView::OnUpdatePause)
ON_COMMAND(ID_PROFILE_STOP, &CQJ3ProfileView::OnStop)
ON_UPDATE_COMMAND_UI(ID_PROFILE_STOP, &CQJ3ProfileView::OnUpdateStop)
END_MESSAGE_MAP()

// ----- Construction -------------------------------------------------------------------------------

CQJ3ProfileView::CQJ3ProfileView()
{
  m_units = velmora::views::ProfileAppUnits();
  if (const CAppSettings* settings = velmora::views::ProfileAppSettings())
    m_backgroundColor = settings->mapBackgroundColor;
}

CQJ3ProfileView::~CQJ3ProfileView() = default;

// Null when no document is attached or it is of another class, so callers test the result before
// they use it.
CQJ3Doc* CQJ3ProfileView::GetDocument() const
{
  return dynamic_cast<CQJ3Doc*>(m_pDocument);
}

CQJ3ProfileFrame* CQJ3ProfileView::ProfileFrame() const
{
  return dynamic_cast<CQJ3ProfileFrame*>(GetParentFrame());
}

double CQJ3ProfileView::Exaggeration() const
{
  return velmora::views::ProfileExaggeration(GetDocument());
}

CGeoPolyLine* CQJ3ProfileView::ProfileLine() const
{
  CQJ3ProfileFrame* frame = ProfileFrame();
  return frame ? frame->m_profileLine : nullptr;
}

// Only the first and last points count: a line of five points is profiled straight from its first
// to its fifth. On false the outputs are left as they were.
bool CQJ3ProfileView::LineEnds(CGeoPoint& start, CGeoPoint& end) const
{
  CGeoPolyLine* line = ProfileLine();
  if (!line || line->size() < 2)
    return false;
  start = line->front();
  end = line->back();
  return true;
}

// Gives null for a hidden or unusable surface, whose slot in m_sections nevertheless remains. The
// negative test must precede the cast, since -1 would turn into index 65535.
CGeoSurface* CQJ3ProfileView::DrawableSurface(int index) const
{
  CQJ3Doc* doc = GetDocument();
  CQJ3File* project = doc ? doc->Project() : nullptr;
  if (!project || index < 0)
    return nullptr;
  CQJ3Surface* surface = project->Surface(static_cast<std::uint16_t>(index));
  if (!surface || !surface->IsAUsefulSurface() || !surface->isSurfaceVisible())
    return nullptr;
  return surface;
}

// ----- Sections -----------------------------------------------------------------------------------

void CQJ3ProfileView::SampleSection(int index)
{
  // The index must lie within m_sections and m_sectionIterators, which are not checked here.
  CGeoSurface* surface = DrawableSurface(index);
  CGeoSection& section = m_sections[static_cast<size_t>(index)];
  CGeoPoint start, end;
  if (!surface || !LineEnds(start, end)) {
    // A fresh section replaces the old sample, so elevations from an earlier line do not linger.
    section = CGeoSection();
    return;
  }
  const CString name = surface->Name();
  section.Set(start, end, name);
  m_sectionIterators[static_cast<size_t>(index)].Section(section, kProfileNoElevation);
}

void CQJ3ProfileView::BuildSections()
{
  // Both lists are dropped together because they are read by the same index. Without a project
  // both stay empty, and the drawing loops then have nothing to visit.
  m_sectionIterators.clear();
  m_sections.clear();
  CQJ3Doc* doc = GetDocument();
  CQJ3File* project = doc ? doc->Project() : nullptr;
  if (!project)
    return;
  const auto& surfaces = project->Surfaces();
  // Room for all the surfaces is taken first, so the samplers are not moved while the list grows.
  m_sectionIterators.reserve(surfaces.size());
  m_sections.reserve(surfaces.size());
  for (CQJ3Surface* surface : surfaces) {
    // Hidden surfaces get a slot as well. Skipping them would shift the later indices, and
    // m_roadIndex and DrawableSurface would then point at the wrong surface.
    m_sectionIterators.emplace_back(surface, 0.0, kProfileReassessment, kProfileTolerance, false, false);
    m_sections.emplace_back();
    CGeoSurfaceIterator& iterator = m_sectionIterators.back();
    // A road is sampled within its own extents only, so a line that passes beyond its end does not
    // show road there.
    if (iterator.SurfaceType() == geosurf_Road && iterator.Child())
      static_cast<CGeoRoadIterator*>(iterator.Child())->EnableExtrapolationBeyondRoadExtents(false);
  }
  for (size_t i = 0; i < m_sections.size(); ++i)
    SampleSection(static_cast<int>(i));
}

void CQJ3ProfileView::ZoomExtents()
{
  // Starting at one metre also keeps the division of the window's width by the length away from
  // zero.
  double length = 1;
  double low = 0, high = 0;
  bool any = false;
  for (const CGeoSection& section : m_sections) {
    // A section that found no surface along the line adds no length: a line over nothing is
    // fitted as one metre.
    if (section.NumberOfSegments() > 0)
      length = std::max(length, section.Length());
    for (int j = 0; j < section.NumberOfSegments(); ++j) {
      if (section.NthSegmentType(j) == geosect_Gap)
        continue;
      const double z = section.NthElevation(j);
      if (!any) {
        low = high = z;
        any = true;
      } else {
        low = std::min(low, z);
        high = std::max(high, z);
      }
    }
  }
  m_centreStation = length / 2;
  // The elevations sampled decide the centre, as the length does: an elevation kept from a pan
  // would leave the fitted section above or below the window. A line over nothing keeps it.
  if (any)
    m_centreElevation = (low + high) / 2;
  const double range = std::fabs(high - low);
  const double byWidth = m_width / length;
  // The scale is in pixels per metre of station, and the vertical scale is that times the
  // exaggeration. In a window of 600 by 300, a length of 200 m gives 3 by width; a range of 100 m
  // at exaggeration 5 gives 300 / 500 = 0.6 by height, so 0.6 is taken. A flat section sets no
  // limit by height.
  const double fit = range == 0 ? byWidth : std::min(byWidth, m_height / (range * Exaggeration()));
  // A window not sized yet gives no fit: the scale stays as it was until it is.
  if (fit > 0 && std::isfinite(fit)) {
    m_scale = fit;
    // Kept as the reference for later zooms: m_scale times this value is 1 straight after a fit,
    // and that ratio is what the plan view is sent.
    m_fitMetresPerPixel = 1 / m_scale;
  }
}

// ----- Coordinates --------------------------------------------------------------------------------

void CQJ3ProfileView::WindowToWorld(int x, int y, double& station, double& elevation) const
{
  // With the centre at pixel 300 and station 100, and a scale of 3, pixel 360 is station 120. The
  // elevation's difference is reversed because window y grows downwards, and it is divided by the
  // exaggeration too. This conversion serves the mouse, so it uses the screen's scale even while
  // printing.
  station = (x - m_centreX) / m_scale + m_centreStation;
  elevation = (m_centreY - y) / (m_scale * Exaggeration()) + m_centreElevation;
}

// The inverse of WindowToWorld, for the page as well as the window. The outputs are written even
// when the result is false; the drawing code ignores the result and clips instead, since a segment
// with both ends outside can still cross the picture.
bool CQJ3ProfileView::WorldToWindow(double station, double elevation, int& x, int& y) const
{
  const double s = m_printing ? m_printScale : m_scale;
  const int cx = m_printing ? m_pageCentre.x : m_centreX;
  const int cy = m_printing ? m_pageCentre.y : m_centreY;
  // Far off the window a pixel is held at a billion, inside the int range the cast needs (the
  // clipping then drops or shortens the segment).
  auto pixel = [](double v) { return static_cast<int>(std::clamp(std::isfinite(v) ? v : 0.0, -1e9, 1e9)); };
  x = pixel((station - m_centreStation) * s) + cx;
  y = pixel((m_centreElevation - elevation) * s * Exaggeration()) + cy;
  const int w = m_printing ? m_pageSize.cx : m_width;
  const int h = m_printing ? m_pageSize.cy : m_height;
  return x >= 0 && x <= w && y >= 0 && y <= h;
}

// Uses the station scale alone; the vertical exaggeration does not enter.
double CQJ3ProfileView::PixelsToMetres(double pixels) const
{
  const double s = m_printing ? m_printScale : m_scale;
  return pixels / s;
}

// False means that no part of the segment lies in the window or page, and the callers then draw
// nothing.
bool CQJ3ProfileView::ClipLine(int& x1, int& y1, int& x2, int& y2) const
{
  const int w = m_printing ? m_pageSize.cx : m_width;
  const int h = m_printing ? m_pageSize.cy : m_height;
  return CRoadProfileView::ClipSegment(w, h, x1, y1, x2, y2);
}

// Finds a tick step in metres by climbing from a tenth of the unit through 0.5, 1, 5, 10 and so
// on. With a unit of 1 m, a range of 100 m over 400 pixels and a minimum spacing of 30, the steps
// 0.1, 0.5, 1 and 5 give 0.4, 2, 4 and 20 pixels, and 10 gives 40 and is returned.
double CQJ3ProfileView::TickStep(double range, double height, double unitMetres, double minSpacing)
{
  double step = 0.1 * unitMetres;
  const double floor = 0.01 * unitMetres;
  // The tests are written as "not greater than" so that a NaN is caught as well. Such input gets
  // the starting step.
  if (!(range > 0) || !std::isfinite(range) || !(height > 0) || !(minSpacing > 0) || !(unitMetres > 0))
    return step;
  int toggle = 1;
  auto spacing = [&] { return height * step / range; };
  while (spacing() < minSpacing && std::isfinite(step)) {
    // One climb multiplies the spacing by five at most, so it stays under ten times the minimum
    // and the loop below does not undo it.
    step *= toggle ? 5 : 2;
    toggle = !toggle;
  }
  // Downwards the ladder ends at a hundredth of the unit. A step computed by halving and
  // dividing can miss that value by a rounding, so the stop is a tolerance rather than an
  // equality (which would let the step fall below the floor).
  while (spacing() > 10 * minSpacing && step > floor * (1 + 1e-9)) {
    // Falls through 0.05 to 0.01 of the unit, the mirror of the climb.
    step *= toggle ? 0.5 : 0.2;
    toggle = !toggle;
  }
  // Rounding may leave the step a hair under the floor, which this puts right.
  return std::max(step, floor);
}

// A wheel notch counts 120, and a smaller movement leaves the scale alone. One notch gives a
// factor of 1.1 or 0.9, two give 2.2 or 0.45. One notch in and one out end at 0.99 of the scale,
// not exactly where they began.
double CQJ3ProfileView::WheelScale(double scale, short delta)
{
  const int notches = std::abs(static_cast<int>(delta)) / 120;
  if (notches == 0)
    return scale;
  const double next = delta < 0 ? scale * 0.9 / notches : notches * scale * 1.1;
  return next < kProfileSmallestWheelScale ? scale : next;
}

// ----- Rendering ----------------------------------------------------------------------------------

void CQJ3ProfileView::Render(double station, double elevation, double scale)
{
  // The arguments become the view's state, so a later call with the members repeats the same
  // picture.
  m_centreStation = station;
  m_centreElevation = elevation;
  // The page has its own scale, so printing leaves the zoom of the window untouched.
  if (m_printing)
    m_printScale = scale;
  else
    m_scale = scale;
  const double exaggeration = Exaggeration();
  // The bounds come from the window's size and scale even while printing, so the ticks on the page
  // cover the elevations seen in the window.
  m_top = elevation + m_centreY / (m_scale * exaggeration);
  m_bottom = elevation - m_centreY / (m_scale * exaggeration);
  m_right = station + m_centreX / m_scale;
  m_left = station - m_centreX / m_scale;
  // Both lists describe the latest picture only. They are emptied before the early return, so a
  // render that cannot draw leaves none behind.
  m_tickLabels.clear();
  m_roadMarks.clear();

  CDC* dc = Target();
  const double used = m_printing ? m_printScale : m_scale;
  if (!velmora::views::MainMessageBar() || !dc || !dc->GetSafeHdc() || !(used > 0) || !std::isfinite(used))
    return;
  // Saving the DC lets the drawing methods change text colour and background mode without
  // restoring them one by one.
  const int saved = dc->SaveDC();
  dc->FillSolidRect(m_printing ? &m_pageRect : &m_clientRect,
                    m_printing ? RGB(255, 255, 255) : m_backgroundColor);
  // The sections go first, so road marks, scale bar and ticks lie on top of them.
  DrawSections(*dc);
  DrawRoadPoints(*dc);
  DrawScaleBar(*dc);
  DrawTicks(*dc);
  dc->RestoreDC(saved);
  // The window is asked to repaint without erasing, and OnDraw then copies the finished picture. A
  // page was drawn directly and needs no such step.
  if (!m_printing && GetSafeHwnd())
    Invalidate(FALSE);
}

void CQJ3ProfileView::DrawSections(CDC& dc)
{
  for (size_t i = 0; i < m_sections.size(); ++i) {
    CGeoSurface* surface = DrawableSurface(static_cast<int>(i));
    CGeoSection& section = m_sections[i];
    if (!surface || section.NumberOfSegments() == 0)
      continue;
    CPen pen(PS_SOLID, 1, static_cast<COLORREF>(surface->ProfileColor()));
    CPen* old = dc.SelectObject(&pen);
    for (int j = 0; j < section.NumberOfSegments(); ++j) {
      if (section.NthSegmentType(j) == geosect_Gap)
        continue;
      // Entry j holds the far end of segment j, so the near end comes from entry j - 1, or from
      // the section's start for the first segment.
      const double fromStation = j == 0 ? 0.0 : section.NthStation(j - 1);
      const double fromElevation = j == 0 ? section.Start().elev : section.NthElevation(j - 1);
      // A segment that starts where the surface gave no elevation (the line's start off the
      // surface) would be drawn from the no-value's stand-in, about elevation 0.
      if (fromElevation == kProfileNoElevation || fromElevation == kProfileUnset ||
          !std::isfinite(fromElevation))
        continue;
      int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
      WorldToWindow(fromStation, fromElevation, x1, y1);
      WorldToWindow(section.NthStation(j), section.NthElevation(j), x2, y2);
      if (ClipLine(x1, y1, x2, y2)) {
        dc.MoveTo(x1, y1);
        dc.LineTo(x2, y2);
      }
    }
    // The pen leaves the DC before it goes out of scope, because GDI does not delete an object
    // that is still selected.
    dc.SelectObject(old);
  }
}

void CQJ3ProfileView::DrawRoadPoints(CDC& dc)
{
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(m_printing ? RGB(0, 0, 0) : _complementarycolor(m_backgroundColor));
  const LOGFONTW logical = velmora::views::ProfileLabelFont(velmora::views::MessageBarLogFont(), 450, dc);
  // The font is made again at every render because it depends on the DC, which may be a page. The
  // old one must go first: a CFont that still holds a handle cannot take another.
  m_labelFont.DeleteObject();
  m_labelFont.CreateFontIndirect(&logical);
  CFont* oldFont = dc.SelectObject(&m_labelFont);
  CPen pen(PS_SOLID, 1, kRoadPointColour);
  CPen* oldPen = dc.SelectObject(&pen);
  for (size_t i = 0; i < m_sections.size(); ++i) {
    CGeoSurface* surface = DrawableSurface(static_cast<int>(i));
    if (!surface || surface->Type() != geosurf_Road)
      continue;
    const CGeoSection& section = m_sections[i];
    for (int j = 0; j < section.NumberOfSegments(); ++j) {
      CString name = section.NthName(j);
      // Half the height of the mark in pixels: a named point gets a line of 20, the centre line
      // one of 100 and no text.
      int half = 10;
      if (name == kCentreLineName) {
        name.Empty();
        half = 50;
      }
      int x = 0, y = 0;
      WorldToWindow(section.NthStation(j), section.NthElevation(j), x, y);
      int x1 = x, y1 = y + half, x2 = x, y2 = y - half;
      if (ClipLine(x1, y1, x2, y2)) {
        dc.MoveTo(x1, y1);
        dc.LineTo(x2, y2);
      }
      if (!name.IsEmpty())
        dc.TextOut(x, y - 10, name);
      // Points outside the window are recorded as well, with the x they would have there.
      m_roadMarks.push_back(RoadMark{name, x, half});
    }
  }
  dc.SelectObject(oldPen);
  dc.SelectObject(oldFont);
}

void CQJ3ProfileView::DrawScaleBar(CDC& dc)
{
  const COLORREF axis = m_printing ? RGB(0, 0, 0) : _complementarycolor(m_backgroundColor);
  CPen pen(PS_SOLID, 1, axis);
  CPen* oldPen = dc.SelectObject(&pen);
  CFont printFont;
  CFont* oldFont = nullptr;
  if (m_printing) {
    printFont.CreatePointFont(120, L"MS Sans Serif", &dc);
    oldFont = dc.SelectObject(&printFont);
  } else {
    LOGFONTW logical = velmora::views::MessageBarLogFont();
    printFont.CreateFontIndirect(&logical);
    oldFont = dc.SelectObject(&printFont);
  }
  dc.SetTextColor(axis);
  dc.SetBkMode(TRANSPARENT);
  wchar_t text[64] = {};
  if (!m_printing) {
    const int w = m_width;
    // The bar is 100 pixels long and ends 10 pixels from the right edge, so its label is the
    // ground length of 100 pixels: 50 m at a scale of 2.
    dc.MoveTo(w - 110, 10);
    dc.LineTo(w - 110, 21);
    dc.MoveTo(w - 110, 15);
    dc.LineTo(w - 10, 15);
    dc.MoveTo(w - 10, 10);
    dc.LineTo(w - 10, 21);
    const double metres = 100 / m_scale;
    m_units->FormatHDistance(metres, CRoadProfileView::ScaleBarDecimals(metres), text, 64);
    CRect box(w - 110, 15, w - 10, 15 + 40);
    dc.DrawText(text, -1, &box, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOCLIP);
  } else {
    // Hundredths of an inch, from the top-right corner of the map.
    const int ppi = dc.GetDeviceCaps(LOGPIXELSX);
    // At 300 pixels per inch, inch(110) is 330 and inch(10) is 30, so the bar is 300 pixels or one
    // printed inch long. Working in inches keeps its size on paper the same at any resolution.
    auto inch = [&](double hundredths) { return static_cast<int>(hundredths * ppi / 100.0); };
    const int right = m_printMapRect.right, top = m_printMapRect.top;
    dc.MoveTo(right - inch(110), top + inch(10));
    dc.LineTo(right - inch(110), top + inch(21));
    dc.MoveTo(right - inch(110), top + inch(15));
    dc.LineTo(right - inch(10), top + inch(15));
    dc.MoveTo(right - inch(10), top + inch(10));
    dc.LineTo(right - inch(10), top + inch(21));
    const double metres = ppi / m_printScale; // the ground length of one printed inch
    m_units->FormatHDistance(metres, CRoadProfileView::ScaleBarDecimals(metres), text, 64);
    CRect box(right - inch(110), top + inch(15), right - inch(10), top + inch(55));
    dc.DrawText(text, -1, &box, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOCLIP);
  }
  // Font and pen are locals, so the earlier objects must be back in the DC before this method
  // returns.
  dc.SelectObject(oldFont);
  dc.SelectObject(oldPen);
}

void CQJ3ProfileView::DrawTicks(CDC& dc)
{
  const COLORREF axis = m_printing ? RGB(0, 0, 0) : _complementarycolor(m_backgroundColor);
  CPen pen(PS_SOLID, 1, axis);
  CPen* oldPen = dc.SelectObject(&pen);
  CFont font;
  if (m_printing) {
    font.CreatePointFont(120, L"MS Sans Serif", &dc);
  } else {
    LOGFONTW logical = velmora::views::MessageBarLogFont();
    font.CreateFontIndirect(&logical);
  }
  CFont* oldFont = dc.SelectObject(&font);
  dc.SetTextColor(axis);
  dc.SetBkMode(TRANSPARENT);
  const double range = m_top - m_bottom;
  const double height = m_printing ? m_printMapRect.Height() : m_height;
  // The ladder starts from one vertical display unit expressed in metres, so the labels are round
  // in the user's unit while the step stays in metres like the elevations.
  m_tickStep = TickStep(range, height, m_units->VDistanceToMetres(1.0), m_minTickSpacing);
  m_tickStepToggle = 1;
  const double step = m_tickStep;
  const int ppi = m_printing ? dc.GetDeviceCaps(LOGPIXELSX) : 0;
  auto inch = [&](double hundredths) { return static_cast<int>(hundredths * ppi / 100.0); };
  int drawn = 0;
  // Truncation starts the ticks on a multiple of the step. With a step of 5, a bottom of 103.4
  // starts at 100, just under the window, and one of -7 starts at -5, inside it.
  for (double value = std::trunc(m_bottom / step) * step; value <= m_top && drawn < kProfileMostTicks;
       value += step, ++drawn) {
    int x = 0, y = 0;
    // Only y is used; the station merely has to be a valid one.
    WorldToWindow(m_centreStation, value, x, y);
    wchar_t text[64] = {};
    m_units->FormatVDistance(value, 2, text, 64);
    if (!m_printing) {
      dc.MoveTo(0, y);
      dc.LineTo(10, y);
      CRect box(13, y - 20, 110, y + 20);
      dc.DrawText(text, -1, &box, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
    } else {
      const int left = m_printMapRect.left;
      dc.MoveTo(left, y);
      dc.LineTo(left + inch(10), y);
      CRect box(left + inch(13), y - inch(21), left + inch(110), y + inch(21));
      dc.DrawText(text, -1, &box, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
    }
    m_tickLabels.push_back(TickLabel{value, CString(text), y});
  }
  dc.SelectObject(oldFont);
  dc.SelectObject(oldPen);
}

void CQJ3ProfileView::OnDraw(CDC* pDC)
{
  if (!pDC)
    return;
  // The DC marked by OnPrint covers the preview, and the technology test covers a printer DC that
  // arrives by another way.
  if (pDC == m_pagePrinting || pDC->GetDeviceCaps(TECHNOLOGY) == DT_RASPRINTER) {
    CPrintTitleBlock block(pDC);
    block.SetMargins(m_titleMargins);
    block.GetMapRect(m_printMapRect);
    CRect title;
    block.GetTitleRect(title);
    // Must come before the page centre is set below, because it puts that centre in the middle of
    // the whole page.
    EnterPrintingMode(pDC);
    // The rectangles are read as tenths of a millimetre and turned into device pixels. The mode
    // then returns to MM_TEXT, where the rest of the drawing works. Since y grows upwards in the
    // metric mode, the result may be upside down and is normalised.
    pDC->SetMapMode(MM_LOMETRIC);
    pDC->LPtoDP(&m_printMapRect);
    pDC->LPtoDP(&title);
    pDC->SetMapMode(MM_TEXT);
    m_printMapRect.NormalizeRect();
    // The picture is centred on the map, not on the page: the page's centre lies in the title
    // block's height, where the lower half of the profile would be clipped away.
    m_pageCentre = m_printMapRect.CenterPoint();
    CRgn clip;
    clip.CreateRectRgnIndirect(&m_printMapRect);
    // Keeps the profile off the title block's part of the page.
    pDC->SelectClipRgn(&clip);
    // The smaller ratio keeps the whole of the window's picture on the map. A window of 600 by 400
    // on a map of 2400 by 2000 pixels gives 4 by width and 5 by height, so the scale is multiplied
    // by 4.
    const double fit = m_height > 0 && m_width > 0
                           ? std::min(static_cast<double>(m_printMapRect.Height()) / m_height,
                                      static_cast<double>(m_printMapRect.Width()) / m_width)
                           : 1.0;
    Render(m_centreStation, m_centreElevation, m_scale * fit);
    m_printing = FALSE;
    m_printDC = nullptr;
    // The clip has to be lifted before the title block is printed, as that lies outside the map.
    pDC->SelectClipRgn(nullptr);
    velmora::views::PrintProfileTitleBlock(*pDC, block, GetDocument(), velmora::ResourceString(IDS_BLANK));
    return;
  }
  if (m_memDC.GetSafeHdc())
    pDC->BitBlt(0, 0, m_width, m_height, &m_memDC, 0, 0, SRCCOPY);
}

// From here WorldToWindow, ClipLine and Render work with the page instead of the window. The
// caller has to clear m_printing and m_printDC afterwards.
void CQJ3ProfileView::EnterPrintingMode(CDC* dc)
{
  m_printing = TRUE;
  m_printDC = dc;
  m_pageSize = CSize(dc->GetDeviceCaps(HORZRES), dc->GetDeviceCaps(VERTRES));
  m_pageCentre = CPoint(m_pageSize.cx / 2, m_pageSize.cy / 2);
  m_pageRect = CRect(0, 0, m_pageSize.cx, m_pageSize.cy);
}

BOOL CQJ3ProfileView::OnPreparePrinting(CPrintInfo* pInfo)
{
  pInfo->SetMaxPage(1);
  return DoPreparePrinting(pInfo);
}

void CQJ3ProfileView::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
  // A preview page is drawn on a screen DC: the page is known by its DC.
  m_pagePrinting = pDC;
  // The base class calls OnDraw during this call, which is why the mark is set before and cleared
  // after.
  ToolTipDecorator<CView>::OnPrint(pDC, pInfo);
  m_pagePrinting = nullptr;
}

void CQJ3ProfileView::OnEndPrinting(CDC* pDC, CPrintInfo* pInfo)
{
  // The flags must be cleared before the render, which would otherwise aim at the page. Rendering
  // again also brings the label font, tick labels and road marks back from page to window size.
  m_printing = FALSE;
  m_printDC = nullptr;
  Render(m_centreStation, m_centreElevation, m_scale);
  ToolTipDecorator<CView>::OnEndPrinting(pDC, pInfo);
}

// ----- Life cycle ---------------------------------------------------------------------------------

int CQJ3ProfileView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
  if (ToolTipDecorator<CView>::OnCreate(lpCreateStruct) == -1)
    return -1;
  CClientDC window(this);
  // The DC has to exist before the first WM_SIZE, whose handler gives it a bitmap and draws.
  m_memDC.CreateCompatibleDC(&window);
  LOGFONTW logical = velmora::views::MessageBarLogFont();
  // Angles are in tenths of a degree, so the text runs vertically. Both fields are set alike
  // because the default graphics mode needs them equal.
  logical.lfEscapement = logical.lfOrientation = 900;
  m_labelFont.CreateFontIndirect(&logical);
  return 0;
}

void CQJ3ProfileView::OnDestroy()
{
  KillTimer(kTipTimer);
  // The other views are told while this one is still attached to the document. Passing itself as
  // the sender keeps the hint from coming back here.
  if (CQJ3Doc* doc = GetDocument())
    doc->UpdateAllViews(this, kHintClosed, nullptr);
  if (m_playState == 1) {
    KillTimer(kPlayTimer);
    m_playState = 0;
  }
  ToolTipDecorator<CView>::OnDestroy();
  // The DC is released before the bitmap is deleted, because GDI does not delete a bitmap that is
  // still selected.
  velmora::views::ReleaseMemoryDC(m_memDC, m_memOld);
  m_memBitmap.DeleteObject();
  m_labelFont.DeleteObject();
}

BOOL CQJ3ProfileView::OnSetCursor(CWnd*, UINT, UINT)
{
  if (m_cursorMode < 0 || m_cursorMode > 2)
    return TRUE;
  // Mode 0 is panning. Returning TRUE stops further handling, so the class cursor does not replace
  // this one.
  velmora::views::SetProfileCursor(m_cursorMode == 0);
  return TRUE;
}

void CQJ3ProfileView::OnSize(UINT nType, int cx, int cy)
{
  ToolTipDecorator<CView>::OnSize(nType, cx, cy);
  m_width = cx;
  m_height = cy;
  m_centreX = cx / 2;
  m_centreY = cy / 2;
  m_clientRect = CRect(0, 0, cx, cy);
  velmora::views::ResizeMemoryBitmap(*this, m_memDC, m_memBitmap, m_memOld, cx, cy);
  // Minimising sends a size of zero, for which nothing is drawn. Otherwise scale and centre are
  // kept: a resized window shows more or less of the profile rather than being fitted again.
  if (cx != 0 && cy != 0)
    Render(m_centreStation, m_centreElevation, m_scale);
}

BOOL CQJ3ProfileView::OnEraseBkgnd(CDC*)
{
  return TRUE; // the copy of the memory DC covers the window
}

void CQJ3ProfileView::OnInitialUpdate()
{
  ToolTipDecorator<CView>::OnInitialUpdate();
  SetTimer(kTipTimer, s_tipTimerMs, nullptr);
  // CView's initial update calls OnUpdate with a hint of 0, which returns at once there, so the
  // first sampling, fit and picture are made here.
  BuildSections();
  ZoomExtents();
  Render(m_centreStation, m_centreElevation, m_scale);
}

void CQJ3ProfileView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView)
{
  Render(m_centreStation, m_centreElevation, m_scale);
  ToolTipDecorator<CView>::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

void CQJ3ProfileView::OnUpdate(CView* pSender, LPARAM lHint, CObject*)
{
  // A hint without either of these bits is ignored, so other document changes cause no sampling.
  if (!(lHint & kHintNewLine) && !(lHint & kHintRelevant))
    return;
  CQJ3ProfileFrame* frame = ProfileFrame();
  if (lHint & kHintPlanClosing) {
    // Only the plan view that owns the frame closes it. Destroying the frame destroys this view
    // too, so the method must return without touching a member.
    if (frame && pSender && pSender->GetSafeHwnd() == frame->OwnerView())
      frame->DestroyWindow();
    return;
  }
  // Changed surfaces need new slots before the loop below indexes them.
  if (lHint & kHintSurfaces)
    BuildSections();
  if (lHint & kHintNewLine) {
    // A new line ends the snapping: the station becomes unset, which blanks its pane, and playback
    // stops before the road it follows is forgotten.
    m_station = kProfileUnset;
    m_roadCrossed = false;
    Stop();
    m_roadIndex = -1;
    if (frame)
      frame->SetStationPaneVisible(false);
  }
  bool crossed = false;
  for (size_t i = 0; i < m_sections.size(); ++i) {
    CGeoSurface* surface = DrawableSurface(static_cast<int>(i));
    if (!surface)
      continue;
    SampleSection(static_cast<int>(i));
    if (surface->Type() == geosurf_Road && m_sections[i].NumberOfSegments() > 0) {
      crossed = true;
      if (lHint & (kHintNewLine | kHintZoom))
        m_roadCrossed = true;
    }
  }
  // Once the line meets no visible road, there is nothing left to stay snapped to.
  if (!crossed || (lHint & kHintNewLine))
    m_roadIndex = -1;
  CGeoPoint start, end;
  if (LineEnds(start, end)) {
    geo_nee a{}, b{};
    start.GetGrid(a);
    end.GetGrid(b);
    // A zoom hint only recentres the station at half the line's length. Other hints record the
    // line's midpoint and azimuth, which SendZoom hands back to the plan view.
    if (lHint & kHintZoom) {
      m_centreStation = geo_horz_dist(a, b) / 2;
    } else {
      m_lineMidpoint.SetGrid((a.north + b.north) / 2, (a.east + b.east) / 2, (a.elev + b.elev) / 2);
      m_lineAzimuth = geo_grid_bearing(a, b);
    }
  }
  if (lHint & kHintNewLine)
    ZoomExtents();
  // Runs after the sampling and any fit, so the snapped road's new section decides the centre.
  if (m_roadIndex >= 0) {
    CentreOnRoad();
    if (frame)
      frame->SetStationPaneVisible(true);
  }
  Render(m_centreStation, m_centreElevation, m_scale);
}

// ----- Mouse --------------------------------------------------------------------------------------

void CQJ3ProfileView::OnMouseMove(UINT nFlags, CPoint point)
{
  // Also feeds the status panes, so it is done in each cursor mode.
  WindowToWorld(point.x, point.y, m_cursorStation, m_cursorElevation);
  if (m_cursorMode == 1 && !m_sections.empty()) {
    geo_nee at{};
    m_sections.front().StationPt(m_cursorStation, at);
    at.elev = m_cursorElevation;
    CString x, y, z;
    m_units->FormatXOrdinate(at, x, 0, 1);
    m_units->FormatYOrdinate(at, y, 0, 1);
    m_units->FormatZOrdinate(at, z, 0, 1);
    CString text;
    text.Format(velmora::ResourceString(IDS_PROFILE_POINT_TIP),
                velmora::ResourceString(IDS_PROFILE_POINT).GetString(), x.GetString(), y.GetString(),
                z.GetString());
    // Ten pixels at the station scale: at 2 pixels per metre, a surface within 5 m of the cursor's
    // elevation is listed in the tip.
    const double reach = PixelsToMetres(10);
    for (const CGeoSection& section : m_sections) {
      if (section.NumberOfSegments() == 0)
        continue;
      geo_nee on{};
      section.StationPt(m_cursorStation, on);
      if (on.elev == kProfileNoElevation || on.elev == kProfileUnset ||
          std::fabs(on.elev - m_cursorElevation) > reach)
        continue;
      wchar_t elevation[64] = {}, grade[64] = {};
      m_units->FormatVDistance(on.elev, m_units->VDistPrecision(), elevation, 64);
      m_units->FormatGrade(section.Grade(m_cursorStation), 3, grade, 64);
      CString line;
      line.Format(velmora::ResourceString(IDS_PROFILE_SURFACE_TIP),
                  velmora::ResourceString(IDS_PROFILE_SURFACE_LABEL).GetString(),
                  section.SurfaceName().GetString(), elevation,
                  velmora::ResourceString(IDS_PROFILE_GRADE).GetString(), grade);
      text += line;
    }
    m_toolTipText = text;
    SetToolTipMode(2);
  } else if (m_cursorMode == 0 && (nFlags & (MK_LBUTTON | MK_MBUTTON)) && m_anchorStation != kProfileUnset &&
             m_anchorElevation != kProfileUnset) {
    m_centreStation -= m_cursorStation - m_anchorStation;
    m_centreElevation -= m_cursorElevation - m_anchorElevation;
    Render(m_centreStation, m_centreElevation, m_scale);
    m_anchorStation = m_cursorStation;
    m_anchorElevation = m_cursorElevation;
  }
  ToolTipDecorator<CView>::OnMouseMove(nFlags, point);
}

void CQJ3ProfileView::OnLButtonDown(UINT nFlags, CPoint point)
{
  // The anchor is kept as station and elevation, not as a pixel. OnMouseMove pans only once it has
  // been set.
  if (m_cursorMode == 0)
    WindowToWorld(point.x, point.y, m_anchorStation, m_anchorElevation);
  ToolTipDecorator<CView>::OnLButtonDown(nFlags, point);
}

void CQJ3ProfileView::OnMButtonDown(UINT nFlags, CPoint point)
{
  WindowToWorld(point.x, point.y, m_anchorStation, m_anchorElevation);
  // The middle button pans whatever the mode is, so the current mode is put aside and OnMButtonUp
  // brings it back.
  m_savedCursorMode = m_cursorMode;
  m_cursorMode = 0;
  ToolTipDecorator<CView>::OnMButtonDown(nFlags, point);
}

void CQJ3ProfileView::OnMButtonUp(UINT nFlags, CPoint point)
{
  m_cursorMode = m_savedCursorMode;
  ToolTipDecorator<CView>::OnMButtonUp(nFlags, point);
}

BOOL CQJ3ProfileView::OnMouseWheel(UINT, short zDelta, CPoint)
{
  // Only the scale changes here; the picture is drawn again when a hint from the document reaches
  // OnUpdate.
  m_scale = WheelScale(m_scale, zDelta);
  SendZoom(true);
  return TRUE;
}

void CQJ3ProfileView::OnTimer(UINT_PTR nIDEvent)
{
  if (nIDEvent == kTipTimer) {
    // A window gets no mouse moves once the pointer has left it, so the timer polls the position
    // instead. The test of the mode avoids setting it again at each tick.
    POINT cursor{0, 0};
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    if (!m_clientRect.PtInRect(cursor) && m_toolTipMode != 1)
      SetToolTipMode(1);
    return;
  }
  if (nIDEvent == kPlayTimer) {
    OnPlayTick();
    return;
  }
  ToolTipDecorator<CView>::OnTimer(nIDEvent);
}

// ----- Zoom and the messages to the plan view -----------------------------------------------------

void CQJ3ProfileView::SendRecord(UINT message, const CGeoPoint& point, double azimuth, double zoom)
{
  CQJ3ProfileFrame* frame = ProfileFrame();
  CWnd* target = frame ? frame->MessageTarget() : nullptr;
  // The record is the receiver's to delete: it goes only to a plan view, which knows the two
  // messages (any other window would leave it, or read the message as one of its own).
  if (!target || !target->GetSafeHwnd() || !dynamic_cast<CQJ3PlanView*>(target))
    return;
  // When memory runs out the message is simply not sent.
  auto* record = new (std::nothrow) CQJ3PlanView::ProfilePositionRecord{point, azimuth, zoom};
  if (!record)
    return;
  // SendMessage returns after the plan view has handled the record, which must not be touched from
  // then on.
  target->SendMessage(message, 0, reinterpret_cast<LPARAM>(record));
}

void CQJ3ProfileView::SendZoom(bool wheel)
{
  CGeoPoint point = m_lineMidpoint;
  geo_nee mid{};
  point.GetGrid(mid);
  // A wheel turn or a snapped road sends the elevation of the line's midpoint. The other zooms
  // send the elevation at the centre of this view, so a vertical pan is passed on.
  const double elevation = wheel || m_roadIndex >= 0 ? mid.elev : m_centreElevation;
  point.SetGrid(mid.north, mid.east, elevation);
  SendRecord(CQJ3PlanView::kMsgProfileZoom, point, m_lineAzimuth, m_fitMetresPerPixel * m_scale);
}

void CQJ3ProfileView::OnZoomExtentsCommand()
{
  // Fits and redraws this view alone; the plan view is not told.
  ZoomExtents();
  Render(m_centreStation, m_centreElevation, m_scale);
}

void CQJ3ProfileView::OnZoomIn()
{
  // The same factor as in OnZoomOut, so one zoom in and one out return to the starting scale.
  m_scale *= 1.5;
  SendZoom(false);
}

void CQJ3ProfileView::OnZoomOut()
{
  m_scale /= 1.5;
  SendZoom(false);
}

void CQJ3ProfileView::OnUpdateZoom(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(TRUE);
}

void CQJ3ProfileView::OnPan()
{
  m_cursorMode = 0;
  SetToolTipMode(1);
}

void CQJ3ProfileView::OnUpdatePan(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(TRUE);
  pCmdUI->SetCheck(m_cursorMode == 0 ? 1 : 0);
}

void CQJ3ProfileView::OnSelect()
{
  m_cursorMode = 1;
  SetToolTipMode(2);
}

void CQJ3ProfileView::OnUpdateSelect(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(TRUE);
  pCmdUI->SetCheck(m_cursorMode == 1 ? 1 : 0);
}

void CQJ3ProfileView::OnExaggerate()
{
  // The factor is stored in the document, not in this view. The scale is not fitted again, so the
  // profile stretches about the centre elevation and may leave the window.
  if (CQJ3Doc* doc = GetDocument())
    doc->m_dProfileDrawScale = Exaggeration() * 2;
  Render(m_centreStation, m_centreElevation, m_scale);
}

void CQJ3ProfileView::OnUpdateExaggerate(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(GetDocument() != nullptr);
}

void CQJ3ProfileView::OnDecrease()
{
  if (CQJ3Doc* doc = GetDocument())
    doc->m_dProfileDrawScale = Exaggeration() * 0.5;
  Render(m_centreStation, m_centreElevation, m_scale);
}

void CQJ3ProfileView::OnUpdateDecrease(CCmdUI* pCmdUI)
{
  // From an exaggeration of 4, two presses reach 1, and the command is then greyed out.
  pCmdUI->Enable(Exaggeration() > 1);
}

// ----- Status panes -------------------------------------------------------------------------------

CString CQJ3ProfileView::PaneText(UINT pane) const
{
  CString text;
  if (pane == ID_INDICATOR_VIEW_1) {
    // The station is shown only while snapped, and not before GoToStation has set one for the
    // line.
    if (m_roadIndex >= 0 && m_station != kProfileUnset) {
      wchar_t station[64] = {};
      m_units->FormatStationing(m_station, m_units->HDistPrecision(), station, 64);
      text.Format(velmora::ResourceString(IDS_PANE_STATION_FORMAT), station);
    }
    return text;
  }
  if (pane == ID_INDICATOR_VIEW_2 || pane == ID_INDICATOR_VIEW_3) {
    if (m_sections.empty() || m_cursorStation == kProfileUnset)
      return text;
    geo_nee at{};
    m_sections.front().StationPt(m_cursorStation, at);
    if (pane == ID_INDICATOR_VIEW_2)
      m_units->FormatXOrdinate(at, text, 1, 1);
    else
      m_units->FormatYOrdinate(at, text, 1, 1);
    return text;
  }
  if (pane == ID_INDICATOR_PROFILE_Z) {
    if (m_cursorElevation != kProfileUnset) {
      // Only the elevation is formatted, so north and east can be zero.
      geo_nee at{0, 0, m_cursorElevation};
      m_units->FormatZOrdinate(at, text, 1, 1);
    }
    CString ratio;
    // The ratio loses its fraction: 1.5 is shown as 1. It is added even while no cursor elevation
    // is known.
    ratio.Format(velmora::ResourceString(IDS_PROFILE_EXAGGERATION), static_cast<int>(Exaggeration()));
    text += velmora::ResourceString(IDS_BLANK) + ratio;
  }
  return text;
}

void CQJ3ProfileView::OnUpdatePane(CCmdUI* pCmdUI)
{
  // MFC calls this while idle, so the panes follow the cursor without being refreshed from the
  // mouse handlers.
  pCmdUI->Enable(TRUE);
  pCmdUI->SetText(PaneText(pCmdUI->m_nID));
}
