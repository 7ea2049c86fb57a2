/*
 * Draws the slope control button: each render copies the sensor state, derives a face colour and
 * warning from it, then shows either the warning text or the normal content. The mode picks one of
 * five decision ladders, and in each the first condition that matches decides, so the order of the
 * tests is the priority of the warnings. Setters may run on several threads: they write the state
 * under the state lock, while the mode and the blink start are exchanged atomically. A render
 * works on its own copy, into which the current mode is written. Changing to a 3D mode also swaps
 * two sensor pictures under the face bitmap's lock.
 */
#include "pemvis/SlopeControlButton.h"

#include "pemrin/ControlFonts.h"
#include "pemrin/QuantityUnits.h"
#include "pemvis/GPSButtonStrings.h"
#include "pemvis/PemvisIds.h"
#include "pemvis/PemvisStrings.h"
#include "pemvis/SlopeButtonStrings.h"
#include "pemvis/TSButtonStrings.h"
#include "zentha/DrawingHelpers.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Stands in for a set point that is not finite. Its size is far below kFlatBelow, so the bar is
// drawn level for it.
constexpr double kUnset = 2e-308;
constexpr COLORREF kWhiteKey = RGB(255, 255, 255);
constexpr COLORREF kBarColour = RGB(240, 175, 0);
constexpr COLORREF kMarkShadow = RGB(80, 80, 80);
// While a warning is on, its text shows for the first 2000 ticks and the content after that. The
// first render more than 4000 ticks after the start begins a new cycle.
constexpr DWORD kTextTurn = 2000;
constexpr DWORD kWarningCycle = 4000;
// The smallest tilt, in radians, at which a bar that is not level is drawn.
constexpr double kFiveDegrees = 0.0872664626;
constexpr double kFlatBelow = 0.002;
// Angle in radians between the bar's long axis and a line from its centre to a corner. With the
// radius of 40 it gives a level bar 74 wide and 28 high.
constexpr double kBarHalfAngle = 0.3805;

// The pictures loaded at construction, in this order.
constexpr UINT kPictureIds[7] = {IDB_SLOPE_SIDE,       IDB_SLOPE_SIDE_LOCKED, IDB_SLOPE_SIDE_2D,
                                 IDB_SLOPE_SIDE_IMU_2D, IDB_SLOPE_SIDE_IMU,    IDB_SLOPE_BACK_GRADING,
                                 IDB_GPS_CROSS_LARGE};

// A red decision is never all well, so its text takes turns with the content. With messageFont the
// text is drawn in the button's 20-point message font.
SlopeFaceDecision Red(UINT id, bool messageFont = false)
{
  return {SENSOR_COLOR_FAULT, id, false, messageFont};
}
SlopeFaceDecision Amber(UINT id)
{
  return {SENSOR_COLOR_LOW_PRECISION, id, false, false};
}
// Outside the design area the colour stays the OK colour, but the decision is not all well, so the
// text still appears in its turn.
SlopeFaceDecision DesignArea(bool within)
{
  if (within)
    return {SENSOR_COLOR_OK, 0, true, false};
  return {SENSOR_COLOR_OK, IDS_GPS_OUT_OF_DESIGN_AREA, false, false};
}

SlopeFaceDecision SlopeLadder(const SlopeButtonState& s)
{
  const SlopeOwnState& o = s.own;
  // One counter serves both validity flags and returns to 0 only when both are valid. A dropout of
  // one or two renders gives no warning; but once one flag has been invalid for three renders, the
  // other is reported as soon as it fails too.
  const bool counted = o.slopeInvalidCounter >= 3;
  if (!o.slopeValid && counted)
    return Red(IDS_SLOPE_SENSOR_NOT_CONNECTED);
  if (!o.mainSlopeValid && counted)
    return Red(IDS_SLOPE_MAINFALL_NOT_CONNECTED);
  return DesignArea(s.base.withinDesignArea);
}

// The IMU faults that the Razoriv and IMU-enhanced ladders share, in their order.
bool IMUFault(const SlopeOwnState& o, SlopeFaceDecision& d)
{
  // Initialising is tested before readiness, so that a sensor which is still starting gets its own
  // text and not the general one. The decision is written only when the result is true; otherwise
  // the caller's value is untouched.
  if (o.razorivInitialising)
    d = Red(IDS_RAZORIV_INITIALIZING);
  else if (!o.razorivReady)
    d = Red(IDS_RAZORIV_NOT_READY);
  else if (o.imuOrientationIncorrect)
    d = Red(IDS_SLOPE_IMU_NOT_ORIENTED);
  else if (o.bladeIMUStatus != 0)
    d = Red(IDS_SLOPE_BLADE_IMU_PROBLEM);
  else if (o.bodyIMUStatus != 0)
    d = Red(IDS_SLOPE_BODY_IMU_PROBLEM);
  else if (o.frameIMUStatus != 0)
    d = Red(IDS_SLOPE_FRAME_IMU_PROBLEM);
  else
    return false;
  return true;
}

bool HeadingWait(const SlopeOwnState& o, SlopeFaceDecision& d)
{
  if (o.headingInitialising)
    d = Amber(IDS_GPS_HEADING_INITIALIZING);
  else if (o.bladeHeadingInitialising)
    d = Amber(IDS_SLOPE_BLADE_HEADING_INITIALIZING);
  else
    return false;
  return true;
}

