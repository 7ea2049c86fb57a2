// CNavitronicCANBase: what the two CAN controllers of the Navitronic family share as control
// interfaces -- the link (250 kbit/s, 11-bit identifiers), the implement, steering, 2D elevation
// and slope operations, the machine-file record and the diagnostics readers -- all on one
// navitronic_can::ControllerCore. CNavitronicCAN adds the steering offset and its menu;
// CNiveltronic3D is the same without steering (its core ignores the steering operations).
#pragma once

#include "dovrel/can/HalvexCAN.h"
#include "dovrel/implement/2DElevationControlInterface.h"
#include "dovrel/implement/ImplementControlInterface.h"
#include "dovrel/implement/SteeringControlInterface.h"
#include "dovrel/machine_controllers/NavitronicCANCore.h"
#include "dovrel/sensor/SlopeControlInterface.h"

class CNavitronicCANDiagnosticsDlg;
class CNumericKeypad;
class CSensorClock;

class CNavitronicCANBase : public CImplementControlInterface,
                           public CSteeringControlInterface,
                           public C2DElevationControlInterface,
                           public CSlopeControlInterface,
                           public CHalvexCAN {
public:
  // Closes the link: no HandlePacket runs once the core goes.
  ~CNavitronicCANBase() override;
  CNavitronicCANBase(const CNavitronicCANBase&) = delete;
  CNavitronicCANBase& operator=(const CNavitronicCANBase&) = delete;

  // The clock of the pzGPS hold and the 3D-sensor grace; the system's by default.
  void SetClock(const CSensorClock& clock) { m_core.SetClock(clock); }

  // ---- CControlInterface ----
  bool OpenComms() override;
  bool CloseComms() override;
  void BuildXML(CXMLMachineFile& file) override;
  // Takes the three slope offsets; the record's time-out and comms fields are not applied.
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  using CHalvexCAN::GetDiagnosticPages;
  void EndDiagnostics() override;

  // ---- CImplementControlInterface ----
  // Nothing while the 3D sensor sits neither left nor right.
  void SetImplementCrossSlope(ImplementControlPosition position, double slope, bool flag) override;
  void SetImplementMainSlope(ImplementControlPosition, double, bool) override {}
  void SetImplementElevation(ImplementControlPosition position, double elevation, bool flag) override;
  void SetTableExtension(ImplementControlPosition position, double extension) override;
  // False until the controller reported the extensions, and while that side's width sensor is
  // bad or its status bit is clear; always false without steering.
  bool GetTableExtension(ImplementControlPosition position, double& extension, bool& flagA,
                         bool& flagB) override;
  // Whole seconds.
  void SetNopzTimeout(DWORD seconds) override { m_core.SetNopzTimeoutSeconds(seconds); }
  DWORD NopzTimeout() override { return m_core.NopzTimeoutSeconds(); }
  void SetDualpzGPS(bool dual) override { m_core.SetDualpzGPS(dual); }
  void Set3DSensorOK(ImplementControlPosition position, bool ok) override
  {
    m_core.Set3DSensorOK(position, ok);
  }
  void SetpzGPSOn(ImplementControlPosition position, bool on) override { m_core.SetpzGPSOn(position, on); }
  void SetGPSOn(ImplementControlPosition, bool, bool) override {}
  void Set5OrMoreSatellites(ImplementControlPosition, bool) override {}
  void SetCornerOfSorvikTx(ImplementControlPosition, bool) override {}
  void SetLPSSystemInUse(ImplementControlPosition, bool) override {}
  void SetLPSTracking(ImplementControlPosition, bool) override {}
  void SetOutOfDesign(ImplementControlPosition, bool) override {}
  void SetWorkingWindow(double) override {}
  void SetWorkingWindowTimeout(int) override {}
  double WorkingWindow() override { return 0.0; }
  bool FrontAndRearControl() override { return false; }
  void SetStopped(bool) override {}
  void SetUseElevationControl(bool use) override { m_core.SetUseElevationControl(use); }
  void SendElevationData() override { m_core.SendElevationData(); }
  void SendElevationStopPacket() override {}

  // ---- own operations ----
  virtual bool PCCommsOK() { return m_core.PCCommsOK(); }
  virtual bool NiveltronicCommsOK() { return m_core.NiveltronicCommsOK(); }
  // Whether the controller was heard lately (see ControllerCore::ControllerHeard).
  virtual bool ControllerHeard() { return m_core.ControllerHeard(); }
  // Sends the stationing frame and the status frame (with the two distances) in turn, one per
  // call; the first call sends the status frame.
  virtual void SetRamPrismDistances(double left, double right) { m_core.SetRamPrismDistances(left, right); }
  // The 56 bytes last sent of 0x323, 0x223, 0x243, 0x263 and last received of 0x1C3, 0x2C3,
  // 0x3C3, eight each (a slot the controller does not use stays 0).
  virtual void GetPacketContents(std::vector<unsigned char>& bytes);
  virtual void GetPacketContents(unsigned char* bytes) { m_core.GetPacketContents(bytes); }
  // The error code the status frame carries now.
  BYTE LastErrorCode() { return m_core.LastErrorCode(); }

  // ---- CSteeringControlInterface (without steering only the velocity and stationing act) ----
  void SetCrossTrackError(SteeringControlPosition position, double error) override;
  void SetLegAngle(SteeringControlPosition, double) override {}
  void SetLeftAndRightRadii(double, double) override {}
  void SetSteerRadius(SteeringControlPosition, double radius) override { m_core.SetSteerRadius(radius); }
  void SetVelocity(double velocity) override { m_core.SetVelocity(velocity); }
  void SetSteeringStopped(bool) override {}
  void SetReversing(bool) override {}
  void SetStationing(SteeringControlPosition, double station) override { m_core.SetStationing(station); }
  double RadiusForwardPosition() override { return 0.0; }
  void SetRadiusForwardPosition(double) override {}
  void SetUseSteeringControl(bool use) override { m_core.SetUseSteeringControl(use); }
  void SendSteeringData() override { m_core.SendSteeringData(); }
  void SendSteeringStopPacket() override {}
  void SetSteeringWorkingWindow(double) override {}
  void SetSteeringWorkingWindowTimeout(int) override {}

  // ---- C2DElevationControlInterface: the two 2D sensors keep no set-points here ----
  C2DElevationSensor* GetElevationSensor(SensorMountPoint mount) override
  {
    return m_core.GetElevationSensor(mount);
  }
  void ReleaseElevationSensor(C2DElevationSensor*) override {}
  void GetElevationSensors(std::vector<C2DElevationSensor*>& sensors) override
  {
    m_core.GetElevationSensors(sensors);
  }
  bool SetElevationOffset(SensorMountPoint, double, bool) override { return true; }
  double ElevationOffset(SensorMountPoint) override { return 0.0; }
  bool SetElevationOffsetDirect(SensorMountPoint, double) override { return true; }
  double ElevationSetpoint(SensorMountPoint) override { return 0.0; }
  double SetElevationOnGrade(SensorMountPoint, double) override { return 0.0; }
  bool DoMatch(SensorMountPoint) override { return true; }
  bool OffsetSetPoint(SensorMountPoint, double) override { return true; }

  // ---- CSlopeControlInterface ----
  CSlopeSensor* GetSlopeSensor(SlopeSensorAxis axis, CString name, SlopeSensorMountPoint mount) override;
  void ReleaseSlopeSensor(SlopeSensorAxis, CString, SlopeSensorMountPoint) override {}
  void GetSlopeSensors(std::vector<CSlopeSensor*>& out) override { m_core.GetSlopeSensors(out); }
  void SetSlopeOffset(CSlopeSensor* sensor, double offset) override { m_core.SetSlopeOffset(sensor, offset); }
  double GetSlopeOffset(CSlopeSensor* sensor, bool) override { return m_core.GetSlopeOffset(sensor); }

protected:
  // `steering` false: the levelling-only controller.
  CNavitronicCANBase(const wchar_t* slopeSensorName, int mounting, bool steering);
  void HandlePacket(tagCAN_PACKET& packet) override { m_core.HandlePacket(packet); }
  // Ends the time-out keypad of the menu entry; true when the time-out changed.
  bool EndTimeoutKeypad(int result);
  CWnd* OpenTimeoutKeypad();

  navitronic_can::ControllerCore m_core;
  std::atomic<int> m_menuId{0};
  // What the cab menu opened, until its EndMenuRequest (UI thread).
  CNumericKeypad* m_keypad = nullptr;
  CNavitronicCANDiagnosticsDlg* m_page = nullptr;
};
