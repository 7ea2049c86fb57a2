// vendrak::CGPS: the GNSS receiver of a machine whose position input is the sensor hub. To the
// machine it is a receiver like a directly connected one (positions at 10 Hz and 1 Hz, precisions,
// position-fix flags, satellite counts, dual-antenna heading, buttons and dialogs), but it talks
// to no receiver: it reads the hub's GNSS position sensor (positions and satellites) and the hub's
// dual-receiver heading sensor (attitude UID 4), which the hub's sensor factory owns.
//
// The hub's north, east and elevation are taken as the receiver's grid position as they come:
// no projection, datum or antenna-height conversion happens here.
//
// Threads: the position sensor's connect thread runs OpenSensorComms under the receiver's
// open/configure lock; the read thread (started by ReInitialiseReadThread, stopped and joined by
// CloseComms) waits on three auto-reset events the hub sensors signal from the factory's data
// thread and is the only caller of ProcessPosition, UpdatePosFix and the satellite counting. The
// position state and the satellite counts sit under the receiver's position lock, which the
// machine's reads take too.
#pragma once

#include "dovrel/gnss/GPS.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

struct SensorObservation;

namespace vendrak {

class CAttitudeSensor;
class CGPSPositionSensor;
class CSensorFactory;

// The hub receiver's sources and waits, defaulting to the system's.
struct HubGPSSettings {
  // The factory the sensors come from; null: the process's.
  CSensorFactory* factory = nullptr;
  // OpenSensorComms asks the factory this often for the position sensor, pausing in between
  // (75 x 250 ms: about 19 s).
  int openAttempts = 75;
  DWORD openPause = 250;
  // The read thread's wait for any of its events before it checks the online state.
  DWORD eventWait = 1500;
  // Where the debug lines go (null: the debugger output).
  std::function<void(const wchar_t*)> debugOutput;
};

class CGPS : public ::CGPS {
public:
  using Settings = HubGPSSettings;

  // The hub's dual-receiver heading sensor.
  static constexpr std::uint8_t kAttitudeSensorUID = 4;

  // `handle` is the machine's change event, handed to the receiver base unchanged; `sensorUid`
  // names the hub's GNSS position sensor (0 the factory's main one, or 205).
  CGPS(const CString& name, CXMLMachineFile& file, HANDLE handle, std::uint8_t sensorUid,
       ButtonFactory buttonFactory = {}, AdjustmentDlgFactory adjustmentFactory = {},
       const Settings& settings = {});
  ~CGPS() override;

  static CString StaticSubIdentifier() { return L"Vendrak"; }
  CString SubIdentifier() const override { return StaticSubIdentifier(); }
  UINT StringID() const override { return 0; }
  bool CommsConnected() override { return GetCommsState() == COMMS_CONNECTED; }
  // The hub delivers grid positions.
  bool IsOutputLocalized() const override { return true; }

  // Marks the receiver closed, stops the read thread, then closes as the receiver base does.
  bool CloseComms() override;

  // The 10 Hz output switch; nothing is sent anywhere.
  bool StartFastPositioning() override;
  bool StopFastPositioning() override;
  bool FastPositioningActive() override { return m_bFastPositioning.load(); }
  bool SetPositionOutput(bool) override { return true; }
  bool SetMotionStatic() override { return true; }
  bool SetMotionRoving() override { return true; }

  // A static observation through the observation dialog; false at once while not connected.
  bool MakeObservation(SensorObservation& observation) override;
  bool ObservationInProgress() const { return m_bObservationInProgress.load(); }

  // (Re)starts the read thread unless one runs.
  void ReInitialiseReadThread() override;
  bool ReadThreadActive() const;

  // One hub position: the fix flags from the fix type, then (when usable and newer than the last
  // one taken) the receiver's position, precisions and notifications. A position with an unset,
  // infinite or not-a-number coordinate is not usable.
  void ProcessPosition(std::uint64_t& timestamp, const geo_nee& position, float horizontalRms, float verticalRms,
                       std::uint8_t fixType);
  // The counts reported with positions take the list's; the fix flags follow the fix type (0:
  // 0, 1 and 2: 3, 3: 11, 4: 27, above: unchanged).
  void UpdatePosFix(std::uint8_t fixType);
  // Offline clears the satellite counts and the fix flags; online changes nothing.
  void OnStatusChange(bool online);
  void ResetCGPSVariables();

  // Satellite counts: those of the last satellite list, and those reported with positions.
  int PosNumberOfSVs() override;
  int PosNumberOfGPSSVs() override;
  int PosNumberOfGLOSVs() override;
  int TrackNumberOfGPSSVs() override;
  int TrackNumberOfGLOSVs() override;
  int TrackNumberOfSBASSVs() override;
  int TrackedSatellites() const;

  // Hub time of the last position taken (milliseconds).
  std::uint64_t LastPositionTime() const { return m_lastPositionTime.load(); }
  // The fix type of the last position of any hub receiver.
  static std::uint8_t LastFixType() { return s_lastFixType.load(); }

  CGPSPositionSensor* PositionSensor() const { return m_pPositionSensor.load(); }
  CAttitudeSensor* AttitudeSensor() const { return m_pAttitudeSensor.load(); }

protected:
  bool OpenSensorComms(bool flag) override;
  void CalculatePositionJavaTime() override {}
  // The hub receiver sends no receiver commands: the rover and dual-rover set-ups are accepted
  // as they stand, so the base's dual-receiver set-up only switches the receiver's mode.
  bool SetRoverMode() override { return true; }

public:
  bool SetOstrevelRover(int, int, double) override { return true; }

private:
  void CreateEvents();
  void CloseEvents();
  CSensorFactory& Factory() const;
  void ReadThread();
  void StopReadThread();
  void TakeSatellites();
  void TakeAttitude();
  // The attitude sensor, asked for when none is held; its data event becomes ours.
  void FindAttitudeSensor(bool create);
  void DebugLine(const wchar_t* text) const;

  const std::uint8_t m_sensorUid;
  const Settings m_settings;

  std::atomic<CGPSPositionSensor*> m_pPositionSensor{nullptr};
  std::atomic<CAttitudeSensor*> m_pAttitudeSensor{nullptr};
  HANDLE m_hPositionEvent = nullptr;
  HANDLE m_hSatellitesEvent = nullptr;
  HANDLE m_hAttitudeEvent = nullptr;
  // Manual reset: set while the read thread is told to stop, so its wait ends at once.
  HANDLE m_hStopEvent = nullptr;

  std::atomic<std::uint64_t> m_lastPositionTime{0};
  std::atomic<bool> m_bObservationInProgress{false};

  // Satellite counts (under the receiver's position lock): the last list's, then those reported
  // with positions.
  int m_nListTotal = 0, m_nListGPS = 0, m_nListGLONASS = 0, m_nListSBAS = 0;
  int m_nPosTotal = 0, m_nPosGPS = 0, m_nPosGLONASS = 0;

  std::mutex m_threadLock; // the thread object
  std::thread m_readThread;
  std::atomic<bool> m_bStopReading{false};
  std::atomic<bool> m_bReading{false};

  // The debug line for unusable positions is written at most four times in a row, for all hub
  // receivers together; a usable position starts the count again. The windows are told of
  // unusable positions as often, counted for each receiver alone (a usable position of its own
  // starts that count again).
  static std::atomic<unsigned> s_noFixMessages;
  std::atomic<unsigned> m_noFixNotices{0};
  static std::atomic<std::uint8_t> s_lastFixType;
};

} // namespace vendrak
