#include "pemvis/GPSButtonFamily.h"

#include "pemrin/ControlFonts.h"
#include "pemrin/QuantityUnits.h"
#include "pemvis/GPSButtonStrings.h"
#include "pemvis/PemvisStrings.h"
#include "zentha/DrawingHelpers.h"

#include <cmath>

namespace {

// Widths of the site-icon column at the right edge.
constexpr int kNarrowSiteColumn = 30;
constexpr int kWideSiteColumn = 60;

CString Unknown()
{
  return L"?";
}

} // namespace

// ----- Autonomous ---------------------------------------------------------------------------------

CAutonomousGPSElevationControlButton::CAutonomousGPSElevationControlButton(CRedUruvoformation* transformation,
                                                                           CWnd* parent, UINT id)
    : CGPSElevationControlButton(transformation, parent, id)
{
}

void CAutonomousGPSElevationControlButton::Update()
{
  SetReceiverIcon(m_largePictures ? IDB_GPS_RECEIVER_LARGE : IDB_GPS_RECEIVER_SMALL);
  RequestRender();
}

void CAutonomousGPSElevationControlButton::DrawWarning(CDC& dc, const CString& text, const GPSButtonState& s)
{
  CRect box(15, 0, Rect().Width() - 2, Rect().Height());
  dc.DrawText(text, &box, s.wide ? DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOCLIP : DT_WORDBREAK);
}

void CAutonomousGPSElevationControlButton::DrawNormalPicture(CDC& dc, const GPSButtonState& s,
                                                             const SensorButtonState& base, DWORD now)
{
  DrawFamilyPicture(dc, s, base, now, kNarrowSiteColumn, false);
}

void CAutonomousGPSElevationControlButton::DrawValues(CDC& dc, const GPSButtonState& s, int x)
{
  // The arrow needs a valid cut and no warning; no slope offset.
  const bool arrow = s.CutValid() && !m_warning.on;
  DrawSetCutValues(dc, s, x, arrow, arrow, false);
}

// ----- DGPS ---------------------------------------------------------------------------------------

CDGPSElevationControlButton::CDGPSElevationControlButton(CRedUruvoformation* transformation, CWnd* parent,
                                                         UINT id)
    : CGPSElevationControlButton(transformation, parent, id)
{
}

void CDGPSElevationControlButton::DrawBadge(CDC& dc, const GPSButtonState& s, const SensorButtonState& base)
{
  if (s.large)
    DrawAutoBadge(dc, SensorAutoBadgeFor(base, false));
}

void CDGPSElevationControlButton::DrawNormalPicture(CDC& dc, const GPSButtonState& s,
                                                    const SensorButtonState& base, DWORD now)
{
  DrawFamilyPicture(dc, s, base, now, kWideSiteColumn, true);
}

void CDGPSElevationControlButton::DrawValues(CDC& dc, const GPSButtonState& s, int x)
{
  // The arrows follow the blade system's readiness, not its body unit's.
  const bool arrow = s.CutValid() && !m_warning.on && s.razorivReady;
  DrawSetCutValues(dc, s, x, arrow, arrow, true);
}

// ----- Drill and snow groomer: the gradient face --------------------------------------------------

CGradientGPSButton::CGradientGPSButton(CRedUruvoformation* transformation, CWnd* parent, UINT id)
    : CGPSElevationControlButton(transformation, parent, id)
{
  m_valueFont.CreatePointFont(240, _V21DefaultFont());
  m_whitePen.CreatePen(PS_SOLID, 7, RGB(255, 255, 255));
  m_hollowBrush.CreateStockObject(HOLLOW_BRUSH);
}

CGradientGPSButton::~CGradientGPSButton()
{
  m_valueFont.DeleteObject();
  m_whitePen.DeleteObject();
}

