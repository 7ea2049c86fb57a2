// CKomatsuExcavator: the excavator whose machine controller takes part in the guidance through
// the machine interface (a J1939 link). Besides all of CExcavator it keeps the records the
// machine-control system and the controller exchange (cut/fill, inflection points and lines,
// machine-control and calibration states, tilt data), the interface's zero point under the boom
// foot tracked over time for the crawler's direction of travel, a movement flag in the position
// report sent to the site, and a new-angle-data event by which a link wakes the event thread.
//
// The chooser (CExcavator::CreateExcavatorFamily) makes one for a file whose header names
// "Komatsu" as control type or sensor input, or whose excavator record sets KomatsuInterface.
// It writes its file as CExcavator does; its reload names "Komatsu" as the sensor input, so a
// saved file comes back as this model.
//
// Threads: the controller records are guarded by their own lock and may be set from any thread;
// the path, the movement state and the inflection record are the event thread's (the record is
// copied without a lock, as the link reads it between passes). No link is made here: GetKomatsuJ1939
// answers null until one is bound, and CloseComms skips it.
#pragma once

#include "rigvane/excavators/Excavator.h"
#include "rigvane/excavators/KomatsuPathCalculator.h"
#include "rigvane/excavators/KomatsuRecords.h"

#include <cstdint>
#include <mutex>

class CKomatsuJ1939;

// Told of every new control-data result.
class CExcavatorObserver {
public:
  virtual ~CExcavatorObserver() = default;
  virtual void ExcavatorUpdated() = 0;
};

class CKomatsuExcavator : public CExcavator {
public:
  // The position report's flag of a moving machine, and how long a standing machine keeps it.
  static constexpr std::uint32_t kMovingFlag = 0x10000;
  static constexpr std::uint64_t kMovementHoldMs = 3000;
  static constexpr double kExcavatorWidth = 2.8, kCrawlerLength = 4.07, kBucketBottomAspectLength = 1.0;

  CKomatsuExcavator(const CString& name, CXMLMachineFile& file);
  ~CKomatsuExcavator() override;

  // ---- Machine overrides ----
  bool CloseComms() override;
  // The excavator's reload, then the interface's offsets from the excavator record; the sensor
  // input becomes "Komatsu".
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  // The excavator's update, then the zero point (in grid) into the path.
  void UpdatePosition(CGeoPoint& position, double heading, double implementRotation, double crossSlope,
                      double mainSlope) override;
  // The excavator's report, with the moving flag of the boom pivot's travel.
  void UpdateVeskMachineData(qelv_vesk::VeskMachinePosition& record) override;
  // The new-angle-data event: one position-change handling of the machine; others are ignored.
  void EventOccurred(HANDLE event) override;
  void UpdateHobriskButton() override {}
  bool DogboneCalibratedOK() override { return true; }
  // What would go to the controller; nothing is sent by this model.
  virtual void SendKomatsuData(bool afterControlData);

  // ---- The zero point and the path ----
  // Under the boom foot: ahead, right and below it by the interface's offsets, in the machine
  // frame (origin at the main antenna), or in grid.
  void GetOriginPoint(CGeoPoint& out, bool toGrid);
  KomatsuPathCalculator& Path() { return m_pathCalculator; }
  void GetKomatsuZeroPointOffsetFromBoomFootPivot(double& ahead, double& right, double& above) const;
  bool Moving() const { return m_moving; }

  // ---- The controller records (any thread) ----
  void SetDataCollectingID(int id);
  void SetMonitorSwitchPressingSignal(int signal);
  void SetKomatsuMachineControl(const KomatsuMachineControl& control);
  KomatsuMachineControl GetKomatsuMachineControl();
  void SetKomatsuCalibrationState(const KomatsuCalibrationState& state);
  bool GetKomatsuCalibrationState(KomatsuCalibrationState& state);
  void SetErrorCode(unsigned long code);
  void SetKomatsuTiltSensorData(double first, double second);
  void GetKomatsuTiltSensorData(double& first, double& second);

  // ---- What goes to the controller (event thread) ----
  void SetBucketCutFill(double cutFill);
  bool GetBucketCutFill(double& cutFill) const;
  void SetBucketCutFillInvalid();
  // Points 1 to 4.
  void SetBucketInflectionPoint(int point, double a, double b, double c);
  void GetBucketInflectionPoint(int point, double& a, double& b, double& c) const;
  void SetBucketInflectionPointInvalid(int point);
  // Stores a, -b, -c and the controller's form of d; gives back a, -b, -c and d converted back.
  void SetInflectionLineAngles(double a, double b, double c, double d);
  void GetInflectionLineAngles(double& a, double& b, double& c, double& d) const;
  void SetInflectionLineAnglesInvalid();
  void SetInflectionLocalEdgeCoordinates(double x, double y, double z);
  void SetInflectionLocalEdgeCoordinates(double x, double y, double z, double tilt);
  void GetInflectionLocalEdgeCoordinates(double& x, double& y, double& z, double& tilt) const;
  void SetInflectionLocalEdgeCoordinatesInvalid();
  void SetRawTiltAngleOnly(double tilt);
  QelvToKMTData GetQelvToKMTData() const { return m_qelvToKMTData; }

  // ---- Settings ----
  void SetObserver(CExcavatorObserver* observer) { m_observer = observer; }
  bool IsKomatsuHeadingSensorInUse() const { return m_headingSensorInUse; }
  // Passed to the compass only when it changes.
  void SetKomatsuHeadingSensorInUse(bool inUse);
  bool IsGPSPositionValid() const { return m_gpsPositionValid; }
  void SetGPSPositionValid(bool valid) { m_gpsPositionValid = valid; }
  void SetCalculationDesignSurfaceInformationEnabled(bool enabled) { m_designSurfaceInfoEnabled = enabled; }
  bool IsCalculationDesignSurfaceInformationEnabled() const { return m_designSurfaceInfoEnabled; }
  geo_nee gpsOffset() const { return m_gpsOffset; }
  void setGpsOffset(const geo_nee& offset) { m_gpsOffset = offset; }
  void setMovementThreshold(double threshold) { m_excavator.KomatsuMovementThreshold = threshold; }
  CKomatsuJ1939* GetKomatsuJ1939() const { return m_komatsuJ1939; }
  HANDLE NewAngleDataEvent() const { return m_newAngleDataEvent; }
  bool HandlingNewAngleData() const { return m_handlingNewAngleData; }

protected:
  CKomatsuExcavator();

private:
  void SetDefaults();
  double* Point(int point);
  const double* Point(int point) const;

  CExcavatorObserver* m_observer = nullptr;
  CKomatsuJ1939* m_komatsuJ1939 = nullptr; // owned
  QelvToKMTData m_qelvToKMTData;
  bool m_designSurfaceInfoEnabled = true;
  geo_nee m_gpsOffset{0.0, 0.0, 0.0};
  double m_zeroPointAhead = 0.09;
  double m_zeroPointRight = -0.04;
  double m_zeroPointAbove = 0.8795;
  KomatsuPathCalculator m_pathCalculator;
  bool m_headingSensorInUse = true;
  CGeoPoint m_movementReference;
  bool m_moving = false;
  std::uint64_t m_movementReferenceTime = 0;
  bool m_gpsPositionValid = true;
  std::atomic<bool> m_handlingNewAngleData{false};
  HANDLE m_newAngleDataEvent = nullptr;

  std::mutex m_komatsuStateLock; // guards the three records below
  KomatsuMachineControl m_machineControl;
  KomatsuCalibrationState m_calibrationState;
  double m_tiltSensorData[2] = {0.0, 0.0};
};
