// A steering controller for the propulsion tests: it keeps every steering call it gets (the
// cross-track errors and leg angles by position, the radii, the steer radius, the velocity, the
// stop and the send) in order under its own lock, and lets the test set its comms state. Safe to
// call from any thread.
#pragma once

#include "dovrel/implement/SteeringControlInterface.h"

#include <mutex>
#include <vector>

namespace implementtest {

struct SteeringCall {
  enum Kind { CrossTrack, LegAngle, Radii, SteerRadius, Velocity, Stopped, Send };
  Kind kind;
  int position = -1;
  double value = 0.0;
  double second = 0.0;
  bool operator==(const SteeringCall&) const = default;
};

class RecordingSteering : public CSteeringControlInterface {
public:
  explicit RecordingSteering(CommsState state = COMMS_CONNECTED) { SetControlCommsState(state); }

  void SetState(CommsState state) { SetControlCommsState(state); }
  std::vector<SteeringCall> Calls() const
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
  }

  bool OpenComms() override { return true; }
  bool CloseComms() override { return true; }
  CString Identifier() const override { return L"Recording Steering"; }
  UINT StringID() const override { return 0; }
  void BuildXML(CXMLMachineFile&) override {}
  void UpdateParametersFromXML(CXMLMachineFile&) override {}

  void SetCrossTrackError(SteeringControlPosition p, double e) override { Add({SteeringCall::CrossTrack, p, e}); }
  void SetLegAngle(SteeringControlPosition p, double a) override { Add({SteeringCall::LegAngle, p, a}); }
  void SetLeftAndRightRadii(double l, double r) override { Add({SteeringCall::Radii, -1, l, r}); }
  void SetSteerRadius(SteeringControlPosition p, double r) override { Add({SteeringCall::SteerRadius, p, r}); }
  void SetVelocity(double v) override { Add({SteeringCall::Velocity, -1, v}); }
  void SetSteeringStopped(bool stopped) override { Add({SteeringCall::Stopped, -1, stopped ? 1.0 : 0.0}); }
  void SendSteeringData() override { Add({SteeringCall::Send}); }
  void SetStationing(SteeringControlPosition, double) override {}
  double RadiusForwardPosition() override { return 0.0; }
  void SetRadiusForwardPosition(double) override {}
  void SetUseSteeringControl(bool) override {}
  void SendSteeringStopPacket() override {}
  void SetSteeringWorkingWindow(double) override {}
  void SetSteeringWorkingWindowTimeout(int) override {}

private:
  void Add(SteeringCall call)
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.push_back(call);
  }

  mutable std::mutex m_mutex;
  std::vector<SteeringCall> m_calls;
};

} // namespace implementtest
