#include "pemvis/HobriskElevationControlButton.h"

#include "pemrin/QuantityUnits.h"
#include "pemvis/GPSButtonStrings.h"
#include "pemvis/LaserButtonStrings.h"
#include "pemvis/LaserElevationControlButton.h"
#include "pemvis/PemvisStrings.h"

namespace {
constexpr double kUnset = 2e-308;
constexpr COLORREF kWhiteKey = RGB(255, 255, 255);
constexpr COLORREF kArrowKey = RGB(128, 128, 0);
// This face's value texts are made in buffers of 66 characters.
constexpr int kMaxText = 65;
} // namespace

HobriskFaceDecision DecideHobriskFace(const SensorButtonState& base, const HobriskOwnState& own)
{
  if (!base.secondarySensorsOnline)
    return {SENSOR_COLOR_FAULT, true, IDS_GPS_SLOPE_SENSOR_OFFLINE};
  if (!base.komatsuExcavatorConnected)
    return {SENSOR_COLOR_FAULT, true, IDS_GPS_KOMATSU_NOT_CONNECTED};
  if (!base.dogboneCalibrated)
    return {SENSOR_COLOR_FAULT, true, IDS_GPS_DOGBONE_NOT_CALIBRATED};
  return {own.lowPrecisions ? SENSOR_COLOR_LOW_PRECISION : SENSOR_COLOR_OK, false, 0};
}

HobriskPictureDecision DecideHobriskPictures(const SensorButtonState& base, const HobriskOwnState& own)
{
  HobriskPictureDecision d;
  d.mainCrossed = !base.comms;
  d.secondaryCrossed = !base.secondarySensorsOnline;
  d.compassShown = own.compassInUse;
  d.compassCrossed = own.compassInUse && !own.compassOnline;
  if (own.cut != kUnset)
    d.arrow = own.cut >= 0 ? IDB_HOBRISK_UP_ARROW : IDB_HOBRISK_DOWN_ARROW;
  return d;
}

CHobriskElevationControlButton::CHobriskElevationControlButton(CWnd* parent, UINT id) : CSensorButton(parent, id)
{
  for (UINT picture : {IDB_HOBRISK_UP_ARROW, IDB_HOBRISK_DOWN_ARROW, IDB_HOBRISK_MAIN_SENSOR,
                       IDB_HOBRISK_SECONDARY_SENSOR, IDB_HOBRISK_COMPASS, IDB_GPS_CROSS_LARGE})
    m_pictures.Load(this, picture);
}

CHobriskElevationControlButton::~CHobriskElevationControlButton() = default;

template <class Change> void CHobriskElevationControlButton::Store(Change change, bool post)
{
  m_stateLock.Lock();
  change(m_own);
  m_stateLock.Unlock();
  if (post)
    RequestRender();
}

void CHobriskElevationControlButton::UpdateSetCut(double set, double cut)
{
  Store(
      [&](HobriskOwnState& o) {
        o.set = set;
        o.cut = cut;
      },
      false);
}

void CHobriskElevationControlButton::UpdateCompassInUse(bool inUse)
{
  Store([&](HobriskOwnState& o) { o.compassInUse = inUse; }, false);
}

void CHobriskElevationControlButton::UpdateCompassOnline(bool online)
{
  Store([&](HobriskOwnState& o) { o.compassOnline = online; }, false);
}

void CHobriskElevationControlButton::UpdateLowPrecisions(bool low)
{
  Store([&](HobriskOwnState& o) { o.lowPrecisions = low; }, true);
}

HobriskOwnState CHobriskElevationControlButton::HobriskState() const
{
  m_stateLock.Lock();
  HobriskOwnState s = m_own;
  m_stateLock.Unlock();
  return s;
}

void CHobriskElevationControlButton::RenderButton()
{
  HobriskOwnState own;
  RenderCycle([&] { own = m_own; },
              [&](const SensorButtonState& base, DWORD now) {
                m_lastFace = DecideHobriskFace(base, own);
                m_warning.Note(m_lastFace.warning, now);
                return m_lastFace.colour;
              },
              [&](CDC& dc, const SensorButtonState& base, DWORD now) {
                m_drawnValues.clear();
                m_lastPictures = HobriskPictureDecision{};
                if (base.large || base.wide)
                  DrawAutoBadge(dc, SensorAutoBadgeFor(base, true));
                m_lastShowedWarning = m_warning.ShowsText(now);
                if (m_lastShowedWarning) {
                  CRect box(15, 0, Rect().Width() - 2, Rect().Height());
                  dc.DrawText(PemvisString(m_lastFace.textID), &box,
                              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
                  return;
                }
                DrawContent(dc, base, own);
              });
}

void CHobriskElevationControlButton::DrawValue(CDC& dc, const CString& text, const CRect& box)
{
  if (text.IsEmpty())
    return;
  m_drawnValues.push_back(text);
  CRect r = box;
  dc.DrawText(text, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
}

void CHobriskElevationControlButton::DrawContent(CDC& dc, const SensorButtonState& base,
                                                 const HobriskOwnState& own)
{
  const int w = Rect().Width();
  const int h = Rect().Height();
  if (base.siteClientActive)
    DrawSiteIcon(dc, base);
  m_lastPictures = DecideHobriskPictures(base, own);
  const HobriskPictureDecision& p = m_lastPictures;
  auto picture = [&](UINT id, bool crossed, int x, int y) {
    m_pictures.Draw(dc, id, x, y, kWhiteKey);
    if (crossed)
      m_pictures.Draw(dc, IDB_GPS_CROSS_LARGE, x, y, m_pictures.Width(id), m_pictures.Height(id), kWhiteKey);
    return m_pictures.Width(id);
  };
  const int y = (h - m_pictures.Height(IDB_HOBRISK_MAIN_SENSOR)) / 2;
  int x = 2;
  x += picture(IDB_HOBRISK_MAIN_SENSOR, p.mainCrossed, x, y);
  x += picture(IDB_HOBRISK_SECONDARY_SENSOR, p.secondaryCrossed, x, y);
  if (p.compassShown)
    x += picture(IDB_HOBRISK_COMPASS, p.compassCrossed, x, y);
  x += 5;

  const CQuantityUnits& units = *CQuantityUnits::Instance();
  CFont* old = dc.SelectObject(&m_largeFont);
  DrawValue(dc, SignedDistanceText(units, own.set, kMaxText), CRect(x, 0, w, h));
  x = w / 2 + 20;
  const int aw = m_pictures.Width(IDB_HOBRISK_UP_ARROW);
  if (p.arrow)
    m_pictures.Draw(dc, p.arrow, x, 0, aw, m_pictures.Height(IDB_HOBRISK_UP_ARROW), kArrowKey);
  x += aw;
  DrawValue(dc, DistanceMagnitudeText(units, own.cut, kMaxText), CRect(x, 0, w, h));
  dc.SelectObject(old);
}
