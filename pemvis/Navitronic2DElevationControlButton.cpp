#include "pemvis/Navitronic2DElevationControlButton.h"

#include "pemrin/QuantityUnits.h"
#include "pemvis/GPSButtonStrings.h"
#include "pemvis/LaserButtonStrings.h"
#include "pemvis/LaserElevationControlButton.h"
#include "pemvis/PemvisStrings.h"
#include "pemvis/TSButtonStrings.h"

#include <cmath>

namespace {

constexpr double kUnset = 2e-308;
constexpr COLORREF kWhiteKey = RGB(255, 255, 255);
// Value texts are made in buffers of 33 characters.
constexpr int kMaxText = 32;

enum class Column { Elevation, ThreeD, Station, Other };

Column ColumnOf(int mode)
{
  switch (mode) {
  case ELEVATION_MODE_2D:
    return Column::Elevation;
  case ELEVATION_MODE_THICKNESS:
  case ELEVATION_MODE_GPS:
  case ELEVATION_MODE_GPS_LORQUIN:
  case ELEVATION_MODE_PZGPS:
    return Column::ThreeD;
  case ELEVATION_MODE_TS:
    return Column::Station;
  default:
    return Column::Other;
  }
}

CString Magnitude(const CQuantityUnits& units, double value)
{
  return DistanceMagnitudeText(units, value, 80);
}

} // namespace

// ----- Decisions ----------------------------------------------------------------------------------

TwoDFaceDecision Decide2DFace(const TwoDButtonState& s)
{
  const SensorButtonState& b = s.base;
  const TwoDOwnState& o = s.own;
  const Column column = ColumnOf(s.mode);
  if (column == Column::Other)
    return {SENSOR_COLOR_FAULT, true, 0};
  const bool threeD = column == Column::ThreeD;
  const bool station = column == Column::Station;
  auto red = [](UINT id) { return TwoDFaceDecision{SENSOR_COLOR_FAULT, true, id}; };
  if (!b.comms)
    return red(TwoDNotConnectedID(s.kind));
  if (column == Column::Elevation)
    return {SENSOR_COLOR_OK, false, 0};
  if (threeD && !o.sensor3DConnected)
    return red(IDS_GPS_RECEIVER_NOT_CONNECTED);
  if (station && !o.sensor3DConnected)
    return red(IDS_TS_LPS_RADIO_NOT_CONNECTED);
  if (b.avoidance)
    return red(IDS_GPS_AVOIDANCE_AREA);
  if (threeD) {
    if (o.configuringGPS)
      return red(IDS_GPS_CONFIGURING);
    if (!(o.posFix & 0x02))
      return red(IDS_GPS_WAITING_SATELLITES);
    if (!(o.posFix & 0x08))
      return red(o.correctionAge >= 10 ? IDS_GPS_WAITING_RADIO_LINK : IDS_GPS_WAITING_TO_INITIALIZE);
    if (!(o.posFix & 0x10))
      return red(IDS_GPS_INITIALIZING);
  }
  if (station && !o.tracking)
    return red(IDS_2D_TS_NOT_TRACKING);
  if (threeD && !o.transCalibrated)
    return {SENSOR_COLOR_OK, true, IDS_GPS_NO_LOCALIZATION};
  if (threeD && !o.withinLocalizationLimits)
    return {SENSOR_COLOR_OUTSIDE_LIMITS, true, IDS_GPS_OUTSIDE_LOCALIZATION_LIMITS};
  if (!o.positionDataValid)
    return red(IDS_TS_NO_POSITION_DATA);
  if (!b.withinDesignArea)
    return {SENSOR_COLOR_OK, true, IDS_GPS_OUT_OF_DESIGN_AREA};
  if (threeD && o.lowPrecisions)
    return {SENSOR_COLOR_LOW_PRECISION, true, IDS_GPS_LOW_PRECISIONS};
  return {SENSOR_COLOR_OK, false, 0};
}

