#include "pemvis/LaserElevationControlButton.h"

#include "pemrin/QuantityUnits.h"
#include "pemvis/GPSButtonStrings.h"
#include "pemvis/LaserButtonStrings.h"
#include "pemvis/PemvisStrings.h"

#include <cmath>

namespace {
constexpr double kUnset = 2e-308;
constexpr COLORREF kWhiteKey = RGB(255, 255, 255);
} // namespace

LaserFaceDecision DecideLaserFace(const SensorButtonState& base, const LaserOwnState& own)
{
  LaserFaceDecision d;
  d.warning = !base.comms;
  d.colour = base.comms ? SENSOR_COLOR_OK : SENSOR_COLOR_FAULT;
  d.crossReceiver = !base.simulator && !own.positionDataValid;
  return d;
}

CString DistanceMagnitudeText(const CQuantityUnits& units, double value, int maxChars)
{
  if (value == kUnset)
    return CString();
  wchar_t buffer[80] = {};
  units.FormatVDistance(std::fabs(value), units.HDistPrecision(), buffer, -1);
  return CString(buffer).Left(maxChars);
}

CString SignedDistanceText(const CQuantityUnits& units, double value, int maxChars)
{
  if (value == kUnset)
    return CString();
  CString text;
  text.Format(L"%c%s", value >= 0 ? L'+' : L'-', DistanceMagnitudeText(units, value, 80).GetString());
  return text.Left(maxChars);
}

void CreateElevationValueFont(CFont& font, CWnd* window)
{
  const HWND hwnd = window ? window->GetSafeHwnd() : nullptr;
  HDC screen = ::GetDC(hwnd);
  font.CreatePointFont(400, PemvisString(IDS_LASER_VALUE_FONT), CDC::FromHandle(screen));
  ::ReleaseDC(hwnd, screen);
}

CLaserElevationControlButton::CLaserElevationControlButton(CWnd* parent, UINT id) : CSensorButton(parent, id)
{
  m_pictures.Load(this, IDB_LASER_RECEIVER);
  m_pictures.Load(this, IDB_GPS_CROSS_LARGE);
  CreateElevationValueFont(m_valueFont, this);
}

CLaserElevationControlButton::~CLaserElevationControlButton()
{
  m_valueFont.DeleteObject();
}

template <class Change> void CLaserElevationControlButton::Store(Change change)
{
  m_stateLock.Lock();
  change(m_own);
  m_stateLock.Unlock();
  RequestRender();
}

void CLaserElevationControlButton::UpdateSet(double set)
{
  Store([&](LaserOwnState& o) { o.set = set; });
}

void CLaserElevationControlButton::UpdateElev(double elevation)
{
  Store([&](LaserOwnState& o) { o.elevation = elevation; });
}

void CLaserElevationControlButton::UpdatePositionDataValid(bool valid)
{
  Store([&](LaserOwnState& o) { o.positionDataValid = valid; });
}

LaserOwnState CLaserElevationControlButton::LaserState() const
{
  m_stateLock.Lock();
  LaserOwnState s = m_own;
  m_stateLock.Unlock();
  return s;
}

void CLaserElevationControlButton::RenderButton()
{
  LaserOwnState own;
  LaserFaceDecision face;
  RenderCycle([&] { own = m_own; },
              [&](const SensorButtonState& base, DWORD now) {
                face = DecideLaserFace(base, own);
                m_warning.Note(face.warning, now);
                return face.colour;
              },
              [&](CDC& dc, const SensorButtonState& base, DWORD now) {
                const int w = Rect().Width();
                const int h = Rect().Height();
                DrawAutoBadge(dc, SensorAutoBadgeFor(base, false));
                m_lastShowedWarning = m_warning.ShowsText(now);
                m_lastCrossed = false;
                m_lastValue.Empty();
                if (m_lastShowedWarning) {
                  DrawWarningText(dc, PemvisString(IDS_LASER_NOT_CONNECTED));
                  return;
                }
                if (base.siteClientActive && base.large)
                  DrawSiteIcon(dc, base);
                const int rw = m_pictures.Width(IDB_LASER_RECEIVER);
                const int rh = m_pictures.Height(IDB_LASER_RECEIVER);
                const int y = (h - rh) / 2;
                m_pictures.Draw(dc, IDB_LASER_RECEIVER, 2, y, kWhiteKey);
                m_lastCrossed = face.crossReceiver;
                if (face.crossReceiver)
                  m_pictures.Draw(dc, IDB_GPS_CROSS_LARGE, 2, y, rw, rh, kWhiteKey);
                const int x = 2 + rw + 5;
                m_lastValue = SignedDistanceText(*CQuantityUnits::Instance(), own.set);
                CFont* old = dc.SelectObject(&m_valueFont);
                CRect box(x, 0, w, h);
                dc.DrawText(m_lastValue, &box, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
                dc.SelectObject(old);
              });
}