// All red conditions come before the amber ones, so a heading wait, an unset blade pitch or low
// precision shows only when nothing worse holds. A running shutdown countdown outranks even a lost
// connection.
SlopeFaceDecision RazorivLadder(const SlopeButtonState& s)
{
  const SlopeOwnState& o = s.own;
  SlopeFaceDecision d;
  if (o.shutdownTimer != SLOPE_NO_SHUTDOWN)
    return Red(IDS_SLOPE_SHUTDOWN_IN);
  if (!o.razorivConnected)
    return Red(IDS_RAZORIV_NOT_CONNECTED);
  if (!s.base.komatsuExcavatorConnected)
    return Red(IDS_GPS_KOMATSU_NOT_CONNECTED, true);
  switch (o.komatsuErrorCode) {
  case 0:
    break;
  case 1:
    return Red(IDS_SLOPE_CYLINDER_STROKE_ABNORMAL, true);
  case 2:
    return Red(IDS_SLOPE_KOMATSU_CAN_ABNORMAL, true);
  case 3:
    return Red(IDS_SLOPE_KOMATSU_MACHINE_TROUBLE);
  // An unknown non-zero code still turns the face red, but with text id 0, so the warning's turn
  // shows an empty text.
  default:
    return Red(0);
  }
  if (IMUFault(o, d))
    return d;
  if (!o.hydraulicSystemReady)
    return Red(IDS_SLOPE_HYDRAULICS_NOT_READY);
  const bool counted = o.slopeInvalidCounter >= 3;
  if (!o.slopeValid && counted)
    return Red(IDS_SLOPE_SENSOR_NOT_CONNECTED);
  if (!o.mainSlopeValid && counted)
    return Red(IDS_SLOPE_MAINFALL_NOT_CONNECTED);
  if (HeadingWait(o, d))
    return d;
  if (!o.bladePitchAdjusted)
    return Amber(IDS_SLOPE_BLADE_PITCH_NOT_SET);
  if (o.razorivLowPrecision)
    return Amber(IDS_GPS_LOW_PRECISIONS);
  return DesignArea(s.base.withinDesignArea);
}

SlopeFaceDecision IMUEnhancedLadder(const SlopeButtonState& s)
{
  const SlopeOwnState& o = s.own;
  SlopeFaceDecision d;
  if (!o.razorivConnected)
    return Red(IDS_RAZORIV_NOT_CONNECTED);
  // Unlike in the other ladders, the invalid counter is not consulted here: a single render with
  // an invalid slope is enough for red.
  if (!o.slopeValid)
    return Red(IDS_SLOPE_SENSOR_NOT_CONNECTED);
  // The short circuit matters: the heading is looked at only when no IMU fault was found, so an
  // amber wait cannot overwrite a red fault in d.
  if (IMUFault(o, d) || HeadingWait(o, d))
    return d;
  if (o.razorivLowPrecision)
    return Amber(IDS_GPS_LOW_PRECISIONS);
  return DesignArea(s.base.withinDesignArea);
}

SlopeFaceDecision TSLadder(const SlopeButtonState& s)
{
  const SlopeOwnState& o = s.own;
  const bool counted = o.slopeInvalidCounter >= 3;
  if (!o.slopeValid && counted)
    return Red(IDS_SLOPE_SENSOR_NOT_CONNECTED);
  if (!o.mainSlopeValid && counted)
    return Red(IDS_SLOPE_MAINFALL_NOT_CONNECTED);
  if (!o.sensor3DConnected)
    return Red(IDS_TS_LPS_RADIO_NOT_CONNECTED);
  if (s.base.avoidance)
    return Red(IDS_GPS_AVOIDANCE_AREA);
  if (!o.tracking)
    return Red(IDS_SLOPE_TS_NOT_TRACKING);
  if (!o.positionDataValid)
    return Red(IDS_TS_NO_POSITION_DATA);
  return DesignArea(s.base.withinDesignArea);
}

SlopeFaceDecision GPSLadder(const SlopeButtonState& s)
{
  const SlopeOwnState& o = s.own;
  if (!o.sensor3DConnected)
    return Red(IDS_GPS_NOT_CONNECTED);
  if (s.base.avoidance)
    return Red(IDS_GPS_AVOIDANCE_AREA);
  if (o.configuringGPS)
    return Red(IDS_GPS_CONFIGURING);
  // The three bits are required in turn, and the first one missing names the state. A fix of 0x0A
  // passes the tests for 0x02 and 0x08 and stops at 0x10 with the initializing text.
  if (!(o.posFix & 0x02))
    return Red(IDS_GPS_WAITING_SATELLITES);
  // Without bit 0x08 the age of the correction picks the text: at 12 the button waits for the
  // radio link, at 5 it waits to initialize.
  if (!(o.posFix & 0x08))
    return Red(o.linkCorrectionAge > 9 ? IDS_GPS_WAITING_RADIO_LINK : IDS_GPS_WAITING_TO_INITIALIZE);
  if (!(o.posFix & 0x10))
    return Red(IDS_GPS_INITIALIZING);
  // A missing localization keeps the OK colour and only adds a text. It also ends the ladder, so
  // the position and slope checks below are not reached.
  if (!o.transCalibrated)
    return {SENSOR_COLOR_OK, IDS_GPS_NO_LOCALIZATION, false, false};
  if (!o.withinLocalizationLimits)
    return {SENSOR_COLOR_OUTSIDE_LIMITS, IDS_GPS_OUTSIDE_LOCALIZATION_LIMITS, false, false};
  if (!o.positionDataValid)
    return Red(IDS_TS_NO_POSITION_DATA);
  if (!o.slopeValid && o.slopeInvalidCounter >= 3)
    return Red(IDS_SLOPE_SENSOR_NOT_CONNECTED);
  // Tested before low precision, so outside the design area the amber warning does not show.
  if (!s.base.withinDesignArea)
    return DesignArea(false);
  if (o.lowPrecisions)
    return Amber(IDS_GPS_LOW_PRECISIONS);
  return DesignArea(true);
}

} // namespace

