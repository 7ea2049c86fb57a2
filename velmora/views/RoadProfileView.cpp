/*
 * Draws the vertical alignment of the project's current road as station against elevation, on
 * screen and on one printed page. A document update turns the road's vertical elements into sample
 * stations and labelled points and points the iterator at the road; rendering then asks that
 * iterator for the design elevation at each sample and joins the results. One mapping, made of a
 * world origin, the pixel it falls on, a scale and the vertical exaggeration, serves drawing,
 * cursor read-out, panning and zooming. While a page prints, m_printing swaps in the printer's
 * scale, origin and size, so that flag decides what the mapping functions return.
 */
#include "velmora/views/RoadProfileView.h"

#include "pemrin/PrintTitleBlock.h"
#include "pemrin/QuantityUnits.h"
#include "project/QJ3File.h"
#include "tessam/road/GeoRoad.h"
#include "velmora/AppSettings.h"
#include "velmora/QJ3Doc.h"
#include "velmora/StringManager.h"
#include "velmora/resources/PlanViewEditResource.h"
#include "velmora/resources/PlanViewLifecycleResource.h"
#include "velmora/resources/PlanViewResource.h"
#include "velmora/resources/ProfileViewResource.h"
#include "velmora/resources/VelmoraResource.h"
#include "velmora/views/ProfileViewSupport.h"
#include "zentha/DrawingHelpers.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

IMPLEMENT_DYNCREATE(CRoadProfileView, CView)
IMPLEMENT_DYNCREATE(CProfileView, CRoadProfileView)

namespace {

// Marks a value that was not supplied. It is tested with ==, so it has to be passed on unchanged
// and not computed with. It differs from 0, so a real station or elevation of 0 is not taken for
// missing.
constexpr double kUnset = 2e-308;
// These three are bits of the document's profile draw flags. The label bit is tested only inside
// the transition point branch, so on its own it draws nothing.
constexpr UINT kDrawTransitionPoints = 0x2000;
constexpr UINT kDrawTransitionLabels = 0x10000;
constexpr UINT kDrawTangents = 0x20000;
constexpr COLORREF kDesignLineColour = RGB(207, 0, 0);
constexpr UINT kCmdDeleteRecord = 33028;
constexpr UINT kCmdInsertElement = 33027;

// These names are the keys of the stored settings, read by the constructor and written by the
// destructor. With a changed name, values saved earlier are no longer found.
const wchar_t kMaxSeparationValue[] = L"Max vertical curve separation";
const wchar_t kScaleBarValue[] = L"Profile display scale bar?";

// "<prefix> elevation @ station" at the unit system's distance precision.
CString TransitionText(const wchar_t* format, const CQuantityUnits& units, double station, double elevation)
{
  // The format needs exactly two %s, the elevation first and the station second. Both numbers use
  // the horizontal distance precision, so they show the same number of decimals.
  wchar_t elev[64] = {}, sta[64] = {};
  const int decimals = units.HDistPrecision();
  units.FormatVDistance(elevation, decimals, elev, 64);
  units.FormatStationing(station, decimals, sta, 64);
  CString text;
  text.Format(format, elev, sta);
  return text;
}

// The design elevation at a station.
double DesignElevation(CGeoRoadIterator& iterator, double station)
{
  // Starting from kUnset means that an elevation the iterator does not fill in comes back as
  // kUnset and not as a stray number.
  double elevation = kUnset, grade = kUnset;
  iterator.VerticalCurveDeltas(station, elevation, grade);
  return elevation;
}

} // namespace

// ----- Construction and settings --------------------------------------------------------------------

CRoadProfileView::CRoadProfileView()
{
  // The settings start from the member defaults and are replaced only by registry values that can
  // be read and have the expected size. On a first run the key is created empty and the defaults
  // stay.
  m_units = velmora::views::ProfileAppUnits();
  if (const CAppSettings* settings = velmora::views::ProfileAppSettings())
    m_backColor = settings->mapBackgroundColor;
  HKEY key = nullptr;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, CQJ3Doc::SettingsKeyName(), 0, nullptr, 0, KEY_READ | KEY_WRITE,
                        nullptr, &key, nullptr) == ERROR_SUCCESS) {
    double separation = 0;
    // size goes in as the room in the buffer and comes back as the bytes stored. Comparing it
    // afterwards rejects a shorter value, which would have filled only part of the double.
    DWORD size = sizeof(separation), type = 0;
    if (::RegQueryValueExW(key, kMaxSeparationValue, nullptr, &type, reinterpret_cast<LPBYTE>(&separation),
                           &size) == ERROR_SUCCESS &&
        size == sizeof(separation))
      m_maxCurveSeparation = separation;
    DWORD show = 0;
    // The query before has overwritten size, so it is set again for the smaller DWORD.
    size = sizeof(show);
    if (::RegQueryValueExW(key, kScaleBarValue, nullptr, &type, reinterpret_cast<LPBYTE>(&show), &size) ==
            ERROR_SUCCESS &&
        size == sizeof(show))
      m_showScaleBar = static_cast<BOOL>(show);
    ::RegCloseKey(key);
  }
}

// Saves the two settings when the view object goes away. The key is opened and not created here;
// if that fails, the settings are dropped silently, as a destructor has no way to report it.
CRoadProfileView::~CRoadProfileView()
{
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, CQJ3Doc::SettingsKeyName(), 0, KEY_WRITE, &key) == ERROR_SUCCESS) {
    ::RegSetValueExW(key, kMaxSeparationValue, 0, REG_BINARY,
                     reinterpret_cast<const BYTE*>(&m_maxCurveSeparation), sizeof(m_maxCurveSeparation));
    const DWORD show = static_cast<DWORD>(m_showScaleBar);
    ::RegSetValueExW(key, kScaleBarValue, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&show), sizeof(show));
    ::RegCloseKey(key);
  }
}

// Gives null when no document is attached or it is of another class, and the callers in this view
// test for that.
CQJ3Doc* CRoadProfileView::GetDocument() const
{
  return dynamic_cast<CQJ3Doc*>(m_pDocument);
}

// The road is looked up afresh on each call, because the project's current alignment can change
// between calls. Null means no document, no project or no current alignment.
CGeoRoad* CRoadProfileView::CurrentRoad() const
{
  CQJ3Doc* doc = GetDocument();
  return doc && doc->Project() ? doc->Project()->CurrentAlignment() : nullptr;
}

