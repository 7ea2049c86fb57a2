// The 2D elevation controller buttons: CNavitronic2DElevationControlButton (elevation read through
// the Navitronic controller), CSonicElevationControlButton (a sonic tracker) and
// CWirtgen2DElevationControlButton (elevation read through the Wirtgen controller), on their
// shared implementation C2DElevationControlButton.
//
// A button is in one elevation mode at a time: elevation from the 2D sensor, thickness against a
// reference source, or control from a 3D source (GPS, GPS with the Lorquin antenna, pzGPS, total
// station). The face shows the pictures of the active sources with crosses over what failed, a
// state colour, a failure text in turn with the face, and the set value or the target and measured
// thickness.
//
// The decisions are the plain functions below of a TwoDButtonState copy; the drawing follows them.
// A mode setter may run on any thread: it swaps the mode and the pictures under the face-bitmap
// lock and the state lock together, so a render draws either the old mode or the new one whole.
#pragma once

#include "pemvis/SensorButton.h"
#include "pemvis/SensorPictures.h"

#include <atomic>

class CQuantityUnits;

// The elevation modes the buttons give a meaning (0, 6 and 7 are never set as a mode; 6 names the
// total station as a thickness reference).
enum ElevationMode : int {
  ELEVATION_MODE_NONE = 0,
  ELEVATION_MODE_2D = 1,
  ELEVATION_MODE_THICKNESS = 2,
  ELEVATION_MODE_GPS = 3,
  ELEVATION_MODE_GPS_LORQUIN = 4,
  ELEVATION_MODE_PZGPS = 5,
  ELEVATION_MODE_TS_REFERENCE = 6,
  ELEVATION_MODE_TS = 8,
};

// The buttons only tell the averaging algorithm (1) from the others; a button starts with 2.
enum ThicknessAlgorithm : int {
  THICKNESS_ALGORITHM_0 = 0,
  THICKNESS_ALGORITHM_AVERAGING = 1,
  THICKNESS_ALGORITHM_2 = 2,
};

enum class TwoDKind { Navitronic, Sonic, Wirtgen };

// The button's own state; the reset gives these values (the averaging distance excepted).
struct TwoDOwnState {
  double set = 0.0;
  double elevation = 0.0; // kept for the driver; no part of the face shows it
  double designThickness = 0.0;
  double thicknessOffset = 0.0;
  double measuredThickness = 0.0;
  bool positionDataValid = false;
  bool tracking = true;
  bool radioLink = true;
  // Set only by Update3DSensorConnection. A new button counts its 3D source as not connected
  // until the driver says otherwise, so a 3D mode never looks healthy before the source reports.
  bool sensor3DConnected = false;
  bool positionValid3D = true; // no part of the face depends on it
  bool lowPrecisions = true;
  bool configuringGPS = false;
  bool withinLocalizationLimits = true;
  unsigned short posFix = 2; // bits 0x02 satellites, 0x08 corrections, 0x10 initialised
  bool fixed = true;
  bool transCalibrated = true;
  int correctionAge = 1;
  double averagingDistance = 2e-308; // the sonic button's; untouched by the reset
};

// What a render reads: the base's flags, the button's own state and its mode, copied together.
struct TwoDButtonState {
  TwoDKind kind = TwoDKind::Navitronic;
  SensorButtonState base;
  TwoDOwnState own;
  int mode = ELEVATION_MODE_2D;
  int reference = ELEVATION_MODE_GPS;
  int algorithm = THICKNESS_ALGORITHM_2;
  UINT modeImage = 0;
  UINT sensorImage = 0;
};

struct TwoDFaceDecision {
  COLORREF colour = SENSOR_COLOR_FAULT;
  bool warning = true;
  UINT textID = 0; // 0: no text
};
TwoDFaceDecision Decide2DFace(const TwoDButtonState& s);

struct TwoDPictureDecision {
  UINT modeImage = 0;
  bool modeCrossed = false;
  bool sensorShown = false; // the 2D sensor picture beside the mode picture
  bool sensorCrossed = false;
};
TwoDPictureDecision Decide2DPictures(const TwoDButtonState& s);

// The 2D sensor picture of a kind (the sonic one follows the thickness algorithm).
UINT TwoDSensorImage(TwoDKind kind, int algorithm);
// The mode picture of a 3D mode (3, 4, 5, 8) or, in thickness mode, of the reference.
UINT TwoDModeImage(int mode);
UINT TwoDThicknessImage(TwoDKind kind, int reference, int algorithm);
// The first row's text of a kind.
UINT TwoDNotConnectedID(TwoDKind kind);

