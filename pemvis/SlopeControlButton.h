// CSlopeControlButton: the status tile of the cross-slope control. The sensor that owns it picks
// one of seven display modes: the plain slope sensor (1), a slope taken from a 3D sensor -- GNSS
// (2), twin-antenna GNSS (3), pzGPS (4) or total station (7) -- the Razoriv IMU system with its
// Komatsu link (5) and the IMU-enhanced slope sensor (6). Modes 1, 5 and 6 draw the blade as a
// tilted bar, the 3D modes the sensor's pictures with crosses over what is lost; beside them the
// slope value, a side picture and the side-shift and back-grading marks, and in turn with these
// the text of the first fault.
//
// The decisions (colour, text, font, bar corners, value and side picture) are the plain functions
// below, made from a copy of the state taken under the base's lock; the drawing follows them.
#pragma once

#include "pemvis/SensorButton.h"

#include <array>
#include <atomic>
#include <initializer_list>
#include <memory>

class CQuantityUnits;

// Display modes.
enum SlopeDisplayMode : int {
  SLOPE_MODE_SLOPE = 1,
  SLOPE_MODE_GPS = 2,
  SLOPE_MODE_GPS_LORQUIN = 3,
  SLOPE_MODE_PZGPS = 4,
  SLOPE_MODE_RAZORIV = 5,
  SLOPE_MODE_IMU_ENHANCED = 6,
  SLOPE_MODE_TS = 7,
};
bool SlopeIs3DMode(int mode);

// "No shutdown pending" in the shutdown timer.
constexpr unsigned long SLOPE_NO_SHUTDOWN = 0xFFFFFFFFul;

// The slope button's own state, as a render copies it.
struct SlopeOwnState {
  double setPoint = 0.0; // radians
  bool slopeValid = false;
  bool mainSlopeValid = true;
  bool slopeLocked = false;
  bool razorivReady = true;
  bool razorivConnected = true;
  bool razorivInitialising = false;
  bool headingInitialising = false;
  bool bladeHeadingInitialising = false;
  bool razorivLowPrecision = false;
  bool imuOrientationIncorrect = false;
  int komatsuErrorCode = 0;
  int mode = SLOPE_MODE_SLOPE;
  bool tracking = true;
  bool radioLink = true;
  bool sensor3DConnected = false;
  bool positionDataValid = true;
  bool lowPrecisions = true;
  bool configuringGPS = false;
  bool withinLocalizationLimits = true;
  unsigned short posFix = 2;
  bool posFixFlag = true;
  bool transCalibrated = true;
  int linkCorrectionAge = 1;
  bool sideShiftInAuto = false;
  int slopeInvalidCounter = 0;
  bool bladePitchAdjusted = true;
  bool autoBackGrading = false;
  bool externalFrameMode = false;
  bool hydraulicSystemReady = true;
  unsigned long shutdownTimer = SLOPE_NO_SHUTDOWN;
  unsigned char bodyIMUStatus = 0;
  unsigned char bladeIMUStatus = 0;
  unsigned char frameIMUStatus = 0;
};

struct SlopeButtonState {
  SensorButtonState base;
  SlopeOwnState own;
};

// Step 1 of a render: the slope-invalid counter after one more render (0 when both slopes are
// valid, else one more, at most 10).
int SlopeNextInvalidCounter(int counter, bool slopeValid, bool mainSlopeValid);

// What the mode's ladder decides. `allWell` clears the warning; any other outcome (green and
// amber included) raises it. `textID` 0 with `allWell` false is the empty text of an unknown
// Komatsu code; the shutdown text is formatted by SlopeWarningText.
struct SlopeFaceDecision {
  COLORREF colour = SENSOR_COLOR_FAULT;
  UINT textID = 0;
  bool allWell = false;
  bool messageFont = false; // the 20 pt message font instead of the caption font
};
SlopeFaceDecision DecideSlopeFace(const SlopeButtonState& s);
// The text of a decision in the resource chain's language.
CString SlopeWarningText(const SlopeFaceDecision& d, unsigned long shutdownTimer);
// The shutdown text's hours, minutes and seconds of a timer in milliseconds.
CString SlopeShutdownText(const CString& format, unsigned long ms);

// The blade bar's drawing angle for a set point: at least 5 degrees either way, flat below 0.002.
double SlopeBarAngle(double setPoint);
// Its four corners in drawing order.
std::array<POINT, 4> SlopeBarCorners(double setPoint);

// Whether the slope value shows, and its text (|set point| in the bar modes, signed in the 3D
// modes, one decimal).
bool SlopeShowsValue(const SlopeButtonState& s);
CString SlopeValueText(const CQuantityUnits& units, double setPoint, int mode);
// The side picture's id and the id whose size it is drawn at.
UINT SlopeSidePicture(const SlopeButtonState& s);
UINT SlopeSideSizePicture(const SlopeButtonState& s);

// The radio picture's blink in the GNSS modes: whether it is drawn at `now`, and the blink start
// afterwards.
struct SlopeRadioBlink {
  bool drawn = true;
  DWORD blinkStart = 0;
};
SlopeRadioBlink SlopeRadioBlinkAt(bool sensor3DConnected, int linkCorrectionAge, DWORD blinkStart, DWORD now);