// ----- Decisions ----------------------------------------------------------------------------------

bool SlopeIs3DMode(int mode)
{
  // The Razoriv and IMU-enhanced modes do not count as 3D: they draw the tilted bar and show the
  // set point without its sign.
  return mode == SLOPE_MODE_GPS || mode == SLOPE_MODE_GPS_LORQUIN || mode == SLOPE_MODE_PZGPS ||
         mode == SLOPE_MODE_TS;
}

int SlopeNextInvalidCounter(int counter, bool slopeValid, bool mainSlopeValid)
{
  if (slopeValid && mainSlopeValid)
    return 0;
  // The count stops at 10, so a sensor that stays away cannot make it overflow; the ladders only
  // ask whether it has reached 3.
  return counter < 10 ? counter + 1 : 10;
}

SlopeFaceDecision DecideSlopeFace(const SlopeButtonState& s)
{
  switch (s.own.mode) {
  case SLOPE_MODE_RAZORIV:
    return RazorivLadder(s);
  case SLOPE_MODE_IMU_ENHANCED:
    return IMUEnhancedLadder(s);
  case SLOPE_MODE_TS:
    return TSLadder(s);
  case SLOPE_MODE_GPS:
  case SLOPE_MODE_GPS_LORQUIN:
  case SLOPE_MODE_PZGPS:
    return GPSLadder(s);
  // Takes the plain slope mode and any value not listed above.
  default:
    return SlopeLadder(s);
  }
}

CString SlopeShutdownText(const CString& format, unsigned long ms)
{
  // Part seconds are dropped: 3725999 ms becomes 3725 s, passed as 1, 2 and 5. The format must
  // take exactly three ints, in the order hours, minutes, seconds.
  const unsigned long seconds = ms / 1000;
  CString text;
  text.Format(format, static_cast<int>(seconds / 3600), static_cast<int>((seconds % 3600) / 60),
              static_cast<int>(seconds % 60));
  return text;
}

CString SlopeWarningText(const SlopeFaceDecision& d, unsigned long shutdownTimer)
{
  // Id 0 means no text, so no string is looked up for it.
  if (d.textID == 0)
    return CString();
  if (d.textID == IDS_SLOPE_SHUTDOWN_IN)
    return SlopeShutdownText(PemvisString(IDS_SLOPE_SHUTDOWN_IN), shutdownTimer);
  return PemvisString(d.textID);
}

double SlopeBarAngle(double setPoint)
{
  double a = setPoint;
  if (std::fabs(a) < kFiveDegrees)
    a = setPoint >= 0 ? kFiveDegrees : -kFiveDegrees;
  // Must test the set point itself and not a, which the step above has already raised to five
  // degrees. So 0.001 gives 0, 0.01 gives 0.0873, -0.01 gives -0.0873, and 0.2 stays 0.2.
  if (std::fabs(setPoint) < kFlatBelow)
    a = 0.0;
  return a;
}

// The corners lie on a circle of radius 40 about (45, 40), listed in order around the bar so that
// the polygon does not cross itself. A set point of 0 gives (8, 26), (8, 54), (82, 54), (82, 26).
// A set point of 0.2 gives (6, 33), (12, 61), (84, 47), (78, 19): a positive value raises the
// right end.
std::array<POINT, 4> SlopeBarCorners(double setPoint)
{
  const double a = SlopeBarAngle(setPoint);
  const double c = kBarHalfAngle;
  // Truncating the signed offset, and not the finished coordinate, keeps opposite corners at equal
  // distances from the centre.
  const auto t = [](double v) { return static_cast<LONG>(40.0 * v); }; // toward zero
  return {{{45 - t(std::cos(c - a)), 40 - t(std::sin(c - a))},
           {45 - t(std::cos(-c - a)), 40 - t(std::sin(-c - a))},
           {45 + t(std::cos(c - a)), 40 + t(std::sin(c - a))},
           {45 + t(std::cos(-c - a)), 40 + t(std::sin(-c - a))}}};
}

bool SlopeShowsValue(const SlopeButtonState& s)
{
  // Outside the design area the set point is hidden unless the slope is locked or the button is in
  // 2D.
  return s.base.withinDesignArea || s.own.slopeLocked || s.base.mode2D;
}

CString SlopeValueText(const CQuantityUnits& units, double setPoint, int mode)
{
  wchar_t buffer[80] = {};
  // Outside the 3D modes the sign is dropped from the number; there the tilt of the bar carries
  // the direction.
  units.FormatGrade(SlopeIs3DMode(mode) ? setPoint : std::fabs(setPoint), 1, buffer, -1);
  return CString(buffer);
}

