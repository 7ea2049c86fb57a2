// The implement calibration sheets: where a wide implement's two position sensors sit relative
// to its edges, and where the machine's tracks sit relative to those edges. A paver or curber
// builds the sheet, presets it with its current offsets, adds the measurement and result pages
// (ImplementCalibrate*Dlg.h), runs it and, after Finish, copies m_offsets and m_width back.
//
// The sheet only carries data: the pages write what was measured into it when they are left,
// and the result pages run Calculate when they are entered. Nothing here talks to a sensor but
// ReadLeftSensorPosition, ReadRightSensorPosition and ReadSensorPosition, which the pages call
// when the user asks for a measurement.
//
// Frames: offsets are metres ahead (along the heading), above and right (across); a vector is
// turned into a geo_nee with north = ahead, east = right, elevation = above. Everything runs on
// the UI thread.
#pragma once

#include "pemrin/WizardSheet.h"
#include "tessam/GeoPoint.h"
#include "zentha/GeoTypes.h"

class CPositionSensor;
class CTotalStation;

// One measured point and the local offset that leads from it to the point its page stands for
// (an edge, a track).
struct ImplementMeasurement {
  double ahead = GEO_UNSET;
  double above = GEO_UNSET;
  double right = GEO_UNSET;
  CGeoPoint position;
};

struct ImplementOffsets {
  double ahead = GEO_UNSET;
  double above = GEO_UNSET;
  double right = GEO_UNSET;
};

// Indices of CImplementCalibrateWizard::m_measurements.
enum ImplementMeasurementIndex : int {
  implcal_LeftEdge = 0,
  implcal_RightEdge = 1,
  implcal_HeadingReference = 2,
  implcal_Track1 = 3,
  implcal_Track2 = 4,
  implcal_Track3 = 5,
  implcal_Track4 = 6,
};

// Indices of CImplementCalibrateWizard::m_offsets.
enum ImplementOffsetIndex : int {
  implcal_LeftSensor = 0,   // from the left edge
  implcal_RightSensor = 1,  // from the right edge
  implcal_Track1Offset = 2, // from the left edge
  implcal_Track2Offset = 3, // from the right edge
  implcal_Track3Offset = 4, // from the left edge
  implcal_Track4Offset = 5, // from the right edge
};

// The calculation modes.
enum ImplementCalibrateMode : int {
  implcal_TwoEdges = 0,          // both edges measured, each on its own page
  implcal_SingleEdge = 1,        // one edge (a curber's mould): the right edge copies the left
  implcal_RearPerpendicular = 2, // heading and cross slope from the line between the edges
};

class CImplementCalibrateWizard : public CWizardSheet {
public:
  explicit CImplementCalibrateWizard(int mode);
  ~CImplementCalibrateWizard() override;

  // Runs the calculation of m_mode into m_offsets and m_width. A check that fails shows its
  // warning and leaves both as they were.
  void Calculate();
  // Observe the sensor (when not null) into m_leftSensorPosition or m_rightSensorPosition.
  void ReadLeftSensorPosition(CPositionSensor* sensor);
  void ReadRightSensorPosition(CPositionSensor* sensor);

  ImplementMeasurement m_measurements[7];
  ImplementOffsets m_offsets[6];
  double m_width = GEO_UNSET;
  CGeoPoint m_leftSensorPosition;
  CGeoPoint m_rightSensorPosition;
  CPositionSensor* m_sensor1 = nullptr; // not owned
  CPositionSensor* m_sensor2 = nullptr; // not owned
  double m_defaultHeading = 0.0;
  int m_mode;

private:
  bool CalculateFromSensors();
  bool CalculateFromEdges();
  bool LevelEdgePoints(geo_nee& a, geo_nee& b);
  void CalculateTrackOffsets(const geo_nee& leftEdge, const geo_nee& rightEdge, double rotX, double rotY,
                             double rotZ);
  geo_nee OffsetMeasuredPoint(int index, double rotZ, double rotX, double rotY);
};

// The sheet measured with a total station chosen on its first page.
class CImplementCalibrateTSWizard : public CImplementCalibrateWizard {
public:
  explicit CImplementCalibrateTSWizard(int mode);
  ~CImplementCalibrateTSWizard() override;

  CTotalStation* m_totalStation = nullptr; // not owned
  bool m_reflectorless = false;
};

// A static observation of the sensor (three measurements within its static precision limits)
// into `into`. A null sensor or a failed observation shows an error and leaves `into` as it was.
void ReadSensorPosition(CPositionSensor* sensor, CGeoPoint& into);
