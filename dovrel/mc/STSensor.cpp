#include "dovrel/mc/STSensor.h"

#include "dovrel/mc/DeploymentManager.h"

#include "runtime_client/Component.h"
#include "runtime_client/DataPorts.h"

#include <atomic>
#include <cmath>
#include <set>
#include <stdexcept>

namespace mc {

int STSensor::instances = 0;

namespace {

constexpr int kFirstDisplayDataId = 10;
constexpr int kLedEvery = 5;

// The display data ids of the live sensors, with the count, under one lock.
std::mutex& StRegistryLock()
{
  static std::mutex lock;
  return lock;
}

std::set<int>& LiveDisplayIds()
{
  static std::set<int> ids;
  return ids;
}

// The count's id (live sensors + 10), or, when a live sensor holds it (an earlier one was
// destroyed), the lowest free id from 10 up, so that no two live sensors share one.
int TakeDisplayDataId()
{
  std::lock_guard<std::mutex> hold(StRegistryLock());
  std::set<int>& live = LiveDisplayIds();
  int id = STSensor::instances + kFirstDisplayDataId;
  if (live.count(id))
    for (id = kFirstDisplayDataId; live.count(id); ++id) {
    }
  live.insert(id);
  ++STSensor::instances;
  return id;
}

void ReleaseDisplayDataId(int id)
{
  std::lock_guard<std::mutex> hold(StRegistryLock());
  LiveDisplayIds().erase(id);
  --STSensor::instances;
}

// Shared by all ST sensors: the packet counter written into each packet and the throttle.
std::atomic<std::uint64_t> g_displayPacketCounter{0};
std::atomic<int> g_displayThrottle{0};

} // namespace

STSensor::STSensor(SensorMountPoint mount, const std::string& name, DeploymentManager* manager,
                   std::int32_t downSampling)
    : DistanceSensor(name, manager, downSampling, Deferred{}), CSonicSensor(L"Halvex ST Sonic Sensor", mount),
      m_displayDataId(TakeDisplayDataId()), m_displayPort(Binding().Component().InputPort(kDisplayPort))
{
  SetStandalone(true);
  manager->EnableInputStream(name, kDisplayPort, m_displayDataId);
  Bind(downSampling);
}

STSensor::~STSensor()
{
  Unbind();
  ReleaseDisplayDataId(m_displayDataId);
}

bool STSensor::SetElevationOffset(double offset, bool)
{
  m_elevationOffset.store(offset);
  return true;
}

bool STSensor::SetElevationOffsetDirect(double offset)
{
  m_elevationOffset.store(offset);
  return true;
}

bool STSensor::DoMatch()
{
  CSingleLock hold(&m_lock, TRUE);
  m_elevationOffset.store(-m_rawElevation.load());
  return true;
}

int STSensor::DisplayThrottle()
{
  return g_displayThrottle.load();
}

int STSensor::ElevToLEDPattern(double error)
{
  const double size = std::fabs(error);
  if (size < 0.003)
    return 1;
  if (size < 0.06)
    return error < 0 ? 2 : 3;
  if (size < 0.12)
    return error < 0 ? 4 : 5;
  return error < 0 ? 6 : 7;
}

void STSensor::SendLEDPattern(double pattern)
{
  std::lock_guard<std::mutex> hold(m_displayLock);
  McLib::InputPort& port = *m_displayPort;
  if (!port.HasDataType())
    return;
  try {
    if (m_firstPacket) {
      port.ResetPacket();
      m_firstPacket = false;
    }
    port.SetField<unsigned long long>("timestamp", g_displayPacketCounter.fetch_add(1));
    port.SetField<double>("value", pattern);
    port.FinishPacket();
  } catch (const std::runtime_error&) {
    // A data type without the display fields: the pattern is not sent.
    return;
  }
  const McLib::Record& packet = port.Packet();
  Binding().Manager().SendUdpData(std::vector<std::uint8_t>(packet.begin(), packet.end()));
}

void STSensor::ProcessDistanceUpdated()
{
  if (!ReadDistance())
    return;
  const double distance = GetDistance();
  const bool send = g_displayThrottle.load() == 0;
  if (distance >= 0) {
    NewElevation(-distance);
    SetPositionValid(true);
    if (send)
      SendLEDPattern(ElevToLEDPattern(GetElevation()));
  } else {
    SetPositionValid(false);
    if (send)
      SendLEDPattern(0);
  }
  g_displayThrottle.store((g_displayThrottle.load() + 1) % kLedEvery);
}

void STSensor::ProcessStatusUpdated()
{
  std::lock_guard<std::mutex> hold(m_displayLock);
  const bool online = DistanceSensor::IsOnline();
  // The position goes before the link is shown lost: whoever sees the sensor disconnected sees
  // no valid position with it.
  if (!online)
    SetPositionValid(false);
  SetConnected(online);
  if (m_lastOnline && !online)
    Binding().Manager().EnableInputStream(Binding().Name(), kDisplayPort, m_displayDataId);
  m_lastOnline = online;
}

} // namespace mc