std::uint32_t CRoadProfileView::DisplayFlags() const
{
  CQJ3Doc* doc = GetDocument();
  return doc ? doc->m_nProfileDrawFlags : 0;
}

double CRoadProfileView::Exaggeration() const
{
  return velmora::views::ProfileExaggeration(GetDocument());
}

// ----- Sampling -----------------------------------------------------------------------------------

void CRoadProfileView::SetLabelText(ProfileLabelPoint& label, const CString& text)
{
  // The field size comes from the array itself, so the cut follows a change of its length. With 36
  // elements, a text of 35 characters is stored whole, while one of 36 keeps its first 34 followed
  // by '~' and the terminator.
  constexpr int kField = static_cast<int>(sizeof(label.text) / sizeof(label.text[0]));
  const int length = text.GetLength();
  if (length < kField) {
    std::wcsncpy(label.text, text, static_cast<size_t>(kField));
    label.text[kField - 1] = 0;
    return;
  }
  // The field holds 35 characters: 34 of the text and a mark that it goes on.
  std::wcsncpy(label.text, text, static_cast<size_t>(kField - 2));
  label.text[kField - 2] = L'~';
  label.text[kField - 1] = 0;
}

// Walks the vertical elements in order and fills both lists from scratch. The samples must stay in
// drawing order, since the renderer joins each one to the one before it. Single points give one
// sample and one label; parabolas and circular curves give samples along their length and up to
// three labels; other types are skipped. A null road or one without elements leaves both lists
// empty.
void CRoadProfileView::CollectProfileSamples(CGeoRoad* road, const CQuantityUnits& units,
                                             std::vector<double>& samples,
                                             std::vector<ProfileLabelPoint>& labels)
{
  samples.clear();
  labels.clear();
  if (!road || road->NumberVerticalElements() == 0)
    return;
  // This iterator is local and set on the road passed in, so sampling does not depend on
  // m_iterator, which OnUpdate sets only after the samples are built.
  CGeoRoadIterator iterator(road);
  auto label = [&](const wchar_t* format, double station, double elevation) {
    ProfileLabelPoint point;
    point.station = station;
    point.elevation = elevation;
    SetLabelText(point, TransitionText(format, units, station, elevation));
    labels.push_back(point);
  };
  for (int n = 0; n < road->NumberVerticalElements(); ++n) {
    const georoad_VertElementType type = road->NthVerticalType(static_cast<unsigned>(n));
    double pviStation = kUnset, pviElevation = kUnset, startElevation = kUnset, gradeIn = kUnset,
           gradeOut = kUnset, startStation = kUnset, endStation = kUnset, length = kUnset;
    if (!road->GetNthVertical(static_cast<unsigned>(n), type, pviStation, pviElevation, startElevation,
                              gradeIn, gradeOut, startStation, endStation, length))
      continue;
    if (type == georoad_VertPoint) {
      samples.push_back(pviStation);
      label(L"PVI %s @ %s", pviStation, pviElevation);
      continue;
    }
    if (type != georoad_VertSymParabola && type != georoad_VertCircular)
      continue;
    // The start elevation may be missing from the element; it is then read from the design line,
    // so that the label shows a real height.
    if (startElevation == kUnset)
      startElevation = DesignElevation(iterator, startStation);
    label(L"PVC %s @ %s", startStation, startElevation);
    label(L"PVI %s @ %s", pviStation, pviElevation);
    if (endStation != kUnset)
      label(L"PVT %s @ %s", endStation, DesignElevation(iterator, endStation));
    // Without an end station there is no length to divide, so the curve is drawn only from its
    // start to its PVI.
    if (endStation == kUnset) {
      samples.push_back(startStation);
      samples.push_back(pviStation);
    } else if (std::fabs(gradeOut - gradeIn) < 0.00002) {
      samples.push_back(pviStation);
    } else {
      // The sample step follows from a sagitta of 0.0005: a circle of radius R drops that far from
      // its tangent after sqrt(2 R s - s^2). For a length of 100 and a grade change of 0.04 the
      // radius is about 2500, squared about 2.5 and the step about 1.58. The nearly equal grades
      // sorted out above would make the sine approach 0 and the radius grow without limit.
      const double radius = length / (2 * std::sin((gradeOut - gradeIn) / 2));
      const double squared = 2 * std::fabs(radius) * 0.0005 - 0.0005 * 0.0005;
      const double step = squared > 0 ? std::sqrt(squared) : 0;
      // Written as !(step > 0) so that a NaN is caught too. A zero step would keep the loop below
      // from ever reaching the end station.
      if (!(step > 0) || !std::isfinite(step)) {
        // A curve too tight for the sagitta rule: its two ends only.
        samples.push_back(startStation);
        samples.push_back(endStation);
        continue;
      }
      for (int i = 0;; ++i) {
        // Each station is computed from the start and not by adding up steps, so rounding does not
        // build up along a long curve.
        const double station = startStation + i * step;
        if (station > endStation) {
          // The last step is cut short to land on the end station. When a step already hit it
          // exactly, the end is stored twice, which only gives a segment of no length.
          samples.push_back(endStation);
          break;
        }
        samples.push_back(station);
      }
    }
  }
}

void CRoadProfileView::BuildProfileSamples()
{
  // Uses *m_units without a test, so the unit system must be there before the first document
  // update.
  BeginWaitCursor();
  CollectProfileSamples(CurrentRoad(), *m_units, m_sampleStations, m_labelPoints);
  EndWaitCursor();
}

// ----- Mapping ------------------------------------------------------------------------------------

bool CRoadProfileView::WorldToProfile(double station, double elevation, int& x, int& y) const
{
  // Stations grow to the right and elevations grow upwards, against the window's y. With scale 2,
  // origin station 100 at pixel 400 and exaggeration 10, station 150 falls on x = 50 * 2 + 400 =
  // 500, and a point 3 above the origin elevation lies 60 pixels higher. x and y are set even when
  // the result is false, which only says that the point lies outside the window or page; the edges
  // count as inside.
  const double scale = m_printing ? m_printScale : m_scale;
  const CPoint origin = m_printing ? m_printOrigin : m_originPixel;
  const CSize size = m_printing ? m_printSize : m_clientSize;
  x = static_cast<int>(std::trunc((station - m_originStation) * scale)) + origin.x;
  y = static_cast<int>(std::trunc((m_originElevation - elevation) * scale * Exaggeration())) + origin.y;
  return x >= 0 && x <= size.cx && y >= 0 && y <= size.cy;
}

