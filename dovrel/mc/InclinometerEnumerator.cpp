/*
 * Collects the inclinometers that can be chosen and turns stored records back into factories. The
 * base class works through two virtual calls: it lists a source's candidates, then asks
 * FactoryFromConfig about records whose node id the list lacks. The combined enumerator forwards
 * both calls to the sources it owns, in the order they were added, and the unconfigured one
 * supplies the empty choice.
 */
#include "dovrel/mc/InclinometerEnumerator.h"

#include "pemrin/machinefile/XMLMountedSensorRecords.h"
#include "platform/base/CodePage.h"

#include <boost/make_shared.hpp>

namespace mc {

bool InclinometerFactoryList::Contains(unsigned int nodeId) const
{
  return GetFactory(nodeId) != nullptr;
}

InclinometerFactoryPtr InclinometerFactoryList::GetFactory(unsigned int nodeId) const
{
  // Each item is dereferenced, so the list must hold no null factory. The cast makes a factory id
  // of -1 match 0xFFFFFFFF, its value as an unsigned number.
  for (const auto& item : items)
    if (static_cast<unsigned int>(item->GetNodeID()) == nodeId)
      return item;
  return nullptr;
}

InclinometerFactoryList InclinometerEnumerator::AvailableInclinometers(const XMLInclinometer& record)
{
  return AvailableInclinometers(std::vector<XMLInclinometer>{record});
}

InclinometerFactoryList InclinometerEnumerator::AvailableInclinometers(const std::vector<XMLInclinometer>& records)
{
  InclinometerFactoryList list = AvailableInclinometers();
  for (const XMLInclinometer& record : records) {
    const int nodeId = static_cast<int>(record.NodeID);
    // Node ids 0 and -1 add no candidate. Contains looks at the growing list: with candidates 5
    // and 7, records 7, 9 and 9 give 5, 7, 9, as the second 9 finds the first one's factory.
    if (nodeId == 0 || nodeId == -1 || list.Contains(record.NodeID))
      continue;
    if (InclinometerFactoryPtr factory = FactoryFromConfig(record))
      list.items.push_back(factory);
  }
  return list;
}

bool InclinometerEnumerator::AddToDeployment(const XMLInclinometer& record, DeploymentSpecification& specification)
{
  InclinometerFactoryPtr factory = FactoryFromConfig(record);
  const std::string name = platform::ToUtf8(record.Name);
  if (!factory || name.empty())
    return false;
  factory->AddToDeployment(name, specification);
  return true;
}

void InclinometerEnumerator::DisableInclinometer(const std::string&) {}

CombinedInclinometerEnumerator::CombinedInclinometerEnumerator(InclinometerEnumerator* first)
{
  AddEnumerator(first);
}

CombinedInclinometerEnumerator::CombinedInclinometerEnumerator(InclinometerEnumerator* first,
                                                               InclinometerEnumerator* second)
{
  AddEnumerator(first);
  AddEnumerator(second);
}

CombinedInclinometerEnumerator::~CombinedInclinometerEnumerator()
{
  // The sources are deleted here, so each must come from new and be added only once.
  for (InclinometerEnumerator* enumerator : m_enumerators)
    delete enumerator;
}

void CombinedInclinometerEnumerator::AddEnumerator(InclinometerEnumerator* enumerator)
{
  if (enumerator)
    m_enumerators.push_back(enumerator);
}

InclinometerFactoryList CombinedInclinometerEnumerator::AvailableInclinometers()
{
  InclinometerFactoryList list;
  for (InclinometerEnumerator* enumerator : m_enumerators) {
    InclinometerFactoryList found = enumerator->AvailableInclinometers();
    list.items.insert(list.items.end(), found.items.begin(), found.items.end());
  }
  return list;
}

InclinometerFactoryPtr CombinedInclinometerEnumerator::FactoryFromConfig(const XMLInclinometer& record)
{
  for (InclinometerEnumerator* enumerator : m_enumerators)
    if (InclinometerFactoryPtr factory = enumerator->FactoryFromConfig(record))
      return factory;
  return nullptr;
}

InclinometerFactoryList UnconfiguredInclinometer::AvailableInclinometers()
{
  InclinometerFactoryList list;
  list.items.push_back(boost::make_shared<UnconfiguredInclinometerFactory>());
  return list;
}

InclinometerFactoryPtr UnconfiguredInclinometer::FactoryFromConfig(const XMLInclinometer& record)
{
  if (!record.FactoryType.IsEmpty())
    return nullptr;
  return boost::make_shared<UnconfiguredInclinometerFactory>();
}

void UnconfiguredInclinometerFactory::WriteConfig(const std::string&, XMLInclinometer& record)
{
  // An empty FactoryType is what UnconfiguredInclinometer::FactoryFromConfig recognises later, and
  // node id 0 keeps the record from adding a candidate.
  record.NodeID = 0;
  record.Config.clear();
  record.Type.Empty();
  record.FactoryType.Empty();
}

void UnconfiguredInclinometerFactory::AddToDeployment(const std::string&, DeploymentSpecification&) {}

} // namespace mc
