// CPositionSensorSimulator: the second base of every simulated 3D position sensor (beside the
// receiver or total-station base). It carries the simulated pose, the list of the machine's other
// simulators that follow this one, the simulation keyboard, the rotation of sensors on a blade
// that turns about a centre of rotation, the back-and-forth driving pattern and the pacing of a
// recorded position log played back.
//
// KeyPressed, the setters and RotateSensors run on the thread that delivers keys and settings;
// UpdatePosition and UpdatePlaybackPosition on the simulator's own thread. The class takes no lock
// itself: a derived simulator serialises its tick and the pose changes with its own mutex.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"
#include "tessam/GeoPoint.h"

#include <vector>

class CSensorClock;
class CXMLMachineFile;

class CPositionSensorSimulator {
public:
  CPositionSensorSimulator(CString name, CXMLMachineFile& file, HANDLE positionEvent, CGeoPoint& initialPos,
                           std::vector<CPositionSensorSimulator*>& simulators);
  CPositionSensorSimulator(const CPositionSensorSimulator& other) = default;
  CPositionSensorSimulator& operator=(const CPositionSensorSimulator& other) = default;
  virtual ~CPositionSensorSimulator() = default;

  virtual void UpdatePosition();
  virtual void ChangeSimulatorPos(CGeoPoint& point);
  virtual void SetInitialSimulatorPos(CGeoPoint& point);
  virtual void AddKeyedOffset(double offset);
  virtual void SetSteadyElevation(bool on);
  virtual void UpdateSorvikActive(bool on);
  virtual bool GetSorvikOn();
  virtual void SetSorvikOn(bool on);
  virtual void UpdatePlaybackPosition();
  // `key` is a virtual-key code; the step of the height keys depends on Shift and Ctrl.
  virtual bool KeyPressed(unsigned char key);
  virtual void SetOffsetToCentreOfRotation(double ahead, double right, double up);
  virtual void SetOnRotatingBlade(bool on);
  virtual void SetOnIndependentBlade(bool on);
  virtual bool OnIndependentBlade();
  // Switches the back-and-forth pattern on (there is no way to switch it off).
  virtual void SetUTurnMode(double passLength, double turnLength, double passPosition);
  virtual void SetReverseMachineVelocity(bool on);

  // (ahead, right, up) in the northing, easting and elevation fields.
  void GetOffsetToCOR(geo_nee& nee) const;

  // Plays the process-wide position log back until its last record (then closes it and ends
  // playback mode) or until `stopEvent` is signalled (the log stays open): before each record
  // it waits on the stop event for a hundredth of the record's time since the previous one, then
  // calls UpdatePlaybackPosition. True when the log ran to its end.
  bool PlayBackPositionLog(HANDLE stopEvent, const CSensorClock* clock = nullptr);

protected:
  // Turns the sensor (about the centre of rotation) and every other simulator (about the pivot)
  // by `angle` radians, clockwise positive.
  virtual void RotateSensors(double angle);
  virtual void UpdateCentreOfRotationPosition();

public:
  CString m_strName;
  CGeoPoint m_ptPosition;
  CGeoPoint m_ptCentreOfRotation;
  std::vector<CPositionSensorSimulator*> m_vecSimulators;
  double m_dHeading = 0.0;
  double m_dSpeed = 0.0; // metres per tick; each derived constructor sets it
  double m_dSurfaceElevation = 0.0;
  bool m_bSteadyElevation = false;
  double m_dKeyedOffset = 0.0;
  bool m_bReverse = false;
  bool m_bOnRotatingBlade = false;
  bool m_bOnIndependentBlade = false;
  double m_dHeadingTrim = 0.0;
  double m_dBladeRotation = 0.0;
  bool m_bZeroInitialPosition = false;
  bool m_bUTurnMode = false;
  double m_dPassLength = 160.0;
  double m_dTurnLength = 1.0;
  double m_dPassPosition = 10.0;
  double m_dTurnTravelled = 0.0;
  bool m_bTurning = false;
  bool m_bReverseMachineVelocity = false;
  double m_dCOROffsetUp = 0.0;
  double m_dCOROffsetAhead = 0.0;
  double m_dCOROffsetRight = 0.0;
  double m_dHeightOffset = 0.0;
};