void CRoadProfileView::DrawProfileSegment(CDC& dc, double s1, double e1, double s2, double e2) const
{
  // The ends stay doubles until the segment is cut to the window: an end far off it (the view
  // zoomed in far) would wrap round past the int range and turn the segment the wrong way.
  const double scale = m_printing ? m_printScale : m_scale;
  const CPoint origin = m_printing ? m_printOrigin : m_originPixel;
  const CSize size = m_printing ? m_printSize : m_clientSize;
  auto x = [&](double station) { return std::trunc((station - m_originStation) * scale) + origin.x; };
  auto y = [&](double elevation) {
    return std::trunc((m_originElevation - elevation) * scale * Exaggeration()) + origin.y;
  };
  double x1 = x(s1), y1 = y(e1), x2 = x(s2), y2 = y(e2);
  // The segment is cut two pixels outside the window, so the cut ends stay out of sight. LineTo
  // leaves out its last pixel, and that would show as a gap if the cut lay on the edge itself.
  const double margin = 2;
  if (!qelv_util::ClipWindowLine(x1, y1, x2, y2, -margin, -margin, size.cx + margin, size.cy + margin))
    return;
  dc.MoveTo(static_cast<int>(x1), static_cast<int>(y1));
  dc.LineTo(static_cast<int>(x2), static_cast<int>(y2));
}

void CRoadProfileView::ProfileToWorld(int x, int y, double& station, double& elevation) const
{
  // The inverse of WorldToProfile, apart from its rounding to whole pixels: with scale 2 and
  // station 100 at pixel 400, x = 500 gives 100 / 2 + 100 = 150. The scale and the exaggeration
  // are divisors and must not be 0.
  const double scale = m_printing ? m_printScale : m_scale;
  const CPoint origin = m_printing ? m_printOrigin : m_originPixel;
  station = (x - origin.x) / scale + m_originStation;
  elevation = (origin.y - y) / (Exaggeration() * scale) + m_originElevation;
}

bool CRoadProfileView::ClipSegment(int width, int height, int& x1, int& y1, int& x2, int& y2)
{
  // Cohen-Sutherland clipping: each end gets a code of the sides it lies beyond. No bit in either
  // code means wholly inside, and a bit common to both means wholly beyond one side. y grows
  // downwards, so kAbove is y < 0.
  enum { kLeft = 1, kRight = 2, kBelow = 4, kAbove = 8 };
  auto code = [&](int x, int y) {
    int c = 0;
    if (y < 0)
      c |= kAbove;
    else if (y > height)
      c |= kBelow;
    if (x > width)
      c |= kRight;
    else if (x < 0)
      c |= kLeft;
    return c;
  };
  int c1 = code(x1, y1), c2 = code(x2, y2);
  // Each pass moves one outside end onto one border. The ends are cut back to whole pixels each
  // time, so the number of passes is bounded and does not rely on the codes reaching zero.
  for (int pass = 0; pass < 8; ++pass) {
    if (!(c1 | c2))
      return true;
    if (c1 & c2)
      return false;
    // For a window 200 wide and 100 high, the line (-100, 0) to (100, 100) has its first end to
    // the left; it moves to x = 0, y = 0 + 100 * 100 / 200 = 50, and the next pass accepts it.
    const int out = c1 ? c1 : c2;
    double x = 0, y = 0;
    const double dx = x2 - x1, dy = y2 - y1;
    // The divisions are sound because the two codes share no bit here: if one end is above, the
    // other is not, so dy is not 0. The same holds for dx at the left and right sides.
    if (out & kAbove) {
      y = 0;
      x = x1 + dx * (0 - y1) / dy;
    } else if (out & kBelow) {
      y = height;
      x = x1 + dx * (height - y1) / dy;
    } else if (out & kRight) {
      x = width;
      y = y1 + dy * (width - x1) / dx;
    } else {
      x = 0;
      y = y1 + dy * (0 - x1) / dx;
    }
    // This tells the ends apart reliably: equal codes that are not zero were rejected above, and a
    // zero c1 cannot equal out.
    if (out == c1) {
      x1 = static_cast<int>(x);
      y1 = static_cast<int>(y);
      c1 = code(x1, y1);
    } else {
      x2 = static_cast<int>(x);
      y2 = static_cast<int>(y);
      c2 = code(x2, y2);
    }
  }
  return !(c1 | c2);
}

bool CRoadProfileView::ClipProfileSegment(int& x1, int& y1, int& x2, int& y2) const
{
  const CSize size = m_printing ? m_printSize : m_clientSize;
  return ClipSegment(size.cx, size.cy, x1, y1, x2, y2);
}

// Sets the world point shown at the origin pixel together with the scale. The scale goes to the
// page or to the screen according to the current mode, while the world origin is shared by both.
void CRoadProfileView::SetProfileView(double station, double elevation, double scale)
{
  m_originStation = station;
  m_originElevation = elevation;
  if (m_printing)
    m_printScale = scale;
  else
    m_scale = scale;
  Repaint();
}

void CRoadProfileView::Repaint()
{
  // Without a window there is nothing to invalidate, so the view's state can be changed before the
  // window exists. The background is not erased, since painting covers it.
  if (GetSafeHwnd())
    InvalidateRect(nullptr, FALSE);
}

double CRoadProfileView::WheelScale(double scale, short delta)
{
  // The factor is multiplied by the number of notches and not raised to a power: 240 gives 2.2
  // times the scale, -240 gives 0.45 times. A delta of 60 is less than a notch and keeps the
  // scale. One notch in and one out give 1.1 * 0.9 = 0.99, so the old scale does not come back
  // exactly.
  const int notches = std::abs(static_cast<int>(delta)) / 120;
  if (notches == 0)
    return scale;
  return delta > 0 ? scale * 1.1 * notches : scale * 0.9 / notches;
}

int CRoadProfileView::ScaleBarDecimals(double metres)
{
  // The limits themselves belong to the finer side: 10 is shown with one decimal and 1 with two.
  return metres > 10 ? 0 : metres > 1 ? 1 : 2;
}

// ----- Zoom extents -------------------------------------------------------------------------------

