// CLoaderBucket: the bucket of a wheel loader, a cutting edge of given width carrying three
// points of interest, placed by the loader's main and auxiliary antennas. A tilt bucket carries
// its own inclinometer, whose readings the two tilt routines turn into the bucket's pitch and
// roll. The bucket's parameters are those of the machine file's "WheelLoaderBucket" record,
// exchanged with the loader's model; the elevation of the primary cutting-edge point is
// controlled against the design.
#pragma once

#include "dovrel/implement/Implement.h"
#include "pemrin/machinefile/XMLMountedSensorRecords.h"

class CLogFile;
struct XMLWheelLoaderBucket;

class CLoaderBucket : public CImplement {
public:
  static constexpr const wchar_t* kMainAntenna = L"Wheel Loader Main Antenna";
  static constexpr const wchar_t* kAuxAntenna = L"Wheel Loader Aux Antenna";

  CLoaderBucket(CString name, CXMLMachineFile& file);
  ~CLoaderBucket() override;

  static CString StaticIdentifier() { return L"Loader Bucket"; }
  CString Identifier() const override;
  // The elevation error of the primary point against the design, sent to the main control
  // position; the unset marker when the point lies outside the design.
  bool CalcControlData(CGeoSurfaceIterator* iterator) override;
  // Remembers `firstId` as its own, adds no entry and returns it unchanged.
  int GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  bool MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT style, UINT& extra) override;
  bool EndMenuRequest(UINT id, int result, bool& changed) override;
  bool SlopeFixed() override;
  // The elevation control offset follows the chosen edge: -width/2, 0 or +width/2.
  bool SetPrimaryPOI(CString name) override;
  void UpdateTrans(CGeoPoint& position, CString name, double mainSlope, double secondSlope, bool flag, double c,
                   double d) override;
  // Exactly -width/2 selects the left edge, +width/2 the right one, anything else the middle.
  void SetElevControlOffsetFromMidPoint(double offset) override;
  bool IllustrationLRSwap() override;
  void SetLeftEdgeAsPrimary(PointOfInterestType type) override;
  void SetMidEdgeAsPrimary(PointOfInterestType type) override;
  void SetRightEdgeAsPrimary(PointOfInterestType type) override;
  // None: no antenna; one: that antenna; more: the loader's main and auxiliary antennas by name.
  void SetAntennaOffsets(std::vector<XMLOffset3D>& offsets) override;
  void GetAntennaOffsets(std::vector<XMLOffset3D>& offsets) override;
  virtual void UpdateBucketParam(const XMLWheelLoaderBucket& record);
  // Writes the bucket's fields into `record`, its other fields kept.
  virtual void ExportBucketInfo(XMLWheelLoaderBucket& record);

  CString BucketName() const { return m_bucketName; }
  double BucketWidth() const { return Width(); }
  double BucketLength() const { return Length(); }
  bool IsTiltBucket() const { return m_tiltBucket; }
  bool IsTiltSensorDualAxis() const { return m_dualAxis; }
  double TiltLength() const { return m_tiltLength; }
  XMLInclinometer TiltSensorConfig() const { return m_tiltSensor; }
  void SetTiltSensorConfig(XMLInclinometer config) { m_tiltSensor = config; }


  // Pitch and roll of a tilt bucket from its dual-axis inclinometer's `pitch` and `roll` and the
  // body's angle `a`; `outPitch` and `outRoll` carry the previous results in and are left as
  // they are when the readings give no solution.
  void CalcTiltBucketPitchAndRoll(double a, double pitch, double roll, double& outPitch, double& outRoll);
  // The pitch from a single-axis inclinometer; left as it is when the sensor lies within 7
  // degrees of its axis.
  void CalcTiltBucketPitchAndRollSingleAxis(double pitch, double roll, double a, double& outPitch);
  // Where the tilt solution's log line goes (null: the process's log).
  void SetLog(CLogFile* log) { m_log = log; }

private:
  CString m_bucketName;
  XMLInclinometer m_tiltSensor;
  bool m_tiltBucket = false;
  bool m_dualAxis = false;
  double m_sensorRotationOffset = 0.0;
  double m_baseAngle = 0.0;
  double m_tiltLength = 0.0;
  double m_tiltRollOffset = 0.0;
  double m_tiltPitchOffset = 0.0;
  CLogFile* m_log = nullptr;
};
