/*
 * Turns the records of one component's output port into stored quantities, and the component's run
 * state into online or offline. The constructor looks the component up, hooks both handlers
 * through m_handlers and asks the manager for the stream; from then on the manager's signals drive
 * everything. The data handler stores under the interface lock and notifies after releasing it.
 */
#include "dovrel/mc/CompactionSensor.h"

#include "dovrel/mc/DeploymentManager.h"
#include "runtime_client/Component.h"
#include "runtime_client/DataPorts.h"

namespace mc {

namespace {

const char* const kPort = "asphaltCompactionDataOutput";

} // namespace

CompactionSensor::CompactionSensor(const std::string& componentName, DeploymentManager* manager)
    : m_manager(manager ? manager : &DeploymentManager::Instance())
{
  m_component = m_manager->GetComponent(componentName);
  // Without a component m_port stays null: the data handler returns at once and the sensor stays
  // offline.
  if (m_component) {
    m_port = m_component->OutputPort(kPort);
    m_dataConnection = m_port->ConnectUpdated(m_handlers.Wrap([this] { ProcessDataUpdated(); }));
  }
  m_manager->EnableDataStream(componentName, kPort, 1);
  m_statusConnection = m_manager->StatusUpdated.connect(m_handlers.Wrap([this] { ProcessStatusUpdated(); }));
}

CompactionSensor::~CompactionSensor()
{
  // Disconnecting stops new calls and closing the guard waits for a running one; only then may the
  // component go, since the handlers use it.
  m_statusConnection.disconnect();
  m_dataConnection.disconnect();
  m_handlers.Close();
  m_component.reset();
}

void CompactionSensor::ProcessDataUpdated()
{
  if (!m_port || !m_port->HasData())
    return;
  {
    // This handler runs on the thread that stores the port's records, so the fields read here
    // all come from the one record that raised it. A field the record lacks reads 0.
    std::lock_guard hold(InterfaceLock());
    McLib::OutputPort& port = *m_port;
    const unsigned valid = static_cast<unsigned>(port.GetField<int>("valid"));
    const unsigned supported = static_cast<unsigned>(port.GetField<int>("supported"));
    // The quantity's value is the bit number: a mask of 5 (binary 101) is true for 0 and 2 and
    // false for 1.
    auto bit = [](unsigned mask, unsigned quantity) { return ((mask >> quantity) & 1) != 0; };
    const std::pair<Quantity, const char*> fields[] = {
        {Temperature, "temperature"},
        {Compaction, "compaction"},
        {Frequency, "frequency"},
        {Amplitude, "amplitude"},
        {Speed, "speed"},
        {RearTemperature, "rear_temperature"},
        {Jump, "jump"},
    };
    // Unlike the hub's message, validity is the valid bit alone.
    for (const auto& [quantity, name] : fields)
      StoreQuantity(quantity, port.GetField<float>(name), bit(supported, quantity), bit(valid, quantity));
    StoreForward(port.GetField<int>("direction") == 1, bit(supported, Direction), bit(valid, Direction));
  }
  NotifyData();
}

void CompactionSensor::ProcessStatusUpdated()
{
  const bool running = m_component && m_component->State() == McLib::ComponentState::Running;
  // Status notices come with every pass, so listeners are told only when the state changes.
  if (running == m_online.load())
    return;
  m_online.store(running);
  NotifyOnline(running);
}

} // namespace mc