void CRoadProfileView::OnZoomExtents()
{
  // Fits the whole road into the window and leaves free room above it. The height range comes from
  // the PVI elevations, not from the sampled curve, so this works before any samples are built.
  CGeoRoad* road = CurrentRoad();
  if (!road || road->NumberVerticalElements() == 0) {
    m_scale = 100;
    m_originStation = m_originElevation = 0;
    Repaint();
    return;
  }
  const double start = road->StartStationVertical(), end = road->EndStationVertical();
  double low = road->NthPVIElevation(0), high = low;
  for (int n = 1; n < road->NumberVerticalElements(); ++n) {
    low = std::min(low, road->NthPVIElevation(n));
    high = std::max(high, road->NthPVIElevation(n));
  }
  m_originStation = (start + end) / 2;
  const double middle = (low + high) / 2;
  m_originElevation = middle;
  // A profile under 1 in both directions would give a huge scale, so a fixed one is used.
  if (std::fabs(high - low) < 1 && std::fabs(end - start) < 1) {
    m_scale = 100;
    Repaint();
    return;
  }
  int pixelsPerInch = 96;
  if (GetSafeHwnd()) {
    CClientDC dc(this);
    pixelsPerInch = dc.GetDeviceCaps(LOGPIXELSY);
  }
  // Two inches of the window height are kept free, but only when the window is at least three
  // inches high. At 96 pixels an inch, a height of 600 leaves 408, while a height of 250 is used
  // in full. That also keeps the usable height from going negative.
  const int reserve = 2 * pixelsPerInch;
  const int height = m_clientSize.cy, width = m_clientSize.cx;
  const double usable = 1.5 * reserve > height ? height : height - reserve;
  const double exaggeration = Exaggeration();
  // A level profile or one of no length is fitted by its other direction alone.
  const double r1 = high > low ? usable / (exaggeration * (high - low)) : HUGE_VAL;
  const double r2 = end != start ? width / std::fabs(end - start) : HUGE_VAL;
  // The tighter direction decides, with 5 percent to spare. With 408 usable pixels, exaggeration
  // 10 and a height range of 10, r1 is 4.08; 800 pixels for 400 of length give r2 = 2, so the
  // scale is 1.9.
  double scale = 0.95 * std::min(r1, r2);
  // A window that has no size yet gives a scale of 0, which the mapping could not divide by.
  if (!std::isfinite(scale) || scale <= 0)
    scale = 100;
  m_scale = scale;
  // Moves the view up so that the free room lies above the profile. The inner bracket is the
  // elevation at the window's bottom edge while the middle is centred; the shift takes up 95
  // percent of the gap between it and the lowest PVI. In the example above, with a height of 600,
  // the gap is 15.79 - 5 = 10.79, the shift 10.25, and the lowest PVI ends about 10 pixels above
  // the bottom.
  m_originElevation = middle + 0.95 * (low - (middle + (m_originPixel.y - height) / (exaggeration * scale)));
  Repaint();
}

// ----- Rendering ----------------------------------------------------------------------------------

void CRoadProfileView::RenderProfile()
{
  // Draws the background, design line, tangents, transition points and scale bar in that order, so
  // later parts lie on top. It reads the samples, labels and iterator left by OnUpdate, which must
  // all belong to the current road. Without a status font or a device context it draws nothing.
  CFont* statusFont = velmora::views::MessageBarFont();
  CDC* dc = Target();
  if (!statusFont || !dc || !dc->GetSafeHdc())
    return;
  CGeoRoad* road = CurrentRoad();
  const COLORREF fore = m_printing ? RGB(0, 0, 0) : _complementarycolor(m_backColor);
  dc->FillSolidRect(m_printing ? &m_printRect : &m_clientRect, m_printing ? RGB(255, 255, 255) : m_backColor);

  // The design line through the samples.
  {
    CPen pen(PS_SOLID, 1, kDesignLineColour);
    CPen* old = dc->SelectObject(&pen);
    double previous = 0;
    for (size_t i = 0; i < m_sampleStations.size(); ++i) {
      // Elevations are evaluated at each render and not stored with the samples. The previous one
      // is carried over, so each station is asked for once.
      const double elevation = DesignElevation(m_iterator, m_sampleStations[i]);
      if (i > 0)
        DrawProfileSegment(*dc, m_sampleStations[i - 1], previous, m_sampleStations[i], elevation);
      previous = elevation;
    }
    // The pen is a local object and has to be out of the DC before it is destroyed; the same holds
    // for the pens further down.
    dc->SelectObject(old);
  }

  const std::uint32_t flags = DisplayFlags();
  if (road && (flags & kDrawTangents)) {
    CPen pen(PS_SOLID, 1, fore);
    CPen* old = dc->SelectObject(&pen);
    auto segment = [&](double s1, double e1, double s2, double e2) {
      DrawProfileSegment(*dc, s1, e1, s2, e2);
    };
    for (int n = 0; n < road->NumberVerticalElements(); ++n) {
      const georoad_VertElementType type = road->NthVerticalType(static_cast<unsigned>(n));
      if (type != georoad_VertSymParabola && type != georoad_VertCircular)
        continue;
      double pviS = kUnset, pviE = kUnset, startE = kUnset, gIn = kUnset, gOut = kUnset, startS = kUnset,
             endS = kUnset, length = kUnset;
      if (!road->GetNthVertical(static_cast<unsigned>(n), type, pviS, pviE, startE, gIn, gOut, startS, endS,
                                length))
        continue;
      if (startE == kUnset)
        startE = DesignElevation(m_iterator, startS);
      // The two tangents of a curve run from its start to the PVI and from there to its end. The
      // second is left out when the end station is unknown.
      segment(startS, startE, pviS, pviE);
      if (endS != kUnset)
        segment(pviS, pviE, endS, DesignElevation(m_iterator, endS));
    }
    dc->SelectObject(old);
  }

  if (flags & kDrawTransitionPoints) {
    LOGFONT lf{};
    statusFont->GetLogFont(&lf);
    lf = velmora::views::ProfileLabelFont(lf, 900, *dc);
    // The member font is made anew for each render, because its size depends on the DC drawn to.
    // The old one can be deleted because the previous render selected it out again.
    m_labelFont.DeleteObject();
    m_labelFont.CreateFontIndirect(&lf);
    CFont* oldFont = dc->SelectObject(&m_labelFont);
    const COLORREF oldColour = dc->SetTextColor(fore);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    for (const ProfileLabelPoint& label : m_labelPoints) {
      int x = 0, y = 0;
      // A point outside the window or page loses its label as well, even if part of the text would
      // have reached inside.
      if (!WorldToProfile(label.station, label.elevation, x, y))
        continue;
      // The printer gets a filled square of 30 pixels, as the 3 pixel screen mark would be hardly
      // visible at printer resolution. Both are centred on the point.
      if (m_printing)
        dc->FillSolidRect(x - 15, y - 15, 30, 30, RGB(0, 0, 0));
      else
        dc->BitBlt(x - 1, y - 1, 3, 3, &m_markDC, 0, 0, SRCCOPY);
      if (flags & kDrawTransitionLabels) {
        // The box only places the text; DT_NOCLIP lets it run beyond.
        CRect box(x - 5, y - 10, x + 100, y + 100);
        dc->DrawText(label.text, -1, &box, DT_NOCLIP);
      }
    }
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldColour);
    dc->SelectObject(oldFont);
  }

  if (m_showScaleBar) {
    if (m_printing) {
      DrawPrintScaleBars(dc);
      return;
    }
    CFont* oldFont = dc->SelectObject(statusFont);
    const COLORREF oldColour = dc->SetTextColor(fore);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    CPen pen(PS_SOLID, 1, fore);
    CPen* oldPen = dc->SelectObject(&pen);
    // Both bars are 100 pixels long. At scale 2 the horizontal one stands for 50; with
    // exaggeration 10 the vertical one stands for 50 / 10 = 5. The decimals are chosen from the
    // horizontal value and used for both.
    const double metres = 100 / m_scale;
    const int decimals = ScaleBarDecimals(metres);
    const int lines[][4] = {{10, 10, 10, 21}, {10, 15, 110, 15}, {110, 10, 110, 21},
                            {10, 50, 21, 50}, {15, 50, 15, 150}, {10, 150, 21, 150}};
    for (const auto& l : lines) {
      dc->MoveTo(l[0], l[1]);
      dc->LineTo(l[2], l[3]);
    }
    wchar_t text[64] = {};
    m_units->FormatHDistance(metres, decimals, text, 64);
    CRect across(10, 15, 110, 15);
    dc->DrawText(text, -1, &across, DT_CENTER | DT_NOCLIP);
    m_units->FormatHDistance(metres / Exaggeration(), decimals, text, 64);
    CRect up(20, 100, 80, 100);
    dc->DrawText(text, -1, &up, DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
    dc->SelectObject(oldPen);
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldColour);
    dc->SelectObject(oldFont);
  }
}