UINT SlopeSidePicture(const SlopeButtonState& s)
{
  // The IMU pictures need the connection as well as the mode. 2D takes precedence over the lock,
  // and the lock over the IMU picture.
  const bool imu = s.own.mode == SLOPE_MODE_IMU_ENHANCED && s.own.razorivConnected;
  if (s.base.mode2D)
    return imu ? IDB_SLOPE_SIDE_IMU_2D : IDB_SLOPE_SIDE_2D;
  if (s.own.slopeLocked)
    return IDB_SLOPE_SIDE_LOCKED;
  return imu ? IDB_SLOPE_SIDE_IMU : IDB_SLOPE_SIDE;
}

// Gives the picture whose size is used for layout. Locked and IMU pictures are stretched to the
// plain one's size, so the side picture keeps its place when the state changes.
UINT SlopeSideSizePicture(const SlopeButtonState& s)
{
  return s.base.mode2D ? IDB_SLOPE_SIDE_2D : IDB_SLOPE_SIDE;
}

SlopeRadioBlink SlopeRadioBlinkAt(bool sensor3DConnected, int linkCorrectionAge, DWORD blinkStart, DWORD now)
{
  // Below an age of 3, above 10 or without a sensor the picture is steady, and the start goes back
  // to 0 so that the next blink begins a new cycle.
  if (!sensor3DConnected || linkCorrectionAge < 3 || linkCorrectionAge > 10)
    return {true, 0};
  const DWORD t = now - blinkStart;
  // Each cycle starts hidden. From a start at 5000 the picture is hidden to 5500, drawn from 5501
  // to 5999 and hidden at 6000; a render at 6001 or later starts the next cycle. The unsigned
  // difference stays right when the tick count wraps.
  SlopeRadioBlink b{t > 500 && t < 1000, blinkStart};
  if (!b.drawn && (blinkStart == 0 || t > 1000))
    b.blinkStart = now;
  return b;
}

// ----- The button ---------------------------------------------------------------------------------

struct CSlopeControlButton::Picture {
  // Set even when the bitmap could not be loaded, so a search by id may return a picture without
  // an image.
  UINT id = 0;
  CDC dc;
  CBitmap bitmap;
  // The context's bitmap before ours, by handle: a mode setter loads pictures on a sensor's
  // thread, and the framework's wrapper of that handle lives only as long as that thread.
  HGDIOBJ previous = nullptr; // set when the picture was found and selected
  CSize size{0, 0};

  ~Picture()
  {
    // The old bitmap goes back first, because GDI does not delete a bitmap that is still selected
    // into a device context.
    if (previous)
      ::SelectObject(dc.GetSafeHdc(), previous);
    if (dc.GetSafeHdc())
      dc.DeleteDC();
    bitmap.DeleteObject();
  }
};

CSlopeControlButton::CSlopeControlButton(CWnd* parent, UINT id) : CSensorButton(parent, id)
{
  // The index runs over m_pictures, so that array must not hold more entries than kPictureIds. The
  // sensor pictures are not among them; a 3D mode loads those.
  for (size_t i = 0; i < m_pictures.size(); ++i)
    m_pictures[i] = LoadPicture(kPictureIds[i]);
  // Without a window the handle is null and GetDC gives the context of the whole screen, which
  // serves for measuring fonts too.
  HDC screen = ::GetDC(GetSafeHwnd());
  CDC* windowDC = CDC::FromHandle(screen);
  // Sizes are in tenths of a point: 8 points for the mark, 20 for the message.
  m_markFont.CreatePointFont(80, _V21DefaultFont(), windowDC);
  m_messageFont.CreatePointFont(200, _V21ButtonFont(), windowDC);
  ::ReleaseDC(GetSafeHwnd(), screen);
  ResetButton();
}

CSlopeControlButton::~CSlopeControlButton()
{
  m_markFont.DeleteObject();
  m_messageFont.DeleteObject();
}

// Never returns null. When the resource is missing, the size stays (0, 0) and previous stays null,
// which SizeOf and Draw take as nothing to draw.
std::unique_ptr<CSlopeControlButton::Picture> CSlopeControlButton::LoadPicture(UINT id)
{
  auto p = std::make_unique<Picture>();
  p->id = id;
  HDC screen = ::GetDC(GetSafeHwnd());
  p->dc.CreateCompatibleDC(CDC::FromHandle(screen));
  if (p->bitmap.LoadBitmap(id)) {
    BITMAP bm{};
    p->bitmap.GetBitmap(&bm);
    p->size = CSize(bm.bmWidth, bm.bmHeight);
    p->previous = ::SelectObject(p->dc.GetSafeHdc(), p->bitmap.GetSafeHandle());
  }
  ::ReleaseDC(GetSafeHwnd(), screen);
  return p;
}

// Searches only the pictures loaded at construction, not the two sensor pictures, and gives null
// for an unknown id; SizeOf accepts that null.
const CSlopeControlButton::Picture* CSlopeControlButton::Find(UINT id) const
{
  for (const auto& p : m_pictures)
    if (p->id == id)
      return p.get();
  return nullptr;
}

// A picture found nowhere measures (0, 0) and draws nothing.
CSize CSlopeControlButton::SizeOf(const Picture* p) const
{
  return p && p->previous ? p->size : CSize(0, 0);
}

