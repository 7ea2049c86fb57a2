// mc::CGPS: a GNSS receiver that runs as a component of the control box's machine-control
// runtime, presented to the machine as an ordinary receiver. It opens no port and sends no
// receiver command: it binds the named component through the deployment manager, reads the
// records the component publishes on its ports ("localPositionOutput", the WGS port,
// "satelliteDataOutput") and the attitude of the component "ostrevel", and writes what it reads
// into the state the serial driver would otherwise fill (position, fix flags, precisions, WGS-84
// position, satellites, correction link, attitude). Everything else (machine file, menus,
// buttons, diagnostics pages, slope sensors) is the serial driver's.
//
// Threads: the port handlers run on the deployment manager's UDP receiver thread, the status
// handler on its control thread; OpenSensorComms on the position sensor's connect thread; the
// monitor thread (one per connection) checks the component once a second; CloseComms on the
// caller's. Lock order: the driver's position lock, then a port's lock; no handler holds the
// component lock with another one. The owner closes the receiver (CloseComms) before deleting
// it, so that no handler runs while a derived part is taken apart.
#pragma once

#include "dovrel/gnss/GPS.h"
#include "dovrel/mc/MonitorThread.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace McLib {
class Component;
class OutputPort;
} // namespace McLib

namespace mc {

class DeploymentManager;
class RuntimeBinding;

// The runtime receiver's waits, defaulting to the system's values. A wait of 0 is no wait.
struct RuntimeGPSWaits {
  DWORD SettlePause = 250;    // after binding, before the component is restarted
  DWORD RestartPause = 500;   // between stopping and starting the component
  DWORD ConnectPoll = 250;    // between two checks of the component while connecting
  int ConnectPolls = 75;      // checks before the connect attempt fails
  DWORD MonitorPeriod = 1000; // the monitor thread's check interval
  int MonitorMisses = 7;      // consecutive failed checks that end the connection
  DWORD NoFixAfter = 2000;    // without positions for longer, the button shows no fix
  DWORD AttitudeStale = 1000; // without attitude for longer, a primary loses the fixed bit
};

// The component's solution code as fix flags; `unchanged` for an unknown code.
WORD RuntimeFixFlags(unsigned solution, WORD unchanged);
// The constellation index (GPS, GLONASS, Galileo, SBAS, QZSS, BeiDou) of a satellite number, -1
// for a number of none.
int RuntimeConstellation(int satellite);

class CGPS : public ::CGPS {
public:
  // `manager` null: the process's deployment manager.
  CGPS(const CString& name, const CString& component, CXMLMachineFile& file, HANDLE changeEvent,
       ButtonFactory buttonFactory = {}, AdjustmentDlgFactory adjustmentFactory = {},
       DeploymentManager* manager = nullptr);
  ~CGPS() override;

  static CString StaticSubIdentifier() { return L"VENDRAK"; }

  void SetRuntimeWaits(const RuntimeGPSWaits& waits) { m_runtimeWaits = waits; }
  const RuntimeGPSWaits& RuntimeWaits() const { return m_runtimeWaits; }
  DeploymentManager& Manager() const;

  // --- The runtime receiver's own operations ---
  virtual bool IsConnected();
  virtual void RestartConnection();
  virtual bool OpenComponents();
  virtual void ProcessPositionUpdated();
  virtual void ProcessSatellitesUpdated();
  virtual void ProcessOstrevelAttitudeUpdated();
  virtual void ProcessStatusUpdated() {}
  virtual void ProcessWgsPositionUpdated();
  virtual void ProcessIdleTick();

  // One position in grid coordinates (northing, easting, elevation) with its precisions and
  // solution code, as the position port delivers it. A position with an unset, infinite or
  // not-a-number coordinate is not valid.
  virtual void ProcessPosition(ULONGLONG& timestamp, const geo_nee& position, float horizontalRMS,
                               float verticalRMS, std::uint8_t solution);
  void UpdatePosFix(std::uint8_t solution);
  std::string GetComponentName() const;
  int GetCorrectionNum();
  void OnStatusChange(bool online);
  virtual void UpdateHeadingValid(bool valid);
  virtual void UpdateWithinLocalizationLimits(bool within);
  virtual void UpdateInitialisedState(bool initialised);
  void ResetCGPSVariables();
  // The process-wide count of "not fixed" trace lines in a row.
  static unsigned NotFixedCount();
  bool MonitorRunning() const { return m_monitorRunning.load(); }
  // The connect sequence run on the calling thread, as a sensor that owns this receiver runs it
  // on its own connect thread.
  bool ConnectOnThisThread() { return OpenSensorComms(true); }

