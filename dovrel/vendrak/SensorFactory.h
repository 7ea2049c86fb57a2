// The connection of this program to one sensor hub, and the owner of every hub sensor object.
//
// A control thread keeps the TCP control link (connection, the hub's firmware version, the
// add-new-sensors request until the hub acknowledges it, a sensor-list refresh at least every
// list interval, 2 s, and a tick of every sensor about every 5 ms); a data thread receives the
// hub's UDP data frames, checks them and routes each by its sensor UID to its sensor object.
// Sensors live in a registry by UID, by node id (node-addressed sensors: inclinometers, distance
// sensors) and by capability mask (sensors asked for before the hub listed them). An object taken
// out of the UID map is retired, not deleted: every pointer a lookup handed out stays valid until
// the factory goes.
//
// Locks: the registry lock, then a sensor's lock, then the command lock, which serializes the
// request/reply exchanges of every thread and is held for one exchange only.
//
// Settings: every wait, pause and span is a field of Settings with the system's value, and the
// seconds clock of the link and the sensors is injectable. Diagnostics (at most 511 characters a
// line) go to the debug trace.
#pragma once

#include "dovrel/vendrak/ControlMessages.h"
#include "dovrel/vendrak/HubControlLink.h"
#include "dovrel/vendrak/Sensor.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct XMLInclinometer;

namespace vendrak {

class CAmmannCompactionSensor;
class CAsphaltCompactionSensor;
class CAttitudeSensor;
class CDirectionSensor;
class CDistanceSensor;
class CGPSPositionSensor;
class CHobriskSensor;
class CInclinometerSensor;
class CTotalStationPrismSensor;
class CTrueNorthSensor;

// The UIDs callers use with the lookups.
constexpr std::uint8_t INVALID_SENSOR_ID = 255;
constexpr std::uint8_t MAIN_GPS_SENSOR_ID = 0;
constexpr std::uint8_t AUX_GPS_SENSOR_ID = 1;
constexpr std::uint8_t OSTREVEL_SENSOR_ID = 4;
constexpr std::uint8_t PRISM_LEFT_SENSOR_ID = 103;
constexpr std::uint8_t PRISM_RIGHT_SENSOR_ID = 104;
constexpr std::uint8_t M3TR9_SENSOR_ID = 110;
inline constexpr const char* TYPE_HALVEX_GPS_SENSOR = "halvex_gps";
inline constexpr const char* TYPE_TOTALSTATION_PRISM_SENSOR = "ts_prism";
inline constexpr const char* TYPE_TOTALSTATION_SENSOR = "total_station";

class CSensorFactory {
public:
  struct Settings {
    HubControlLink::Settings link;
    SensorTimings sensor;
    std::int64_t listRefreshSeconds = 2;
    int tickMs = 5;            // a pass of the connected control thread
    int connectRetryMs = 500;  // the control thread waiting for the connection
    int firmwareWaitMs = 2000; // the firmware version's reply
    int dataSelectMs = 250;    // the data thread's wait for a datagram
    int dataIdleMs = 1000;     // the data thread's pause while it cannot receive
    // Seconds since 1970; empty: the system clock.
    std::function<std::int64_t()> clock;
  };

  static bool HasInstance();
  // The process's factory, created (threads started) on the first call.
  static CSensorFactory& Instance();
  static void DestroyInstance();
  // The settings the process's factory is made with by the next Instance() that creates it:
  // the system's until a test sets shorter waits.
  static void SetInstanceSettings(const Settings& settings);

  // A factory of its own (the tests'); both threads start at once.
  CSensorFactory();
  explicit CSensorFactory(const Settings& settings);
  ~CSensorFactory();
  CSensorFactory(const CSensorFactory&) = delete;
  CSensorFactory& operator=(const CSensorFactory&) = delete;

  // `host` must be a dotted IPv4 address and both ports nonzero; otherwise both threads stop,
  // both channels close and the result is false. New values make the control thread start over
  // and the data thread reopen its socket; any call makes the next pass ask the hub to add newly
  // attached sensors.
  bool UpdateParameters(const char* host, std::uint16_t controlPort, std::uint16_t dataPort);
  bool UpdateParameters(const wchar_t* host, std::uint16_t controlPort, std::uint16_t dataPort);
  void CloseConnections();

