// The client list (every program connected to the site, with its kind, address and latest
// position), the machine list and the machine sub-type list.
#pragma once

#include "vesk/data/SiteList.h"
#include "vesk/data/VeskMachinePosition.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qelv_vesk {

// The server's client type code; 1 marks a machine client.
enum VeskClientType : std::uint32_t {
  VeskClientType_Unknown = 0,
  VeskClientType_Machine = 1,
  VeskClientType_Site = 2,
};

class CVeskClient : public CVeskCollectionElement {
public:
  CVeskClient() = default;
  CVeskClient(std::uint32_t id, std::wstring name) : CVeskCollectionElement(id, std::move(name)) {}
  CVeskClient(const CVeskClient&) = default;
  // Every field but the position record, which keeps its value.
  CVeskClient& operator=(const CVeskClient& other);
  CVeskCollectionElement* Clone() const override { return new CVeskClient(*this); }

  std::uint32_t GetClientId() const { return GetID(); }
  VeskClientType GetClientType() const { return m_clientType; }
  const std::wstring& GetClientSubType() const { return m_subType; }
  const std::wstring& GetProjectName() const { return m_projectName; }
  const std::wstring& GetDesignSurface() const { return m_designSurface; }
  const std::wstring& GetAsBuiltSurface() const { return m_asBuiltSurface; }
  const std::wstring& GetAlignment() const { return m_alignment; }
  double GetDesignSurfaceOffset() const { return m_designSurfaceOffset; }
  std::uint32_t GetMachineId() const { return m_machineId; }
  // Copies the position record; returns 0.
  long GetPosition(VeskMachinePosition* position) const;
  // The held host-object size, and its 16-byte digest copied to `digest`.
  void GetHostObjectSizeHash(std::uint32_t& size, std::uint8_t* digest) const;
  // The IPv4 address before the first colon of the address text in host order; 0 when the
  // text holds no valid address (the all-ones address also gives 0).
  long GetClientAddress() const;
  // The decimal number read from the leading digits after the first colon; 0 without colon.
  int GetClientPort() const;
  // False for office programs and the "Plenvar" and "iPhone" kinds.
  bool IsMachine() const;

  // Written by the site-client interface.
  std::wstring addressText;
  void SetClientType(VeskClientType type) { m_clientType = type; }
  void SetClientSubType(const std::wstring& subType) { m_subType = subType; }
  void SetPosition(const VeskMachinePosition& position) { m_position = position; }
  const VeskMachinePosition& Position() const { return m_position; }
  void SetMachineId(std::uint32_t id) { m_machineId = id; }
  void SetProjectSettings(const std::wstring& project, const std::wstring& designSurface, double offset,
                          const std::wstring& asBuiltSurface, const std::wstring& alignment);
  std::uint32_t announcedHostObjectSize = 0xFFFFFFFFu;
  std::uint8_t announcedHostObjectDigest[16] = {};
  std::uint32_t heldHostObjectSize = 0;
  std::uint8_t heldHostObjectDigest[16] = {};
  std::vector<std::uint8_t> heldHostObject;
  bool projectSettingsChanged = false;

private:
  friend class CVeskClients;
  VeskClientType m_clientType = VeskClientType_Unknown;
  std::wstring m_subType;
  VeskMachinePosition m_position{};
  std::uint32_t m_machineId = 0;
  std::wstring m_projectName;
  std::wstring m_designSurface;
  double m_designSurfaceOffset = 0;
  std::wstring m_asBuiltSurface;
  std::wstring m_alignment;
};

class CVeskClients : public CVeskTypedCollection<CVeskClient> {
protected:
  friend class CVeskImpl;
  using CVeskCollection::AddUpdate;
  // From the server's client list: a clone when new; else name, address, type, sub-type and
  // machine id, and the position only when its time stamp is strictly later.
  long AddUpdate(const CVeskClient& client);
  // From the saved list or the working list: a clone when new; else name, address, type,
  // sub-type, the later position, and the project name, surfaces and alignment.
  long AddUpdateWithProjectSettings(const CVeskClient& client);

private:
  CVeskClient* UpdateCommon(const CVeskClient& client);
};

class CVeskMachine : public CVeskCollectionElement {
public:
  CVeskMachine() = default;
  CVeskMachine(std::uint32_t id, std::wstring name) : CVeskCollectionElement(id, std::move(name)) {}
  CVeskMachine(const CVeskMachine&) = default;
  // Copies the name, second text, entry value, sub-type id and uuid; the id stays.
  CVeskMachine& operator=(const CVeskMachine& other);
  CVeskCollectionElement* Clone() const override { return new CVeskMachine(*this); }

  std::uint8_t uuid[16] = {};
  std::wstring secondText;
  std::uint16_t entryValue = 0;
  std::uint32_t subTypeId = 0;
};

class CVeskMachines : public CVeskTypedCollection<CVeskMachine> {
protected:
  friend class CVeskImpl;
  using CVeskCollection::AddUpdate;
  // A clone when new; else name, second text, entry value and uuid.
  long AddUpdate(const CVeskMachine& machine);
};

class CVeskMachineSubType : public CVeskCollectionElement {
public:
  CVeskMachineSubType() = default;
  CVeskMachineSubType(std::uint32_t id, std::wstring description) : CVeskCollectionElement(id, std::move(description)) {}
  CVeskMachineSubType(const CVeskMachineSubType&) = default;
  CVeskMachineSubType& operator=(const CVeskMachineSubType&) = default;
  CVeskCollectionElement* Clone() const override { return new CVeskMachineSubType(*this); }

  const std::wstring& Description() const { return GetName(); }
  void Description(const std::wstring& description) { SetName(description); }
  float CapacityRate() const { return m_capacityRate; }
  void CapacityRate(float rate) { m_capacityRate = rate; }
  unsigned CapacityRateUnitId() const { return m_unitId; }
  // Keeps the low 16 bits.
  void CapacityRateUnitId(unsigned unitId) { m_unitId = static_cast<std::uint16_t>(unitId); }

private:
  float m_capacityRate = 0;
  std::uint16_t m_unitId = 0;
};

class CVeskMachineSubTypes : public CVeskTypedCollection<CVeskMachineSubType> {
protected:
  friend class CVeskImpl;
  using CVeskCollection::AddUpdate;
  // A clone when new; else every field.
  long AddUpdate(const CVeskMachineSubType& subType);
};

} // namespace qelv_vesk