// Value texts: the thickness mode's measured thickness "(+0.000m)" (unset counts as 0) and target
// " +0.000m" (empty when unset); the sonic averaging distance at one decimal (empty when unset).
CString TwoDMeasuredText(const CQuantityUnits& units, double measured);
CString TwoDTargetText(const CQuantityUnits& units, double design, double offset);
CString TwoDAveragingText(const CQuantityUnits& units, double distance);

class C2DElevationControlButton : public CSensorButton {
public:
  ~C2DElevationControlButton() override;

  bool IsElevation() override { return true; }
  bool IsSlope() override { return false; }

  // Each stores under the state lock; the first five request a render (UpdatePosFix only when
  // the fix word changes), the others are shown by the next render something else requests.
  void UpdateSet(double set);
  void UpdateElev(double elevation);
  void UpdatePositionDataValid(bool valid);
  void Update3DSensorConnection(bool connected);
  void UpdatePosFix(unsigned short fix, bool fixed);
  void Update3DPositionDataValid(bool valid);
  void UpdateLowPrecisions(bool low);
  void UpdateConfiguringGPS(bool configuring);
  void UpdateLinkCorrectionAge(int age);
  void UpdateWithinLocalizationLimits(bool within);
  void UpdateTransCalibrated(bool calibrated);
  void UpdateTracking(bool tracking);
  void UpdateRadioLink(bool link);
  void UpdateThickness(double design, double offset, double measured);

  // Mode setters; a change of mode swaps the mode picture and applies the reset. Each ends by
  // invalidating the whole button with erasing.
  void SetElevationMode();
  void SetGPSMode();
  void SetGPSLorquinMode();
  void SetpzGPSMode();
  void SetTSMode();

  int Mode() const { return m_mode.load(); }
  TwoDButtonState TwoDState() const;

  // What the last render decided and drew (window's thread).
  const TwoDFaceDecision& LastFace() const { return m_lastFace; }
  bool LastRenderShowedWarning() const { return m_lastShowedWarning; }
  const TwoDPictureDecision& LastPictures() const { return m_lastPictures; }
  const std::vector<CString>& LastValueTexts() const { return m_drawnValues; }

protected:
  C2DElevationControlButton(CWnd* parent, UINT id, TwoDKind kind);

  void RenderButton() override;
  // The reset of the values a mode change clears; the render tick and warning are cleared by the
  // window's thread at its next render.
  void ResetButton();
  // Thickness mode: the mode picture (and the sonic 2D sensor picture) are reloaded and the reset
  // applied when the mode was not thickness, or when `algorithmCounts` and the algorithm differs.
  void ApplyThicknessMode(int reference, int algorithm, bool algorithmCounts);

  void StoreAveragingDistance(double distance);

  std::atomic<int> m_algorithm{THICKNESS_ALGORITHM_2};

private:
  template <class Change> void Store(Change change, bool post);
  void ChangeMode(int mode, UINT image);
  void InvalidateWhole();
  void DrawValue(CDC& dc, const CString& text, const CRect& box);
  void DrawContent(CDC& dc, const TwoDButtonState& s);

  const TwoDKind m_kind;
  TwoDOwnState m_own; // under m_stateLock
  // Read by renders and written by the mode setters under the face-bitmap and state locks;
  // atomics, since the drivers' threads may read them too.
  std::atomic<int> m_mode{ELEVATION_MODE_2D};
  std::atomic<int> m_reference{ELEVATION_MODE_GPS};
  std::atomic<UINT> m_modeImage{0};
  std::atomic<UINT> m_sensorImage{0};
  std::atomic<bool> m_resetPending{false};

  SensorPictures m_pictures;
  CFont m_valueFont;

  TwoDFaceDecision m_lastFace;
  bool m_lastShowedWarning = false;
  TwoDPictureDecision m_lastPictures;
  std::vector<CString> m_drawnValues;
};

class CNavitronic2DElevationControlButton : public C2DElevationControlButton {
public:
  CNavitronic2DElevationControlButton(CWnd* parent, UINT id);
  void SetThicknessMode(ElevationMode reference, ThicknessAlgorithm algorithm);
};

class CSonicElevationControlButton : public C2DElevationControlButton {
public:
  CSonicElevationControlButton(CWnd* parent, UINT id);
  void SetThicknessMode(ElevationMode reference, ThicknessAlgorithm algorithm);
  // Stored under the state lock; no render request.
  void SetAveragingDistance(double distance);
};

class CWirtgen2DElevationControlButton : public C2DElevationControlButton {
public:
  CWirtgen2DElevationControlButton(CWnd* parent, UINT id);
  // The reference alone: the picture and the reset change only when the mode was not thickness.
  void SetThicknessMode(ElevationMode reference);
};