  // --- The position sensor and the serial driver ---
  CommsState GetCommsState() override { return m_eCommsState.load(); }
  bool CommsConnected() override { return m_eCommsState.load() == COMMS_CONNECTED; }
  CString SubIdentifier() const override { return StaticSubIdentifier(); }
  UINT StringID() const override { return 0; }
  bool IsOutputLocalized() const override { return true; }
  bool CloseComms() override;
  bool StartFastPositioning() override;
  bool StopFastPositioning() override;
  bool SetPositionOutput(bool) override { return true; }
  bool SetMotionStatic() override { return true; }
  bool SetMotionRoving() override { return true; }
  bool SetNTRIPConnection(const CString&, int, const CString&, const CString&, const CString&, int&, int, bool,
                          int) override
  {
    return false;
  }
  bool SetRTKRover(int, int, int, int, int) override { return false; }
  bool SetOstrevelRover(int, int, double) override { return false; }
  bool DisableDataTunnelling(int) override { return false; }
  bool SetGlonass(bool) override { return false; }
  bool SetReferenceStationManufacturer(const CString&) override { return false; }
  void SetPosElevationMask(int mask) override { StoreElevationMask(mask); }
  bool StartRadio(CGNSSRadio* radio, CGNSSRadio* second, const XMLGNSSRadio& record) override;
  void StopRadio() override {}
  bool MakeObservation(SensorObservation& observation) override;

protected:
  bool OpenSensorComms(bool flag) override;
  bool ConfigureGPS(bool) override { return true; }
  bool SetOstrevelMode() override { return false; }
  void CalculatePositionJavaTime() override {}

  // The connect sequence with this class's binding, restart and test, for the classes that
  // connect something else first.
  bool RunConnectSequence();
  // A pause on the sensor's clock that a close ends early.
  void Pause(DWORD ms);
  bool Closing() const { return m_bUserCancelled.load(); }
  DWORD TickNow() const { return Clock().TickCount(); }
  // Binds `port` of `component` to `handler` and asks for its stream; an earlier binding in the
  // same slot is disconnected and deleted first (a signal in flight finds it closed).
  void Bind(std::unique_ptr<RuntimeBinding>& slot, const std::string& component, const std::string& port,
            void (CGPS::*handler)());
  void BindStatus(std::unique_ptr<RuntimeBinding>& slot);
  void Retire(std::unique_ptr<RuntimeBinding>& slot);
  // The bound components (null before OpenComponents found them).
  std::shared_ptr<McLib::Component> ReceiverComponent() const;
  std::shared_ptr<McLib::Component> AttitudeComponent() const;
  // The receiver component with its status refreshed from the runtime (null without one).
  std::shared_ptr<McLib::Component> RefreshedReceiver();
  void SetComponents(std::shared_ptr<McLib::Component> receiver, std::shared_ptr<McLib::Component> attitude);
  McLib::OutputPort* PortOf(const std::unique_ptr<RuntimeBinding>& slot) const;
  std::unique_ptr<RuntimeBinding>& LocalPositionBinding() { return m_localBinding; }
  std::unique_ptr<RuntimeBinding>& WgsPositionBinding() { return m_wgsBinding; }
  std::unique_ptr<RuntimeBinding>& SatelliteBinding() { return m_satelliteBinding; }
  std::unique_ptr<RuntimeBinding>& AttitudeBinding() { return m_attitudeBinding; }
  void SetWgsPortName(const std::string& name) { m_wgsPortName = name; }
  const std::string& WgsPortName() const { return m_wgsPortName; }
  void SetSelfContained(bool on) { m_bSelfContained.store(on); }
  bool SelfContained() const { return m_bSelfContained.load(); }
  void RecordPositionTick() { m_lastPositionTick.store(TickNow()); }
  // True, with the message telling so, when the site has no calibrated localization.
  static bool LocalizationMissing(CString& message);
  // The ticks of the last polls of the link status and the almanac.
  std::atomic<DWORD> m_lastAlmanacPoll{0};
  std::atomic<DWORD> m_lastLinkPoll{0};
  // The stored position time moved back to `timestamp` when it lies more than 1000 ms later;
  // the stored time after that.
  ULONGLONG FollowTimeBack(ULONGLONG timestamp);
  // The valid-position path: precisions, path estimator, notifications.
  void DeliverValid(ULONGLONG timestamp, const geo_nee& position, float horizontalRMS, float verticalRMS);
  // The invalid-position path with the trace counter `counter`.
  void DeliverInvalid(ULONGLONG timestamp, ULONGLONG stored, std::atomic<unsigned>& counter);

private:
  void MonitorLoop(HANDLE stop);
  void StopMonitor();
  // The satellites of the port bound in `slot`.
  void ReadSatellites(McLib::OutputPort& port);

  DeploymentManager* m_manager;
  const CString m_componentName;
  std::string m_wgsPortName = "llhPositionOutput";
  RuntimeGPSWaits m_runtimeWaits;

  std::unique_ptr<RuntimeBinding> m_localBinding;
  std::unique_ptr<RuntimeBinding> m_wgsBinding;
  std::unique_ptr<RuntimeBinding> m_satelliteBinding;
  std::unique_ptr<RuntimeBinding> m_attitudeBinding;
  std::unique_ptr<RuntimeBinding> m_statusBinding;
  std::shared_ptr<McLib::Component> m_receiverComponent;
  std::shared_ptr<McLib::Component> m_attitudeComponent;
  mutable std::mutex m_bindingLock; // the five slots and the two components

  std::atomic<bool> m_bSelfContained{false};
  std::atomic<ULONGLONG> m_last1HzTime{0};
  std::atomic<DWORD> m_lastPositionTick{0};
  std::atomic<DWORD> m_lastAttitudeTick{0};

  // Manual-reset, set while closing: every pause of the connect sequence ends on it.
  HANDLE m_hClosing = nullptr;
  std::mutex m_monitorLock; // the monitor thread and its start against a close
  MonitorThread m_monitor;
  std::atomic<bool> m_monitorRunning{false};
};

} // namespace mc
