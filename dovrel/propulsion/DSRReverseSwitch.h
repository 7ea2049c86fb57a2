// CDSRReverseSwitch (type "DSR"): a reverse switch wired to the DSR line of a serial port. From
// its construction until Reset a monitor thread polls the line every poll period: while no port
// is open it tries to open "COM<n>:" on its first cycle and then every 100 cycles (about every
// 10 s), and while one is open each cycle takes the DSR bit as the switch state. A failed read
// keeps the last state; an unplugged device keeps the last value read.
//
// Threads: the monitor writes the state, the machine's thread reads it (an atomic). Reset runs on
// the caller's thread: it wakes the monitor, waits for it at most the join limit and, when the
// monitor has not ended by then, keeps it to be waited for by the destructor, so that the port
// it holds is never closed under it. The monitor opens and closes its own port.
#pragma once

#include "dovrel/implement/ReverseSwitch.h"
#include "dovrel/sensor/SensorClock.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

class CDSRReverseSwitch : public CReverseSwitch {
public:
  // The monitor's wait between cycles (ms).
  static constexpr DWORD kPollPeriod = 100;
  // Failed cycles between two attempts to open the port.
  static constexpr unsigned kOpenEvery = 100;
  // How long Reset waits by default for the monitor to end (ms).
  static constexpr DWORD kJoinLimit = 2000;

  // Reads the port from the first "ReverseSwitch" record (1 when there is none) and starts the
  // monitor, whose waits go through `clock`.
  explicit CDSRReverseSwitch(CXMLMachineFile& file, const CSensorClock& clock = CSensorClock::System());
  CDSRReverseSwitch(const CDSRReverseSwitch&) = delete;
  CDSRReverseSwitch& operator=(const CDSRReverseSwitch&) = delete;
  ~CDSRReverseSwitch() override;

  static CString StaticIdentifier() { return L"DSR"; }
  CString Identifier() const override;
  bool ReverseSwitchInstalled() override;
  // The last DSR state read.
  bool ReverseSwitchEnabled() override;
  // The record with this switch's port.
  void BuildXML(CXMLMachineFile& file) override;
  // A record naming another port restarts the monitor on it; no record, or the same port,
  // leaves the monitor running.
  void UpdateParametersFromXML(CXMLMachineFile& file) override;

  // How long Reset waits for the monitor to end (ms).
  void SetJoinLimit(DWORD ms) { m_joinLimit = ms; }
  int ComPort() const { return m_comPort.load(); }
  bool MonitorRunning() const;
  // Attempts to open the port since construction.
  unsigned OpenAttempts() const { return m_openAttempts.load(); }
  // Monitors that did not end within the join limit and wait for the destructor.
  std::size_t StuckMonitors() const { return m_stuck.size(); }

protected:
  // Stops the monitor; port -1, state false.
  void Reset() override;

private:
  struct Monitor;
  void Start();
  void Run(Monitor& monitor);
  void Cycle(Monitor& monitor, unsigned& counter);

  const CSensorClock& m_clock;
  DWORD m_joinLimit = kJoinLimit;
  std::unique_ptr<Monitor> m_monitor;
  std::vector<std::unique_ptr<Monitor>> m_stuck;
  std::atomic<bool> m_state{false};
  std::atomic<int> m_comPort{-1};
  std::atomic<unsigned> m_openAttempts{0};
};