void CGradientGPSButton::DrawFace(CDC& dc, const GPSButtonState&, COLORREF colour)
{
  dc.SetTextColor(RGB(255, 255, 255));
  dc.SelectObject(&m_whitePen);
  dc.SelectObject(&m_hollowBrush);
  _gradientfill(dc.GetSafeHdc(), 0, 0, Rect().Width() - 2, Rect().Height() - 2, Radius(), BackgroundColor(),
                colour, 4.0f, 1);
}

void CGradientGPSButton::DrawWarning(CDC& dc, const CString& text, const GPSButtonState& s)
{
  CRect box(15, 0, Rect().Width() - 2, Rect().Height() - 2);
  if (s.wide) {
    dc.DrawText(text, &box, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOCLIP);
    return;
  }
  // Word-wrapped and centred vertically: measure the wrapped block, then place it.
  CRect measured = box;
  dc.DrawText(text, &measured, DT_WORDBREAK | DT_CALCRECT);
  const int top = box.top + (box.Height() - measured.Height()) / 2;
  CRect placed(box.left, top, box.right, top + measured.Height());
  dc.DrawText(text, &placed, DT_WORDBREAK);
}

void CGradientGPSButton::DrawNormalPicture(CDC& dc, const GPSButtonState& s, const SensorButtonState& base,
                                           DWORD now)
{
  DrawFamilyPicture(dc, s, base, now, kWideSiteColumn, true);
}

int CGradientGPSButton::DrawValuePicture(CDC& dc, UINT id, int x, int y)
{
  if (!HasPicture(id))
    return 0;
  DrawPictureAt(dc, id, x, y, V21_TRANSPARENT_COLOR);
  return PictureSizeOf(id).cx;
}

// ----- Drill --------------------------------------------------------------------------------------

CDrillGPSButton::CDrillGPSButton(CRedUruvoformation* transformation, CWnd* parent, UINT id)
    : CGradientGPSButton(transformation, parent, id)
{
  LoadPicture(IDB_DRILL_INCLINATION);
  LoadPicture(IDB_DRILL_AZIMUTH);
}

void CDrillGPSButton::DrawValues(CDC& dc, const GPSButtonState& s, int x)
{
  const CQuantityUnits& units = *CQuantityUnits::Instance();
  const int w = Rect().Width();
  const int h = Rect().Height();
  const CString cut = GPSCutText(Kind(), units, s, m_warning.on);
  CFont* old = dc.GetCurrentFont();
  if (!s.wide) {
    dc.SelectObject(&m_statusFont);
    if (s.CutValid())
      DrawArrow(dc, s.cut, x, h / 2);
    x += ArrowWidth();
    DrawValue(dc, cut, x, h / 2, w, h);
    dc.SelectObject(old);
    return;
  }
  wchar_t buffer[33] = {};
  const CString inclination = s.inclination == GEO_UNSET
                                  ? Unknown()
                                  : CString(units.FormatDegreesGrade(s.inclination, 1, buffer, 33));
  const CString azimuth =
      s.azimuth == GEO_UNSET ? Unknown() : CString(units.FormatBearing(s.azimuth, buffer, 33, 1));
  dc.SelectObject(&m_valueFont);
  // The inclination picture above the azimuth picture; the layout moves by the lower one's width.
  DrawValuePicture(dc, IDB_DRILL_INCLINATION, x, 0);
  x += DrawValuePicture(dc, IDB_DRILL_AZIMUTH, x, h / 2);
  DrawValue(dc, inclination, x, 0, w, h / 2);
  DrawValue(dc, azimuth, x, h / 2, w, h);
  x = w / 2;
  CString depth;
  depth.Format(L"%c = %s", L'\u03A3',
               units.FormatVDistance(s.customValue0, units.HDistPrecision(), buffer, 33));
  DrawValue(dc, depth, x + 10, h / 2, w / 2, h);
  dc.SelectObject(&m_largeFont);
  const int arrowRows = static_cast<int>(h * 0.66);
  if (HasPicture(m_upArrow)) {
    if (s.CutValid())
      DrawPictureBottom(dc, s.cut >= 0 ? m_upArrow : m_downArrow, x, 0, arrowRows, V21_TRANSPARENT_COLOR);
    x += ArrowWidth();
  }
  DrawValue(dc, cut, x, 0, w, arrowRows - 4);
  dc.SelectObject(old);
}