void CSlopeControlButton::Draw(CDC& dc, const Picture* p, int x, int y, int w, int h)
{
  const CSize size = SizeOf(p);
  // This test also guards the access to p below: SizeOf is non-zero only for a picture that exists
  // and has its bitmap selected.
  if (size.cx <= 0 || size.cy <= 0 || w <= 0 || h <= 0)
    return;
  // Stretches the whole picture to w by h; white pixels are left out, so the face shows through.
  _transparentblt(dc.GetSafeHdc(), x, y, w, h, p->dc.GetSafeHdc(), 0, 0, size.cx, size.cy, kWhiteKey);
}

// ----- Setters ------------------------------------------------------------------------------------

template <class Change> void CSlopeControlButton::Store(Change change, bool post)
{
  // The change runs while the lock is held, so it should only assign fields. The render is
  // requested after the lock is released.
  m_stateLock.Lock();
  change(m_own);
  m_stateLock.Unlock();
  if (post)
    RequestRender();
}

// The comparison is made under the lock too, so that setters on several threads never read a
// field while another writes it.
template <class T> void CSlopeControlButton::StoreIfChanged(T SlopeOwnState::*field, T value)
{
  m_stateLock.Lock();
  const bool changed = !(m_own.*field == value);
  if (changed)
    m_own.*field = value;
  m_stateLock.Unlock();
  // Uses the local result, not the field, which another thread may have changed since the unlock.
  // Without a window there is nothing to invalidate.
  if (changed && GetSafeHwnd())
    Invalidate(TRUE);
}

void CSlopeControlButton::UpdateSlopeValid(bool valid)
{
  // Does not touch the invalid counter: that advances per render, not per call.
  Store([&](SlopeOwnState& o) { o.slopeValid = valid; }, true);
}
void CSlopeControlButton::UpdateMainSlopeValid(bool valid)
{
  Store([&](SlopeOwnState& o) { o.mainSlopeValid = valid; }, true);
}
void CSlopeControlButton::UpdateSlopeLocked(bool locked)
{
  Store([&](SlopeOwnState& o) { o.slopeLocked = locked; }, false);
}
void CSlopeControlButton::UpdateSlopeSetPoint(double setPoint)
{
  // NaN and infinity are replaced here, so they never reach the bar's sines and cosines or the
  // conversion of its corners to integers.
  Store([&](SlopeOwnState& o) { o.setPoint = std::isfinite(setPoint) ? setPoint : kUnset; }, true);
}
void CSlopeControlButton::UpdateRazorivReady(bool ready)
{
  Store([&](SlopeOwnState& o) { o.razorivReady = ready; }, false);
}
void CSlopeControlButton::UpdateRazorivConnected(bool connected)
{
  Store([&](SlopeOwnState& o) { o.razorivConnected = connected; }, false);
}
void CSlopeControlButton::UpdateRazorivInitialising(bool initialising)
{
  Store([&](SlopeOwnState& o) { o.razorivInitialising = initialising; }, false);
}
void CSlopeControlButton::UpdateHeadingInitialising(bool initialising)
{
  Store([&](SlopeOwnState& o) { o.headingInitialising = initialising; }, false);
}
void CSlopeControlButton::UpdateBladeHeadingInitialising(bool initialising)
{
  Store([&](SlopeOwnState& o) { o.bladeHeadingInitialising = initialising; }, false);
}
void CSlopeControlButton::UpdateRazorivLowPrecision(bool low)
{
  Store([&](SlopeOwnState& o) { o.razorivLowPrecision = low; }, false);
}
void CSlopeControlButton::UpdateIMUOrientationIncorrect(bool incorrect)
{
  Store([&](SlopeOwnState& o) { o.imuOrientationIncorrect = incorrect; }, false);
}
void CSlopeControlButton::UpdateKomatsuErrorCode(int code)
{
  Store([&](SlopeOwnState& o) { o.komatsuErrorCode = code; }, false);
}
void CSlopeControlButton::Update3DSensorConnection(bool connected)
{
  Store([&](SlopeOwnState& o) { o.sensor3DConnected = connected; }, true);
}
void CSlopeControlButton::UpdatePositionDataValid(bool valid)
{
  Store([&](SlopeOwnState& o) { o.positionDataValid = valid; }, false);
}
void CSlopeControlButton::UpdateLowPrecisions(bool low)
{
  Store([&](SlopeOwnState& o) { o.lowPrecisions = low; }, false);
}
void CSlopeControlButton::UpdateConfiguringGPS(bool configuring)
{
  Store([&](SlopeOwnState& o) { o.configuringGPS = configuring; }, false);
}
void CSlopeControlButton::UpdateWithinLocalizationLimits(bool within)
{
  Store([&](SlopeOwnState& o) { o.withinLocalizationLimits = within; }, false);
}
void CSlopeControlButton::UpdateTransCalibrated(bool calibrated)
{
  Store([&](SlopeOwnState& o) { o.transCalibrated = calibrated; }, false);
}
void CSlopeControlButton::UpdateTracking(bool tracking)
{
  Store([&](SlopeOwnState& o) { o.tracking = tracking; }, false);
}
void CSlopeControlButton::UpdateRadioLink(bool link)
{
  Store([&](SlopeOwnState& o) { o.radioLink = link; }, false);
}
void CSlopeControlButton::UpdateSideShiftInAuto(bool inAuto)
{
  Store([&](SlopeOwnState& o) { o.sideShiftInAuto = inAuto; }, false);
}
void CSlopeControlButton::UpdatePosFix(unsigned short fix, bool flag)
{
  bool changed = false;
  Store(
      [&](SlopeOwnState& o) {
        // Compared inside the callback, hence under the lock. Store runs it before returning, so
        // the result is ready for the test below. A change of the flag alone requests no render.
        changed = o.posFix != fix;
        o.posFix = fix;
        o.posFixFlag = flag;
      },
      false);
  if (changed)
    RequestRender();
}
void CSlopeControlButton::UpdateLinkCorrectionAge(int age)
{
  // The age is read at several limits: from 3 to 10 the radio picture blinks, above 9 the waiting
  // text names the radio link, above 10 the picture is crossed out.
  Store([&](SlopeOwnState& o) { o.linkCorrectionAge = age; }, false);
}
void CSlopeControlButton::UpdateBladePitchAngleAdjusted(bool adjusted)
{
  StoreIfChanged(&SlopeOwnState::bladePitchAdjusted, adjusted);
}
void CSlopeControlButton::UpdateAutoBackGrading(bool engaged)
{
  StoreIfChanged(&SlopeOwnState::autoBackGrading, engaged);
}
void CSlopeControlButton::UpdateExternalFrameMode(bool external)
{
  StoreIfChanged(&SlopeOwnState::externalFrameMode, external);
}
void CSlopeControlButton::UpdateHydraulicSystemReady(bool ready)
{
  StoreIfChanged(&SlopeOwnState::hydraulicSystemReady, ready);
}
void CSlopeControlButton::UpdateShutdownTimer(unsigned long ms)
{
  // Each new value repaints the button, which keeps the countdown moving. Only the Razoriv ladder
  // shows it.
  StoreIfChanged(&SlopeOwnState::shutdownTimer, ms);
}
void CSlopeControlButton::UpdateBodyIMUStatus(unsigned char status)
{
  StoreIfChanged(&SlopeOwnState::bodyIMUStatus, status);
}
void CSlopeControlButton::UpdateBladeIMUStatus(unsigned char status)
{
  StoreIfChanged(&SlopeOwnState::bladeIMUStatus, status);
}
void CSlopeControlButton::UpdateFrameIMUStatus(unsigned char status)
{
  StoreIfChanged(&SlopeOwnState::frameIMUStatus, status);
}