TwoDPictureDecision Decide2DPictures(const TwoDButtonState& s)
{
  const SensorButtonState& b = s.base;
  const TwoDOwnState& o = s.own;
  TwoDPictureDecision d;
  d.modeImage = s.modeImage;
  const bool sensorFailed = !b.simulator && !o.positionDataValid;
  if (s.mode == ELEVATION_MODE_2D || (s.kind == TwoDKind::Wirtgen && s.mode == ELEVATION_MODE_THICKNESS)) {
    d.modeCrossed = sensorFailed;
    return d;
  }
  if (s.mode == ELEVATION_MODE_TS)
    d.modeCrossed = !o.sensor3DConnected || !o.radioLink || !o.tracking;
  else
    d.modeCrossed = !o.sensor3DConnected || !(o.posFix & 0x02) || o.correctionAge > 10;
  d.sensorShown = true;
  d.sensorCrossed = sensorFailed;
  return d;
}

UINT TwoDSensorImage(TwoDKind kind, int algorithm)
{
  switch (kind) {
  case TwoDKind::Wirtgen:
    return IDB_2D_WIRTGEN_SENSOR;
  case TwoDKind::Sonic:
    return algorithm == THICKNESS_ALGORITHM_AVERAGING ? IDB_2D_SENSOR_ALGORITHM_1 : IDB_2D_SENSOR;
  case TwoDKind::Navitronic:
    break;
  }
  return IDB_2D_SENSOR;
}

UINT TwoDModeImage(int mode)
{
  switch (mode) {
  case ELEVATION_MODE_GPS:
    return IDB_2D_GPS;
  case ELEVATION_MODE_GPS_LORQUIN:
    return IDB_2D_GPS_LORQUIN;
  case ELEVATION_MODE_PZGPS:
    return IDB_2D_PZGPS;
  case ELEVATION_MODE_TS:
    return IDB_2D_TOTAL_STATION;
  default:
    return 0;
  }
}

UINT TwoDThicknessImage(TwoDKind kind, int reference, int algorithm)
{
  switch (reference) {
  case ELEVATION_MODE_GPS:
  case ELEVATION_MODE_GPS_LORQUIN:
  case ELEVATION_MODE_PZGPS:
    return TwoDModeImage(reference);
  case ELEVATION_MODE_TS_REFERENCE:
    return IDB_2D_TOTAL_STATION;
  default:
    if (kind == TwoDKind::Wirtgen)
      return IDB_2D_WIRTGEN_SENSOR;
    return algorithm == THICKNESS_ALGORITHM_AVERAGING ? IDB_2D_SENSOR_ALGORITHM_1 : IDB_2D_SENSOR;
  }
}

UINT TwoDNotConnectedID(TwoDKind kind)
{
  switch (kind) {
  case TwoDKind::Sonic:
    return IDS_2D_SONIC_NOT_CONNECTED;
  case TwoDKind::Wirtgen:
    return IDS_2D_WIRTGEN_NOT_CONNECTED;
  case TwoDKind::Navitronic:
    break;
  }
  return IDS_2D_NAVITRONIC_NOT_CONNECTED;
}

CString TwoDMeasuredText(const CQuantityUnits& units, double measured)
{
  const double value = measured == kUnset ? 0.0 : measured;
  CString text;
  text.Format(L"(%c%s)", value >= 0 ? L'+' : L'-', Magnitude(units, value).GetString());
  return text.Left(kMaxText);
}

CString TwoDTargetText(const CQuantityUnits& units, double design, double offset)
{
  const double target = design + offset;
  if (target == kUnset || target == -kUnset)
    return CString();
  CString text;
  text.Format(L" %c%s", target >= 0 ? L'+' : L'-', Magnitude(units, target).GetString());
  return text.Left(kMaxText);
}

CString TwoDAveragingText(const CQuantityUnits& units, double distance)
{
  wchar_t buffer[80] = {};
  units.FormatHDistance(distance, 1, buffer, -1);
  return CString(buffer).Left(kMaxText);
}

// ----- The button ---------------------------------------------------------------------------------

