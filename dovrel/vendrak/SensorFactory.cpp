#include "dovrel/vendrak/SensorFactory.h"

#include "dovrel/vendrak/DataMessages.h"
#include "dovrel/vendrak/HubSensors.h"
#include "pemrin/machinefile/XMLMountedSensorRecords.h"
#include "platform/base/CodePage.h"
#include "platform/net/Winsock.h"

#include <chrono>
#include <cstdarg>
#include <cwchar>
#include <iterator>

namespace vendrak {

namespace {

std::mutex g_instanceLock;
CSensorFactory* g_instance = nullptr;
// The waits the process's factory is made with: the system's unless a test gives its own.
CSensorFactory::Settings& InstanceSettings()
{
  static CSensorFactory::Settings settings;
  return settings;
}

std::int64_t SystemSeconds()
{
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// A dotted IPv4 address (four decimal parts) in network byte order.
bool DottedAddress(const char* host, std::uint32_t& address)
{
  in_addr parsed{};
  if (!host || ::inet_pton(AF_INET, host, &parsed) != 1)
    return false;
  address = parsed.s_addr;
  return true;
}

// The machine file marks an inclinometer that has no bus node yet with this node id.
constexpr DWORD kNoBusNode = 4294967295u;
// A data frame's UID byte follows the frame head and the timestamp.
constexpr std::size_t kUidOffset = 14;

} // namespace

bool CSensorFactory::HasInstance()
{
  std::lock_guard hold(g_instanceLock);
  return g_instance != nullptr;
}

CSensorFactory& CSensorFactory::Instance()
{
  std::lock_guard hold(g_instanceLock);
  if (!g_instance)
    g_instance = new CSensorFactory(InstanceSettings());
  return *g_instance;
}

void CSensorFactory::SetInstanceSettings(const Settings& settings)
{
  std::lock_guard hold(g_instanceLock);
  InstanceSettings() = settings;
}

void CSensorFactory::DestroyInstance()
{
  CSensorFactory* instance = nullptr;
  {
    std::lock_guard hold(g_instanceLock);
    instance = g_instance;
    g_instance = nullptr;
  }
  delete instance;
}

CSensorFactory::CSensorFactory() : CSensorFactory(Settings{}) {}

CSensorFactory::CSensorFactory(const Settings& settings)
    : m_settings(settings),
      m_link(std::make_unique<HubControlLink>(settings.link, [this] { return NowSeconds(); })),
      m_lastListRefresh(NowSeconds())
{
  CreateThreads();
}

CSensorFactory::~CSensorFactory()
{
  CloseThreads();
  m_link->Close();
  CloseDataConnection();
  std::lock_guard hold(m_registryLock);
  m_byUid.clear();
  m_byNode.clear();
  m_byCaps.clear();
  m_retired.clear();
  m_owned.clear(); // each object once, whichever maps held it
}

std::int64_t CSensorFactory::NowSeconds() const
{
  return m_settings.clock ? m_settings.clock() : SystemSeconds();
}

void CSensorFactory::SetDebugTrace(std::function<void(const std::wstring&)> trace)
{
  std::lock_guard hold(m_traceLock);
  m_trace = std::move(trace);
}

void CSensorFactory::Trace(const wchar_t* format, ...)
{
  // One line of at most 511 characters, as the debugger channel takes it.
  wchar_t line[512] = {};
  va_list args;
  va_start(args, format);
  std::vswprintf(line, std::size(line), format, args);
  va_end(args);
  std::lock_guard hold(m_traceLock);
  if (m_trace)
    m_trace(line);
}

// ----- settings -----

CSensorFactory::Endpoints CSensorFactory::CurrentEndpoints() const
{
  std::lock_guard hold(m_endpointLock);
  return m_endpoints;
}

bool CSensorFactory::UpdateParameters(const char* host, std::uint16_t controlPort, std::uint16_t dataPort)
{
  std::uint32_t address = 0;
  if (!DottedAddress(host, address) || controlPort == 0 || dataPort == 0) {
    CloseThreads();
    m_link->Close();
    CloseDataConnection();
    return false;
  }
  {
    std::lock_guard hold(m_pauseLock);
    m_stop.store(0);
  }
  {
    // The restart is asked for with the new values: a control pass that opens the link with
    // them takes the request along (see OpenControlConnection) and does not open it twice.
    std::lock_guard hold(m_endpointLock);
    const Endpoints old = m_endpoints;
    m_endpoints = Endpoints{address, controlPort, dataPort};
    if (address != old.address || dataPort != old.dataPort)
      m_dataReopen.store(true);
    if (address != old.address || controlPort != old.controlPort)
      m_controlRestart.store(true);
  }
  m_addPending.store(true); // taken by the control pass, even one in an add exchange now
  CreateThreads();
  return true;
}

bool CSensorFactory::UpdateParameters(const wchar_t* host, std::uint16_t controlPort, std::uint16_t dataPort)
{
  if (!host)
    return UpdateParameters(static_cast<const char*>(nullptr), controlPort, dataPort);
  const CW2A narrow(host, CP_THREAD_ACP);
  return UpdateParameters(narrow.c_str(), controlPort, dataPort);
}

void CSensorFactory::CloseConnections()
{
  UpdateParameters("", 0, 0);
}

// ----- exchanges -----

void CSensorFactory::RunCommand(const std::vector<std::uint8_t>& request, std::vector<std::uint8_t>* reply,
                                int waitMs)
{
  if (reply)
    reply->clear();
  if (!m_link->IsConnected())
    return;
  std::lock_guard exchange(m_commandLock);
  std::size_t sent = 0;
  if (!m_link->Send(request.data(), request.size(), sent, false) || sent != request.size() || !reply)
    return;
  std::uint8_t buffer[kMaxReceiveBlock];
  std::size_t received = 0;
  if (!m_link->Receive(buffer, sizeof buffer, received, waitMs) || received <= 1)
    return;
  // The reply starts at the first sync pair; a block too short for a frame there is none.
  for (std::size_t p = 0; p + 2 <= received; ++p) {
    if (buffer[p] == kSyncByte && buffer[p + 1] == kSyncByte) {
      if (received - p >= kFrameOverhead)
        reply->assign(buffer + p, buffer + received);
      return;
    }
  }
}

void CSensorFactory::RunCommand(BaseMessage& request, std::vector<std::uint8_t>& reply, int waitMs)
{
  reply.clear();
  std::vector<std::uint8_t> bytes;
  if (request.Serialize(bytes))
    RunCommand(bytes, &reply, waitMs);
}

bool CSensorFactory::QueryFirmwareVersion()
{
  GetFWVersionMessage request;
  std::vector<std::uint8_t> reply;
  RunCommand(request, reply, m_settings.firmwareWaitMs);
  GetFWVersionAckMessage answer;
  if (reply.empty() || answer.Parse(reply.data(), reply.size()) != kParseOk || !answer.GetVersion())
    return false;
  std::lock_guard hold(m_firmwareLock);
  m_firmwareVersion = *answer.GetVersion();
  m_firmwareValid = true;
  return true;
}

bool CSensorFactory::GetMcgFWVersion(std::string& text)
{
  text.clear();
  bool known = false;
  {
    std::lock_guard hold(m_firmwareLock);
    known = m_firmwareValid;
  }
  if (!known && !QueryFirmwareVersion())
    return false;
  std::lock_guard hold(m_firmwareLock);
  text = m_firmwareVersion;
  return true;
}

bool CSensorFactory::AddNewSensors()
{
  SetAddNewSensorsMessage request; // no records: the hub adds what was attached
  std::vector<std::uint8_t> reply;
  RunCommand(request, reply, m_settings.sensor.exchangeWaitMs);
  SetAckMessage ack;
  return !reply.empty() && ack.Parse(reply.data(), reply.size()) == kParseOk;
}

bool CSensorFactory::GetSensorListFromVendrak()
{
  GetSensorListMessage request(kAllCapabilities);
  std::vector<std::uint8_t> reply;
  RunCommand(request, reply, m_settings.sensor.exchangeWaitMs);
  GetSensorListAckMessage list;
  if (reply.empty() || list.Parse(reply.data(), reply.size()) != kParseOk)
    return false;
  ApplySensorList(list.sensors);
  return true;
}

void CSensorFactory::ApplySensorList(const std::vector<SensorInfo>& entries)
{
  {
    std::lock_guard hold(m_registryLock);
    for (const auto& [uid, sensor] : m_byUid)
      sensor->SetSeenInList(false);
    for (const SensorInfo& entry : entries)
      UpdateSensor(entry);
  }
  for (CSensor* sensor : ListedSensors())
    sensor->SyncEnabledState(false, true);
}

void CSensorFactory::GetSensorFromVendrak(std::uint8_t uid)
{
  GetSensorMessage request(uid);
  std::vector<std::uint8_t> reply;
  RunCommand(request, reply, m_settings.sensor.exchangeWaitMs);
  GetSensorAckMessage one;
  if (reply.empty() || one.Parse(reply.data(), reply.size()) != kParseOk || one.sensors.empty())
    return;
  UpdateSensor(one.sensors.front());
}

std::uint64_t CSensorFactory::RefreshSensorList()
{
  const std::int64_t now = NowSeconds();
  if (m_lastListRefresh.load() > now)
    m_lastListRefresh.store(now);
  // A refresh asked for while one runs is not lost: it is served by the next pass.
  const std::uint64_t asked = m_refreshesAsked.load();
  if (now - m_lastListRefresh.load() < m_settings.listRefreshSeconds && asked == m_refreshesServed)
    return 0;
  const bool applied = GetSensorListFromVendrak();
  m_refreshesServed = asked;
  m_lastListRefresh.store(NowSeconds());
  return applied ? asked : 0;
}

std::uint64_t CSensorFactory::ForceRefreshSensorList()
{
  const std::uint64_t asked = m_refreshesAsked.fetch_add(1) + 1;
  m_lastListRefresh.store(0);
  return asked;
}

void CSensorFactory::EnableSensor(std::uint8_t uid, bool on)
{
  CSensor* sensor = GetSensor(uid);
  if (!sensor)
    return;
  sensor->SetDesiredEnableState(on ? CSensor::WantEnabled : CSensor::WantDisabled);
  sensor->SyncEnabledState(false, false);
}

void CSensorFactory::Enable2DMode(bool on, bool force)
{
  if (on == m_2DMode.load() && !force)
    return;
  m_2DMode.store(on);
  CGPSPositionSensor* gps = GetGPSPositionSensor(AUX_GPS_SENSOR_ID, true);
  CTrueNorthSensor* trueNorth = GetTrueNorthSensor(INVALID_SENSOR_ID, true);
  if (gps)
    gps->SetEnabled(!on);
  if (trueNorth)
    trueNorth->SetEnabled(on);
}

// ----- registry -----

CSensor* CSensorFactory::CreateSensor(const SensorInfo& info)
{
  std::unique_ptr<CSensor> made;
  const std::uint64_t mask = info.capabilities;
  if (info.type == TYPE_HALVEX_GPS_SENSOR)
    made = std::make_unique<sensor::CGPSPositionSensor>(this, info);
  else if (info.type == TYPE_TOTALSTATION_PRISM_SENSOR || info.type == TYPE_TOTALSTATION_SENSOR)
    made = std::make_unique<sensor::CTotalStationPrismSensor>(this, info);
  else if (info.uid == 0)
    return nullptr;
  else if (mask == kCapAttitude && CInclinometerSensor::IsValidType(info.type))
    made = std::make_unique<sensor::CInclinometerSensor>(this, info);
  else if (mask == kCapAttitude)
    made = std::make_unique<sensor::CAttitudeSensor>(this, info);
  else if (mask == kCapAmmannCompaction)
    made = std::make_unique<sensor::CAmmannCompactionSensor>(this, info);
  else if (mask == kCapDirection)
    made = std::make_unique<sensor::CDirectionSensor>(this, info);
  else if (mask == kCapTrueNorth)
    made = std::make_unique<sensor::CTrueNorthSensor>(this, info);
  else if (mask == kCapHobrisk)
    made = std::make_unique<sensor::CHobriskSensor>(this, info);
  else if (mask == kCapAsphaltCompaction)
    made = std::make_unique<sensor::CAsphaltCompactionSensor>(this, info);
  else if (mask == kCapDistance)
    made = std::make_unique<sensor::CDistanceSensor>(this, info);
  else
    made = std::make_unique<CSensor>(this, info); // takes no data
  std::lock_guard hold(m_registryLock);
  m_owned.push_back(std::move(made));
  return m_owned.back().get();
}

CSensor* CSensorFactory::TakeFromCapabilityMap(const SensorInfo& info)
{
  const auto found = m_byCaps.find(info.capabilities);
  if (found == m_byCaps.end())
    return nullptr;
  CSensor* sensor = found->second;
  m_byCaps.erase(found);
  sensor->SetUid(info.uid);
  sensor->SetNodeId(info.nodeId);
  sensor->UpdateFromInfo(info);
  return sensor;
}

void CSensorFactory::UpdateSensor(const SensorInfo& info)
{
  std::lock_guard hold(m_registryLock);
  const std::uint8_t uid = info.uid;
  const std::uint8_t node = info.nodeId;
  if (node == 0 || !(info.capabilities & kCapAttitude)) {
    if (const auto found = m_byUid.find(uid); found != m_byUid.end()) {
      found->second->UpdateFromInfo(info);
      return;
    }
    CSensor* sensor = TakeFromCapabilityMap(info);
    AddSensor(uid, sensor ? sensor : CreateSensor(info));
    return;
  }
  if (!info.online)
    return; // a node-addressed sensor that is offline keeps its place
  if (const auto found = m_byNode.find(node); found != m_byNode.end()) {
    CSensor* sensor = found->second;
    sensor->UpdateFromInfo(info);
    if (sensor->Uid() == uid) {
      AddSensor(uid, sensor);
      return;
    }
    const std::uint8_t oldUid = sensor->Uid();
    sensor->SetUid(uid);
    RelocateSensor(oldUid, uid, sensor);
    if (auto* inclinometer = dynamic_cast<sensor::CInclinometerSensor*>(sensor))
      inclinometer->ReloadConfig();
    sensor->SetOffline(); // until it reports again
    return;
  }
  CSensor* sensor = TakeFromCapabilityMap(info);
  if (!sensor)
    sensor = CreateSensor(info);
  if (!sensor)
    return;
  m_byNode[node] = sensor;
  AddSensor(uid, sensor);
}

void CSensorFactory::AddSensor(std::uint8_t uid, CSensor* sensor)
{
  if (!sensor)
    return;
  std::lock_guard hold(m_registryLock);
  const auto found = m_byUid.find(uid);
  if (found != m_byUid.end()) {
    if (found->second == sensor)
      return;
    RemoveSensor(uid);
  }
  m_byUid[uid] = sensor;
}

void CSensorFactory::RemoveSensor(std::uint8_t uid)
{
  std::lock_guard hold(m_registryLock);
  const auto found = m_byUid.find(uid);
  if (found == m_byUid.end())
    return;
  CSensor* sensor = found->second;
  m_byUid.erase(found);
  m_retired.push_back(sensor);
  sensor->SetOffline();
}

void CSensorFactory::RelocateSensor(std::uint8_t oldUid, std::uint8_t newUid, CSensor* sensor)
{
  std::lock_guard hold(m_registryLock);
  if (const auto other = m_byUid.find(newUid); other != m_byUid.end() && other->second != sensor)
    RemoveSensor(newUid);
  if (const auto old = m_byUid.find(oldUid); old != m_byUid.end() && old->second == sensor)
    m_byUid.erase(old);
  m_byUid[newUid] = sensor;
}

std::vector<CSensor*> CSensorFactory::ListedSensors()
{
  std::lock_guard hold(m_registryLock);
  std::vector<CSensor*> sensors;
  sensors.reserve(m_byUid.size());
  for (const auto& [uid, sensor] : m_byUid)
    sensors.push_back(sensor);
  return sensors;
}

void CSensorFactory::SetAllOffline()
{
  for (CSensor* sensor : ListedSensors())
    sensor->SetOffline();
}

// ----- lookups -----

CSensor* CSensorFactory::GetSensor(std::uint8_t uid)
{
  CreateThreads();
  if (uid == INVALID_SENSOR_ID)
    return nullptr;
  std::lock_guard hold(m_registryLock);
  const auto found = m_byUid.find(uid);
  return found == m_byUid.end() ? nullptr : found->second;
}

CSensor* CSensorFactory::GetSensorByType(const std::string& type)
{
  std::lock_guard hold(m_registryLock);
  for (const auto& [uid, sensor] : m_byUid)
    if (sensor->Type() == type)
      return sensor;
  return nullptr;
}

CSensor* CSensorFactory::GetSensorByCapabilities(std::uint64_t mask)
{
  std::lock_guard hold(m_registryLock);
  for (const auto& [uid, sensor] : m_byUid)
    if (sensor->Caps() == mask)
      return sensor;
  return nullptr;
}

CSensor* CSensorFactory::FindSensor(std::uint8_t uid, const std::string& type, std::uint64_t mask,
                                    bool create)
{
  // Found and made under one hold of the registry, so that two callers never make two objects.
  std::lock_guard hold(m_registryLock);
  CSensor* sensor = nullptr;
  if (uid != INVALID_SENSOR_ID) {
    sensor = GetSensor(uid);
  } else {
    if (!type.empty())
      sensor = GetSensorByType(type);
    if (!sensor)
      sensor = GetSensorByCapabilities(mask);
    if (!sensor) {
      const auto found = m_byCaps.find(mask);
      if (found != m_byCaps.end())
        sensor = found->second;
    }
  }
  if (sensor || !create)
    return sensor;
  sensor = CreateSensor(SensorInfo(uid, false, mask, "", type, false));
  if (!sensor)
    return nullptr;
  if (uid != INVALID_SENSOR_ID)
    m_byUid[uid] = sensor;
  else
    m_byCaps[mask] = sensor;
  return sensor;
}

CGPSPositionSensor* CSensorFactory::GetGPSPositionSensor(std::uint8_t uid, bool create)
{
  return dynamic_cast<CGPSPositionSensor*>(FindSensor(uid, TYPE_HALVEX_GPS_SENSOR, kCapPosition, create));
}

CTotalStationPrismSensor* CSensorFactory::GetTotalStationPrismSensor(std::uint8_t uid, bool create)
{
  return dynamic_cast<CTotalStationPrismSensor*>(
      FindSensor(uid, TYPE_TOTALSTATION_PRISM_SENSOR, kCapPosition, create));
}

CAttitudeSensor* CSensorFactory::GetAttitudeSensor(std::uint8_t uid, bool create)
{
  if (uid == 0)
    return nullptr;
  return dynamic_cast<CAttitudeSensor*>(FindSensor(uid, "", kCapAttitude, create));
}

CInclinometerSensor* CSensorFactory::GetInclinometerSensor(std::uint8_t uid, bool create)
{
  if (uid == 0)
    return nullptr;
  return dynamic_cast<CInclinometerSensor*>(FindSensor(uid, "", kCapAttitude, create));
}

CAmmannCompactionSensor* CSensorFactory::GetAmmannCompactionSensor(std::uint8_t uid, bool create)
{
  return dynamic_cast<CAmmannCompactionSensor*>(FindSensor(uid, "", kCapAmmannCompaction, create));
}

CDirectionSensor* CSensorFactory::GetDirectionSensor(std::uint8_t uid, bool create)
{
  return dynamic_cast<CDirectionSensor*>(FindSensor(uid, "", kCapDirection, create));
}

CTrueNorthSensor* CSensorFactory::GetTrueNorthSensor(std::uint8_t uid, bool create)
{
  return dynamic_cast<CTrueNorthSensor*>(FindSensor(uid, "", kCapTrueNorth, create));
}

CHobriskSensor* CSensorFactory::GetHobriskSensor(std::uint8_t uid, bool create)
{
  return dynamic_cast<CHobriskSensor*>(FindSensor(uid, "", kCapHobrisk, create));
}

CAsphaltCompactionSensor* CSensorFactory::GetAsphaltCompactionSensor(std::uint8_t uid, bool create)
{
  return dynamic_cast<CAsphaltCompactionSensor*>(FindSensor(uid, "", kCapAsphaltCompaction, create));
}

CInclinometerSensor* CSensorFactory::GetInclinometerSensorByNodeID(std::uint8_t nodeId)
{
  std::lock_guard hold(m_registryLock);
  const auto found = m_byNode.find(nodeId);
  return found == m_byNode.end() ? nullptr : dynamic_cast<CInclinometerSensor*>(found->second);
}

CInclinometerSensor* CSensorFactory::GetInclinometerSensorByNodeID(const XMLInclinometer& entry, bool)
{
  // The bus carries one byte of node id; an entry without a bus node has none to look up.
  if (entry.NodeID == kNoBusNode || entry.NodeID == 0)
    return nullptr;
  const InclinometerConfig config(entry);
  if (config.nodeId == 0)
    return nullptr;
  const std::string type = CW2A(entry.Type.GetString(), CP_THREAD_ACP).c_str();
  std::lock_guard hold(m_registryLock);
  if (const auto found = m_byNode.find(config.nodeId); found != m_byNode.end()) {
    if (auto* inclinometer = dynamic_cast<sensor::CInclinometerSensor*>(found->second)) {
      if (inclinometer->Type() == type)
        inclinometer->ApplyConfigIfSameNode(config);
      return inclinometer;
    }
  }
  auto made = std::make_unique<sensor::CInclinometerSensor>(this, config);
  made->SetType(type.empty() ? "do1" : type);
  sensor::CInclinometerSensor* inclinometer = made.get();
  m_owned.push_back(std::move(made));
  m_byNode[config.nodeId] = inclinometer;
  return inclinometer;
}

CDistanceSensor* CSensorFactory::GetDistanceSensorByNodeID(std::uint8_t nodeId, bool create)
{
  std::lock_guard hold(m_registryLock);
  if (const auto found = m_byNode.find(nodeId); found != m_byNode.end())
    return dynamic_cast<CDistanceSensor*>(found->second);
  if (!create)
    return nullptr;
  auto made = std::make_unique<sensor::CDistanceSensor>(
      this, SensorInfo(INVALID_SENSOR_ID, false, kCapDistance, "", "", false, nodeId));
  sensor::CDistanceSensor* distance = made.get();
  m_owned.push_back(std::move(made));
  m_byNode[nodeId] = distance;
  return distance;
}

void CSensorFactory::GetSensorInfoList(std::vector<SensorInfo>& list, std::uint64_t mask)
{
  list.clear();
  std::lock_guard hold(m_registryLock);
  for (const auto& [uid, sensor] : m_byUid) {
    if (!(sensor->Caps() & mask))
      continue;
    const std::uint8_t node = sensor->NodeId();
    list.emplace_back(sensor->Uid(), sensor->EnabledOnHub(), sensor->Caps(), sensor->Name(), sensor->Type(),
                      sensor->Online(), node ? std::optional<std::uint8_t>(node) : std::nullopt);
  }
}

void CSensorFactory::GetAttitudeSensorInfoList(std::vector<SensorInfo>& list)
{
  AddNewSensors();
  GetSensorListFromVendrak();
  GetSensorInfoList(list, kCapAttitude);
}

void CSensorFactory::GetDistanceSensorInfoList(std::vector<SensorInfo>& list)
{
  AddNewSensors();
  GetSensorListFromVendrak();
  GetSensorInfoList(list, kCapDistance);
}

// ----- threads -----

void CSensorFactory::CreateThreads()
{
  std::lock_guard hold(m_threadLock);
  if (m_stop.load())
    return;
  if (!m_controlThread.joinable())
    m_controlThread = std::thread(&CSensorFactory::ControlThreadProc, this);
  if (!m_dataThread.joinable())
    m_dataThread = std::thread(&CSensorFactory::DataThreadProc, this);
}

void CSensorFactory::CloseThreads()
{
  {
    std::lock_guard hold(m_pauseLock);
    m_stop.exchange(1);
  }
  m_pauseChanged.notify_all();
  std::thread control;
  std::thread data;
  {
    // The threads themselves reach the thread lock (a lookup starts missing threads), so they
    // are joined outside it; with the stop flag set nobody starts new ones meanwhile.
    std::lock_guard hold(m_threadLock);
    control = std::move(m_controlThread);
    data = std::move(m_dataThread);
  }
  if (control.joinable())
    control.join();
  if (data.joinable())
    data.join();
}

bool CSensorFactory::Pause(int ms)
{
  std::unique_lock hold(m_pauseLock);
  return !m_pauseChanged.wait_for(hold, std::chrono::milliseconds(ms), [this] { return m_stop.load() != 0; });
}

void CSensorFactory::OpenControlConnection()
{
  Endpoints hub;
  {
    std::lock_guard hold(m_endpointLock);
    hub = m_endpoints;
    m_controlRestart.store(false); // these are the values a pending restart asks for
  }
  if (hub.address == 0 || hub.controlPort == 0 || hub.dataPort == 0)
    return;
  m_link->Close();
  m_link->Open(hub.address, hub.controlPort);
}

void CSensorFactory::ControlThreadProc()
{
  auto clearFirmware = [this] {
    std::lock_guard hold(m_firmwareLock);
    m_firmwareValid = false;
  };
  int state = 0;
  while (!m_stop.load()) {
    if (m_controlRestart.exchange(false) || state > 3)
      state = 0;
    switch (state) {
    case 0:
      OpenControlConnection();
      clearFirmware();
      state = 1;
      break;
    case 1:
      if (m_link->IsConnected())
        state = 2;
      else
        Pause(m_settings.connectRetryMs);
      clearFirmware();
      break;
    case 2:
      if (m_link->IsConnected()) {
        state = 3;
        QueryFirmwareVersion();
      } else {
        state = 1;
      }
      break;
    default:
      if (!m_link->IsConnected()) {
        state = 1;
        SetAllOffline();
        break;
      }
      // A request made while an add exchange runs stays pending for the next pass, instead of
      // being overwritten by that exchange's result.
      if (m_addPending.exchange(false) && !AddNewSensors())
        m_addPending.store(true);
      const std::uint64_t answered = RefreshSensorList();
      for (CSensor* sensor : ListedSensors())
        sensor->Tick();
      if (answered)
        m_refreshesApplied.store(answered);
      Pause(m_settings.tickMs);
      break;
    }
  }
  clearFirmware();
}

bool CSensorFactory::OpenDataConnection()
{
  CloseDataConnection();
  const SOCKET s = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (s == INVALID_SOCKET) {
    Trace(L"Create UDP socket failed, %d\n", WSAGetLastError());
    return false;
  }
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  local.sin_port = htons(CurrentEndpoints().dataPort);
  if (::bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    Trace(L"Bind UDP socket failed, %d\n", WSAGetLastError());
    closesocket(s);
    return false;
  }
  socklen_t size = sizeof local;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&local), &size);
  m_dataSocket = s;
  m_boundDataPort.store(ntohs(local.sin_port));
  return true;
}

