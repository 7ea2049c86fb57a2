// mc::CDeadReckoningGPS: the position sensor of a machine with two runtime receivers on its
// body, right ("mainGps") and left ("auxGps"), whose positions the runtime component "selector"
// combines. The sensor owns both receivers (their state, status and link values stay
// available), reads the selector's position, WGS position and satellites with the selector's
// own validity, and presents them as one receiver. Nothing is computed or extrapolated here:
// what the selector publishes is what the sensor delivers.
//
// Threads: as the control-box receiver's; the two receivers run their own monitors and port
// handlers. Lock order: this sensor's position lock, then the main receiver's.
#pragma once

#include "dovrel/mc/AuxGPS.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace mc {

class CDeadReckoningGPS : public CGPS {
public:
  static constexpr const char* kSelector = "selector";

  // The component name is not used: the selector and the receivers' components are fixed.
  CDeadReckoningGPS(const CString& name, const CString& component, CXMLMachineFile& file, HANDLE changeEvent,
                    ButtonFactory buttonFactory = {}, AdjustmentDlgFactory adjustmentFactory = {},
                    DeploymentManager* manager = nullptr);
  ~CDeadReckoningGPS() override;

  CGPS& MainReceiver() { return *m_main; }
  CAuxGPS& AuxiliaryReceiver() { return *m_auxiliary; }
  bool SelectorValid() const { return m_bSelectorValid.load(); }
  // Gives both receivers the waits (tests shorten them).
  void SetAllRuntimeWaits(const RuntimeGPSWaits& waits);
  void SetAllClocks(const CSensorClock* clock);

  bool OpenComponents() override;
  void RestartConnection() override {}
  bool IsConnected() override;
  bool CloseComms() override;
  void ProcessPositionUpdated() override;
  void ProcessWgsPositionUpdated() override;
  void ProcessPosition(ULONGLONG& timestamp, const geo_nee& position, float horizontalRMS, float verticalRMS,
                       std::uint8_t solution) override;
  using CGPS::PositionDataValid;
  bool PositionDataValid(CString& message, bool precise) override;
  bool CheckAcceptablePositionQuality() override;
  void UpdateHeadingValid(bool valid) override;
  // The adjust dialog for both receivers with a status page of each; the main receiver takes
  // this sensor's elevation mask, GLONASS setting and base-receiver maker while it is open.
  CSensorAdjustDlg* GetAdjustmentDlg(CImplement* implement, CWnd* parent, UINT id) override;
  void EndSensorAdjust() override;
  void BuildXML(CXMLMachineFile& file) override;
  using CGPS::UpdateParametersFromXML;
  void UpdateParametersFromXML(CXMLMachineFile&, bool& changed) override { changed = false; }
  // The process-wide count of this class's "not fixed" trace lines in a row.
  static unsigned DeadReckoningNotFixedCount();

protected:
  bool OpenSensorComms(bool flag) override;
  // A new connect attempt clears the cancel a close left, so that a closed sensor can connect
  // again.
  CWinThread* BeginConnectThread() override;

private:
  std::unique_ptr<CGPS> m_main;
  std::unique_ptr<CAuxGPS> m_auxiliary;
  std::atomic<bool> m_bSelectorValid{false};
  mutable std::mutex m_selectorLock;
  std::shared_ptr<McLib::Component> m_selector; // under m_selectorLock
};

} // namespace mc
