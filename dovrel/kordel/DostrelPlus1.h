// CDostrelPlus1: the Dostrel Plus1 control box. It takes implement, valve and slope control from
// the machine model through three nested control interfaces, each with a connection state of
// its own, but exchanges no data with any device: opening marks the three connected at once and
// most commands are accepted and dropped. What it keeps is the valve outputs' hydraulic
// parameters and the slope valve's PID settings, written to the machine file as "Dostrel-PLUS1"
// (one "VALVE" per output) and "Dostrel-PID", and one slope sensor, "MAIN SLOPE".
//
// The valve record and the PID record sit under the valve interface's lock, the slope offset is
// atomic, so the machine's thread and the dialogs may use the box together.
#pragma once

#include "dovrel/implement/ImplementControlInterface.h"
#include "dovrel/implement/ValveControlInterface.h"
#include "dovrel/sensor/SlopeControlInterface.h"
#include "pemrin/machinefile/XMLControllerSettings.h"

#include <atomic>
#include <memory>
#include <mutex>

class CAPSSlopeSensor;

class CDostrelPlus1 : public CControlInterface {
public:
  class CImplementControlInterface;
  class CValveControlInterface;
  class CSlopeControlInterface;

  // The file is not read: the box reads none of its parameters back.
  explicit CDostrelPlus1(CXMLMachineFile& file);
  ~CDostrelPlus1() override;
  CDostrelPlus1(const CDostrelPlus1&) = delete;
  CDostrelPlus1& operator=(const CDostrelPlus1&) = delete;

  static CString StaticIdentifier() { return L"Dostrel Plus1"; }
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return 0; }

  // Open and close the three nested interfaces (implement, valve, slope); the box's own
  // connection state stays as it is.
  bool OpenComms() override;
  bool CloseComms() override;
  bool CommsDisconnected() override { return false; }
  bool ShouldRetryCommsOpen() override { return false; }
  void BuildXML(CXMLMachineFile& file) override;
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  // Keeps `firstId` as the valve-offset menu's id and adds no entry.
  int GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  bool MenuRequest(UINT, CWnd**, CWnd*, UINT, UINT&) override { return false; }
  bool EndMenuRequest(UINT, int, bool&) override { return false; }
  unsigned ValveOffsetMenuID() const { return m_valveOffsetMenuId; }

  CImplementControlInterface* GetImplementControlInterface() const { return m_implement.get(); }
  CValveControlInterface* GetValveControlInterface() const { return m_valve.get(); }
  CSlopeControlInterface* GetSlopeControlInterface() const { return m_slope.get(); }

private:
  std::unique_ptr<CImplementControlInterface> m_implement;
  std::unique_ptr<CValveControlInterface> m_valve;
  std::unique_ptr<CSlopeControlInterface> m_slope;
  unsigned m_valveOffsetMenuId = 0;
};

// The operations every nested interface answers alike: opening connects it, closing
// disconnects it, and it never reports a lost link or asks to be opened again.
namespace dostrel_plus1 {
template <class Interface> class Nested : public Interface {
public:
  bool OpenComms() override
  {
    this->SetControlCommsState(COMMS_CONNECTED);
    return true;
  }
  bool CloseComms() override
  {
    this->SetControlCommsState(COMMS_DISCONNECTED);
    return true;
  }
  bool CommsDisconnected() override { return false; }
  bool ShouldRetryCommsOpen() override { return false; }
  UINT StringID() const override { return 0; }
};
} // namespace dostrel_plus1

// Takes every implement command and drops it.
class CDostrelPlus1::CImplementControlInterface : public dostrel_plus1::Nested<::CImplementControlInterface> {
public:
  CString Identifier() const override { return L"Dostrel PLUS1 implement control"; }
  void BuildXML(CXMLMachineFile&) override {}
  void UpdateParametersFromXML(CXMLMachineFile&) override {}

  void SetImplementCrossSlope(ImplementControlPosition, double, bool) override {}
  void SetImplementMainSlope(ImplementControlPosition, double, bool) override {}
  void SetImplementElevation(ImplementControlPosition, double, bool) override {}
  void SetNopzTimeout(DWORD) override {}
  DWORD NopzTimeout() override { return 0; }
  void SetDualpzGPS(bool) override {}
  void Set3DSensorOK(ImplementControlPosition, bool) override {}
  void SetpzGPSOn(ImplementControlPosition, bool) override {}
  void SetGPSOn(ImplementControlPosition, bool, bool) override {}
  void Set5OrMoreSatellites(ImplementControlPosition, bool) override {}
  void SetCornerOfSorvikTx(ImplementControlPosition, bool) override {}
  void SetLPSSystemInUse(ImplementControlPosition, bool) override {}
  void SetLPSTracking(ImplementControlPosition, bool) override {}
  void SetOutOfDesign(ImplementControlPosition, bool) override {}
  void SetWorkingWindow(double) override {}
  void SetWorkingWindowTimeout(int) override {}
  double WorkingWindow() override { return 0.6; }
  void SetUseElevationControl(bool) override {}
  void SendElevationData() override {}
  void SendElevationStopPacket() override {}
};

// Owns the "MAIN SLOPE" sensor, which it lends for the main axis, and keeps one slope offset.
class CDostrelPlus1::CSlopeControlInterface : public dostrel_plus1::Nested<::CSlopeControlInterface> {
public:
  static constexpr const wchar_t* kSensorName = L"MAIN SLOPE";

  CSlopeControlInterface();
  ~CSlopeControlInterface() override;
  CSlopeControlInterface(const CSlopeControlInterface&) = delete;
  CSlopeControlInterface& operator=(const CSlopeControlInterface&) = delete;