// ----- Modes --------------------------------------------------------------------------------------

void CSlopeControlButton::ResetButton()
{
  // Under the state lock, so that a render's copy never sees half a reset.
  m_stateLock.Lock();
  // Every field returns to its initial value but those a mode change keeps.
  SlopeOwnState fresh;
  // This field is only carried along: the mode in force is m_mode, and renders and SlopeState
  // overwrite their copy's mode from it.
  fresh.mode = m_own.mode;
  fresh.sensor3DConnected = m_own.sensor3DConnected;
  fresh.sideShiftInAuto = m_own.sideShiftInAuto;
  fresh.autoBackGrading = m_own.autoBackGrading;
  fresh.externalFrameMode = m_own.externalFrameMode;
  fresh.hydraulicSystemReady = m_own.hydraulicSystemReady;
  fresh.shutdownTimer = m_own.shutdownTimer;
  m_own = fresh;
  // This flag belongs to the base button's state, so replacing m_own does not cover it.
  m_state.withinDesignArea = true;
  m_stateLock.Unlock();
  m_blinkStart.store(0);
  // Last render tick, warning start and warning flag: applied by the next render.
  m_baseResetPending.store(true);
}

void CSlopeControlButton::SetSlopeMode()
{
  // The exchange sets the new mode and yields the old one in one step. Coming from the
  // IMU-enhanced mode, or from slope mode itself, the sensor state is kept; from any other mode it
  // is reset.
  const int old = m_mode.exchange(SLOPE_MODE_SLOPE);
  if (old != SLOPE_MODE_SLOPE && old != SLOPE_MODE_IMU_ENHANCED)
    ResetButton();
  if (GetSafeHwnd())
    Invalidate(TRUE);
}

// The Razoriv and IMU-enhanced modes: ignored in the GNSS modes; off returns to the slope mode;
// on keeps the state when coming from one of `keepFrom`.
void CSlopeControlButton::SetBarMode(int mode, bool on, std::initializer_list<int> keepFrom)
{
  const int current = m_mode.load();
  if (current == SLOPE_MODE_GPS || current == SLOPE_MODE_GPS_LORQUIN || current == SLOPE_MODE_PZGPS)
    return;
  if (!on) {
    SetSlopeMode();
    return;
  }
  const int old = m_mode.exchange(mode);
  // Each caller lists its own mode too, so switching on a mode that is already on loses nothing.
  // Coming from the total-station mode always resets.
  if (std::find(keepFrom.begin(), keepFrom.end(), old) == keepFrom.end())
    ResetButton();
  if (GetSafeHwnd())
    Invalidate(TRUE);
}

void CSlopeControlButton::SetRazorivMode(bool on)
{
  SetBarMode(SLOPE_MODE_RAZORIV, on, {SLOPE_MODE_RAZORIV, SLOPE_MODE_IMU_ENHANCED});
}

