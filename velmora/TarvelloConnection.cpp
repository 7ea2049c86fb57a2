/*
 * Keeps the connection records in one static table that the free functions share.
 * FindTarvelloConnectionParams creates a missing record, while the lookup, rename, remove and
 * set-current functions report false for one. The current mark names an existing record: it is set
 * only for a known key, follows a rename and goes with a removal.
 */
#include "velmora/TarvelloConnection.h"

#include "velmora/StringManager.h"
#include "velmora/resources/VelmoraResource.h"

#include <map>
#include <optional>

namespace {

struct Table {
  std::map<CString, TarvelloConnectionParams> records;
  std::optional<CString> current;
  TarvelloConnectionParams defaultRecord;
  CString clientName;
};

Table& TheTable()
{
  static Table table;
  return table;
}

} // namespace

// The flag is stored, not kept up to date, so call this after changing a field. Address and port
// must be in the same slot: an address with port 0 beside a port without an address does not
// count.
void TarvelloConnectionParams::UpdateValid()
{
  bool server = false;
  for (int i = 0; i < 4; ++i)
    if (!serverAddress[i].IsEmpty() && serverPort[i] >= 1)
      server = true;
  valid = server && timeout >= 1 && !clientName.IsEmpty();
}

// Ports become 0, not kDefaultPort, so a server entered afterwards needs its port set too before
// the record can be valid.
void TarvelloConnectionParams::Clear()
{
  for (int i = 0; i < 4; ++i) {
    serverAddress[i].Empty();
    serverPort[i] = 0;
  }
  siteId.Empty();
  timeout = 0;
  clientName.Empty();
  valid = false;
  connectionState = 5;
}

bool TarvelloConnectionParams::SameServerSettings(const TarvelloConnectionParams& a, const TarvelloConnectionParams& b)
{
  return a.serverAddress == b.serverAddress && a.serverPort == b.serverPort && a.siteId == b.siteId;
}

// The reference points into the table and ends when the entry is renamed, removed or cleared. The
// default record does not take the stored client name.
TarvelloConnectionParams& FindTarvelloConnectionParams(const CString& key)
{
  Table& table = TheTable();
  if (key.IsEmpty())
    return table.defaultRecord;
  auto it = table.records.find(key);
  if (it == table.records.end()) {
    TarvelloConnectionParams record;
    record.clientName = table.clientName;
    it = table.records.emplace(key, record).first;
  }
  return it->second;
}

// Unlike the find function this creates nothing; an empty or unknown key leaves the output
// untouched.
bool LookupTarvelloConnectionParams(const CString& key, TarvelloConnectionParams& out)
{
  const Table& table = TheTable();
  const auto it = key.IsEmpty() ? table.records.end() : table.records.find(key);
  if (it == table.records.end())
    return false;
  out = it->second;
  return true;
}

bool SetCurrentTarvelloProject(const CString& key)
{
  Table& table = TheTable();
  if (!table.records.count(key))
    return false;
  table.current = key;
  return true;
}

bool IsCurrentTarvelloProject(const CString& key)
{
  const Table& table = TheTable();
  return table.current && *table.current == key;
}

bool RenameTarvelloProject(const CString& newKey, const CString& oldKey)
{
  Table& table = TheTable();
  const auto it = table.records.find(oldKey);
  if (it == table.records.end())
    return false;
  // Copied before the erase, which destroys the entry. If the new key is taken, this copy is
  // dropped and a current mark moves to the entry already there.
  const TarvelloConnectionParams record = it->second;
  const bool wasCurrent = table.current && *table.current == oldKey;
  table.records.erase(it);
  table.records.emplace(newKey, record); // an entry the new key has already stays
  if (wasCurrent)
    table.current = newKey;
  return true;
}

bool RemoveTarvelloConnectionParams(const CString& key)
{
  Table& table = TheTable();
  const auto it = table.records.find(key);
  if (it == table.records.end())
    return false;
  table.records.erase(it);
  if (table.current && *table.current == key)
    table.current.reset();
  return true;
}

// Only records created later take the name; existing ones keep theirs.
void SetTarvelloDefaultClientName(const CString& name)
{
  TheTable().clientName = name;
}

// The stored client name survives, so records created afterwards still get it.
void ClearTarvelloConnectionTable()
{
  Table& table = TheTable();
  table.records.clear();
  table.current.reset();
  table.defaultRecord = TarvelloConnectionParams();
}

CString TarvelloStateText(int state)
{
  switch (state) {
  case 0:
    return velmora::ResourceString(IDS_SITE_STATE_NOT_AVAILABLE);
  case 1:
    return velmora::ResourceString(IDS_SITE_STATE_CONNECTING);
  case 2:
    return velmora::ResourceString(IDS_SITE_STATE_CONNECTED);
  case 4:
    return velmora::ResourceString(IDS_SITE_STATE_DISCONNECTED);
  default:
    return CString();
  }
}

// The numbers differ from the site states: 5 has a text here but none there, and 7 gives an empty
// text.
CString VpnStateText(int state)
{
  switch (state) {
  case 0:
    return velmora::ResourceString(IDS_VPN_STATE_NONE);
  case 1:
    return velmora::ResourceString(IDS_VPN_STATE_CONNECTING);
  case 2:
    return velmora::ResourceString(IDS_VPN_STATE_CONNECTED);
  case 4:
    return velmora::ResourceString(IDS_VPN_STATE_DISCONNECTED);
  case 5:
    return velmora::ResourceString(IDS_VPN_STATE_INVALID);
  case 6:
    return velmora::ResourceString(IDS_VPN_STATE_CANCELLED);
  default:
    return CString();
  }
}
