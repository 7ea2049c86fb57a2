// The refinements of the control-box receiver for the integrated GNSS/IMU receiver and for the
// second receiver of a two-receiver machine:
//   mc::CPomvera     the integrated receiver: its component publishes the WGS position on
//                    "wgsPositionOutput", reports "online" and its identity in its status, and
//                    offers operations ("resetGNSS", "resetRTKEngine", "getDataLinkStatus",
//                    "getAlmanac", "getUTCTime") through which it supplies the correction link,
//                    the almanac and the receiver's UTC time.
//   mc::CAuxGPS      a runtime receiver used as the auxiliary receiver.
//   mc::CAuxPomvera  an integrated receiver used as the auxiliary receiver.
//
// The operations are called on the monitor thread (the polls) and the caller's thread (the
// resets); the status handler runs on the deployment manager's control thread.
#pragma once

#include "dovrel/mc/GPS.h"

#include <json/value.h>

#include <atomic>

namespace mc {

// A correction type of the link status' decoder id (only its low byte counts).
int RuntimeCorrectionType(unsigned decoderId);
// The almanac of a "getAlmanac" reply: each entry under its satellite number, only numbers 1 to
// 37; entries of another kind are skipped.
gps_Almanac RuntimeAlmanac(const Json::Value& reply);

class CPomvera : public CGPS {
public:
  CPomvera(const CString& name, const CString& component, CXMLMachineFile& file, HANDLE changeEvent,
           CPomvera* auxiliary = nullptr, ButtonFactory buttonFactory = {},
           AdjustmentDlgFactory adjustmentFactory = {}, DeploymentManager* manager = nullptr);
  // The connect and read threads end before this class's members go (they call its overrides).
  ~CPomvera() override { CloseAndEndThreads(); }

  static CString StaticSubIdentifier() { return L"POMVERA"; }
  CString SubIdentifier() const override { return StaticSubIdentifier(); }

  bool IsConnected() override;
  void ProcessStatusUpdated() override;
  void ProcessIdleTick() override;
  double PosDistanceToBase() override { return m_dDistanceToBase.load(); }
  DWORD OptionsEnabled() override { return kOptions; }
  bool ResetReceiver() override;
  bool ResetRTKEngine() override;
  bool ClearNVRam() override { return ResetReceiver(); }
  // Takes the link values of a "getDataLinkStatus" reply; false for a reply of another kind.
  bool ApplyLinkReply(const Json::Value& reply);
  // Replaces the almanac with that of a "getAlmanac" reply; a reply with entries is announced.
  void ApplyAlmanacReply(const Json::Value& reply);

  // The option word this receiver reports, connected or not.
  static constexpr DWORD kOptions = 918019;

protected:
  // An operation of the receiver component with a null argument; false when not connected or
  // refused, the reply in `reply` otherwise.
  bool Call(const char* operation, Json::Value& reply);

private:
  std::atomic<double> m_dDistanceToBase{0.0};
};

class CAuxGPS : public CGPS {
public:
  CAuxGPS(const CString& name, const CString& component, CXMLMachineFile& file,
          DeploymentManager* manager = nullptr);
  // The connect and read threads end before this class's members go (they call its overrides).
  ~CAuxGPS() override { CloseAndEndThreads(); }
};

class CAuxPomvera : public CPomvera {
public:
  CAuxPomvera(const CString& name, const CString& component, CXMLMachineFile& file,
              DeploymentManager* manager = nullptr);
  // The connect and read threads end before this class's members go (they call its overrides).
  ~CAuxPomvera() override { CloseAndEndThreads(); }
};

} // namespace mc
