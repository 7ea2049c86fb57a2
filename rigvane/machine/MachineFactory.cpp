// CMachineFactory: the registry of the machine types, the creation of machines and virtual
// machines, and the lists the setup wizard asks for. The reverse switches and the radio
// defaults are in MachineFactorySwitches.cpp.
#include "rigvane/machine/MachineFactory.h"

#include "pemrin/XMLMachineFile.h"
#include "rigvane/machine/AgFormMachine.h"
#include "rigvane/machine/CustomMachine.h"
#include "rigvane/machine/DefaultMachine.h"
#include "rigvane/machine/VirtualMachine.h"

#include <algorithm>
#include <memory>

CMachineFactory* CMachineFactory::s_instance = nullptr;

std::unique_ptr<CXMLMachineFile> CMachineFactory::NewDocumentFile()
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  return file;
}

namespace {

// The header of the machine of that name in the file (type "Default" when the file has none).
XMLMachine NamedHeader(CXMLMachineFile& file, const CString& name, const CString& defaultType)
{
  XMLMachine header;
  header.Type = defaultType;
  header.Name = name;
  if (!file.ExtractHeader(header, true)) {
    header = XMLMachine();
    header.Type = defaultType;
    header.Name = name;
  }
  return header;
}

} // namespace

CMachineFactory* CMachineFactory::Instance()
{
  if (!s_instance) {
    // The singleton is in place before the prototypes are made: a prototype that asks the
    // factory (for its reverse switch) finds it instead of building another.
    s_instance = new CMachineFactory();
    s_instance->RegisterBuiltTypes();
  }
  return s_instance;
}

void CMachineFactory::DestroyInstance()
{
  delete s_instance;
  s_instance = nullptr;
}

CMachineFactory::CMachineFactory()
{
  CPositionSensorFactory::Instance()->SensorIdentifiers(m_sensorIdentifiers);
  m_defaultType = CDefaultMachine::StaticIdentifier();
  RegisterReverseSwitches();
}

CMachineFactory::~CMachineFactory()
{
  DeleteOwnedPages();
  DeleteOwnedOptionsPage();
}

void CMachineFactory::RegisterMachineType(CMachine* prototype, MachineCreator creator)
{
  if (!prototype)
    return;
  CMachineFlags flags(prototype, m_sensorIdentifiers);
  delete prototype;
  m_types.erase(flags);
  m_types.emplace(std::move(flags), creator);
}

// ---- Type resolution ----

const CMachineFactory::TypeEntry* CMachineFactory::Find(const CString& type) const
{
  CMachineFlags key(nullptr, {});
  key.identifier = type;
  const auto found = m_types.find(key);
  return found == m_types.end() ? nullptr : &*found;
}

const CMachineFactory::TypeEntry* CMachineFactory::Resolve(const CString& type, Availability availability) const
{
  const TypeEntry* entry = Find(type);
  if (!entry || availability == Availability::AnyRegistered)
    return entry;
  const CMachineFlags& flags = entry->first;
  return flags.platformOK && flags.isAgMachine == m_agMode ? entry : nullptr;
}

CMachine* CMachineFactory::CreateDefault(const CString& name, CXMLMachineFile& file)
{
  return new CDefaultMachine(name, file);
}

// ---- Creation ----

CMachine* CMachineFactory::CreateMachine(const CString& name, CXMLMachineFile* file)
{
  return Create(name, file, Availability::Filtered);
}

CMachine* CMachineFactory::CreateMachine(const XMLMachine& header)
{
  return Create(header, Availability::Filtered);
}

CMachine* CMachineFactory::Create(const CString& name, CXMLMachineFile* file, Availability availability)
{
  std::unique_ptr<CXMLMachineFile> temporary;
  if (!file) {
    temporary = NewDocumentFile();
    file = temporary.get();
  }
  const XMLMachine header = NamedHeader(*file, name, m_defaultType);
  if (!Find(header.Type))
    return CreateDefault(name, *file);
  const TypeEntry* entry = Resolve(header.Type, availability);
  std::unique_ptr<CMachine> machine(entry ? entry->second(name, file, false) : CreateDefault(name, *file));
  machine->UpdateParametersFromXML(*file);
  return machine.release();
}