void CRoadProfileView::OnDraw(CDC* pDC)
{
  if (!pDC)
    return;
  // OnPrint stores the page's DC before this runs, which is how a preview page is recognised; a
  // raster printer is also recognised by its technology.
  if (m_printDC == pDC || pDC->GetDeviceCaps(TECHNOLOGY) == DT_RASPRINTER) {
    // One printed page.
    CPrintTitleBlock block(pDC);
    block.SetMargins(m_printMargin);
    block.GetMapRect(m_mapRect);
    int extentWidth = 0, extentHeight = 0;
    CPoint extentCentre;
    // This must come before BeginProfilePrinting. The extent is wanted in screen pixels, and once
    // m_printing is set the mapping gives page pixels.
    DesignExtentPixels(extentWidth, extentHeight, extentCentre);
    BeginProfilePrinting(pDC);
    block.GetTitleRect(m_titleRect);
    CRect map = m_mapRect;
    // The block's rectangles are converted from tenths of a millimetre to device pixels. In this
    // mode y grows upwards, so top and bottom can come out swapped, and the rectangles are
    // normalised afterwards.
    pDC->SetMapMode(MM_LOMETRIC);
    pDC->LPtoDP(&map);
    pDC->LPtoDP(&m_titleRect);
    pDC->LPtoDP(&m_mapRect);
    pDC->SetMapMode(MM_TEXT);
    map.NormalizeRect();
    m_titleRect.NormalizeRect();
    m_mapRect.NormalizeRect();
    TEXTMETRIC metrics{};
    pDC->GetTextMetrics(&metrics);
    // Adds height for the texts at the transition points, which the extent of the line alone does
    // not include.
    extentHeight += 3 * metrics.tmMaxCharWidth;
    // Keeps the profile and the white page fill inside the map area, as RenderProfile fills the
    // whole page rectangle.
    pDC->IntersectClipRect(&map);
    if (extentWidth > 0 && extentHeight > 0) {
      // The ratio is printer pixels per screen pixel. A map of 2000 x 1500 and an extent of 800 x
      // 300 give the smaller of 2.5 and 5, so the page scale is 2.5 times the screen scale.
      const double fit = std::min(static_cast<double>(map.Width()) / extentWidth,
                                  static_cast<double>(map.Height()) / extentHeight);
      m_printScale = fit * m_scale;
    } else {
      m_printScale = m_scale;
    }
    // The middle of the visible design goes to the middle of the map (the page's middle lies in
    // the title block's height, where a line drawn low on screen fell off the map).
    const double f = m_printScale / m_scale;
    // With f = 2.5 and the extent's centre 100 pixels right of the screen origin, the page origin
    // goes 250 pixels left of the map's centre, which puts the extent's centre on it.
    m_printOrigin = CPoint(map.CenterPoint().x - static_cast<int>((extentCentre.x - m_originPixel.x) * f),
                           map.CenterPoint().y - static_cast<int>((extentCentre.y - m_originPixel.y) * f));
    Repaint();
    RenderProfile();
    // The mode is switched off as soon as the profile is drawn, so that later screen paints and
    // mouse positions use the screen mapping again.
    m_printing = false;
    m_printDC = nullptr;
    // The title block lies outside the map, so the clip has to go before it is drawn.
    pDC->SelectClipRgn(nullptr);
    CString title = velmora::ResourceString(IDS_PROFILE_ROAD_NAME) + L": ";
    if (CGeoRoad* road = CurrentRoad())
      title += road->Name();
    velmora::views::PrintProfileTitleBlock(*pDC, block, GetDocument(), title);
    return;
  }
  if (!m_memDC.GetSafeHdc())
    return;
  // The screen picture is built in memory and copied in one go, so the window does not flicker.
  RenderProfile();
  pDC->BitBlt(0, 0, m_clientSize.cx, m_clientSize.cy, &m_memDC, 0, 0, SRCCOPY);
}

// ----- Printing -----------------------------------------------------------------------------------