  // The hub's firmware version, queried on this thread when none is known.
  bool GetMcgFWVersion(std::string& text);
  void Enable2DMode(bool on, bool force);
  bool Is2DMode() const { return m_2DMode.load(); }
  bool AddNewSensors();
  // Has the control thread ask for the sensor list at its next pass, whatever the interval;
  // returns this request's number (requests are counted from 1).
  std::uint64_t ForceRefreshSensorList();
  // The number of the last request a list has answered: the control thread took the list it asked
  // for after the request, applied it and ticked every sensor. Once it reaches what
  // ForceRefreshSensorList returned, the hub's list as it stood at that call has been applied.
  std::uint64_t ListRefreshesApplied() const { return m_refreshesApplied.load(); }
  void EnableSensor(std::uint8_t uid, bool on);

  // Lookups: pointers the factory owns, or null. `create` lets a lookup make a sensor object the
  // hub has not listed yet.
  CSensor* GetSensor(std::uint8_t uid);
  CSensor* GetSensorByType(const std::string& type);
  CSensor* GetSensorByCapabilities(std::uint64_t mask);
  CSensor* FindSensor(std::uint8_t uid, const std::string& type, std::uint64_t mask, bool create);
  CGPSPositionSensor* GetGPSPositionSensor(std::uint8_t uid, bool create);
  CTotalStationPrismSensor* GetTotalStationPrismSensor(std::uint8_t uid, bool create);
  CAttitudeSensor* GetAttitudeSensor(std::uint8_t uid, bool create);
  CInclinometerSensor* GetInclinometerSensor(std::uint8_t uid, bool create);
  CAmmannCompactionSensor* GetAmmannCompactionSensor(std::uint8_t uid, bool create);
  CDirectionSensor* GetDirectionSensor(std::uint8_t uid, bool create);
  CTrueNorthSensor* GetTrueNorthSensor(std::uint8_t uid, bool create);
  CHobriskSensor* GetHobriskSensor(std::uint8_t uid, bool create);
  CAsphaltCompactionSensor* GetAsphaltCompactionSensor(std::uint8_t uid, bool create);
  CInclinometerSensor* GetInclinometerSensorByNodeID(std::uint8_t nodeId);
  // The inclinometer of a machine-file entry (null for an entry without a bus node): the one the
  // hub listed under its node id, given the entry's configuration when the types agree, or a new
  // one kept by node id until the hub lists it. `flag` has no effect.
  CInclinometerSensor* GetInclinometerSensorByNodeID(const XMLInclinometer& entry, bool flag);
  CDistanceSensor* GetDistanceSensorByNodeID(std::uint8_t nodeId, bool create);

  // The listed sensors whose mask shares a bit with `mask`, in ascending UID order.
  void GetSensorInfoList(std::vector<SensorInfo>& list, std::uint64_t mask);
  // These two ask the hub first, on the caller's thread.
  void GetAttitudeSensorInfoList(std::vector<SensorInfo>& list);
  void GetDistanceSensorInfoList(std::vector<SensorInfo>& list);

  // A sensor list the hub sent: every listed sensor is marked unseen, each entry applied in list
  // order (sensors created, updated or moved), then each listed sensor's enable wish sent with
  // switching off forbidden.
  void ApplySensorList(const std::vector<SensorInfo>& entries);
  // The data thread's handling of one datagram from `senderAddress` (network byte order): heard
  // only from the hub's address, checked by the frame search, routed by its UID (asking the hub
  // about a UID no sensor has) to its sensor object.
  void HandleDatagram(const std::uint8_t* datagram, std::size_t size, std::uint32_t senderAddress);

  // One exchange: sends `request` and, when `reply` is given, returns in it the bytes of one read
  // from the first sync pair on (empty on any failure).
  void RunCommand(const std::vector<std::uint8_t>& request, std::vector<std::uint8_t>* reply, int waitMs);