CMachine* CMachineFactory::Create(const XMLMachine& header, Availability availability)
{
  // The temporary document holds the header, so the machine is built with the header's
  // settings (its virtual flag among them), not with a blank machine's.
  const auto temporary = NewDocumentFile();
  // A new header leaves out some fields (the virtual flag among them); the rewrite puts them in.
  temporary->CreateHeader(header);
  temporary->ModifyHeader(header, 0);
  const TypeEntry* entry = Resolve(header.Type, availability);
  std::unique_ptr<CMachine> machine(entry ? entry->second(header.Name, temporary.get(), false)
                                          : CreateDefault(header.Name, *temporary));
  machine->UpdateParametersFromXML(*temporary);
  return machine.release();
}

CVirtualMachine* CMachineFactory::CreateVirtualMachine(const CString& name, CXMLMachineFile* file)
{
  XMLMachine header;
  if (file && file->ExtractHeader(header, false)) {
    header.IsVirtual = true;
    file->ModifyHeader(header, true);
  }
  auto virtualMachine = std::make_unique<CVirtualMachine>(Create(name, file, Availability::AnyRegistered));
  if (file)
    virtualMachine->UpdateParametersFromXML(*file);
  return virtualMachine.release();
}

CVirtualMachine* CMachineFactory::CreateVirtualMachine(XMLMachine& header)
{
  header.IsVirtual = true;
  return new CVirtualMachine(Create(header, Availability::AnyRegistered));
}

void CMachineFactory::DestroyMachine(CMachine* machine)
{
  if (!machine)
    return;
  machine->SaveXML(false);
  delete machine;
}

// ---- The setup wizard's pages ----

std::unique_ptr<CMachine> CMachineFactory::Prototype(const CString& type) const
{
  const TypeEntry* entry = Resolve(type, Availability::Filtered);
  if (entry)
    return std::unique_ptr<CMachine>(entry->second(CString(), nullptr, true));
  return std::unique_ptr<CMachine>(new CDefaultMachine());
}

// ---- Lists and lookups ----

void CMachineFactory::GetMachineDisplayNames(const CString& name, CXMLMachineFile& file,
                                             std::vector<MachineTypePair>& types, int& index)
{
  const XMLMachine header = NamedHeader(file, name, m_defaultType);
  for (const auto& [flags, creator] : m_types) {
    if (!flags.platformOK || !flags.showInMachineList || flags.isAgMachine != m_agMode || flags.stringId == 0)
      continue;
    CString text;
    text.LoadString(flags.stringId);
    types.emplace_back(flags.identifier, text);
    const int position = static_cast<int>(types.size()) - 1;
    // An exact match wins; the bulldozer stands in for a type that is not listed.
    if (flags.identifier == header.Type)
      index = position;
    else if (index == -1 && flags.identifier == L"BullDozer")
      index = position;
  }
}

void CMachineFactory::GetSensorDisplayNames(const CString&, const CString& type, const CString& currentText,
                                            CXMLMachineFile& file, std::vector<SensorTypePair>& sensorTypes,
                                            std::vector<SensorLocationPair>& locations, int& typeIndex,
                                            int& locationIndex)
{
  const TypeEntry* entry = Find(type);
  const MachineSensorConfiguration configuration =
      entry ? entry->first.sensors : CMachineFlags(nullptr, {}).sensors;
  CPositionSensorFactory::Instance()->GetSensorDisplayNames(configuration, currentText, file, sensorTypes,
                                                            locations, typeIndex, locationIndex);
}

CString CMachineFactory::MachineIdentifier(UINT stringId)
{
  for (const auto& [flags, creator] : m_types)
    if (flags.stringId == stringId)
      return flags.identifier;
  return CString();
}

// ---- Modes ----

void CMachineFactory::UseAgMachines(bool use)
{
  m_agMode = use;
}

void CMachineFactory::SetRusmaneSimulatedLightBars(ILightBar* top, ILightBar* left, ILightBar* right)
{
  m_topLightBar = top;
  m_leftLightBar = left;
  m_rightLightBar = right;
}

ILightBar* CMachineFactory::RusmaneSimulatedTopLightBar() const
{
  return m_topLightBar;
}
ILightBar* CMachineFactory::RusmaneSimulatedLeftLightBar() const
{
  return m_leftLightBar;
}
ILightBar* CMachineFactory::RusmaneSimulatedRightLightBar() const
{
  return m_rightLightBar;
}