class CSlopeControlButton : public CSensorButton {
public:
  CSlopeControlButton(CWnd* parent, UINT id);
  ~CSlopeControlButton() override;

  bool IsElevation() override { return false; }
  bool IsSlope() override { return true; }

  // Setters for the sensors' threads.
  void UpdateSlopeValid(bool valid);
  void UpdateMainSlopeValid(bool valid);
  void UpdateSlopeLocked(bool locked);
  void UpdateSlopeSetPoint(double setPoint);
  void UpdateRazorivReady(bool ready);
  void UpdateRazorivConnected(bool connected);
  void UpdateRazorivInitialising(bool initialising);
  void UpdateHeadingInitialising(bool initialising);
  void UpdateBladeHeadingInitialising(bool initialising);
  void UpdateRazorivLowPrecision(bool low);
  void UpdateIMUOrientationIncorrect(bool incorrect);
  void UpdateKomatsuErrorCode(int code);
  void Update3DSensorConnection(bool connected);
  void UpdatePositionDataValid(bool valid);
  void UpdateLowPrecisions(bool low);
  void UpdateConfiguringGPS(bool configuring);
  void UpdateWithinLocalizationLimits(bool within);
  void UpdateTransCalibrated(bool calibrated);
  void UpdateTracking(bool tracking);
  void UpdateRadioLink(bool link);
  void UpdateSideShiftInAuto(bool inAuto);
  void UpdatePosFix(unsigned short fix, bool flag);
  void UpdateLinkCorrectionAge(int age);
  // Change only; they repaint the face as it is (the new value shows at the next render).
  void UpdateBladePitchAngleAdjusted(bool adjusted);
  void UpdateAutoBackGrading(bool engaged);
  void UpdateExternalFrameMode(bool external);
  void UpdateHydraulicSystemReady(bool ready);
  void UpdateShutdownTimer(unsigned long ms);
  void UpdateBodyIMUStatus(unsigned char status);
  void UpdateBladeIMUStatus(unsigned char status);
  void UpdateFrameIMUStatus(unsigned char status);

  // Mode setters; none requests a render. The 3D modes' pictures are swapped under the face
  // bitmap's lock, so a render running on the window's thread never draws a released picture.
  void SetSlopeMode();
  void SetRazorivMode(bool on);
  void SetIMUEnhancedMode(bool on);
  void SetGPSMode();
  void SetGPSLorquinMode();
  void SetpzGPSMode();
  void SetTSMode();
  int DisplayMode() const { return m_mode.load(); }

  // A copy of the state as a render takes it.
  SlopeButtonState SlopeState() const;
  // What the last render decided and drew (window's thread).
  const SlopeFaceDecision& LastDecision() const { return m_lastDecision; }
  bool LastRenderShowedWarning() const { return m_lastShowedWarning; }
  const CString& LastText() const { return m_lastText; }
  const CString& LastValueText() const { return m_lastValue; } // empty when not drawn
  UINT LastSidePicture() const { return m_lastSide; }          // 0 in a text turn
  bool LastSensorCrossed() const { return m_lastSensorCross; }
  bool LastSecondCrossed() const { return m_lastSecondCross; }
  bool LastSecondDrawn() const { return m_lastSecondDrawn; }
  UINT SensorPicture() const { return m_sensorId; }
  UINT SecondPicture() const { return m_secondId; }

protected:
  void RenderButton() override;
  // The reset of a mode change (and of construction). The base's render-cycle members belong to
  // the window's thread: their reset is applied by the next render.
  void ResetButton();

private:
  struct Picture;
  template <class Change> void Store(Change change, bool post);
  template <class T> void StoreIfChanged(T SlopeOwnState::*field, T value);
  void SetBarMode(int mode, bool on, std::initializer_list<int> keepFrom);
  void Set3DMode(int mode, UINT sensor, UINT second);
  std::unique_ptr<Picture> LoadPicture(UINT id);
  CSize SizeOf(const Picture* p) const;
  void Draw(CDC& dc, const Picture* p, int x, int y, int w, int h);
  const Picture* Find(UINT id) const;
  void DrawContent(CDC& dc, const SlopeButtonState& s, DWORD now);

  SlopeOwnState m_own; // under m_stateLock; a copy takes its mode from m_mode
  // Read by the mode setters outside the state lock.
  std::atomic<int> m_mode{SLOPE_MODE_SLOPE};
  std::atomic<DWORD> m_blinkStart{0};
  std::atomic<bool> m_baseResetPending{false};

  std::array<std::unique_ptr<Picture>, 7> m_pictures; // side pictures, back-grading, cross
  // The 3D mode's two pictures; swapped under the face bitmap's lock.
  std::unique_ptr<Picture> m_sensor;
  std::unique_ptr<Picture> m_second;
  std::atomic<UINT> m_sensorId{0};
  std::atomic<UINT> m_secondId{0};
  CFont m_markFont;    // 8 pt, the common default face
  CFont m_messageFont; // 20 pt, the common button face

  // Window's thread.
  SlopeFaceDecision m_lastDecision;
  bool m_lastShowedWarning = false;
  CString m_lastText;
  CString m_lastValue;
  UINT m_lastSide = 0;
  bool m_lastSensorCross = false;
  bool m_lastSecondCross = false;
  bool m_lastSecondDrawn = false;
};