  // Seconds since 1970 by the factory's clock, and the sensors' spans.
  std::int64_t NowSeconds() const;
  const SensorTimings& Timings() const { return m_settings.sensor; }
  // The control link's state as last seen, without waiting.
  bool IsControlConnected() const { return m_link->IsConnectedNow(); }
  // The UDP port the data thread listens on (0 while it has no socket).
  std::uint16_t BoundDataPort() const { return m_boundDataPort.load(); }

  void SetDebugTrace(std::function<void(const std::wstring&)> trace);

private:
  void RunCommand(BaseMessage& request, std::vector<std::uint8_t>& reply, int waitMs);
  void Trace(const wchar_t* format, ...);

  CSensor* CreateSensor(const SensorInfo& info);
  void UpdateSensor(const SensorInfo& info);
  void AddSensor(std::uint8_t uid, CSensor* sensor);
  void RemoveSensor(std::uint8_t uid);
  void RelocateSensor(std::uint8_t oldUid, std::uint8_t newUid, CSensor* sensor);
  // The sensors of the UID map in ascending UID order (a copy taken under the registry lock).
  std::vector<CSensor*> ListedSensors();
  void SetAllOffline();
  // Takes an object out of the capability map (null when none) and gives it the entry's UID and
  // node id.
  CSensor* TakeFromCapabilityMap(const SensorInfo& info);

  bool QueryFirmwareVersion();
  bool GetSensorListFromVendrak();
  void GetSensorFromVendrak(std::uint8_t uid);
  // Asks for the list when its interval has passed or a refresh was asked for; returns the
  // number of the last request the list it applied answers, 0 when it applied none for a request.
  std::uint64_t RefreshSensorList();

  void CreateThreads();
  void CloseThreads();
  void ControlThreadProc();
  void DataThreadProc();
  void OpenControlConnection();
  bool OpenDataConnection();
  void CloseDataConnection();
  void ReceiveDatagram();
  // Waits up to `ms`, or until the threads are told to stop; false when they are.
  bool Pause(int ms);

  Settings m_settings;
  std::unique_ptr<HubControlLink> m_link;

  // The hub's address (network byte order) and both ports change together: a thread never sees
  // a new address with an old port.
  struct Endpoints {
    std::uint32_t address = 0;
    std::uint16_t controlPort = 3000;
    std::uint16_t dataPort = 3001;
  };
  Endpoints CurrentEndpoints() const;
  mutable std::mutex m_endpointLock;
  Endpoints m_endpoints;
  int m_dataSocket = -1; // the data thread's, closed by others only while it is stopped
  std::atomic<std::uint16_t> m_boundDataPort{0};

  std::recursive_mutex m_registryLock;
  std::map<std::uint8_t, CSensor*> m_byUid;
  std::map<std::uint8_t, CSensor*> m_byNode;
  std::map<std::uint64_t, CSensor*> m_byCaps;
  std::vector<CSensor*> m_retired;
  std::vector<std::unique_ptr<CSensor>> m_owned; // every object created, deleted once at the end

  std::mutex m_commandLock;

  std::atomic<bool> m_2DMode{false};
  std::mutex m_firmwareLock;
  std::string m_firmwareVersion;
  bool m_firmwareValid = false;
  std::atomic<std::int64_t> m_lastListRefresh;
  std::atomic<std::uint64_t> m_refreshesAsked{0};
  std::uint64_t m_refreshesServed = 0; // the control thread's
  std::atomic<std::uint64_t> m_refreshesApplied{0};
  std::atomic<bool> m_addPending{true};

  std::atomic<int> m_stop{0};
  std::atomic<bool> m_controlRestart{false};
  std::atomic<bool> m_dataReopen{false};
  std::mutex m_threadLock; // the two thread objects
  std::thread m_controlThread;
  std::thread m_dataThread;
  std::mutex m_pauseLock;
  std::condition_variable m_pauseChanged;

  std::mutex m_traceLock;
  std::function<void(const std::wstring&)> m_trace;
};

} // namespace vendrak
