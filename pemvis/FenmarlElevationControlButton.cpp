#include "pemvis/FenmarlElevationControlButton.h"

#include "pemrin/QuantityUnits.h"
#include "pemvis/GPSButtonStrings.h"
#include "pemvis/LaserButtonStrings.h"
#include "pemvis/LaserElevationControlButton.h"
#include "pemvis/PemvisStrings.h"
#include "pemvis/TSButtonStrings.h"

namespace {
constexpr double kUnset = 2e-308;
constexpr COLORREF kWhiteKey = RGB(255, 255, 255);
constexpr DWORD kUpdateInterval = 150;
} // namespace

FenmarlFaceDecision DecideFenmarlFace(const FenmarlOwnState& own)
{
  if (own.errorStatus)
    return {SENSOR_COLOR_FAULT, true, true};
  return {FENMARL_COLOR_OK, false, own.cut == kUnset};
}

UINT FenmarlWarningTextID(const SensorButtonState& base, const FenmarlOwnState& own)
{
  if (own.cut == kUnset || !base.withinDesignArea)
    return IDS_GPS_OUT_OF_DESIGN_AREA;
  if (!base.comms)
    return IDS_TS_LPS_RADIO_NOT_CONNECTED;
  if (!own.positionDataValid)
    return IDS_TS_NO_POSITION_DATA;
  if (!own.tracking)
    return IDS_2D_TS_NOT_TRACKING;
  return 0;
}

FenmarlPictureDecision DecideFenmarlPictures(const SensorButtonState& base, const FenmarlOwnState& own)
{
  FenmarlPictureDecision d;
  d.stationCrossed = !base.simulator && !own.tracking;
  d.receiverCrossed = !base.simulator && !base.comms;
  if (own.cut != kUnset)
    d.arrow = own.cut >= 0 ? IDB_FENMARL_UP_ARROW : IDB_FENMARL_DOWN_ARROW;
  return d;
}

CFenmarlElevationControlButton::CFenmarlElevationControlButton(CWnd* parent, UINT id) : CSensorButton(parent, id)
{
  const bool large = IsLarge();
  m_station = large ? IDB_FENMARL_STATION_LARGE : IDB_FENMARL_STATION_SMALL;
  m_receiver = large ? IDB_FENMARL_RECEIVER_LARGE : IDB_FENMARL_RECEIVER_SMALL;
  m_cross = large ? IDB_GPS_CROSS_LARGE : IDB_GPS_CROSS_SMALL;
  // The site icons are the base's; this face never draws them.
  for (UINT picture : {static_cast<UINT>(IDB_FENMARL_UP_ARROW), static_cast<UINT>(IDB_FENMARL_DOWN_ARROW),
                       m_station, m_receiver, m_cross})
    m_pictures.Load(this, picture);
}

CFenmarlElevationControlButton::~CFenmarlElevationControlButton() = default;

template <class Change> void CFenmarlElevationControlButton::Store(Change change)
{
  m_stateLock.Lock();
  change(m_own);
  m_stateLock.Unlock();
  RequestRender();
}

void CFenmarlElevationControlButton::UpdateSetCut(double set, double cut)
{
  Store([&](FenmarlOwnState& o) {
    o.set = set;
    o.cut = cut;
  });
}

void CFenmarlElevationControlButton::UpdatePositionDataValid(bool valid)
{
  Store([&](FenmarlOwnState& o) { o.positionDataValid = valid; });
}

void CFenmarlElevationControlButton::UpdateDisplayAuto(bool display)
{
  Store([&](FenmarlOwnState& o) { o.displayAuto = display; });
}

void CFenmarlElevationControlButton::UpdateAuto(bool on)
{
  Store([&](FenmarlOwnState& o) { o.autoOn = on; });
}

void CFenmarlElevationControlButton::UpdateTracking(bool tracking)
{
  Store([&](FenmarlOwnState& o) { o.tracking = tracking; });
}

void CFenmarlElevationControlButton::UpdateErrorStatus(bool error)
{
  Store([&](FenmarlOwnState& o) { o.errorStatus = error; });
}

FenmarlOwnState CFenmarlElevationControlButton::FenmarlState() const
{
  m_stateLock.Lock();
  FenmarlOwnState s = m_own;
  m_stateLock.Unlock();
  return s;
}

