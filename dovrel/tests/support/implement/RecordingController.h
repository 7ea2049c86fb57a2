// A machine's implement controller for tests: it implements the control-interface and
// implement-controller operations, keeps every send the implement makes (cross slope, main
// slope, elevation, sensor health, stop, the elevation-data sends and the 2D set-point) in order
// under its own lock, and lets the test set its comms state. Safe to call from any thread.
#pragma once

#include "dovrel/implement/ImplementControlInterface.h"

#include <mutex>
#include <vector>

namespace implementtest {

struct Send {
  enum Kind {
    CrossSlope,
    MainSlope,
    Elevation,
    SensorOK,
    Stopped,
    ElevationData,
    SecondaryElevationData,
    Setpoint2D,
  };
  Kind kind;
  int position = -1;
  double value = 0.0;
  bool flag = false;
  bool operator==(const Send&) const = default;
};

class RecordingController : public CImplementControlInterface {
public:
  explicit RecordingController(CommsState state = COMMS_CONNECTED) { SetControlCommsState(state); }

  void SetState(CommsState state) { SetControlCommsState(state); }
  std::vector<Send> Sends() const;
  // The sends of one kind, in order.
  std::vector<Send> Sends(Send::Kind kind) const;
  std::size_t Count() const;
  void Clear();

  bool OpenComms() override { return true; }
  bool CloseComms() override { return true; }
  CString Identifier() const override { return L"Recording Controller"; }
  UINT StringID() const override { return 0; }
  void BuildXML(CXMLMachineFile&) override {}
  void UpdateParametersFromXML(CXMLMachineFile&) override {}

  void SetImplementCrossSlope(ImplementControlPosition position, double slope, bool flag) override;
  void SetImplementMainSlope(ImplementControlPosition position, double slope, bool flag) override;
  void SetImplementElevation(ImplementControlPosition position, double elevation, bool flag) override;
  void SetNopzTimeout(DWORD timeout) override { m_nopzTimeout = timeout; }
  DWORD NopzTimeout() override { return m_nopzTimeout; }
  void SetDualpzGPS(bool) override {}
  void Set3DSensorOK(ImplementControlPosition position, bool ok) override;
  void SetpzGPSOn(ImplementControlPosition, bool) override {}
  void SetGPSOn(ImplementControlPosition, bool, bool) override {}
  void Set5OrMoreSatellites(ImplementControlPosition, bool) override {}
  void SetCornerOfSorvikTx(ImplementControlPosition, bool) override {}
  void SetLPSSystemInUse(ImplementControlPosition, bool) override {}
  void SetLPSTracking(ImplementControlPosition, bool) override {}
  void SetOutOfDesign(ImplementControlPosition, bool) override {}
  void SetWorkingWindow(double) override {}
  void SetWorkingWindowTimeout(int) override {}
  void SetStopped(bool stopped) override;
  void SetUseElevationControl(bool) override {}
  void SendElevationData() override;
  void SendSecondaryElevationData() override;
  void SendElevationStopPacket() override {}
  void Send2DSetpoint() override;

private:
  void Record(Send send);

  mutable std::mutex m_mutex;
  std::vector<Send> m_sends;
  DWORD m_nopzTimeout = 0;
};

} // namespace implementtest
