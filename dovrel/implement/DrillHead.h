// CDrillHead: the implement of a drill rig -- the feeder with its drill string, posed from three
// points (top of frame, collar, tip) that the drill machine works out from its boom and head
// sensors. It guides to the planned hole: where the drill, continued along the feeder, meets the
// design surface, and how far there is still to drill.
#pragma once

#include "dovrel/implement/Implement.h"
#include "pemrin/machinefile/XMLMountedSensorRecords.h"

struct XMLDrillHead;

class CDrillHead : public CImplement {
public:
  static constexpr const wchar_t* kTip = L"Drill Tip";
  static constexpr const wchar_t* kCollar = L"Drill Collar";
  static constexpr const wchar_t* kTopOfFrame = L"Drill Head Top of Frame";

  CDrillHead(CString name, CXMLMachineFile& file);
  ~CDrillHead() override;

  static CString StaticIdentifier() { return L"Drill Feeder"; }
  CString Identifier() const override;

  // The design surface met along the feeder axis from the primary point (the collar).
  bool CalcControlData(CGeoSurfaceIterator* iterator) override;
  // The feeder's grid azimuth.
  bool GetHeading(double& heading) override;
  // The dip: the feeder's grade + pi/2 (0 for a feeder pointing straight down).
  bool GetMainSlope(double& slope) override;
  // The head is kept in its machine's own record (UpdateHeadInfo, ExportHeadInfo).
  void BuildXML(CXMLMachineFile& file) override;
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  bool SlopeFixed() override;
  bool SetPrimaryPOI(CString name) override;
  bool SingleEdge() override;
  // The planned dip from the navigation target line; 2e-308 without one.
  double DesignMainfall() override;
  // The frame straight from the drill's pose: rotations (-main, second, c), shift to position.
  void UpdateTrans(CGeoPoint& position, CString name, double mainSlope, double secondSlope, bool flag, double c,
                   double d) override;
  void SetupPOIs() override;
  virtual void UpdateHeadInfo(const XMLDrillHead& record);
  virtual void ExportHeadInfo(XMLDrillHead& record);

  // Registers the three points again (head frame) and derives the feeder, bit and tip on the grid.
  void UpdatePOIs(CGeoPoint& collar, CGeoPoint& tip, CGeoPoint& topOfFrame);
  double Heading();
  double DipAngle();
  CGeoLine& Feeder() { return m_feeder; }
  CGeoLine& Bit() { return m_bit; }
  CGeoPoint& DrillTip() { return m_drillTip; }
  CGeoPoint& Collar() { return m_feeder.EndPt(); }
  // The tilting head's pitch and roll from its dual-axis inclinometer (as the tilting excavator
  // attachments solve theirs).
  void CalcTiltHeadPitchAndRoll(double bodyRoll, double sensorPitch, double sensorRoll, double pitchOffset,
                                double rollOffset, double& pitch, double& roll);

  CString HeadName() const { return m_headName; }
  XMLInclinometer TiltSensorConfig() const { return m_tiltSensor; }
  void SetTiltSensorConfig(const XMLInclinometer& config) { m_tiltSensor = config; }
  double HeadHeightAbovePivot() const { return m_headHeightAbovePivot; }
  double PivotToTip() const { return m_pivotToTip; }
  double TiltPivotRotationOffset() const { return m_tiltPivotRotationOffset; }
  bool IsTilting() const { return m_tilting; }
  bool IsExtending() const { return m_extending; }
  double TiltPivotLength() const { return m_tiltPivotLength; }
  double TiltPivotOffset() const { return m_tiltPivotOffset; }
  double ShaftXOffsetFromPivot() const { return m_shaftX; }
  double ShaftYOffsetFromPivot() const { return m_shaftY; }
  XMLDistanceSensor& ExtendingSensorConfig() { return m_extendingSensor; }
  void SetExtendingSensorConfig(const XMLDistanceSensor& config) { m_extendingSensor = config; }
  double ExtendingOffset() const { return m_extendingOffset; }

private:
  void RegisterPoints(const CGeoPoint& tip, const CGeoPoint& collar, const CGeoPoint& topOfFrame);

  CString m_headName;
  XMLInclinometer m_tiltSensor;
  double m_headHeightAbovePivot = 0.0;
  double m_pivotToTip = 0.0;
  double m_tiltPivotRotationOffset = 0.0;
  bool m_tilting = false;
  bool m_extending = false;
  double m_tiltPivotLength = 0.0;
  double m_tiltPivotOffset = 0.0;
  double m_shaftX = 0.0;
  double m_shaftY = 0.0;
  CGeoLine m_feeder;
  CGeoLine m_bit;
  CGeoPoint m_drillTip;
  XMLDistanceSensor m_extendingSensor;
  double m_extendingOffset = 0.0;
};
