// The site client's files: the list files of the site folder, the active site of the data
// folder and the session records, written whole through the atomic write routine under the
// machine-wide list-save mutex and read back only when version, checksum and count hold.
#include "vesk/client/ClientBehavior.h"

#include "platform/base/AtomicFile.h"
#include "platform/base/File.h"
#include "platform/base/Handle.h"
#include "platform/base/Sync.h"
#include "vesk/client/ListFiles.h"
#include "vesk/data/Strings.h"
#include "vesk/protocol/ListItems.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace qelv_vesk {

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;
using listfile::Reader;
using listfile::Writer;

constexpr std::uint32_t kMaxListFile = 64u * 1024u * 1024u;

// A list's file: its version and count, then each element through `write`. When an element does
// not fit its record, the file holds what came before it under a zero checksum, as a write that
// stops part-way leaves it: the next load refuses it instead of bringing back the list of an
// earlier save, which the server has changed since.
template <class List, class Write>
std::string FrameList(const List& list, std::uint16_t fileVersion, Write write)
{
  Writer w;
  w.U32(list.GetVersion()).U32(list.size());
  for (const auto& [id, element] : list)
    write(w, *element);
  std::string file = w.Framed(fileVersion);
  if (!w.Ok())
    std::fill(file.begin() + 2, file.begin() + 6, '\0');
  return file;
}

// Reads a list's file into `target` when the target is empty and the file is whole; `take`
// reads one record and adds it to the fresh list.
template <class List, class Take>
void LoadList(const std::wstring& path, std::uint16_t fileVersion, List& target, Take take)
{
  if (target.size() != 0)
    return;
  std::vector<std::uint8_t> file;
  Reader body(nullptr, 0);
  if (!listfile::ReadFileBytes(path, file, kMaxListFile) || !Reader::Unframe(file, fileVersion, body))
    return;
  List fresh;
  fresh.SetVersion(body.U32());
  const std::uint32_t count = body.U32();
  if (!body.Ok() || count == 0)
    return;
  for (std::uint32_t i = 0; i < count; ++i)
    if (!take(body, fresh))
      return;
  target.Assign(fresh);
}

// A record writer of one element class for the lists' common element base.
template <class Element, class Write> auto Typed(Write write)
{
  return
      [write](Writer& out, const CVeskCollectionElement& e) { write(out, static_cast<const Element&>(e)); };
}

template <class Entry> auto TakeNamed()
{
  return [](Reader& r, auto& list) {
    std::uint32_t id = 0;
    std::wstring name;
    if (!listfile::ReadNamed(r, id, name))
      return false;
    const Entry entry(id, name);
    list.AddUpdate(&entry);
    return true;
  };
}

template <class Read> auto TakeTyped(Read read)
{
  return [read](Reader& r, auto& list) {
    const auto element = read(r);
    if (!r.Ok())
      return false;
    list.AddUpdate(element);
    return true;
  };
}

} // namespace

std::wstring CVeskClientBehavior::SitePath(const wchar_t* name)
{
  Lock guard(m_lock);
  return m_siteFolder.empty() ? std::wstring() : m_siteFolder + L"/" + name;
}

bool CVeskClientBehavior::SaveFile(const std::wstring& path, const std::string& bytes)
{
  if (path.empty() || bytes.empty())
    return false;
  std::lock_guard<std::mutex> guard(m_saveMutexLock);
  if (!m_saveMutex)
    m_saveMutex = CreateMutexW(nullptr, FALSE, L"Global\\VeskListSaveMutex");
  if (!m_saveMutex)
    return false;
  const DWORD wait = WaitForSingleObject(m_saveMutex, 500);
  if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED)
    return false;
  const bool saved = platform::WriteFileAtomically(path, std::string_view(bytes));
  ReleaseMutex(m_saveMutex);
  return saved;
}