void CSlopeControlButton::SetIMUEnhancedMode(bool on)
{
  // The slope mode is in this list but not in the Razoriv one: slope to IMU-enhanced keeps the
  // sensor state, slope to Razoriv resets it.
  SetBarMode(SLOPE_MODE_IMU_ENHANCED, on, {SLOPE_MODE_RAZORIV, SLOPE_MODE_IMU_ENHANCED, SLOPE_MODE_SLOPE});
}

void CSlopeControlButton::Set3DMode(int mode, UINT sensor, UINT second)
{
  // Calling again with the mode already set neither reloads the pictures nor resets the state; it
  // only repaints.
  if (m_mode.exchange(mode) != mode) {
    // The new pictures are made first; the swap itself is under the face bitmap's lock, which a
    // render holds while it draws them.
    std::unique_ptr<Picture> newSensor = LoadPicture(sensor);
    std::unique_ptr<Picture> newSecond = LoadPicture(second);
    LockBitmap();
    // After the swap the locals own the old pictures, which are freed at the end of the block,
    // when the bitmap lock has been released.
    std::swap(m_sensor, newSensor);
    std::swap(m_second, newSecond);
    m_sensorId.store(sensor);
    m_secondId.store(second);
    UnlockBitmap();
    ResetButton();
  }
  if (GetSafeHwnd())
    Invalidate(TRUE);
}

void CSlopeControlButton::SetGPSMode()
{
  Set3DMode(SLOPE_MODE_GPS, IDB_GPS_RECEIVER_LARGE, IDB_GPS_RADIO_LARGE);
}
void CSlopeControlButton::SetGPSLorquinMode()
{
  Set3DMode(SLOPE_MODE_GPS_LORQUIN, IDB_GPS_EBRISK_RECEIVER, IDB_GPS_RADIO_LARGE);
}
void CSlopeControlButton::SetpzGPSMode()
{
  Set3DMode(SLOPE_MODE_PZGPS, IDB_PZGPS_BEAM_ACTIVE_LARGE, IDB_GPS_RADIO_LARGE);
}
void CSlopeControlButton::SetTSMode()
{
  Set3DMode(SLOPE_MODE_TS, IDB_TS_STATION_LARGE, IDB_TS_PRISM_LARGE);
}

// Returns a copy, which later setter calls do not alter. The mode and the size flags are read
// after the lock is released, since they are not taken from the locked state.
SlopeButtonState CSlopeControlButton::SlopeState() const
{
  m_stateLock.Lock();
  SlopeButtonState s{m_state, m_own};
  m_stateLock.Unlock();
  s.own.mode = m_mode.load();
  s.base.large = IsLarge();
  s.base.wide = IsWide();
  return s;
}

// ----- Rendering ----------------------------------------------------------------------------------

void CSlopeControlButton::RenderButton()
{
  // A reset only raises this flag, because the render uses these two fields without the state
  // lock. Reading and clearing in one step keeps a reset that arrives later for the next render.
  if (m_baseResetPending.exchange(false)) {
    m_lastRenderTick = 0;
    m_warning = SensorWarning();
  }
  // Shared by the three callbacks below, which must run in their written order: the first fills s,
  // the second completes it and sets d, the third draws from both.
  SlopeButtonState s;
  SlopeFaceDecision d;
  RenderCycle(
      [&] {
        // Stepped in the lasting state and before the copy, so the decision sees the new count:
        // the third invalid render in a row reaches 3 and turns the face red.
        m_own.slopeInvalidCounter =
            SlopeNextInvalidCounter(m_own.slopeInvalidCounter, m_own.slopeValid, m_own.mainSlopeValid);
        s.own = m_own;
        s.own.mode = m_mode.load();
      },
      [&](const SensorButtonState& base, DWORD now) {
        s.base = base;
        d = DecideSlopeFace(s);
        if (d.allWell) {
          m_warning.on = false;
        } else {
          // The start is set only when a warning first comes on. If one warning replaces another,
          // the running turn goes on with the new text.
          if (!m_warning.on)
            m_warning.start = now;
          m_warning.on = true;
        }
        return d.colour;
      },
      [&](CDC& dc, const SensorButtonState& base, DWORD now) {
        m_lastDecision = d;
        m_lastText = SlopeWarningText(d, s.own.shutdownTimer);
        // The m_last fields record what this render drew. They are cleared first, so a render that
        // shows the warning does not keep values from earlier content.
        m_lastValue.Empty();
        m_lastSide = 0;
        m_lastSensorCross = m_lastSecondCross = false;
        m_lastSecondDrawn = false;
        const int w = Rect().Width();
        const int h = Rect().Height();
        if (base.displayAuto)
          DrawAutoBadge(dc, SensorAutoBadgeFor(base, true));
        const CSize badge = PictureSize(IDB_SENSOR_AUTO);
        // With a start at 10000 the text shows up to 11999 and the content from 12000. The first
        // render after 14000 still draws content and then moves the start to its own time, so the
        // text returns with the next one.
        m_lastShowedWarning = m_warning.on && now - m_warning.start < kTextTurn;
        if (m_lastShowedWarning) {
          if (s.own.autoBackGrading) {
            const Picture* p = Find(IDB_SLOPE_BACK_GRADING);
            const CSize size = SizeOf(p);
            Draw(dc, p, w - size.cx - 15, h - badge.cy - 7 - size.cy + 1, size.cx, size.cy);
          }
          // Stays null when the font was not changed, and then nothing is selected back.
          CFont* old = d.messageFont ? dc.SelectObject(&m_messageFont) : nullptr;
          DrawWarningText(dc, m_lastText);
          if (old)
            dc.SelectObject(old);
          return;
        }
        DrawContent(dc, s, now);
        if (m_warning.on && now - m_warning.start > kWarningCycle)
          m_warning.start = now;
      });
}