// ----- Dump truck ---------------------------------------------------------------------------------

CDumptruckNMEAButton::CDumptruckNMEAButton(CRedUruvoformation* transformation, CWnd* parent, UINT id)
    : CAutonomousGPSElevationControlButton(transformation, parent, id)
{
}

void CDumptruckNMEAButton::DrawWarning(CDC& dc, const CString& text, const GPSButtonState& s)
{
  CRect box(2, 0, Rect().Width() - 2, Rect().Height());
  dc.DrawText(text, &box,
              s.wide ? DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOCLIP : DT_LEFT | DT_TOP | DT_NOCLIP);
}

void CDumptruckNMEAButton::DrawValues(CDC& dc, const GPSButtonState& s, int x)
{
  const CQuantityUnits& units = *CQuantityUnits::Instance();
  const bool warning = m_warning.on;
  const CString haul = GPSHaulText(PemvisString(IDS_GPS_HAUL_LABEL), s.haulCount);
  if (s.wide) {
    DrawWideValues(dc, s, x, haul, GPSCutText(Kind(), units, s, warning), s.CutValid() && !warning);
    return;
  }
  // Only where the haul text has room beside the receiver icon.
  if (Rect().Width() - x - 30 > 2 * PictureSizeOf(m_renderIcon).cx) {
    CFont* old = dc.SelectObject(&m_statusFont);
    DrawValue(dc, haul, x, 0, Rect().Width(), Rect().Height());
    dc.SelectObject(old);
  }
}

// ----- Snow groomer -------------------------------------------------------------------------------

CSnowGroomerGPSButton::CSnowGroomerGPSButton(CRedUruvoformation* transformation, CWnd* parent, UINT id)
    : CGradientGPSButton(transformation, parent, id)
{
  for (UINT picture : {IDB_SNOWGROOMER_TILT_TOP, IDB_SNOWGROOMER_TILT_BOTTOM, IDB_SNOWGROOMER_CUT,
                       IDB_SNOWGROOMER_SECOND_CUT})
    LoadPicture(picture);
}

void CSnowGroomerGPSButton::UpdateHeadingInitialising(bool initialising)
{
  m_stateLock.Lock();
  m_gps.headingInitialising = initialising;
  m_stateLock.Unlock();
}

void CSnowGroomerGPSButton::DrawBadge(CDC& dc, const GPSButtonState& s, const SensorButtonState& base)
{
  if (s.large)
    DrawAutoBadge(dc, SensorAutoBadgeFor(base, false));
}

void CSnowGroomerGPSButton::DrawValues(CDC& dc, const GPSButtonState& s, int x)
{
  const CQuantityUnits& units = *CQuantityUnits::Instance();
  const int w = Rect().Width();
  const int h = Rect().Height();
  const bool warning = m_warning.on;
  const CString cut = GPSCutText(Kind(), units, s, warning);
  CFont* old = dc.GetCurrentFont();
  if (!s.wide) {
    dc.SelectObject(&m_statusFont);
    if (HasPicture(m_upArrow)) {
      if (s.CutValid())
        DrawArrow(dc, s.cut, x, h / 2);
      x += ArrowWidth();
    }
    DrawValue(dc, cut, x, h / 2, w, h);
    dc.SelectObject(old);
    return;
  }
  const bool second = s.customValue0 != GEO_UNSET;
  x += 10;
  if (!second) {
    wchar_t buffer[80] = {};
    const CString a =
        s.inclination == GEO_UNSET ? Unknown() : CString(units.FormatGrade(-s.inclination, 1, buffer, -1));
    const CString b =
        s.thirdAttitude == GEO_UNSET ? Unknown() : CString(units.FormatGrade(s.thirdAttitude, 1, buffer, -1));
    dc.SelectObject(&m_valueFont);
    DrawValuePicture(dc, IDB_SNOWGROOMER_TILT_TOP, x, 0);
    x += DrawValuePicture(dc, IDB_SNOWGROOMER_TILT_BOTTOM, x, h / 2);
    DrawValue(dc, a, x, 0, w, h / 2);
    DrawValue(dc, b, x, h / 2, w, h);
  }
  dc.SelectObject(&m_largeFont);
  if (second) {
    GPSButtonState d = s;
    d.cut = s.customValue0;
    x += DrawValuePicture(dc, IDB_SNOWGROOMER_SECOND_CUT, x,
                          (h - PictureSizeOf(IDB_SNOWGROOMER_SECOND_CUT).cy) / 2);
    DrawValue(dc, GPSCutText(Kind(), units, d, warning), x, 0, w, h);
    x = w / 2 + 35;
  } else {
    x = w / 2 + 20;
  }
  x += DrawValuePicture(dc, IDB_SNOWGROOMER_CUT, x, (h - PictureSizeOf(IDB_SNOWGROOMER_CUT).cy) / 2);
  DrawValue(dc, cut, x, 0, w, h);
  dc.SelectObject(old);
}

