// CLaserElevationControlButton: the status tile of a laser receiver on the machine. The face shows
// the receiver, crossed out while its position is not valid (never in simulation), and the display
// elevation offset as a signed distance; while the receiver has no communication the face is red
// and shows "Laser receiver not connected !" for the first two seconds of every four.
//
// The decision is the plain function DecideLaserFace of a state copy taken under the base's lock;
// the drawing follows it.
#pragma once

#include "pemvis/SensorButton.h"
#include "pemvis/SensorPictures.h"

class CQuantityUnits;

struct LaserOwnState {
  double set = 2e-308;
  double elevation = 2e-308; // kept for the driver; no part of the face shows it
  bool positionDataValid = false;
};

struct LaserFaceDecision {
  COLORREF colour = SENSOR_COLOR_FAULT;
  bool warning = false;       // the receiver has no communication
  bool crossReceiver = false; // neither simulation nor a valid position
};
LaserFaceDecision DecideLaserFace(const SensorButtonState& base, const LaserOwnState& own);

// "+" for zero and above, "-" below, then the magnitude in the user's vertical distance unit at the
// horizontal distance precision; empty when unset; at most `maxChars` characters. The magnitude
// alone, without the sign, with DistanceMagnitudeText.
CString SignedDistanceText(const CQuantityUnits& units, double value, int maxChars = 32);
CString DistanceMagnitudeText(const CQuantityUnits& units, double value, int maxChars = 32);

// The 40 pt value font of the laser and 2D elevation faces, its face name ("ARIAL BOLD") from the
// string table; the platform's font layer finds the installed face.
void CreateElevationValueFont(CFont& font, CWnd* window);

class CLaserElevationControlButton : public CSensorButton {
public:
  CLaserElevationControlButton(CWnd* parent, UINT id);
  ~CLaserElevationControlButton() override;

  bool IsElevation() override { return true; }
  bool IsSlope() override { return false; }

  // Each stores under the state lock and requests a render.
  void UpdateSet(double set);
  void UpdateElev(double elevation);
  void UpdatePositionDataValid(bool valid);

  LaserOwnState LaserState() const;
  // What the last render drew (window's thread).
  bool LastRenderShowedWarning() const { return m_lastShowedWarning; }
  bool LastReceiverCrossed() const { return m_lastCrossed; }
  const CString& LastValueText() const { return m_lastValue; }

protected:
  void RenderButton() override;

private:
  template <class Change> void Store(Change change);

  LaserOwnState m_own; // under m_stateLock
  SensorPictures m_pictures;
  CFont m_valueFont;

  bool m_lastShowedWarning = false;
  bool m_lastCrossed = false;
  CString m_lastValue;
};