void CSlopeControlButton::DrawContent(CDC& dc, const SlopeButtonState& s, DWORD now)
{
  const SlopeOwnState& o = s.own;
  const int w = Rect().Width();
  const int h = Rect().Height();
  CFont* oldFont = dc.SelectObject(&m_largeFont);
  int x = 100;
  const Picture* cross = Find(IDB_GPS_CROSS_LARGE);
  if (!SlopeIs3DMode(o.mode)) {
    const std::array<POINT, 4> corners = SlopeBarCorners(o.setPoint);
    CBrush brush;
    brush.CreateSolidBrush(kBarColour);
    CBrush* oldBrush = dc.SelectObject(&brush);
    CGdiObject* oldPen = dc.SelectStockObject(WHITE_PEN);
    dc.Polygon(corners.data(), 4);
    // The brush must be out of the context before the block ends and its destructor deletes it.
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
    x = 90;
  } else {
    // The face bitmap's lock is held: the pictures stay those of one mode while drawn.
    const CSize first = SizeOf(m_sensor.get());
    const CSize second = SizeOf(m_second.get());
    const int y1 = (h - first.cy) / 2;
    Draw(dc, m_sensor.get(), 2, y1, first.cx, first.cy);
    if (o.mode == SLOPE_MODE_TS) {
      // A lost radio link shows only as this cross; the total-station ladder has no text for it.
      m_lastSensorCross = !o.sensor3DConnected || !o.radioLink;
      if (m_lastSensorCross)
        Draw(dc, cross, 2, y1, first.cx, first.cy);
      Draw(dc, m_second.get(), 2 + first.cx, y1, second.cx, second.cy);
      m_lastSecondDrawn = true;
      m_lastSecondCross = !o.tracking;
      if (m_lastSecondCross)
        Draw(dc, cross, 2 + first.cx, y1, second.cx, second.cy);
    } else {
      m_lastSensorCross = !o.sensor3DConnected || !(o.posFix & 0x02);
      if (m_lastSensorCross)
        Draw(dc, cross, 2, y1, first.cx, first.cy);
      // The radio picture is centred by its own height, whereas the second picture of the
      // total-station mode shares the top of the first.
      const int y2 = (h - second.cy) / 2;
      const SlopeRadioBlink blink =
          SlopeRadioBlinkAt(o.sensor3DConnected, o.linkCorrectionAge, m_blinkStart.load(), now);
      m_blinkStart.store(blink.blinkStart);
      m_lastSecondDrawn = blink.drawn;
      if (blink.drawn)
        Draw(dc, m_second.get(), 2 + first.cx, y2, second.cx, second.cy);
      // Whenever this holds, the blink result is a steady picture, so the cross never stands alone
      // in a hidden phase.
      m_lastSecondCross = !o.sensor3DConnected || o.linkCorrectionAge > 10;
      if (m_lastSecondCross)
        Draw(dc, cross, 2 + first.cx, y2, second.cx, second.cy);
    }
  }

  if (SlopeShowsValue(s)) {
    m_lastValue = SlopeValueText(*CQuantityUnits::Instance(), o.setPoint, o.mode);
    // The text starts to the right of the drawing: at 90 beside the bar, which reaches at most 85,
    // or at 100 in the 3D modes.
    CRect box(x, 0, w, h);
    dc.DrawText(m_lastValue, &box, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOCLIP);
  }

  m_lastSide = SlopeSidePicture(s);
  const CSize sideSize = SizeOf(Find(SlopeSideSizePicture(s)));
  Draw(dc, Find(m_lastSide), w - sideSize.cx - 7, 1, sideSize.cx, sideSize.cy);

  if (o.sideShiftInAuto) {
    dc.SelectObject(&m_markFont);
    const COLORREF oldColour = dc.SetTextColor(kMarkShadow);
    // The shadow is drawn first and one pixel further right, so the white text lies over it. The
    // white text's box is centred at 45, the same x as the bar's centre.
    CRect shadow(6, 0, 86, h);
    dc.DrawText(L"<AUTO>", &shadow, DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_NOCLIP);
    dc.SetTextColor(RGB(255, 255, 255));
    CRect mark(5, 0, 85, h);
    dc.DrawText(L"<AUTO>", &mark, DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_NOCLIP);
    dc.SetTextColor(oldColour);
  }

  if (o.autoBackGrading) {
    const Picture* p = Find(IDB_SLOPE_BACK_GRADING);
    const CSize size = SizeOf(p);
    // Sits just under the side picture, unlike during a warning, when it stands above the place of
    // the auto badge at the bottom.
    Draw(dc, p, w - size.cx - 15, sideSize.cy - 1, size.cx, size.cy);
  }
  // Puts back the font from before the large one, which also takes out the mark font if that was
  // selected.
  dc.SelectObject(oldFont);
}