  CString Identifier() const override { return L"Dostrel PLUS1 slope control"; }
  void BuildXML(CXMLMachineFile&) override {}
  void UpdateParametersFromXML(CXMLMachineFile&) override {}

  // The main slope sensor for the main axis, whatever the name and mount; null otherwise.
  CSlopeSensor* GetSlopeSensor(SlopeSensorAxis axis, CString name, SlopeSensorMountPoint mount) override;
  void ReleaseSlopeSensor(SlopeSensorAxis, CString, SlopeSensorMountPoint) override {}
  void GetSlopeSensors(std::vector<CSlopeSensor*>& out) override;
  // One offset for every sensor.
  void SetSlopeOffset(CSlopeSensor*, double offset) override { m_offset.store(offset); }
  double GetSlopeOffset(CSlopeSensor*, bool) override { return m_offset.load(); }

private:
  std::unique_ptr<CAPSSlopeSensor> m_sensor;
  std::atomic<double> m_offset{0.0};
};

// Keeps the valve outputs' parameters and the slope valve's PID settings; every other valve
// command is accepted or refused as the box answers it, and stores nothing.
class CDostrelPlus1::CValveControlInterface : public dostrel_plus1::Nested<::CValveControlInterface> {
public:
  // The outputs the box has, as list entries (the index is the valve location).
  static constexpr int kValveCount = 2;
  // The location whose valve settings the box accepts (and stores nothing of).
  static constexpr int kSettingsLocation = 7;
  // A valve type, the first field of an output's parameters.
  enum ValveMode : int { MODE_ON_OFF = 0, MODE_PROPORTIONAL = 1, MODE_PROPORTIONAL_DITHER = 2 };

  // An output's parameters as a new box has them.
  static XMLDostrelPlus1::ValveParameters DefaultValve();
  // The PID settings of a new box: a slope valve gain of 1 and no integral, derivative or
  // hysteresis.
  static XMLDostrelPID DefaultPID();

  CValveControlInterface();

  CString Identifier() const override { return L"Dostrel PLUS1 valve control"; }
  // Writes the valve record, then the PID record, each over the one the file has.
  void BuildXML(CXMLMachineFile& file) override;
  void UpdateParametersFromXML(CXMLMachineFile&) override {}

  bool SeparateOffsetRaiseAndLower() override { return true; }
  bool SetElevationValveOffset(ValveLocation, WORD) override { return true; }
  WORD ElevationValveOffset(ValveLocation) override { return 0; }
  bool SetRaiseElevationValveOffset(ValveLocation, WORD) override { return false; }
  // The valve offset of the output at `location` (low 16 bits); 0xFFFF for a location it lacks.
  WORD RaiseElevationValveOffset(ValveLocation location) override { return ValveOffset(location); }
  bool SetLowerElevationValveOffset(ValveLocation, WORD) override { return false; }
  WORD LowerElevationValveOffset(ValveLocation location) override { return ValveOffset(location); }
  bool SetSideShiftValveOffset(ValveLocation, WORD) override { return true; }
  WORD SideShiftValveOffset(ValveLocation) override { return 0; }
  // The slope valve gain is the PID record's kP.
  bool SetSlopeValveGain(WORD gain) override;
  WORD SlopeValveGain() override;
  bool SeparateGainRaiseAndLower() override { return true; }
  bool SetElevationValveGain(WORD) override { return true; }
  WORD ElevationValveGain() override { return 0; }
  bool SetRaiseElevationValveGain(WORD) override { return true; }
  WORD RaiseElevationValveGain() override { return 0; }
  bool SetLowerElevationValveGain(WORD) override { return true; }
  WORD LowerElevationValveGain() override { return 0; }
  bool SetSideShiftValveGain(ValveLocation, WORD) override { return false; }
  WORD SideShiftValveGain(ValveLocation) override { return 0; }
  bool SetElevationDeadband(WORD) override { return false; }
  WORD ElevationDeadband() override { return 0; }
  bool SetSideShiftDeadband(WORD) override { return false; }
  WORD SideShiftDeadband() override { return 0; }
  bool SetValveSettings(ValveLocation location, const ValveSettings&) override
  {
    return location == kSettingsLocation;
  }
  bool GetValveSettings(ValveLocation location, ValveSettings&, bool fromController) override
  {
    return location == kSettingsLocation && fromController;
  }
  void EnableValveControlMode(bool, bool) override {}
  void StartCalibration() override {}
  void StartCalibrationRaise(ValveLocation) override { StartCalibration(); }
  void StartCalibrationLower(ValveLocation) override { StartCalibration(); }
  void StartCalibrationSideShift(ValveLocation) override {}
  void StopCalibration() override {}
  void DisableValveControl() override {}
  bool SetJoystickElevNull(WORD) override { return false; }
  WORD JoystickElevNull() override { return 0; }
  bool SetJoystickTiltNull(WORD) override { return false; }
  WORD JoystickTiltNull() override { return 0; }
  void FinishedValveDialog() override {}

  // Copies the output at `index`; false for an index the box lacks.
  bool GetValveParameters(int index, XMLDostrelPlus1::ValveParameters& out);
  // Replaces the output at `index` by `parameters`, as the next BuildXML writes it; false, with
  // nothing stored, for an index the box lacks.
  bool SetValveParameters(int index, const XMLDostrelPlus1::ValveParameters& parameters);
  using ::CValveControlInterface::AllowBoost;
  // Whether the valve dialogs show the boost settings.
  void AllowBoost(bool show) { ::CValveControlInterface::AllowBoost(show, AllBoost()); }

  XMLDostrelPID PID();

private:
  WORD ValveOffset(int location);

  std::mutex m_lock;
  XMLDostrelPlus1 m_valves;
  XMLDostrelPID m_pid;
};