C2DElevationControlButton::C2DElevationControlButton(CWnd* parent, UINT id, TwoDKind kind)
    : CSensorButton(parent, id), m_kind(kind)
{
  // Every picture a mode may show is loaded here, so a mode setter only switches ids.
  for (UINT picture : {IDB_2D_SENSOR, IDB_2D_SENSOR_ALGORITHM_1, IDB_2D_WIRTGEN_SENSOR, IDB_2D_GPS,
                       IDB_2D_GPS_LORQUIN, IDB_2D_PZGPS, IDB_2D_TOTAL_STATION, IDB_GPS_CROSS_LARGE})
    m_pictures.Load(this, picture);
  CreateElevationValueFont(m_valueFont, this);
  m_sensorImage = TwoDSensorImage(kind, THICKNESS_ALGORITHM_2);
  m_modeImage = m_sensorImage.load();
  ResetButton();
}

C2DElevationControlButton::~C2DElevationControlButton()
{
  m_valueFont.DeleteObject();
}

template <class Change> void C2DElevationControlButton::Store(Change change, bool post)
{
  m_stateLock.Lock();
  change(m_own);
  m_stateLock.Unlock();
  if (post)
    RequestRender();
}

void C2DElevationControlButton::ResetButton()
{
  m_stateLock.Lock();
  const double averaging = m_own.averagingDistance;
  const bool connected = m_own.sensor3DConnected;
  m_own = TwoDOwnState{};
  m_own.averagingDistance = averaging;
  m_own.sensor3DConnected = connected;
  m_stateLock.Unlock();
  // The render tick and the warning belong to the window's thread.
  m_resetPending.store(true);
}

void C2DElevationControlButton::StoreAveragingDistance(double distance)
{
  Store([&](TwoDOwnState& o) { o.averagingDistance = distance; }, false);
}

void C2DElevationControlButton::UpdateSet(double set)
{
  Store([&](TwoDOwnState& o) { o.set = set; }, true);
}

void C2DElevationControlButton::UpdateElev(double elevation)
{
  Store([&](TwoDOwnState& o) { o.elevation = elevation; }, true);
}

void C2DElevationControlButton::UpdatePositionDataValid(bool valid)
{
  Store([&](TwoDOwnState& o) { o.positionDataValid = valid; }, true);
}

void C2DElevationControlButton::Update3DSensorConnection(bool connected)
{
  Store([&](TwoDOwnState& o) { o.sensor3DConnected = connected; }, true);
}

void C2DElevationControlButton::UpdatePosFix(unsigned short fix, bool fixed)
{
  m_stateLock.Lock();
  const bool changed = m_own.posFix != fix;
  m_own.posFix = fix;
  m_own.fixed = fixed;
  m_stateLock.Unlock();
  if (changed)
    RequestRender();
}

void C2DElevationControlButton::Update3DPositionDataValid(bool valid)
{
  Store([&](TwoDOwnState& o) { o.positionValid3D = valid; }, false);
}

void C2DElevationControlButton::UpdateLowPrecisions(bool low)
{
  Store([&](TwoDOwnState& o) { o.lowPrecisions = low; }, false);
}

void C2DElevationControlButton::UpdateConfiguringGPS(bool configuring)
{
  Store([&](TwoDOwnState& o) { o.configuringGPS = configuring; }, false);
}

void C2DElevationControlButton::UpdateLinkCorrectionAge(int age)
{
  Store([&](TwoDOwnState& o) { o.correctionAge = age; }, false);
}

void C2DElevationControlButton::UpdateWithinLocalizationLimits(bool within)
{
  Store([&](TwoDOwnState& o) { o.withinLocalizationLimits = within; }, false);
}

void C2DElevationControlButton::UpdateTransCalibrated(bool calibrated)
{
  Store([&](TwoDOwnState& o) { o.transCalibrated = calibrated; }, false);
}

void C2DElevationControlButton::UpdateTracking(bool tracking)
{
  Store([&](TwoDOwnState& o) { o.tracking = tracking; }, false);
}

void C2DElevationControlButton::UpdateRadioLink(bool link)
{
  Store([&](TwoDOwnState& o) { o.radioLink = link; }, false);
}

void C2DElevationControlButton::UpdateThickness(double design, double offset, double measured)
{
  Store(
      [&](TwoDOwnState& o) {
        o.designThickness = design;
        o.thicknessOffset = offset;
        o.measuredThickness = measured;
      },
      false);
}

