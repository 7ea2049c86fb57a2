// What a machine asks of the process's site client: its identity on the site (client, operator,
// activity, delay, material and assigned task), whether it is connected, the operator's name, the
// position records it sends and the machine file it publishes. The site client registers itself
// here while it exists (null otherwise), so the machine base's folder depends on no site class.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

#include <cstdint>

class CMachine;
namespace qelv_vesk {
struct VeskMachinePosition;
}

class CMachineSiteLink {
public:
  // The registered site client, or null.
  static CMachineSiteLink* Instance();

  virtual std::uint32_t SiteClientId() const = 0;
  virtual DWORD MachineOperatorId() const = 0;
  virtual DWORD MachineActivityId() const = 0;
  virtual DWORD MachineDelayId() const = 0;
  virtual DWORD MachineMaterialId() const = 0;
  virtual std::uint32_t SiteAssignedTask() const = 0;
  virtual bool SiteConnected() const = 0;
  virtual CString OperatorName() const = 0;
  virtual void SendPosition(const qelv_vesk::VeskMachinePosition& record) = 0;
  virtual void SetMachineHostObject(CMachine* machine) = 0;

protected:
  CMachineSiteLink() = default;
  virtual ~CMachineSiteLink();
  // The site client's own registration and removal (one at a time).
  static void Register(CMachineSiteLink* link);
  static void Unregister(CMachineSiteLink* link);
};