void CSensorFactory::CloseDataConnection()
{
  if (m_dataSocket != INVALID_SOCKET)
    closesocket(m_dataSocket);
  m_dataSocket = INVALID_SOCKET;
  m_boundDataPort.store(0);
}

void CSensorFactory::DataThreadProc()
{
  while (!m_stop.load()) {
    if (m_dataReopen.exchange(false))
      CloseDataConnection();
    if (!m_link->IsConnectedNow() || (m_dataSocket == INVALID_SOCKET && !OpenDataConnection())) {
      Pause(m_settings.dataIdleMs);
      continue;
    }
    WSAPOLLFD fd{};
    fd.fd = m_dataSocket;
    fd.events = POLLIN | POLLPRI;
    const int n = WSAPoll(&fd, 1, m_settings.dataSelectMs);
    if (n == 0)
      continue;
    if (n == SOCKET_ERROR) {
      CloseDataConnection();
      continue;
    }
    if (fd.revents & (POLLERR | POLLNVAL)) {
      int error = 0;
      socklen_t size = sizeof error;
      ::getsockopt(m_dataSocket, SOL_SOCKET, SO_ERROR, &error, &size); // also clears it
      Trace(L"Call to select found an exception, Winsock error number = %u\n", static_cast<unsigned>(error));
      if (fd.revents & POLLNVAL)
        CloseDataConnection();
      continue;
    }
    if (fd.revents & POLLIN)
      ReceiveDatagram();
  }
}