// ----- Mode setters -------------------------------------------------------------------------------

void C2DElevationControlButton::InvalidateWhole()
{
  if (GetSafeHwnd())
    ::InvalidateRect(GetSafeHwnd(), nullptr, TRUE);
}

// The swap holds the face-bitmap lock (no render is drawing) and the state lock (no render is
// copying), so a render takes the old mode with the old values or the new mode with the reset.
void C2DElevationControlButton::ChangeMode(int mode, UINT image)
{
  LockBitmap();
  m_stateLock.Lock();
  if (m_mode.load() != mode) {
    m_modeImage = image;
    ResetButton();
  }
  m_mode = mode;
  m_stateLock.Unlock();
  UnlockBitmap();
  InvalidateWhole();
}

void C2DElevationControlButton::SetElevationMode()
{
  ChangeMode(ELEVATION_MODE_2D, m_sensorImage.load());
}

void C2DElevationControlButton::SetGPSMode()
{
  ChangeMode(ELEVATION_MODE_GPS, TwoDModeImage(ELEVATION_MODE_GPS));
}

void C2DElevationControlButton::SetGPSLorquinMode()
{
  ChangeMode(ELEVATION_MODE_GPS_LORQUIN, TwoDModeImage(ELEVATION_MODE_GPS_LORQUIN));
}

void C2DElevationControlButton::SetpzGPSMode()
{
  ChangeMode(ELEVATION_MODE_PZGPS, TwoDModeImage(ELEVATION_MODE_PZGPS));
}

void C2DElevationControlButton::SetTSMode()
{
  ChangeMode(ELEVATION_MODE_TS, TwoDModeImage(ELEVATION_MODE_TS));
}

void C2DElevationControlButton::ApplyThicknessMode(int reference, int algorithm, bool algorithmCounts)
{
  LockBitmap();
  m_stateLock.Lock();
  if (m_mode.load() != ELEVATION_MODE_THICKNESS || (algorithmCounts && m_algorithm.load() != algorithm)) {
    m_modeImage = TwoDThicknessImage(m_kind, reference, algorithm);
    ResetButton();
  }
  if (m_kind == TwoDKind::Sonic)
    m_sensorImage = TwoDSensorImage(m_kind, algorithm);
  m_mode = ELEVATION_MODE_THICKNESS;
  m_reference = reference;
  if (algorithmCounts)
    m_algorithm = algorithm;
  m_stateLock.Unlock();
  UnlockBitmap();
  InvalidateWhole();
}

TwoDButtonState C2DElevationControlButton::TwoDState() const
{
  m_stateLock.Lock();
  TwoDButtonState s{m_kind, m_state, m_own, m_mode.load(), m_reference.load(), m_algorithm.load(),
                    m_modeImage.load(), m_sensorImage.load()};
  m_stateLock.Unlock();
  s.base.large = IsLarge();
  s.base.wide = IsWide();
  return s;
}

// ----- Rendering ----------------------------------------------------------------------------------

void C2DElevationControlButton::RenderButton()
{
  if (m_resetPending.exchange(false)) {
    m_lastRenderTick = 0;
    m_warning = SensorWarning{};
  }
  TwoDButtonState s;
  s.kind = m_kind;
  RenderCycle(
      [&] {
        s.own = m_own;
        s.mode = m_mode.load();
        s.reference = m_reference.load();
        s.algorithm = m_algorithm.load();
        s.modeImage = m_modeImage.load();
        s.sensorImage = m_sensorImage.load();
      },
      [&](const SensorButtonState& base, DWORD now) {
        s.base = base;
        m_lastFace = Decide2DFace(s);
        m_warning.Note(m_lastFace.warning, now);
        return m_lastFace.colour;
      },
      [&](CDC& dc, const SensorButtonState& base, DWORD now) {
        m_drawnValues.clear();
        m_lastPictures = TwoDPictureDecision{};
        DrawAutoBadge(dc, SensorAutoBadgeFor(base, false));
        m_lastShowedWarning = m_warning.ShowsText(now);
        if (m_lastShowedWarning) {
          DrawWarningText(dc, PemvisString(m_lastFace.textID));
          return;
        }
        DrawContent(dc, s);
      });
}

