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
// Its body frame is built from the pose the machine already holds (the link gives the angles; no
// attitude sensor is read), and its arm angles count as absolute (the machine's outside-angle
// flag is set). Two as-built shapes: the track line across the crawler under the zero point,
// square to the travel, and the bucket edge; the last ten points of each side are kept.
//
// Threads: the controller records are guarded by their own lock and may be set from any thread;
// the path is fed and read under the machine lock (a pass holds it; the office's position
// updates and the shapes take it), the past shape points under their own lock; the movement
// state and the inflection record are the event thread's (the record is copied without a lock,
// as the link reads it between passes). No link is made here: GetKomatsuJ1939 answers null
// until one is bound, and CloseComms skips it.
#pragma once

#include "rigvane/excavators/Excavator.h"
#include "rigvane/excavators/KomatsuPathCalculator.h"
#include "rigvane/excavators/KomatsuRecords.h"

#include <atomic>
#include <cstdint>
#include <list>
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
  // How many past points each side of the as-built shapes keeps.
  static constexpr std::size_t kPastShapePoints = 10;
  // The kind of the bucket-edge shape (the track line's is 0).
  static constexpr WORD kBucketEdgeShape = 0x84;

  CKomatsuExcavator(const CString& name, CXMLMachineFile& file);
  ~CKomatsuExcavator() override;

  // ---- Machine overrides ----
  bool CloseComms() override;
  // The excavator's reload narrowed to the arm and laser-receiver records (and the hub's and IMU
  // compass's, kept for the save), the attachment, the dimensions and track, and the interface's
  // offsets; it makes no sensors, and a compass the machine has re-reads its settings. The
  // sensor input becomes "Komatsu".
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  // The excavator's update, then the zero point (in grid) into the path.
  void UpdatePosition(CGeoPoint& position, double heading, double implementRotation, double crossSlope,
                      double mainSlope) override;
  // The excavator's report, with the moving flag of the boom pivot's travel.
  void UpdateVeskMachineData(qelv_vesk::VeskMachinePosition& record) override;
  // The new-angle-data event: one position-change handling of the machine; others are ignored.
  void EventOccurred(HANDLE event) override;
  // The machine's time-out pass (not the excavator's), then the observer unless the control loop
  // is held, then the controller hook.
  void EventTimeout() override;
  void EventFailedConditions() override;
  void UpdateHobriskButton() override {}
  bool DogboneCalibratedOK() override { return true; }
  // The body frame from the pose the machine holds at `position` ((0, 0, 0) while the receiver's
  // position is marked invalid; the simulated pitch offset while simulating), then the zero point
  // into the path.
  void CalcMainCrossSlope(CGeoPoint& position) override;
  // The track line (`trackLine`) or the bucket edge, in grid when `toGrid`; each side's point
  // joins the history. False for a bucket edge the attachment cannot give.
  bool GetAsBuiltShapes(std::vector<WORD>& kinds, std::vector<CGeoPoint>& points, bool trackLine,
                        bool toGrid) override;
  // The excavator's outline in the body frame shifted back by the receiver's offsets.
  bool CreateAvoidancePolygon(CGeoPolyLine& polygon, double distance) override;
  // Virtual machine (its file says so): the receivers go virtual and the hub's links are
  // cleared. Otherwise a GNSS simulator at (0, 0, 0) turned to the antenna pair's bearing takes
  // the receiver's place.
  bool StartSimulator() override;
  // What would go to the controller; nothing is sent by this model.
  virtual void SendKomatsuData(bool afterControlData);
  // Makes the named attachment (a default one without a record of that name) the current one,
  // between two passes; its primary point stays as the attachment's own.
  virtual void SetCurrentExcavatorBucket(CString name);

  // ---- Simulator and as-built history ----
  // With a GNSS simulator as receiver: turned to the antenna pair's bearing plus `headingOffset`
  // and moved to `point`; nothing otherwise.
  void SetKomatsuPosition(CGeoPoint& point, double headingOffset);
  // Copies of the past left and right shape points, oldest first (a list that is the model's own
  // is left alone).
  void GetAsBuiltPastShapes(std::list<geo_nee>& left, std::list<geo_nee>& right);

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
  // The controller gives none of these yet: false, the outputs untouched.
  bool GetKomatsuGPSOffsets(double& a, double& b, double& c, double& d, double& e, double& f);
  bool GetKomatsuAllowableAngles(double& a, double& b, double& c, double& d, double& e, double& f, double& g,
                                 double& h);
  bool GetKomatsuOperatingState(unsigned char& a, unsigned char& b, unsigned char& c, unsigned char& d);
  double KomatsuCrawlerLength() const { return kCrawlerLength; }
  double KomatsuExcavatorWidth() const { return kExcavatorWidth; }
  double KomatsuBucketBottomAspectLength() const { return kBucketBottomAspectLength; }

  // ---- What goes to the controller (event thread) ----
  void SetBucketCutFill(double cutFill);
  bool GetBucketCutFill(double& cutFill) const;
  void SetBucketCutFillInvalid();
  // Points 1 to 4.
  void SetBucketInflectionPoint(int point, double a, double b, double c);
  void GetBucketInflectionPoint(int point, double& a, double& b, double& c) const;
  void SetBucketInflectionPointInvalid(int point);
  void SetBucketInflectionPoint1(double a, double b, double c) { SetBucketInflectionPoint(1, a, b, c); }
  void SetBucketInflectionPoint2(double a, double b, double c) { SetBucketInflectionPoint(2, a, b, c); }
  void SetBucketInflectionPoint3(double a, double b, double c) { SetBucketInflectionPoint(3, a, b, c); }
  void SetBucketInflectionPoint4(double a, double b, double c) { SetBucketInflectionPoint(4, a, b, c); }
  void GetBucketInflectionPoint1(double& a, double& b, double& c) const { GetBucketInflectionPoint(1, a, b, c); }
  void GetBucketInflectionPoint2(double& a, double& b, double& c) const { GetBucketInflectionPoint(2, a, b, c); }
  void GetBucketInflectionPoint3(double& a, double& b, double& c) const { GetBucketInflectionPoint(3, a, b, c); }
  void GetBucketInflectionPoint4(double& a, double& b, double& c) const { GetBucketInflectionPoint(4, a, b, c); }
  void SetBucketInflectionPoint1Invalid() { SetBucketInflectionPointInvalid(1); }
  void SetBucketInflectionPoint2Invalid() { SetBucketInflectionPointInvalid(2); }
  void SetBucketInflectionPoint3Invalid() { SetBucketInflectionPointInvalid(3); }
  void SetBucketInflectionPoint4Invalid() { SetBucketInflectionPointInvalid(4); }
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
  void SetObserver(CExcavatorObserver* observer) { m_observer.store(observer); }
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
  // The attachment's control data, then the observer and the controller hook. The result is the
  // attachment's: a pass that computed nothing is not reported inside the design area.
  bool CalcControlData() override;

private:
  void SetDefaults();
  // The observer's update, unless the control loop is held.
  void TellObserver();
  // The antenna pair's grid bearing from the record's offsets (main to auxiliary antenna).
  double AntennaPairBearing() const;
  // The receiver's offsets of the record (east, north, up), as the shapes' frame subtracts them.
  geo_vector ReceiverShiftReduction() const;
  // The zero point in grid into the path, under the machine lock.
  void FeedPath(double pitch, double roll, double heading);
  double* Point(int point);
  const double* Point(int point) const;

  std::atomic<CExcavatorObserver*> m_observer{nullptr};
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

  std::mutex m_asBuiltLock; // guards the two lists below
  std::list<geo_nee> m_pastLeftPoints;  // oldest first
  std::list<geo_nee> m_pastRightPoints; // oldest first
};