// ----- Precision GNSS -----------------------------------------------------------------------------

CpzGPSElevationControlButton::CpzGPSElevationControlButton(CRedUruvoformation* transformation, CWnd* parent,
                                                           UINT id)
    : CGPSElevationControlButton(transformation, parent, id)
{
  const bool large = m_largePictures;
  LoadPicture(SelectPzGPSIcon(large, true, false, false, 0));
  LoadPicture(SelectPzGPSIcon(large, false, false, false, 0));
  LoadPicture(SelectPzGPSIcon(large, false, true, false, 0));
  for (int tx = 1; tx <= 4; ++tx) {
    LoadPicture(SelectPzGPSIcon(large, false, true, true, tx));
    LoadPicture(SelectPzGPSIcon(large, false, true, false, tx));
  }
}

void CpzGPSElevationControlButton::Update()
{
  m_stateLock.Lock();
  const UINT icon = SelectPzGPSIcon(m_largePictures, m_cornerOfTx, m_sorvikActive, m_gps.insideBeam, m_txID);
  m_stateLock.Unlock();
  SetReceiverIcon(icon);
  RequestRender();
}

void CpzGPSElevationControlButton::NormalButtonColor(unsigned char& red, unsigned char& green,
                                                     unsigned char& blue)
{
  m_stateLock.Lock();
  const COLORREF colour = PzGPSNormalColor(m_cornerOfTx, m_sorvikActive);
  m_stateLock.Unlock();
  SplitColour(colour, red, green, blue);
}

namespace {

// Stores a changed value under the lock; true when it changed.
template <class T> bool StoreChange(CCriticalSection& lock, T& field, T value)
{
  lock.Lock();
  const bool changed = field != value;
  field = value;
  lock.Unlock();
  return changed;
}

} // namespace

void CpzGPSElevationControlButton::UpdateSorvikActive(bool active)
{
  if (StoreChange(m_stateLock, m_sorvikActive, active))
    RequestRender();
}

void CpzGPSElevationControlButton::UpdateCornerOfTx(bool corner)
{
  if (StoreChange(m_stateLock, m_cornerOfTx, corner))
    RequestRender();
}

void CpzGPSElevationControlButton::AllowInsideSorvik(bool allow)
{
  StoreChange(m_stateLock, m_gps.insideBeamAllowed, allow);
}

void CpzGPSElevationControlButton::UpdateInsideSorvik(bool inside)
{
  m_stateLock.Lock();
  const bool heed = m_gps.insideBeamAllowed && m_gps.insideBeam != inside;
  if (heed)
    m_gps.insideBeam = inside;
  m_stateLock.Unlock();
  if (heed)
    RequestRender();
}

void CpzGPSElevationControlButton::UpdateSorvikTxID(int id)
{
  if (StoreChange(m_stateLock, m_txID, id))
    RequestRender();
}