void CRoadProfileView::BeginProfilePrinting(CDC* dc)
{
  // Switches the mapping to the page. The origin set here is the middle of the page; OnDraw then
  // replaces it, and the scale, with values fitted to the map.
  m_printing = true;
  m_printDC = dc;
  m_printSize = CSize(dc->GetDeviceCaps(HORZRES), dc->GetDeviceCaps(VERTRES));
  m_printOrigin = CPoint(m_printSize.cx / 2, m_printSize.cy / 2);
  m_printRect = CRect(0, 0, m_printSize.cx, m_printSize.cy);
}

void CRoadProfileView::DesignExtentPixels(int& width, int& height)
{
  CPoint centre;
  DesignExtentPixels(width, height, centre);
}

void CRoadProfileView::DesignExtentPixels(int& width, int& height, CPoint& centre)
{
  // Measures the box around the samples that are inside the window, together with its centre. The
  // starting values are reversed, so with no sample inside, the maximum stays below the minimum
  // and the fallback below applies.
  int minX = 65535, minY = 65535, maxX = -65535, maxY = -65535;
  bool outside = false;
  for (double station : m_sampleStations) {
    int x = 0, y = 0;
    if (!WorldToProfile(station, DesignElevation(m_iterator, station), x, y)) {
      outside = true;
      continue;
    }
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  centre = CPoint((minX + maxX) / 2, (minY + maxY) / 2);
  if (maxX <= minX || maxY <= minY) {
    // No sample inside, a single one, or a line level on screen: the whole window.
    width = m_clientSize.cx;
    height = m_clientSize.cy;
    centre = m_originPixel;
  } else if (outside) {
    // When the line runs off the window its visible part fills the map without a border. A line
    // wholly in view gets 5 percent on each side instead: 900 pixels count as 1000.
    width = maxX - minX;
    height = maxY - minY;
  } else {
    width = static_cast<int>((maxX - minX) / 0.9);
    height = static_cast<int>((maxY - minY) / 0.9);
  }
}

void CRoadProfileView::DrawPrintScaleBars(CDC* dc)
{
  if (!m_printing || !dc)
    return;
  CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
  CPen* oldPen = dc->SelectObject(&pen);
  // In this mode a unit is a hundredth of an inch and y grows upwards, so the bars are an inch
  // long on any printer and negative y goes down the page.
  const int oldMode = dc->SetMapMode(MM_LOENGLISH);
  POINT inch[2] = {{0, 0}, {100, 0}};
  dc->LPtoDP(inch, 2);
  POINT offset[2] = {{0, 0}, {25, -25}};
  dc->LPtoDP(offset, 2);
  // Every logical point below is converted the same way.
  auto device = [&](int x, int y) {
    // Subtracting the converted origin leaves a pure offset in device pixels, whatever origin the
    // DC has.
    POINT p[2] = {{0, 0}, {x, y}};
    dc->LPtoDP(p, 2);
    return CPoint(p[1].x - p[0].x, p[1].y - p[0].y);
  };
  const CPoint h1 = device(0, -10), h2 = device(0, -21), h3 = device(0, -15), h4 = device(100, -15),
               h5 = device(100, -10), h6 = device(100, -21);
  const CPoint v1 = device(0, 0), v2 = device(11, 0), v3 = device(5, 0), v4 = device(5, -100),
               v5 = device(0, -100), v6 = device(11, -100);
  const CPoint t1 = device(0, -21), t2 = device(100, -21), u1 = device(0, -40), u2 = device(100, -60);
  // All conversions have to be finished before this line, because from here on coordinates are
  // device pixels.
  dc->SetMapMode(MM_TEXT);
  const int length = std::abs(inch[1].x - inch[0].x);
  const int ox = offset[1].x - offset[0].x + m_mapRect.left;
  const int oy = offset[1].y - offset[0].y + m_mapRect.top;
  auto line = [&](CPoint a, CPoint b, int dx, int dy) {
    dc->MoveTo(a.x + dx, a.y + dy);
    dc->LineTo(b.x + dx, b.y + dy);
  };
  line(h1, h2, ox, oy);
  line(h3, h4, ox, oy);
  line(h5, h6, ox, oy);
  line(v1, v2, ox, 2 * oy);
  line(v3, v4, ox, 2 * oy);
  line(v5, v6, ox, 2 * oy);
  // An inch of the page expressed in world length: at 600 pixels an inch and a page scale of 12 it
  // stands for 50.
  const double metres = m_printScale > 0 ? length / m_printScale : 0;
  const int decimals = ScaleBarDecimals(metres);
  CFont font;
  // The font size is given in tenths of a point, hence the factor 10.
  font.CreatePointFont(10 * velmora::views::ProfileMapFontSize(), velmora::ResourceString(IDS_PLAN_FONT_FACE),
                       dc);
  CFont* oldFont = dc->SelectObject(&font);
  const int oldBk = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldColour = dc->SetTextColor(RGB(0, 0, 0));
  wchar_t text[64] = {};
  m_units->FormatHDistance(metres, decimals, text, 64);
  CRect across(t1.x + ox, t1.y + oy, t2.x + ox, t2.y + oy);
  dc->DrawText(text, -1, &across, DT_CENTER | DT_NOCLIP);
  m_units->FormatHDistance(metres / Exaggeration(), decimals, text, 64);
  CRect up(u1.x + ox, u1.y + 2 * oy, u2.x + ox, u2.y + 2 * oy);
  dc->DrawText(text, -1, &up, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
  dc->SetTextColor(oldColour);
  dc->SetBkMode(oldBk);
  // The font and the pen are local, so both are taken out of the DC before the function ends.
  dc->SelectObject(oldFont);
  dc->SetMapMode(oldMode);
  dc->SelectObject(oldPen);
}

BOOL CRoadProfileView::OnPreparePrinting(CPrintInfo* pInfo)
{
  // The profile fits one sheet.
  pInfo->SetMaxPage(1);
  const BOOL ok = DoPreparePrinting(pInfo);
  if (!ok && pInfo->m_bPreview)
    AfxMessageBox(velmora::ResourceString(IDS_PV_PRINTER_SETUP_PROBLEM), MB_ICONEXCLAMATION);
  return ok;
}

void CRoadProfileView::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
  // A preview page is drawn on a screen DC: the page is marked by its DC.
  m_printDC = pDC;
  // The base class calls OnDraw with this DC. Clearing the two members afterwards covers the case
  // where OnDraw returned without doing so.
  CView::OnPrint(pDC, pInfo);
  m_printDC = nullptr;
  m_printing = false;
}

void CRoadProfileView::OnEndPrinting(CDC* pDC, CPrintInfo* pInfo)
{
  if (m_printing)
    m_printScale = m_scale;
  Repaint();
  CView::OnEndPrinting(pDC, pInfo);
}

// ----- Life cycle ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CRoadProfileView, CView)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_DESTROY()
ON_WM_ERASEBKGND()
ON_WM_SETCURSOR()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_MBUTTONDOWN()
ON_WM_MBUTTONUP()
ON_WM_MOUSEWHEEL()
ON_COMMAND(ID_ZOOM_EXTENTS, &CRoadProfileView::OnZoomExtentsCommand)
ON_COMMAND(ID_PAN, &CRoadProfileView::OnPanMode)
ON_UPDATE_COMMAND_UI(ID_PAN, &CRoadProfileView::OnUpdatePanMode)
ON_COMMAND(ID_SELECT, &CRoadProfileView::OnSelectMode)
ON_UPDATE_COMMAND_UI(ID_SELECT, &CRoadProfileView::OnUpdateSelectMode)
ON_COMMAND(ID_MENU_ZOOM_IN, &CRoadProfileView::OnZoomIn)
ON_COMMAND(ID_ZOOM_IN, &CRoadProfileView::OnZoomIn)
ON_UPDATE_COMMAND_UI(ID_ZOOM_IN, &CRoadProfileView::OnUpdateAlwaysEnabled)
ON_COMMAND(ID_MENU_ZOOM_OUT, &CRoadProfileView::OnZoomOut)
ON_COMMAND(ID_ZOOM_OUT, &CRoadProfileView::OnZoomOut)
ON_UPDATE_COMMAND_UI(ID_ZOOM_OUT, &CRoadProfileView::OnUpdateAlwaysEnabled)
ON_COMMAND(ID_MENU_SCALE_BAR, &CRoadProfileView::OnScaleBar)
ON_UPDATE_COMMAND_UI(ID_MENU_SCALE_BAR, &CRoadProfileView::OnUpdateScaleBar)
ON_UPDATE_COMMAND_UI_RANGE(ID_INDICATOR_VIEW_1, ID_INDICATOR_VIEW_4, &CRoadProfileView::OnUpdatePane)
ON_COMMAND(ID_FILE_PRINT, &CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_DIRECT, &CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, &CView::OnFilePrintPreview)
END_MESSAGE_MAP()

int CRoadProfileView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
  if (CView::OnCreate(lpCreateStruct) == -1)
    return -1;
  CClientDC window(this);
  // The memory DC gets a bitmap of the window's size only in OnSize; the mark's bitmap has a fixed
  // size and is made here once.
  m_memDC.CreateCompatibleDC(&window);
  m_markDC.CreateCompatibleDC(&window);
  // The point mark: black 3 x 3 with a white disc.
  m_markBitmap.CreateCompatibleBitmap(&window, 3, 3);
  // The DC's original bitmap is kept so that it can be put back when the DC is released.
  m_markOld = ::SelectObject(m_markDC.GetSafeHdc(), m_markBitmap.GetSafeHandle());
  m_markDC.FillSolidRect(0, 0, 3, 3, RGB(0, 0, 0));
  CPen white(PS_SOLID, 1, RGB(255, 255, 255));
  CBrush fill(RGB(255, 255, 255));
  CPen* oldPen = m_markDC.SelectObject(&white);
  CBrush* oldBrush = m_markDC.SelectObject(&fill);
  m_markDC.Ellipse(0, 0, 3, 3);
  m_markDC.SelectObject(oldBrush);
  m_markDC.SelectObject(oldPen);
  return 0;
}

