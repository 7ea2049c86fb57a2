// CExcavatorAttachment: the common base of the tools an excavator carries on its stick (bucket,
// cutting wheel). The excavator machine poses the attachment from its boom, stick and
// attachment sensors and hands the pose to UpdateTrans; the attachment meets its primary point
// with the design surface. A tilting attachment solves for its roll (and pitch) from its
// inclinometer with the three tilt solutions below.
#pragma once

#include "dovrel/implement/Implement.h"
#include "pemrin/machinefile/XMLMountedSensorRecords.h"

class CLogFile;
struct XMLExcavatorAttachment;

class CExcavatorAttachment : public CImplement {
public:
  // Bits of the attachment flags.
  static constexpr WORD kTilting = 0x0001;
  static constexpr WORD kDualAxisTiltSensor = 0x0002;
  static constexpr WORD kRotating = 0x0004;
  static constexpr WORD kInverted = 0x0008;
  static constexpr WORD kClamshell = 0x0010;
  static constexpr WORD kTrapezoidal = 0x0020;
  static constexpr WORD kCuttingWheel = 0x0080;
  static constexpr WORD kRotationInverted = 0x0800;

  CExcavatorAttachment(CString name, CXMLMachineFile& file);
  ~CExcavatorAttachment() override;

  static CString StaticIdentifier() { return L"ExcavatorAttachment"; }
  static WORD TypeFlags() { return 0; }
  CString Identifier() const override;

  bool CalcControlData(CGeoSurfaceIterator* iterator) override;
  // The machine keeps its attachments in its own records.
  void BuildXML(CXMLMachineFile& file) override;
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  // Moves the elevation control offset to the named edge (-w/2, 0, +w/2), then the base.
  bool SetPrimaryPOI(CString name) override;
  // The frame straight from the machine's pose: rotations (-main, second, c), shift to position.
  void UpdateTrans(CGeoPoint& position, CString name, double mainSlope, double secondSlope, bool flag, double c,
                   double d) override;
  // Snaps to an edge: -w/2 the left, +w/2 the right, anything else the middle.
  void SetElevControlOffsetFromMidPoint(double offset) override;
  void EnableBestFitElevationControl(bool on) override;
  void SetLeftEdgeAsPrimary(PointOfInterestType type) override;
  void SetMidEdgeAsPrimary(PointOfInterestType type) override;
  void SetRightEdgeAsPrimary(PointOfInterestType type) override;
  virtual double PitchOffset();

  CString Name() const { return m_name; }
  double TiltLength() const { return m_tiltLength; }
  double RotatingPivotOffset() const { return m_rotatingPivotOffset; }
  bool HasLastTiltCalculationConverged() const { return m_converged; }
  bool IsTiltingAttachment() const { return (m_flags & kTilting) != 0; }
  bool IsTiltSensorDualAxis() const { return (m_flags & kDualAxisTiltSensor) != 0; }
  bool IsRotatingAttachment() const { return (m_flags & kRotating) != 0; }
  bool IsRotationInverted() const { return (m_flags & kRotationInverted) != 0; }
  WORD Flags() const { return m_flags; }
  XMLInclinometer TiltSensorConfig() const { return m_tiltSensor; }
  void SetTiltSensorConfig(const XMLInclinometer& config) { m_tiltSensor = config; }
  XMLRotationSensor RotationSensorConfig() const { return m_rotationSensor; }
  void SetRotationSensorConfig(XMLRotationSensor config) { m_rotationSensor = config; }
  double CalculatedAngle() const { return m_calculatedAngle; }
  double CalculatedDistance() const { return m_calculatedDistance; }
  double RotatorSensorAngleOffset() const { return m_rotatorSensorAngleOffset; }

  // The roll of a tilting attachment from a single-axis inclinometer (fixed-point iteration).
  double CalcTiltingAttachmentPitchAndRollSingleAxis(double bodyRoll, double attachmentPitch, double previousRoll,
                                                     double sensorAngle, double rollOffset, double mountOffset);
  // The roll from a dual-axis inclinometer's measuring direction.
  double CalcTiltingAttachmentPitchAndRollDualAxis(double bodyRoll, double attachmentPitch, double previousRoll,
                                                   double sensorAngle, double rollOffset);
  // Pitch and roll, in place, from a two-axis estimating sensor.
  void CalcTiltingAttachmentPitchAndRoll(double bodyRoll, double sensorPitch, double sensorRoll, double pitchOffset,
                                         double rollOffset, double& pitch, double& roll);
  // The computation of the last one, shared with the drill head: the result is the converged
  // flag; the line goes to `log`, or to the process's log when it is null.
  static bool SolvePitchAndRoll(double bodyRoll, double sensorPitch, double sensorRoll, double pitchOffset,
                                double rollOffset, double& pitch, double& roll, CLogFile* log);
  // Where the solution's log line goes (null: the process's log).
  void SetLog(CLogFile* log) { m_log = log; }

protected:
  // Steps 1 to 5 of the control data: best fit, or the primary point met with the surface and
  // the primary-point line and elevation error. `inside` tells whether the point met it.
  bool PrimaryControlData(CGeoSurfaceIterator* iterator, CGeoPoint& primary, CGeoPoint& surface, bool& inside);
  void CopyAttachmentRecord(const XMLExcavatorAttachment& record);

  XMLInclinometer m_tiltSensor;
  XMLRotationSensor m_rotationSensor;
  double m_pitchOffset = 0.0;
  double m_tiltLength = 0.0;
  double m_rotatingPivotOffset = 0.0;
  double m_calculatedAngle = 0.0;
  double m_calculatedDistance = 0.0;
  double m_rotatorSensorAngleOffset = 0.0;
  WORD m_flags = 0;
  bool m_converged = false;
  CLogFile* m_log = nullptr;
};
