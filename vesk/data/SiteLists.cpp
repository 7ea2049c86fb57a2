#include "vesk/data/SiteLists.h"

namespace qelv_vesk {

long CVeskCamera::GetCameraAddress() const
{
  return AddressOfEndpointText(m_address);
}

int CVeskCamera::GetCameraPort() const
{
  return PortOfEndpointText(m_address);
}

long CVeskCameras::AddUpdate(const CVeskCamera& camera)
{
  if (auto* stored = static_cast<CVeskCamera*>(InsertOrFind(camera)))
    *stored = camera; // same id: name, client id and address
  return 0;
}

CVeskMaterialFactor& CVeskMaterialFactor::operator=(const CVeskMaterialFactor& other)
{
  if (&other != this) {
    const std::wstring name = GetName();
    CVeskCollectionElement::operator=(CVeskCollectionElement(other.GetID(), name));
    m_bulkingFactor = other.m_bulkingFactor;
    m_productionRate = other.m_productionRate;
  }
  return *this;
}

CVeskCollectionElement* CVeskMaterialFactor::Clone() const
{
  return new CVeskMaterialFactor(GetID(), m_bulkingFactor, m_productionRate);
}

long CVeskMaterialFactors::AddUpdate(const CVeskMaterialFactor& factor)
{
  if (auto* stored = static_cast<CVeskMaterialFactor*>(InsertOrFind(factor))) {
    SetEntryName(*stored, factor.GetName());
    stored->m_bulkingFactor = factor.m_bulkingFactor;
    stored->m_productionRate = factor.m_productionRate;
  }
  return 0;
}

} // namespace qelv_vesk