void CFenmarlElevationControlButton::Update(bool invalidate)
{
  CSingleLock updating(&m_updateLock, TRUE);
  const DWORD now = TickNow();
  if (now - m_lastUpdateTick < kUpdateInterval)
    return;
  m_lastUpdateTick = now;
  const HWND hwnd = GetSafeHwnd();
  if (!hwnd || !Bitmap()->GetSafeHandle())
    return;
  m_stateLock.Lock();
  SensorButtonState base = m_state;
  FenmarlOwnState own = m_own;
  m_stateLock.Unlock();
  base.large = IsLarge();
  base.wide = IsWide();

  HDC screen = ::GetDC(hwnd);
  CDC dc;
  dc.CreateCompatibleDC(CDC::FromHandle(screen));
  ::ReleaseDC(hwnd, screen);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(0, 0, 0));
  LockBitmap();
  CBitmap* oldBitmap = dc.SelectObject(Bitmap());
  CFont* oldFont = dc.SelectObject(&m_captionFont);
  DrawFace(dc, base, own, now);
  dc.SelectObject(oldFont);
  dc.SelectObject(oldBitmap);
  UnlockBitmap();
  dc.DeleteDC();
  if (invalidate)
    ::InvalidateRect(hwnd, nullptr, FALSE);
  ++m_updates;
}

void CFenmarlElevationControlButton::DrawValue(CDC& dc, const CString& text, const CRect& box)
{
  if (text.IsEmpty())
    return;
  m_drawnValues.push_back(text);
  CRect r = box;
  dc.DrawText(text, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
}

void CFenmarlElevationControlButton::DrawFace(CDC& dc, const SensorButtonState& base, const FenmarlOwnState& own,
                                              DWORD now)
{
  const int w = Rect().Width();
  const int h = Rect().Height();
  m_drawnValues.clear();
  m_lastPictures = FenmarlPictureDecision{};
  m_lastTextID = 0;

  const FenmarlFaceDecision face = DecideFenmarlFace(own);
  if (face.error)
    m_fenmarlWarning.Note(true, now);
  else
    m_fenmarlWarning.on = face.warning; // the start stays: a new warning waits for the restart
  SetFaceColor(face.colour);
  CBrush brush;
  brush.CreateSolidBrush(face.colour);
  CPen pen;
  pen.CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  CBrush* oldBrush = dc.SelectObject(&brush);
  CPen* oldPen = dc.SelectObject(&pen);
  dc.FillSolidRect(0, 0, w, h, BackgroundColor());
  dc.RoundRect(0, 0, w - 2, h - 2, Radius(), Radius());

  if (own.displayAuto && base.large) {
    const UINT badge = own.autoOn ? IDB_SENSOR_AUTO : IDB_SENSOR_AUTO_BLANK;
    const CSize size = PictureSize(IDB_SENSOR_AUTO);
    DrawPicture(dc, badge, w - size.cx - 10, h - size.cy - 5);
  }
  m_lastShowedWarning = base.large && m_fenmarlWarning.on && now - m_fenmarlWarning.start < 2000;
  if (m_lastShowedWarning) {
    m_lastTextID = FenmarlWarningTextID(base, own);
    CRect box(15, 0, w - 2, h);
    dc.DrawText(PemvisString(m_lastTextID), &box, DT_WORDBREAK | DT_NOCLIP);
  } else {
    m_lastPictures = DecideFenmarlPictures(base, own);
    const int sw = m_pictures.Width(m_station);
    const int sh = m_pictures.Height(m_station);
    const int y = (h - sh) / 2;
    m_pictures.Draw(dc, m_station, 2, y, kWhiteKey);
    if (m_lastPictures.stationCrossed)
      m_pictures.Draw(dc, m_cross, 2, y, sw, sh, kWhiteKey);
    int x = 2 + sw;
    const int rw = m_pictures.Width(m_receiver);
    m_pictures.Draw(dc, m_receiver, x, y, kWhiteKey);
    if (m_lastPictures.receiverCrossed)
      m_pictures.Draw(dc, m_cross, x, y, rw, m_pictures.Height(m_receiver), kWhiteKey);
    x += rw + 5;
    if (base.large) {
      const CQuantityUnits& units = *CQuantityUnits::Instance();
      DrawValue(dc, SignedDistanceText(units, own.set), CRect(x, 0, w, h / 2));
      const int aw = m_pictures.Width(IDB_FENMARL_UP_ARROW);
      if (m_lastPictures.arrow)
        m_pictures.Draw(dc, m_lastPictures.arrow, x, h / 2, aw, m_pictures.Height(IDB_FENMARL_UP_ARROW),
                        kWhiteKey);
      x += aw;
      DrawValue(dc, DistanceMagnitudeText(units, own.cut), CRect(x, h / 2, w, h));
    }
    if (m_fenmarlWarning.on && now - m_fenmarlWarning.start > 4000)
      m_fenmarlWarning.start = now;
  }
  dc.SelectObject(oldPen);
  dc.SelectObject(oldBrush);
}