void CVeskClientBehavior::SaveList(std::uint16_t listId)
{
  std::string bytes;
  const wchar_t* name = nullptr;
  {
    Lock guard(m_listMutex);
    const SiteLists& w = m_working;
    auto named = [](Writer& out, const CVeskCollectionElement& e) { listfile::WriteNamed(out, e); };
    switch (listId) {
    case listid::Clients:
      name = L"Client.dat";
      bytes = FrameList(w.clients, listfile::kClientVersion, Typed<CVeskClient>(listfile::WriteClient));
      break;
    case listid::Machines:
      name = L"Machine.dat";
      bytes = FrameList(w.machines, listfile::kListVersion, Typed<CVeskMachine>(listfile::WriteMachine));
      break;
    case listid::Activities:
      name = L"Activity.dat", bytes = FrameList(w.activities, listfile::kListVersion, named);
      break;
    case listid::Delays:
      name = L"Delay.dat", bytes = FrameList(w.delays, listfile::kListVersion, named);
      break;
    case listid::Operators:
      name = L"Operator.dat", bytes = FrameList(w.operators, listfile::kListVersion, named);
      break;
    case listid::Materials:
      name = L"Material.dat", bytes = FrameList(w.materials, listfile::kListVersion, named);
      break;
    case listid::Tasks:
      name = L"Task.dat", bytes = FrameList(w.tasks, listfile::kListVersion, named);
      break;
    case listid::Cameras:
      name = L"Camera.dat";
      bytes = FrameList(w.cameras, listfile::kListVersion, Typed<CVeskCamera>(listfile::WriteCamera));
      break;
    case listid::MaterialFactors:
      name = L"MaterialFactor.dat";
      bytes = FrameList(w.materialFactors, listfile::kListVersion,
                        Typed<CVeskMaterialFactor>(listfile::WriteMaterialFactor));
      break;
    case listid::MachineSubTypes:
      name = L"MachineSubType.dat";
      bytes = FrameList(w.subTypes, listfile::kListVersion,
                        Typed<CVeskMachineSubType>(listfile::WriteMachineSubType));
      break;
    default:
      return;
    }
  }
  SaveFile(SitePath(name), bytes);
}

void CVeskClientBehavior::LoadAllLists()
{
  std::wstring folder;
  {
    Lock session(m_lock);
    folder = m_siteFolder;
  }
  if (folder.empty())
    return;
  auto at = [&](const wchar_t* name) { return folder + L"/" + name; };
  Lock guard(m_listMutex);
  LoadActiveState(folder);
  SiteLists& w = m_working;
  LoadList(at(L"Client.dat"), listfile::kClientVersion, w.clients, [&](Reader& r, auto& list) {
    CVeskClient client = listfile::ReadClient(r);
    if (!r.Ok())
      return false;
    ValidateHeldHostObject(client, folder);
    list.AddUpdateWithProjectSettings(client);
    return true;
  });
  LoadActiveTask(folder);
  if (IsConnected() && !m_siteAuthenticated)
    return;
  LoadList(at(L"Machine.dat"), listfile::kListVersion, w.machines, TakeTyped(listfile::ReadMachine));
  LoadList(at(L"Activity.dat"), listfile::kListVersion, w.activities, TakeNamed<CVeskActivity>());
  LoadList(at(L"Delay.dat"), listfile::kListVersion, w.delays, TakeNamed<CVeskDelay>());
  LoadList(at(L"Operator.dat"), listfile::kListVersion, w.operators, TakeNamed<CVeskOperator>());
  LoadList(at(L"Material.dat"), listfile::kListVersion, w.materials, TakeNamed<CVeskMaterial>());
  LoadList(at(L"Camera.dat"), listfile::kListVersion, w.cameras, TakeTyped(listfile::ReadCamera));
  LoadList(at(L"MaterialFactor.dat"), listfile::kListVersion, w.materialFactors,
           TakeTyped(listfile::ReadMaterialFactor));
  LoadList(at(L"MachineSubType.dat"), listfile::kListVersion, w.subTypes,
           TakeTyped(listfile::ReadMachineSubType));
  LoadList(at(L"Task.dat"), listfile::kListVersion, w.tasks, TakeNamed<CVeskTask>());
}

void CVeskClientBehavior::SaveActiveSite()
{
  std::wstring path;
  Writer w;
  {
    Lock guard(m_lock);
    if (m_dataFolder.empty())
      return;
    path = m_dataFolder + L"/ActiveSite.dat";
    w.Bytes(&m_siteId, sizeof(m_siteId));
  }
  SaveFile(path, w.Framed(listfile::kActiveSiteVersion));
}

