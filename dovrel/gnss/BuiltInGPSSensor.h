// CBuiltInGPSSensor: the GNSS position sensor of a receiver built into the field computer. The
// computer's position comes from a separate geo-service program ("HalvexGeoService.exe" in the
// program's folder): the sensor starts it when it does not run, reads its 24-byte position
// records on the loopback UDP port (10001 by default), turns each into a receiver position with
// a fixed quality (fix 2, six satellites) and stops the program again when it closes.
//
// The program is ended only when it is the one this sensor started (its process handle) or,
// when it ran already, a process whose program file is this sensor's program file: another
// program of the same name elsewhere is left alone. The program file itself is never touched.
//
// Threads: the connect thread opens (OpenSensorComms); the monitor thread, below normal
// priority, reads the records and delivers the positions; the UI thread asks for buttons,
// closes and queries.
#pragma once

#include "dovrel/gnss/AutonomousGPS.h"

#include <atomic>
#include <functional>
#include <mutex>

class CWinThread;

// String-table texts of the sensor.
constexpr UINT IDS_GEOSERVICE_START_FIRST = 16176; // "Please start HalvexGeoService.exe first"
constexpr UINT IDS_GEOSERVICE_EXIT_MANUALLY = 16175; // "Please manually exit HalvexGeoService, ..."

struct BuiltInGPSSettings {
  // The loopback port the service sends its records to.
  WORD Port = 10001;
  // The folder of the service's program file, ending with a separator (empty: the program's
  // own folder).
  CString ProgramFolder;
  // Shows a text of the string table to the user (empty: an exclamation message box).
  std::function<void(UINT textId)> ShowMessage;
  // How long one read of the transport waits, in milliseconds.
  int ReadTimeout = 100;
};

class CBuiltInGPSSensor : public CAutonomousGPS {
public:
  static constexpr int kReceiverType = 11;
  static constexpr const wchar_t* kServiceProgram = L"HalvexGeoService.exe";

  CBuiltInGPSSensor(const CString& name, CXMLMachineFile& file, HANDLE changeEvent, ButtonFactory buttonFactory = {},
                    AdjustmentDlgFactory adjustmentFactory = {}, const BuiltInGPSSettings& settings = {});
  ~CBuiltInGPSSensor() override;

  static CString StaticIdentifier() { return L"BuildInGPSSSensor"; }
  CString Identifier() const override { return StaticIdentifier(); }
  // The receiver's record, then this sensor's type and its UDP link settings.
  void BuildXML(CXMLMachineFile& file) override;
  using CGPS::BuildXML;
  // Closes the link and the monitor, empties the satellite list and stops the service program
  // (message 16175 when it cannot be stopped); always true, also when never opened.
  bool CloseComms() override;
  bool SetMotionStatic() override { return false; }
  bool SetMotionRoving() override { return false; }

  // The service's program file: the folder followed by "HalvexGeoService.exe".
  CString ProgramPath() const;
  // The UDP link settings the sensor uses.
  XMLComms LinkSettings() const;
  bool MonitorRunning() const;
  // Reads that brought bytes but no record (a part of one, two at once, values out of range),
  // dropped without a message.
  long DiscardedReads() const { return m_nDiscardedReads.load(); }

protected:
  bool OpenSensorComms(bool flag) override;

private:
  static UINT MonitorProc(void* param);
  UINT Monitor();
  void StartService();
  void StopService();
  // The running process whose program file is ProgramPath(), opened; null when none.
  HANDLE RunningService() const;
  void StopMonitor();
  void Show(UINT textId) const;

  const BuiltInGPSSettings m_settings;
  mutable std::mutex m_monitorLock;
  CWinThread* m_pMonitorThread = nullptr; // under m_monitorLock
  std::atomic<bool> m_bStopMonitor{false};
  std::atomic<long> m_nDiscardedReads{0};
  HANDLE m_hMonitorStop = nullptr;
  mutable std::mutex m_serviceLock;
  HANDLE m_hService = nullptr; // the process this sensor started, under m_serviceLock
};
