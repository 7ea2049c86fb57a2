// mc::CReplay: a position sensor whose positions come from the control box's runtime component
// "position_replay", which plays recorded positions back. It joins the position-sensor framework
// with the runtime sensor system of the stations, so the application can select it like any
// position sensor; almost everything the framework asks is answered with a fixed value (no
// dialog, no adjustment, no button and no configuration of its own).
//
// The sensor counts as connected at all times; whether it delivers positions shows only in what
// OpenSensorComms returns and in the component's online state. The sensor system keeps its
// binding until the sensor is destroyed.
//
// Threads: OpenSensorComms runs on the position sensor's connect thread; the port handler on the
// deployment manager's UDP receiver thread; the rest on the caller's thread.
#pragma once

#include "dovrel/mc/SensorSystem.h"
#include "dovrel/sensor/PositionSensor.h"

#include <memory>

namespace mc {

class DeploymentManager;

class CReplay : public ::CPositionSensor, public CSensorSystem<CLPSPositionSensor, CLPSPositionData, CLPSConfiguration> {
public:
  static constexpr const char* kComponent = "position_replay";
  // Tests of the deployment manager's state before it counts as not connected.
  static constexpr int kConnectedTests = 75;

  // `manager` null: the process's deployment manager.
  CReplay(const CString& name, CXMLMachineFile& file, void* changeEvent, DeploymentManager* manager = nullptr);
  ~CReplay() override;

  static CString StaticSubIdentifier() { return L"MC"; }
  CString SubIdentifier() const override { return StaticSubIdentifier(); }
  // "Halvex Legacy Manual".
  UINT StringID() const override;

  bool CloseComms() override { return true; }
  bool IsConnected() const { return true; }
  // The first triple of the last position record as north, east and elevation; always true.
  bool GetPosition(CGeoPoint& out) override;
  bool PositionDataValid(CString&, bool) override { return true; }
  using ::CPositionSensor::PositionDataValid;
  double MaxAllowableStaticHorzPrecisions() override { return 100.0; }
  double MaxAllowableStaticVertPrecisions() override { return 100.0; }
  double MaxAllowableMovingHorzPrecisions() override { return 100.0; }
  double MaxAllowableMovingVertPrecisions() override { return 100.0; }
  double MaxAllowableControlHorzPrecisions() override { return 100.0; }
  double MaxAllowableControlVertPrecisions() override { return 100.0; }
  double PosHorzRMS() override { return 0.01; }
  double PosVertRMS() override { return 0.01; }
  bool IsLocalizationRequiredAndNotAvailable() override { return false; }
  bool MakeObservation(SensorObservation&) override { return true; }
  bool MenuRequest(UINT, CWnd**, CWnd*, UINT, UINT&) override { return false; }
  bool EndMenuRequest(UINT, int, bool&) override { return true; }
  int GetToolMenuIDs(int first, std::vector<MenuTree>&) override { return first + 1; }
  CSensorAdjustDlg* GetAdjustmentDlg(CImplement*, CWnd*, UINT) override { return nullptr; }
  CSensorButton* GetButton(CWnd*, UINT) override { return nullptr; }
  CSensorButton* LockButton() override { return m_pLockButton.get(); }
  // Deletes the lock button, if any.
  void DeleteButton() override;
  CConnectingToSensorDlg* ConnectionDialog(CString, CWnd*) override { return nullptr; }
  void ReleaseConnectionDlg() override {}
  void LogSensorData() override {}
  void BuildXML(CXMLMachineFile&) override {}
  // Reads the excavator record and takes nothing from it.
  void UpdateParametersFromXML(CXMLMachineFile& file, bool& changed) override;

  // The sensor system's hooks: a replayed record needs nothing beyond the stored records.
  void ProcessSensor(const CLPSPositionData&) override {}
  void ProcessSensorInfo() override {}

protected:
  // Loads and opens the component once the deployment manager is connected; whether the
  // component is online.
  bool OpenSensorComms(bool flag) override;
  void CalculatePositionJavaTime() override {}

private:
  bool IsSensorOnline() const { return IsOnline(); }

  std::unique_ptr<CSensorButton> m_pLockButton;
};

} // namespace mc