void CRoadProfileView::OnSize(UINT nType, int cx, int cy)
{
  CView::OnSize(nType, cx, cy);
  // The world origin is unchanged and its pixel moves to the new centre, so the point in the
  // middle of the window stays there on resizing.
  m_originPixel = CPoint(cx / 2, cy / 2);
  m_clientSize = CSize(cx, cy);
  m_clientRect = CRect(0, 0, cx, cy);
  velmora::views::ResizeMemoryBitmap(*this, m_memDC, m_memBitmap, m_memOld, cx, cy);
  // A minimised window has no size and needs no repaint. The scale of the current mode is passed,
  // so it is stored back unchanged.
  if (cx != 0 && cy != 0)
    SetProfileView(m_originStation, m_originElevation, m_printing ? m_printScale : m_scale);
}

void CRoadProfileView::OnDestroy()
{
  CView::OnDestroy();
  // The DCs are released before their bitmaps are deleted, because GDI does not delete a bitmap
  // that is still selected into a DC.
  velmora::views::ReleaseMemoryDC(m_memDC, m_memOld);
  velmora::views::ReleaseMemoryDC(m_markDC, m_markOld);
  m_memBitmap.DeleteObject();
  m_markBitmap.DeleteObject();
  m_labelFont.DeleteObject();
}

BOOL CRoadProfileView::OnEraseBkgnd(CDC*)
{
  return TRUE; // the paint covers the whole window
}

BOOL CRoadProfileView::OnSetCursor(CWnd*, UINT, UINT)
{
  velmora::views::SetProfileCursor(m_cursorMode == 0);
  // TRUE ends the handling of the message, so the window class cursor does not replace the one
  // just set.
  return TRUE;
}

void CRoadProfileView::OnInitialUpdate()
{
  // The view is fitted first; the base class then calls OnUpdate, which builds the samples. The
  // order works because the fit reads the road directly.
  OnZoomExtents();
  CView::OnInitialUpdate();
}

