#include "vesk/data/SiteClients.h"

#include "vesk/data/Strings.h"

#include <cstring>

namespace qelv_vesk {

CVeskClient& CVeskClient::operator=(const CVeskClient& other)
{
  if (&other == this)
    return *this;
  const VeskMachinePosition position = m_position;
  CVeskCollectionElement::operator=(other);
  addressText = other.addressText;
  m_clientType = other.m_clientType;
  m_subType = other.m_subType;
  m_machineId = other.m_machineId;
  announcedHostObjectSize = other.announcedHostObjectSize;
  std::memcpy(announcedHostObjectDigest, other.announcedHostObjectDigest, 16);
  heldHostObjectSize = other.heldHostObjectSize;
  std::memcpy(heldHostObjectDigest, other.heldHostObjectDigest, 16);
  heldHostObject = other.heldHostObject;
  m_projectName = other.m_projectName;
  m_designSurface = other.m_designSurface;
  m_designSurfaceOffset = other.m_designSurfaceOffset;
  m_asBuiltSurface = other.m_asBuiltSurface;
  m_alignment = other.m_alignment;
  projectSettingsChanged = other.projectSettingsChanged;
  m_position = position;
  return *this;
}

long CVeskClient::GetPosition(VeskMachinePosition* position) const
{
  if (position)
    *position = m_position;
  return 0;
}

void CVeskClient::GetHostObjectSizeHash(std::uint32_t& size, std::uint8_t* digest) const
{
  size = heldHostObjectSize;
  if (digest)
    std::memcpy(digest, heldHostObjectDigest, 16);
}

long CVeskClient::GetClientAddress() const
{
  return AddressOfEndpointText(ToUtf8(addressText));
}

int CVeskClient::GetClientPort() const
{
  return PortOfEndpointText(ToUtf8(addressText));
}

bool CVeskClient::IsMachine() const
{
  return !(IsAnOfficeClient(m_subType) || m_subType == L"Plenvar" || m_subType == L"iPhone");
}

void CVeskClient::SetProjectSettings(const std::wstring& project, const std::wstring& designSurface, double offset,
                                     const std::wstring& asBuiltSurface, const std::wstring& alignment)
{
  m_projectName = project;
  m_designSurface = designSurface;
  m_designSurfaceOffset = offset;
  m_asBuiltSurface = asBuiltSurface;
  m_alignment = alignment;
}

CVeskClient* CVeskClients::UpdateCommon(const CVeskClient& c)
{
  auto* stored = static_cast<CVeskClient*>(InsertOrFind(c));
  if (!stored)
    return nullptr;
  SetEntryName(*stored, c.GetName());
  stored->addressText = c.addressText;
  stored->m_clientType = c.m_clientType;
  stored->m_subType = c.m_subType;
  if (c.m_position.timeStamp > stored->m_position.timeStamp)
    stored->m_position = c.m_position;
  return stored;
}

long CVeskClients::AddUpdate(const CVeskClient& client)
{
  if (CVeskClient* stored = UpdateCommon(client))
    stored->m_machineId = client.m_machineId;
  return 0;
}

long CVeskClients::AddUpdateWithProjectSettings(const CVeskClient& client)
{
  if (CVeskClient* stored = UpdateCommon(client)) {
    stored->m_projectName = client.m_projectName;
    stored->m_designSurface = client.m_designSurface;
    stored->m_asBuiltSurface = client.m_asBuiltSurface;
    stored->m_alignment = client.m_alignment;
  }
  return 0;
}

CVeskMachine& CVeskMachine::operator=(const CVeskMachine& other)
{
  if (&other != this) {
    SetName(other.GetName());
    secondText = other.secondText;
    entryValue = other.entryValue;
    subTypeId = other.subTypeId;
    std::memcpy(uuid, other.uuid, 16);
  }
  return *this;
}

long CVeskMachines::AddUpdate(const CVeskMachine& machine)
{
  if (auto* stored = static_cast<CVeskMachine*>(InsertOrFind(machine))) {
    const std::uint32_t subType = stored->subTypeId;
    *stored = machine;
    stored->subTypeId = subType; // the association list sets it
  }
  return 0;
}

long CVeskMachineSubTypes::AddUpdate(const CVeskMachineSubType& subType)
{
  if (auto* stored = static_cast<CVeskMachineSubType*>(InsertOrFind(subType)))
    *stored = subType;
  return 0;
}

} // namespace qelv_vesk