void CSensorFactory::ReceiveDatagram()
{
  std::uint8_t datagram[kMaxReceiveBlock];
  sockaddr_in sender{};
  socklen_t senderSize = sizeof sender;
  const ssize_t n = ::recvfrom(m_dataSocket, datagram, sizeof datagram, 0,
                               reinterpret_cast<sockaddr*>(&sender), &senderSize);
  if (n < 0) {
    if (WSAGetLastError() != WSAEWOULDBLOCK)
      CloseDataConnection(); // reopened at the next pass
    return;
  }
  if (senderSize < sizeof sender)
    return;
  HandleDatagram(datagram, static_cast<std::size_t>(n), sender.sin_addr.s_addr);
}

void CSensorFactory::HandleDatagram(const std::uint8_t* datagram, std::size_t size,
                                    std::uint32_t senderAddress)
{
  // Only the hub's address is heard; the sender port is not compared.
  if (size < 1 || senderAddress != CurrentEndpoints().address)
    return;
  std::size_t offset = 0;
  std::size_t frameLength = 0;
  std::uint16_t id = 0;
  unsigned result = FindFrame(datagram, size, offset, id, frameLength);
  // A frame too short to carry the UID byte has no sensor to go to.
  if (result == kFrameFound && frameLength <= kUidOffset)
    result = kFrameBroken;
  if (result != kFrameFound) {
    Trace(L"Received invalid frame, err=%u\n", result);
    return;
  }
  const std::uint8_t uid = datagram[offset + kUidOffset];
  CSensor* sensor = GetSensor(uid);
  if (!sensor) {
    GetSensorFromVendrak(uid);
    sensor = GetSensor(uid);
  }
  if (!sensor) {
    Trace(L"sensor[%u] not valid\n", static_cast<unsigned>(uid));
    return;
  }
  sensor->DispatchFrame(id, datagram + offset, frameLength);
}

} // namespace vendrak