void C2DElevationControlButton::DrawValue(CDC& dc, const CString& text, const CRect& box)
{
  if (text.IsEmpty())
    return;
  m_drawnValues.push_back(text);
  CRect r = box;
  dc.DrawText(text, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
}

void C2DElevationControlButton::DrawContent(CDC& dc, const TwoDButtonState& s)
{
  const SensorButtonState& b = s.base;
  const int w = Rect().Width();
  const int h = Rect().Height();
  if (b.siteClientActive && b.large)
    DrawSiteIcon(dc, b);

  m_lastPictures = Decide2DPictures(s);
  const TwoDPictureDecision& p = m_lastPictures;
  const int mw = m_pictures.Width(p.modeImage);
  const int mh = m_pictures.Height(p.modeImage);
  const int y = (h - mh) / 2;
  int x = 2;
  m_pictures.Draw(dc, p.modeImage, x, y, kWhiteKey);
  if (p.modeCrossed)
    m_pictures.Draw(dc, IDB_GPS_CROSS_LARGE, x, y, mw, mh, kWhiteKey);
  x += mw;
  if (p.sensorShown) {
    const int sw = m_pictures.Width(s.sensorImage);
    const int sh = m_pictures.Height(s.sensorImage);
    m_pictures.Draw(dc, s.sensorImage, x, y, kWhiteKey);
    if (p.sensorCrossed)
      m_pictures.Draw(dc, IDB_GPS_CROSS_LARGE, x, y, sw, sh, kWhiteKey);
    x += sw;
  }
  x += 5;

  const CQuantityUnits& units = *CQuantityUnits::Instance();
  const TwoDOwnState& o = s.own;
  if (s.mode == ELEVATION_MODE_THICKNESS) {
    CFont* old = dc.SelectObject(&m_statusFont);
    DrawValue(dc, TwoDMeasuredText(units, o.measuredThickness), CRect(x, h / 2, w, h));
    DrawValue(dc, TwoDTargetText(units, o.designThickness, o.thicknessOffset), CRect(x, h / 10, w, h / 2));
    dc.SelectObject(old);
  } else {
    CFont* old = dc.SelectObject(&m_valueFont);
    DrawValue(dc, SignedDistanceText(units, o.set), CRect(x, 0, w, h));
    dc.SelectObject(old);
  }
  if (s.kind == TwoDKind::Sonic && s.mode == ELEVATION_MODE_THICKNESS &&
      s.algorithm == THICKNESS_ALGORITHM_AVERAGING) {
    CFont* old = dc.SelectObject(&m_smallFont);
    DrawValue(dc, TwoDAveragingText(units, o.averagingDistance), CRect(w - 60, 0, w, h + 6));
    dc.SelectObject(old);
  }
}

// ----- The three buttons --------------------------------------------------------------------------

CNavitronic2DElevationControlButton::CNavitronic2DElevationControlButton(CWnd* parent, UINT id)
    : C2DElevationControlButton(parent, id, TwoDKind::Navitronic)
{
}

void CNavitronic2DElevationControlButton::SetThicknessMode(ElevationMode reference, ThicknessAlgorithm algorithm)
{
  ApplyThicknessMode(reference, algorithm, true);
}

CSonicElevationControlButton::CSonicElevationControlButton(CWnd* parent, UINT id)
    : C2DElevationControlButton(parent, id, TwoDKind::Sonic)
{
}

void CSonicElevationControlButton::SetThicknessMode(ElevationMode reference, ThicknessAlgorithm algorithm)
{
  ApplyThicknessMode(reference, algorithm, true);
}

void CSonicElevationControlButton::SetAveragingDistance(double distance)
{
  StoreAveragingDistance(distance);
}

CWirtgen2DElevationControlButton::CWirtgen2DElevationControlButton(CWnd* parent, UINT id)
    : C2DElevationControlButton(parent, id, TwoDKind::Wirtgen)
{
}

void CWirtgen2DElevationControlButton::SetThicknessMode(ElevationMode reference)
{
  ApplyThicknessMode(reference, THICKNESS_ALGORITHM_2, false);
}
