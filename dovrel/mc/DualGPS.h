// The dual-receiver heading system of the first generation: its heading and position filter runs
// on the control box as the component "position_extrapolator", which publishes the machine
// position on "positionOutput". Two position sensors present it:
//   mc::CUskrennPomvera  the integrated receiver whose positions come from that filter instead of
//                        the receiver's own local position port, and whose quality is judged by
//                        the precisions the filter reports rather than by the fix type;
//                        everything else (status, link and almanac polls, attitude, satellites)
//                        is the integrated receiver's.
//   mc::CUskrennLPS      the runtime total station whose positions come from the filter, while
//                        the station's component "total_station" supplies the instrument's
//                        metadata (angles, distance, tracking, errors, set-up).
//
// Threads: the handlers run on the deployment manager's UDP receiver thread, the connect
// sequences on the sensors' connect threads. Each owner closes its sensor before deleting it.
#pragma once

#include "dovrel/mc/AuxGPS.h"
#include "dovrel/mc/LPS.h"
#include "dovrel/mc/SharedRecord.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class CLPSDiagnosticsDlg;

namespace mc {

class RuntimeBinding;

class CUskrennPomvera : public CPomvera {
public:
  static constexpr const char* kExtrapolator = "position_extrapolator";

  CUskrennPomvera(const CString& name, const CString& component, CXMLMachineFile& file, HANDLE changeEvent,
                  DeploymentManager* manager = nullptr);
  // The connect and read threads end before this class's members go (they call its overrides).
  ~CUskrennPomvera() override { CloseAndEndThreads(); }

  bool OpenComponents() override;
  using CPomvera::PositionDataValid;
  bool PositionDataValid(CString& message, bool precise) override;
  bool CheckAcceptablePositionQuality() override;
  // Stores the precisions without the button's low-precision indicator.
  void SetPosRMS(double horizontal, double vertical) override;
};

// The runtime total station's waits, defaulting to the system's values.
struct UskrennLPSWaits {
  DWORD RestartPause = 1000; // between stopping and starting the station's component
  DWORD ConnectPoll = 250;   // between two checks while connecting
  int ConnectPolls = 999999; // checks before the connect attempt fails (about 69 hours)
  DWORD MonitorStep = 500;   // the monitor's wait
};

class CUskrennLPS : public CLPS {
public:
  static constexpr const char* kStation = "total_station";
  static constexpr const char* kExtrapolator = "position_extrapolator";

  // `negateZ`: the filter's z points down (the elevation is -z). `manager` null: the process's.
  CUskrennLPS(CString name, CXMLMachineFile& file, void* changeEvent, bool negateZ,
              DeploymentManager* manager = nullptr);
  ~CUskrennLPS() override;

  void SetUskrennWaits(const UskrennLPSWaits& waits) { m_waits = waits; }
  bool NegatesZ() const { return m_bNegateZ; }
  bool InfoReceived() const { return MetadataReceived(); }
  // The last total-station record, copied whole.
  CLPSPositionData InfoRecord() const { return m_info.Copy(); }

  bool CloseComms() override;
  void RestartConnection();
  bool IsSensorOnline() const override;
  bool IsOnline() const override;
  void CalculatePosition(ULONGLONG& timestamp) override;
  void ProcessPositionUpdated();
  void ProcessSensorInfo() override;
  // The station's record: its metadata and the filter's position, without an online test.
  CLPSPositionData GetInfo();
  bool CallOperation(const std::string& name, const Json::Value& parameter) override;
  using CLPS::PositionDataValid;
  bool PositionDataValid(CString& message, bool precise) override;
  CSensorButton* GetButton(CWnd* parent, UINT id) override;
  void GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet) override;
  void EndDiagnostics() override;
  void UpdateHeadingValid(bool valid);
  void UpdateInitialisedState(bool initialised);

protected:
  bool OpenSensorComms(bool flag) override;

private:
  void StopMonitor();
  std::shared_ptr<McLib::Component> StationComponent() const;

  const bool m_bNegateZ;
  DeploymentManager* m_manager;
  UskrennLPSWaits m_waits;
  // Both bound once, at the first connect, and kept until destruction.
  std::unique_ptr<RuntimeBinding> m_stationBinding;
  std::unique_ptr<RuntimeBinding> m_filterBinding;
  mutable std::mutex m_bindingLock;
  CSharedRecord<CLPSPositionData> m_info;
  std::vector<CLPSDiagnosticsDlg*> m_pages;
  std::mutex m_monitorLock;
  MonitorThread m_monitor;
};

} // namespace mc