void CRoadProfileView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView)
{
  if (bActivate)
    if (CQJ3Doc* doc = GetDocument())
      doc->UpdateTarvelloConnection();
  CView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

void CRoadProfileView::OnUpdate(CView*, LPARAM, CObject*)
{
  // Hints are ignored, so every document update rebuilds everything. Samples and iterator must be
  // renewed together, since rendering evaluates the sample stations on the iterator's road.
  BuildProfileSamples();
  m_iterator.Set(CurrentRoad());
  if (m_printing)
    m_printScale = m_scale;
  Repaint();
}

// ----- Pan and zoom -------------------------------------------------------------------------------

void CRoadProfileView::OnMouseMove(UINT nFlags, CPoint point)
{
  // The cursor's world position is kept in every mode, because the status panes read it.
  ProfileToWorld(point.x, point.y, m_cursorStation, m_cursorElevation);
  if (m_cursorMode == 0) {
    if ((nFlags & (MK_LBUTTON | MK_MBUTTON)) && m_anchorStation != kUnset && m_anchorElevation != kUnset) {
      // Moves the origin so that the world point grabbed at the press stays under the cursor. With
      // scale 2, origin 100 and anchor 150, a drag of 20 pixels to the right puts the cursor at
      // 160 and the origin at 90, and station 150 is then drawn 20 pixels further right. The
      // anchor is a world position and need not be updated during the drag.
      const double station = m_originStation - (m_cursorStation - m_anchorStation);
      const double elevation = m_originElevation - (m_cursorElevation - m_anchorElevation);
      SetProfileView(station, elevation, m_scale);
    }
  } else if (nFlags & MK_LBUTTON) {
    Repaint();
  }
  CView::OnMouseMove(nFlags, point);
}

void CRoadProfileView::OnLButtonDown(UINT nFlags, CPoint point)
{
  // The anchor matters only for panning, so in select mode a press leaves it alone.
  if (m_cursorMode == 0)
    ProfileToWorld(point.x, point.y, m_anchorStation, m_anchorElevation);
  CView::OnLButtonDown(nFlags, point);
}

void CRoadProfileView::OnMButtonDown(UINT nFlags, CPoint point)
{
  ProfileToWorld(point.x, point.y, m_anchorStation, m_anchorElevation);
  // The middle button pans whatever the mode is. The mode is saved before it is overwritten, and
  // releasing the button brings it back.
  m_savedCursorMode = m_cursorMode;
  m_cursorMode = 0;
  CView::OnMButtonDown(nFlags, point);
}

void CRoadProfileView::OnMButtonUp(UINT nFlags, CPoint point)
{
  m_cursorMode = m_savedCursorMode;
  CView::OnMButtonUp(nFlags, point);
}

BOOL CRoadProfileView::OnMouseWheel(UINT, short zDelta, CPoint)
{
  const double scale = WheelScale(m_scale, zDelta);
  if (scale == m_scale)
    return TRUE;
  // The world point at the window centre stays there.
  double station = 0, elevation = 0;
  // The origin pixel is the window centre, so this returns the current origin, and the wheel zooms
  // about the centre and not about the cursor.
  ProfileToWorld(m_originPixel.x, m_originPixel.y, station, elevation);
  SetProfileView(station, elevation, scale);
  return TRUE;
}

void CRoadProfileView::OnZoomExtentsCommand()
{
  OnZoomExtents();
}

void CRoadProfileView::OnPanMode()
{
  m_cursorMode = 0;
}

void CRoadProfileView::OnUpdatePanMode(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(TRUE);
  pCmdUI->SetCheck(m_cursorMode == 0);
}

void CRoadProfileView::OnSelectMode()
{
  m_cursorMode = 1;
}

void CRoadProfileView::OnUpdateSelectMode(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(TRUE);
  pCmdUI->SetCheck(m_cursorMode == 1);
}

void CRoadProfileView::OnZoomIn()
{
  // The mapping measures from the origin pixel, so changing the scale alone keeps the centre in
  // place. Doubling and halving undo each other exactly, unlike the wheel's steps.
  m_scale *= 2;
  Repaint();
}

void CRoadProfileView::OnZoomOut()
{
  m_scale *= 0.5;
  Repaint();
}

void CRoadProfileView::OnUpdateAlwaysEnabled(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(TRUE);
}

void CRoadProfileView::OnScaleBar()
{
  // The new state is written to the registry when the view is destroyed.
  m_showScaleBar = !m_showScaleBar;
  Repaint();
}

void CRoadProfileView::OnUpdateScaleBar(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(TRUE);
  pCmdUI->SetCheck(m_showScaleBar ? 1 : 0);
}

void CRoadProfileView::OnUpdatePane(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(TRUE);
  wchar_t value[64] = {};
  CString text;
  double elevation = kUnset, grade = kUnset;
  // The panes show the design line at the cursor's station, not the height of the cursor itself.
  // Without a road in the iterator both values stay kUnset and go to the formatter like that. The
  // fourth pane needs neither and gets an empty text.
  if (pCmdUI->m_nID != ID_INDICATOR_VIEW_4 && m_iterator.Surface())
    m_iterator.VerticalCurveDeltas(m_cursorStation, elevation, grade);
  switch (pCmdUI->m_nID) {
  case ID_INDICATOR_VIEW_1: {
    m_units->FormatVDistance(elevation, 3, value, 64);
    // The label follows the coordinate naming of the unit system, Z for XYZ and elevation
    // otherwise.
    const UINT label = m_units->Coords() == coords_XYZ ? IDS_PROFILE_Z_LABEL : IDS_PROFILE_ELEV_LABEL;
    text.Format(L"%s %s", static_cast<LPCWSTR>(velmora::ResourceString(label)), value);
    break;
  }
  case ID_INDICATOR_VIEW_2:
    m_units->FormatStationing(m_cursorStation, m_units->HDistPrecision(), value, 64);
    text.Format(L"Sta %s", value);
    break;
  case ID_INDICATOR_VIEW_3:
    m_units->FormatGrade(grade, 3, value, 64);
    text.Format(L"Grade %s", value);
    break;
  default:
    break;
  }
  pCmdUI->SetText(text);
}

// ----- The table window's pane --------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CProfileView, CRoadProfileView)
ON_UPDATE_COMMAND_UI(kCmdDeleteRecord, &CProfileView::OnUpdateNeedsVerticalElements)
ON_UPDATE_COMMAND_UI(kCmdInsertElement, &CProfileView::OnUpdateNeedsVerticalElements)
END_MESSAGE_MAP()

void CProfileView::OnUpdateNeedsVerticalElements(CCmdUI* pCmdUI)
{
  CQJ3Doc* doc = GetDocument();
  CGeoRoad* road = doc && doc->Project() ? doc->Project()->CurrentAlignment() : nullptr;
  // Both commands stay disabled without a document, a project, a current road or a vertical
  // element. Other messages go on to the base view's map.
  pCmdUI->Enable(road && road->NumberVerticalElements() > 0);
}
