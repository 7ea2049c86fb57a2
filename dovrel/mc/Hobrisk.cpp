#include "dovrel/mc/Hobrisk.h"

#include "dovrel/mc/DeploymentManager.h"
#include "dovrel/mc/RuntimeStatus.h"
#include "runtime_client/Component.h"
#include "runtime_client/DataPorts.h"

#include <json/value.h>

namespace mc {

namespace {

const char* const kPort = "output";

} // namespace

Hobrisk::Hobrisk(const std::string& componentName, DeploymentManager* manager)
{
  DeploymentManager& owner = manager ? *manager : DeploymentManager::Instance();
  m_component = owner.GetComponent(componentName);
  if (m_component) {
    m_port = m_component->OutputPort(kPort);
    m_connection = m_port->ConnectUpdated(m_handler.Wrap([this] { ProcessDataUpdate(); }));
  }
  owner.EnableDataStream(componentName, kPort, 1);
}

Hobrisk::~Hobrisk()
{
  m_connection.disconnect();
  m_handler.Close();
  m_component.reset();
}

const std::string& Hobrisk::GetName() const
{
  static const std::string name = "hobrisk";
  return name;
}

bool Hobrisk::IsOnline()
{
  if (!m_component)
    return false;
  return StatusReportsOnline(m_component->GetStatus());
}

void Hobrisk::ProcessDataUpdate()
{
  if (!m_port || !m_port->HasData())
    return;
  // The handler runs on the thread that stores the port's records: the three fields come from
  // the record that raised it. Readers see both words and the timestamp of one record together.
  std::lock_guard values(m_mutex);
  std::lock_guard hold(InterfaceLock());
  McLib::OutputPort& port = *m_port;
  SetLastTimestamp(port.GetField<unsigned long long>("timestamp"));
  const auto status = static_cast<std::uint16_t>(port.GetField<int>("device_status") & 0xFFFF);
  const auto height = static_cast<std::uint16_t>(port.GetField<int>("height") & 0xFFFF);
  StoreWords(height, status);
  NotifyData();
}

} // namespace mc
