#include "rigvane/dozers/SensorConfigUpdater.h"

#include "pemrin/ComboBox.h"
#include "platform/base/CodePage.h"
#include "rigvane/setup/RigvanePage.h"

namespace mc {

SensorConfigUpdater::SensorConfigUpdater(DeploymentManager* manager, InclinometerEnumerator* enumerator)
    : m_manager(manager), m_enumerator(enumerator)
{
}

SensorConfigUpdater::~SensorConfigUpdater() = default;

void SensorConfigUpdater::AddSensor(const std::string& name, const XMLInclinometer& record)
{
  m_records.push_back(record);
  InclinometerFactoryPtr factory = m_enumerator ? m_enumerator->FactoryFromConfig(record) : nullptr;
  if (factory)
    m_factories[name] = factory;
  else
    m_factories.erase(name);
}

void SensorConfigUpdater::RefreshAvailable()
{
  m_available = m_enumerator ? m_enumerator->AvailableInclinometers(m_records) : InclinometerFactoryList{};
}

void SensorConfigUpdater::SelectFactory(const std::string& name, unsigned int position)
{
  // By position in the list, not by node id: two sources may offer the same node id.
  if (position < m_available.items.size())
    m_factories[name] = m_available.items[position];
}

void SensorConfigUpdater::ApplyConfiguration(const std::string& name, XMLInclinometer& record)
{
  if (InclinometerFactoryPtr factory = FactoryOf(name)) {
    factory->WriteConfig(name, record);
    return;
  }
  record.Type.Empty();
  record.Config.clear();
  record.NodeID = 0;
}

void SensorConfigUpdater::FillPicker(VU21ComboBox& combo, int nodeId)
{
  combo.ResetContent();
  int selected = 0;
  for (const InclinometerFactoryPtr& factory : m_available.items) {
    if (!factory)
      continue;
    const int id = factory->GetNodeID();
    CString text = platform::FromUtf8(factory->GetDisplayName());
    if (id != 0)
      text += L" " + CRigvanePage::SensorPlacements(static_cast<DWORD>(id), false);
    const int item = combo.AddString(text, 0, static_cast<DWORD>(id));
    if (id == nodeId && item >= 0)
      selected = item;
  }
  combo.SetCurSel(selected);
}

InclinometerFactoryPtr SensorConfigUpdater::FactoryOf(const std::string& name) const
{
  const auto found = m_factories.find(name);
  return found == m_factories.end() ? nullptr : found->second;
}

} // namespace mc
