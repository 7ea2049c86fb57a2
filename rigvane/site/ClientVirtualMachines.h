// CClientVirtualMachines: the office's virtual machines of other site clients, one per client
// whose host object is known, kept by client id for the site folder they came from.
//
// A client's entry remembers the host object's size and digest when its machine was made; a
// changed size or digest makes a new machine (the old pointer is no longer valid), a size of 0
// drops the entry, a new site folder drops every entry. A host object that gave no machine is
// read again only after the retry pause (10000 ms on the tick clock) unless it changed.
//
// The tick clock and the loader are seams: tests set a clock they advance and a loader that
// counts its reads. User-interface thread only; no lock.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class CVirtualMachine;

namespace qelv_vesk {
class CVeskClient;
}

class CClientVirtualMachines {
public:
  using TickClock = std::function<DWORD()>;
  // Makes the machine of a client's host object in the site folder; null when none can be made.
  using Loader = std::function<CVirtualMachine*(const CString& siteFolder, DWORD clientId)>;
  static constexpr DWORD kRetryPause = 10000;

  CClientVirtualMachines();
  ~CClientVirtualMachines();
  CClientVirtualMachines(const CClientVirtualMachines&) = delete;
  CClientVirtualMachines& operator=(const CClientVirtualMachines&) = delete;

  void SetClock(TickClock clock) { m_tick = std::move(clock); }
  void SetLoader(Loader loader) { m_loader = std::move(loader); }

  // The machine that mirrors the client in the site folder, or null (no folder, no host object, or
  // none could be made). Owned here.
  CVirtualMachine* Get(const CString& siteFolder, const qelv_vesk::CVeskClient& client);
  void Remove(DWORD clientId);
  void Clear();
  std::size_t Size() const { return m_entries.size(); }
  bool Contains(DWORD clientId) const { return m_entries.count(clientId) != 0; }
  // The machine already made for the client, or null; reads no file and makes none.
  CVirtualMachine* Find(DWORD clientId) const;

private:
  struct Entry;
  CVirtualMachine* Add(const CString& siteFolder, const qelv_vesk::CVeskClient& client);
  CVirtualMachine* Refresh(const CString& siteFolder, Entry& entry, DWORD size, const std::uint8_t* digest);
  void Load(const CString& siteFolder, Entry& entry);

  TickClock m_tick;
  Loader m_loader;
  std::map<DWORD, std::unique_ptr<Entry>> m_entries;
  CString m_siteFolder;
};