bool CVeskClientBehavior::LoadActiveSite(VeskGuid_t& site)
{
  std::wstring path;
  {
    Lock guard(m_lock);
    if (m_dataFolder.empty())
      return false;
    path = m_dataFolder + L"/ActiveSite.dat";
  }
  std::vector<std::uint8_t> file;
  Reader body(nullptr, 0);
  if (!listfile::ReadFileBytes(path, file, 4096) ||
      !Reader::Unframe(file, listfile::kActiveSiteVersion, body))
    return false;
  VeskGuid_t read{};
  body.Bytes(&read, sizeof(read));
  if (!body.Ok())
    return false;
  site = read;
  return true;
}

void CVeskClientBehavior::SaveActiveState()
{
  Writer w;
  w.U16(m_serverVersion).U32(m_clientId).U32(static_cast<std::uint32_t>(m_role.load())).U16(m_dataLoggerActive ? 1 : 0);
  SaveFile(SitePath(L"ActiveState.dat"), w.Framed(listfile::kActiveStateVersion));
}

void CVeskClientBehavior::LoadActiveState(const std::wstring& siteFolder)
{
  std::vector<std::uint8_t> file;
  Reader body(nullptr, 0);
  if (!listfile::ReadFileBytes(siteFolder + L"/ActiveState.dat", file, 4096) ||
      !Reader::Unframe(file, listfile::kActiveStateVersion, body))
    return;
  const std::uint16_t version = body.U16();
  const std::uint32_t clientId = body.U32();
  const std::uint32_t role = body.U32();
  const std::uint16_t tunnel = body.U16();
  if (!body.Ok())
    return;
  m_dataLoggerActive = tunnel == 1;
  m_serverVersion = version;
  m_clientId = clientId;
  m_role = role <= 2 ? static_cast<int>(role) : 0;
}

void CVeskClientBehavior::SaveActiveTask()
{
  const std::wstring path = SitePath(L"ActiveTask.dat");
  if (path.empty())
    return;
  Writer w;
  {
    Lock guard(m_listMutex);
    const std::uint32_t id = m_activeTask;
    const auto it = m_taskDetails.find(id);
    // An active task whose details are not stored has nothing to keep yet.
    if (id != 0 && it == m_taskDetails.end())
      return;
    listfile::WriteActiveTask(w, id, id != 0 ? &it->second : nullptr);
  }
  if (w.Ok())
    SaveFile(path, w.Framed(listfile::kActiveTaskVersion));
}

void CVeskClientBehavior::LoadActiveTask(const std::wstring& siteFolder)
{
  std::vector<std::uint8_t> file;
  Reader body(nullptr, 0);
  if (!listfile::ReadFileBytes(siteFolder + L"/ActiveTask.dat", file, kMaxListFile) ||
      !Reader::Unframe(file, listfile::kActiveTaskVersion, body))
    return;
  std::uint32_t id = 0;
  CVeskTaskDetail detail;
  if (!listfile::ReadActiveTask(body, id, detail) || id == 0)
    return;
  Lock guard(m_listMutex);
  // Details the client already holds are newer than the file's.
  if (m_taskDetails.count(id))
    return;
  m_taskDetails[id] = detail;
  m_activeTask = id;
}

void CVeskClientBehavior::SaveConnectList()
{
  const std::wstring path = SitePath(L"Connect.dat");
  if (path.empty())
    return;
  std::vector<std::wstring> addresses;
  {
    Lock guard(m_lock);
    addresses = m_addresses;
  }
  Writer w;
  for (const std::wstring& address : addresses)
    w.Str(address, 128);
  // The save replaces the earlier list whole, so a save that fails keeps it; only a list that is
  // empty or cannot be written leaves no file.
  if (addresses.empty() || !w.Ok()) {
    DeleteFileW(path.c_str());
    return;
  }
  const std::string framed = w.Framed(0);
  SaveFile(path, framed.substr(6)); // "Connect.dat" has no frame
}

void CVeskClientBehavior::LoadSiteOnConnect()
{
  VeskGuid_t site{};
  {
    Lock guard(m_lock);
    if (m_dataFolder.empty())
      return;
  }
  const bool known = LoadActiveSite(site);
  const VeskGuid_t zero{};
  if (known && std::memcmp(&site, &zero, sizeof(site)) != 0) {
    SetSiteFolder(site, false);
    Lock guard(m_lock);
    m_siteId = site;
  }
  ClearAllLists();
  LoadAllLists();
  PublishLists(true);
}

} // namespace qelv_vesk
