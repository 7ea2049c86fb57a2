// The smaller site lists: activities, delay reasons, operators and materials (plain named
// entries), material factors and cameras.
#pragma once

#include "vesk/data/SiteList.h"

#include <string>

namespace qelv_vesk {

// An entry with only an id and a name; Clone keeps the dynamic type.
template <class Self> class CVeskPlainEntry : public CVeskCollectionElement {
public:
  using CVeskCollectionElement::CVeskCollectionElement;
  CVeskCollectionElement* Clone() const override { return new Self(static_cast<const Self&>(*this)); }
};

class CVeskActivity : public CVeskPlainEntry<CVeskActivity> {
public:
  using CVeskPlainEntry::CVeskPlainEntry;
};
class CVeskDelay : public CVeskPlainEntry<CVeskDelay> {
public:
  using CVeskPlainEntry::CVeskPlainEntry;
};
class CVeskOperator : public CVeskPlainEntry<CVeskOperator> {
public:
  using CVeskPlainEntry::CVeskPlainEntry;
};
class CVeskMaterial : public CVeskPlainEntry<CVeskMaterial> {
public:
  using CVeskPlainEntry::CVeskPlainEntry;
};

class CVeskActivities : public CVeskNamedList<CVeskActivity> {
public:
  using CVeskNamedList::CVeskNamedList;
  using CVeskNamedList::operator=;
};
class CVeskDelays : public CVeskNamedList<CVeskDelay> {
public:
  using CVeskNamedList::CVeskNamedList;
  using CVeskNamedList::operator=;
};
class CVeskOperators : public CVeskNamedList<CVeskOperator> {
public:
  using CVeskNamedList::CVeskNamedList;
  using CVeskNamedList::operator=;
};
class CVeskMaterials : public CVeskNamedList<CVeskMaterial> {
public:
  using CVeskNamedList::CVeskNamedList;
  using CVeskNamedList::operator=;
};

// A camera of the site: its id and name, the client it belongs to and its address text
// ("a.b.c.d:port").
class CVeskCamera : public CVeskCollectionElement {
public:
  CVeskCamera() = default;
  CVeskCamera(std::uint32_t id, std::wstring name) : CVeskCollectionElement(id, std::move(name)) {}
  CVeskCamera(std::uint32_t id, std::wstring name, std::uint32_t clientId, std::string address)
      : CVeskCollectionElement(id, std::move(name)), m_clientId(clientId), m_address(std::move(address))
  {
  }
  CVeskCamera(const CVeskCamera&) = default;
  CVeskCamera& operator=(const CVeskCamera&) = default;
  CVeskCollectionElement* Clone() const override { return new CVeskCamera(*this); }

  std::uint32_t GetCameraId() const { return GetID(); }
  std::uint32_t GetClientId() const { return m_clientId; }
  const std::string& GetAddressText() const { return m_address; }
  // The IPv4 address before the first colon in host byte order; 0 when it does not parse
  // (the all-ones address also gives 0).
  long GetCameraAddress() const;
  // The decimal number after the first colon, read from its leading digits; 0 without colon.
  int GetCameraPort() const;

private:
  std::uint32_t m_clientId = 0;
  std::string m_address;
};

class CVeskCameras : public CVeskTypedCollection<CVeskCamera> {
protected:
  friend class CVeskImpl;
  using CVeskCollection::AddUpdate;
  // A clone when the id is new; else the stored camera takes the name, client id and address.
  long AddUpdate(const CVeskCamera& camera);
};

// The bulking factor and production rate of a material (id = the material id; no name).
class CVeskMaterialFactor : public CVeskCollectionElement {
public:
  CVeskMaterialFactor() = default;
  explicit CVeskMaterialFactor(std::uint32_t id, float bulkingFactor = 0, float productionRate = 0)
      : CVeskCollectionElement(id, std::wstring()), m_bulkingFactor(bulkingFactor), m_productionRate(productionRate)
  {
  }
  CVeskMaterialFactor(const CVeskMaterialFactor&) = default;
  // Copies the id and the two factors; the name stays.
  CVeskMaterialFactor& operator=(const CVeskMaterialFactor& other);
  // A factor with the same id and factors and an empty name.
  CVeskCollectionElement* Clone() const override;

  float BulkingFactor() const { return m_bulkingFactor; }
  float ProductionRate() const { return m_productionRate; }

private:
  friend class CVeskMaterialFactors;
  float m_bulkingFactor = 0;
  float m_productionRate = 0;
};

class CVeskMaterialFactors : public CVeskTypedCollection<CVeskMaterialFactor> {
protected:
  friend class CVeskImpl;
  using CVeskCollection::AddUpdate;
  // A clone when the id is new; else the stored factor takes the name and both factors.
  long AddUpdate(const CVeskMaterialFactor& factor);
};

} // namespace qelv_vesk
