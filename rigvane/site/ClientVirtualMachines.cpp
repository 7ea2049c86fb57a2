/*
 * Caches one virtual machine per client id and decides on each Get whether it still stands, must
 * be rebuilt or must go. Get hands an unknown id to Add, and a changed host object or a failure
 * past its pause to Refresh; both end in Load, the one place that calls the loader. The machines
 * belong to the map's entries, so Refresh, Remove, Clear and a change of folder all end pointers
 * handed out earlier.
 */
#include "rigvane/site/ClientVirtualMachines.h"

#include "platform/base/WinTime.h"
#include "rigvane/machine/VirtualMachine.h"
#include "rigvane/site/HostObjectFile.h"
#include "vesk/data/SiteClients.h"

#include <cstring>

// The stored size is never 0: Add refuses such a host object and Get erases the entry when the
// size drops to 0.
struct CClientVirtualMachines::Entry {
  DWORD clientId = 0;
  DWORD size = 0;
  std::uint8_t digest[16] = {};
  std::unique_ptr<CVirtualMachine> machine;
  // A failed read is remembered by a flag beside its tick, so a failure at tick 0 still counts.
  bool failed = false;
  DWORD failureTick = 0;
};

CClientVirtualMachines::CClientVirtualMachines()
    : m_tick([] { return GetTickCount(); }), m_loader(host_object::LoadMachine)
{
}

// Defined here because destroying the map's unique_ptr values needs the complete Entry type.
CClientVirtualMachines::~CClientVirtualMachines() = default;

CVirtualMachine* CClientVirtualMachines::Get(const CString& siteFolder, const qelv_vesk::CVeskClient& client)
{
  if (siteFolder.IsEmpty())
    return nullptr;
  // A client id names a file only within its folder, so entries of another folder can't be reused.
  if (siteFolder != m_siteFolder) {
    Clear();
    m_siteFolder = siteFolder;
  }
  const auto found = m_entries.find(client.GetClientId());
  if (found == m_entries.end())
    return Add(siteFolder, client);
  Entry& entry = *found->second;
  DWORD size = 0;
  std::uint8_t digest[16] = {};
  client.GetHostObjectSizeHash(size, digest);
  if (size == entry.size && std::memcmp(digest, entry.digest, sizeof digest) == 0) {
    // The unsigned difference stays right when the tick wraps: a failure at 4294967000 and a tick
    // of 704 give 1000, still inside the pause, so the null machine is returned without a read.
    if (!entry.failed || static_cast<DWORD>(m_tick() - entry.failureTick) < kRetryPause)
      return entry.machine.get();
  } else if (size == 0) {
    m_entries.erase(found);
    return nullptr;
  }
  return Refresh(siteFolder, entry, size, digest);
}

CVirtualMachine* CClientVirtualMachines::Add(const CString& siteFolder, const qelv_vesk::CVeskClient& client)
{
  auto entry = std::make_unique<Entry>();
  entry->clientId = client.GetClientId();
  client.GetHostObjectSizeHash(entry->size, entry->digest);
  if (entry->size == 0)
    return nullptr;
  Load(siteFolder, *entry);
  CVirtualMachine* machine = entry->machine.get();
  // Stored even when the machine is null, so that the failure and its tick hold back the next
  // read.
  m_entries[entry->clientId] = std::move(entry);
  return machine;
}

CVirtualMachine* CClientVirtualMachines::Refresh(const CString& siteFolder, Entry& entry, DWORD size,
                                                 const std::uint8_t* digest)
{
  // The old machine goes before the read, so a failed refresh yields null and not an outdated
  // machine.
  entry.machine.reset();
  Load(siteFolder, entry);
  // A failed read keeps the old size and digest: a changed host object is tried again on the next
  // call, an unchanged one after the retry pause.
  if (!entry.failed) {
    entry.size = size;
    std::memcpy(entry.digest, digest, sizeof entry.digest);
  }
  return entry.machine.get();
}

void CClientVirtualMachines::Load(const CString& siteFolder, Entry& entry)
{
  // The entry takes ownership of the loader's raw pointer; an empty loader counts as a failed
  // read.
  entry.machine.reset(m_loader ? m_loader(siteFolder, entry.clientId) : nullptr);
  entry.failed = entry.machine == nullptr;
  entry.failureTick = entry.failed ? m_tick() : 0;
}

void CClientVirtualMachines::Remove(DWORD clientId)
{
  m_entries.erase(clientId);
}

void CClientVirtualMachines::Clear()
{
  m_entries.clear();
}

CVirtualMachine* CClientVirtualMachines::Find(DWORD clientId) const
{
  const auto found = m_entries.find(clientId);
  // Null covers both an unknown id and an entry whose read failed; Contains is true for the
  // latter.
  return found == m_entries.end() ? nullptr : found->second->machine.get();
}
