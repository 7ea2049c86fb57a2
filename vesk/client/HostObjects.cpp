// Host objects: the client's own machine configuration sent in blocks and announced, the
// others' fetched when their announcement differs from what is held, kept with their client
// entries and cached in the site folder as "<client id>.mx3".
#include "vesk/client/ClientBehavior.h"

#include "platform/base/AtomicFile.h"
#include "platform/base/File.h"
#include "vesk/client/Digest.h"
#include "vesk/client/ListFiles.h"
#include "vesk/protocol/ListItems.h"
#include "vesk/protocol/TransferItems.h"

#include <Poco/Logger.h>

#include <cstring>
#include <string_view>

namespace qelv_vesk {

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

bool SameDigest(const std::uint8_t a[16], const std::uint8_t b[16])
{
  return std::memcmp(a, b, 16) == 0;
}

} // namespace

// FetchHostObjectsStep, ValidateHeldHostObject and PublishLists have to agree on this name, or the
// files of clients that have gone would stay behind.
std::wstring CVeskClientBehavior::CachePath(const std::wstring& siteFolder, std::uint32_t clientId)
{
  return siteFolder + L"/" + std::to_wstring(clientId) + L".mx3";
}

bool CVeskClientBehavior::OwnHostObjectPending()
{
  std::lock_guard<std::mutex> guard(m_hostObjectLock);
  return m_hostObjectPending;
}

// Advances the upload of the own host object by one state per call: 0 copies it, 2 sends the
// blocks, 4 announces it, 5 waits for the delivery report, 6 finishes, 3 ends a failed attempt.
// The announcement follows the blocks, so that it names an object already sent. Except when memory
// runs out, m_hostObjectPending stays set until state 6, so a failed attempt is repeated from
// state 0.
void CVeskClientBehavior::PublishOwnHostObjectStep()
{
  switch (m_publishState) {
  case 0: {
    std::lock_guard<std::mutex> guard(m_hostObjectLock);
    if (!m_hostObjectPending)
      return;
    try {
      // Bytes and digest are copied under one lock and the upload works from the copies, so a host
      // object set meanwhile cannot mix into it.
      m_hostSendBuffer = m_hostObject;
    } catch (const std::bad_alloc&) {
      // Without memory for the copy the object is dropped, or the next ticks would try the same
      // allocation again.
      m_hostObjectPending = false;
      m_hostObject.clear();
      return;
    }
    std::memcpy(m_publishMd5, m_hostObjectMd5, 16);
    StartWindow();
    m_confirmed = 0;
    m_publishState = 2;
    break;
  }
  case 2:
    WindowStep(m_hostSendBuffer, m_publishMd5);
    if (m_window == WindowState::Failed)
      m_publishState = 3;
    else if (m_window == WindowState::Complete)
      m_publishState = 4;
    break;
  case 4: {
    auto* info = new CWIHostObjectInfo();
    info->SetClientId(m_clientId);
    info->SetSize(static_cast<std::uint32_t>(m_hostSendBuffer.size()));
    info->SetDigest(m_publishMd5);
    info->SetDestination(-2)->SetReliable(1);
    // Cleared before Queue, so that the result of an earlier announcement is not taken for this
    // one's.
    m_publishReport = 0;
    m_publishState = Queue(info) == 0 ? 5 : 3;
    break;
  }
  case 5:
    if (m_publishReport != 0)
      m_publishState = m_publishReport == 1 ? 6 : 3;
    break;
  case 6: {
    std::lock_guard<std::mutex> guard(m_hostObjectLock);
    // A host object set again while this one went out stays pending.
    if (SameDigest(m_hostObjectMd5, m_publishMd5))
      m_hostObjectPending = false;
    m_window = WindowState::Idle;
    m_publishState = 0;
    break;
  }
  default: // 3, failed: the next tick starts again
    m_window = WindowState::Idle;
    m_publishState = 0;
    break;
  }
}

void CVeskClientBehavior::OnHostObjectInfoReport(const CProtoWorkItem& item)
{
  const auto* reported = dynamic_cast<const CWIHostObjectInfo*>(&item);
  if (!reported)
    return;
  const auto& info = *reported;
  std::uint8_t md5[16];
  info.GetDigest(md5);
  // OnHostObjectInfoRequest queues items of the same type, so the type does not identify the
  // announcement; size and digest must match what was sent.
  if (m_publishState == 5 && info.GetSize() == m_hostSendBuffer.size() && SameDigest(md5, m_publishMd5))
    m_publishReport = item.GetStatus() == WorkItem_Delivered ? 1 : 2;
}

void CVeskClientBehavior::OnHostObjectInfoRequest()
{
  auto* info = new CWIHostObjectInfo();
  info->SetClientId(m_clientId);
  {
    std::lock_guard<std::mutex> guard(m_hostObjectLock);
    info->SetSize(static_cast<std::uint32_t>(m_hostObject.size()));
    info->SetDigest(m_hostObjectMd5);
  }
  info->SetDestination(-2)->SetReliable(1);
  Queue(info);
}

void CVeskClientBehavior::OnHostObjectInfo(const CProtoWorkItem& item)
{
  const auto& info = static_cast<const CWIHostObjectInfo&>(item);
  // For size 0 the digest stays all zeros whatever was sent, so that two empty announcements
  // compare equal below.
  std::uint8_t md5[16] = {};
  if (info.GetSize() != 0)
    info.GetDigest(md5);
  Lock guard(m_listMutex);
  CVeskClient* client = m_working.clients.Find(info.GetClientId());
  if (!client) {
    // Kept until the client list names the client: the server does not announce it again.
    auto at = m_unlistedAnnouncements.find(info.GetClientId());
    if (at == m_unlistedAnnouncements.end()) {
      // The limit applies to new ids; an id already kept takes its latest announcement even when
      // the map is full.
      if (m_unlistedAnnouncements.size() >= kMaxUnlistedAnnouncements)
        return;
      at = m_unlistedAnnouncements.try_emplace(info.GetClientId()).first;
    }
    at->second.size = info.GetSize();
    std::memcpy(at->second.md5, md5, 16);
    return;
  }
  if (client->announcedHostObjectSize == info.GetSize() && SameDigest(client->announcedHostObjectDigest, md5))
    return;
  client->announcedHostObjectSize = info.GetSize();
  std::memcpy(client->announcedHostObjectDigest, md5, 16);
  m_hostObjectsToCheck = true;
}

// The caller holds m_listMutex and passes the entry inside the working list, not a copy: the kept
// announcement is erased here and would otherwise be lost.
void CVeskClientBehavior::TakeUnlistedAnnouncement(CVeskClient& client)
{
  const auto at = m_unlistedAnnouncements.find(client.GetID());
  if (at == m_unlistedAnnouncements.end())
    return;
  client.announcedHostObjectSize = at->second.size;
  std::memcpy(client.announcedHostObjectDigest, at->second.md5, 16);
  m_unlistedAnnouncements.erase(at);
  m_hostObjectsToCheck = true;
}

// Finds the first client whose announced object differs from the held one and sets it up for
// fetching. Clients that announce size 0 are settled on the way without a transfer. With 5000
// bytes announced and 0 held the state goes to 2; once the object is stored, sizes and digests
// agree and the next scan passes on to another client. When none is left, state 7 ends the round.
void CVeskClientBehavior::ScanHostObjects()
{
  const std::wstring folder = GetSitePath();
  bool chosen = false;
  {
    Lock guard(m_listMutex);
    for (auto& [id, entry] : m_working.clients) {
      auto& client = static_cast<CVeskClient&>(*entry);
      if (id == m_clientId || client.addressText.empty() || client.announcedHostObjectSize == 0xFFFFFFFFu)
        continue;
      if (client.announcedHostObjectSize == client.heldHostObjectSize &&
          SameDigest(client.announcedHostObjectDigest, client.heldHostObjectDigest))
        continue;
      if (client.announcedHostObjectSize > m_settings.maxReceiveSize)
        continue; // never fetched: a peer's size alone must not make the client allocate it
      if (client.announcedHostObjectSize != 0) {
        // Copied, because the client's announcement may change as soon as the lock is released.
        m_fetchId = id;
        m_fetchSize = client.announcedHostObjectSize;
        std::memcpy(m_fetchMd5, client.announcedHostObjectDigest, 16);
        chosen = true;
        break;
      }
      std::memcpy(client.heldHostObjectDigest, client.announcedHostObjectDigest, 16);
      client.heldHostObjectSize = 0;
      client.heldHostObject.clear();
      if (!folder.empty())
        DeleteFileW(CachePath(folder, id).c_str());
      m_newHostObjects.insert(id);
    }
  }
  if (chosen) {
    m_fetchState = 2;
  } else {
    m_hostObjectsToCheck = false;
    m_fetchState = 7;
  }
}

// Moves the verified bytes into the client entry, writes the cache file and marks the id for
// PublishLists. Going back to state 1 makes the next scan look for further differences.
void CVeskClientBehavior::StoreFetchedHostObject()
{
  const std::wstring folder = GetSitePath();
  {
    Lock guard(m_listMutex);
    CVeskClient* client = m_working.clients.Find(m_fetchId);
    // The client may have left the list while its object was being received.
    if (!client) {
      m_fetchState = 6;
      return;
    }
    client->heldHostObject = std::move(m_receiveBuffer);
    client->heldHostObjectSize = m_fetchSize;
    std::memcpy(client->heldHostObjectDigest, m_fetchMd5, 16);
    if (!folder.empty()) {
      const std::wstring path = CachePath(folder, m_fetchId);
      const auto& bytes = client->heldHostObject;
      // If the write fails, the file under this name goes too, so that no older object stays
      // cached; the bytes in memory remain in use.
      if (!platform::WriteFileAtomically(
              path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
        DeleteFileW(path.c_str());
    }
    m_newHostObjects.insert(m_fetchId);
  }
  m_receiveBuffer.clear();
  SaveList(listid::Clients);
  m_receiveState = 0;
  m_fetchState = 1;
}

// Runs one step of the fetch per call: scan, request, wait for the report, receive, verify and
// store. A failed transfer passes through state 6, which leaves the held size and digest as they
// were, so the scan in state 1 finds the difference again.
void CVeskClientBehavior::FetchHostObjectsStep()
{
  switch (m_fetchState) {
  case 0:
    if (m_hostObjectsToCheck)
      m_fetchState = 1;
    break;
  case 1:
    ScanHostObjects();
    break;
  case 2: {
    auto* request = new CWIHostObjectRequest();
    request->SetClientId(m_fetchId);
    request->SetSize(m_fetchSize);
    request->SetDigest(m_fetchMd5);
    request->SetDestination(-2)->SetReliable(1);
    m_fetchReport = 0;
    // If the request cannot be queued, state 0 starts over, as m_hostObjectsToCheck is still set.
    m_fetchState = Queue(request) == 0 ? 3 : 0;
    break;
  }
  case 3:
    if (m_fetchReport == 1) {
      PrepareReceive(m_fetchSize, m_fetchMd5, m_fetchId);
      m_fetchState = 4;
    } else if (m_fetchReport == 2) {
      m_fetchState = 6;
    }
    break;
  case 4:
    ReceiveStep();
    if (m_receiveState == 0 || m_receiveState == 7)
      m_fetchState = 6;
    else if (m_receiveState == 6)
      m_fetchState = 5;
    break;
  case 5: {
    std::uint8_t md5[16];
    if (!Md5Digest(m_receiveBuffer.data(), m_receiveBuffer.size(), md5) || !SameDigest(md5, m_fetchMd5))
      m_fetchState = 6;
    else
      StoreFetchedHostObject();
    break;
  }
  case 6:
    m_receiveBuffer.clear();
    m_receiveBuffer.shrink_to_fit();
    m_receiveState = 0;
    m_fetchState = 1;
    break;
  default: // 7
    m_fetchState = 0;
    break;
  }
}

void CVeskClientBehavior::OnHostObjectRequestReport(const CProtoWorkItem& item)
{
  const auto* reported = dynamic_cast<const CWIHostObjectRequest*>(&item);
  if (!reported) {
    m_fetchState = m_fetchState == 3 ? 6 : m_fetchState;
    return;
  }
  const auto& request = *reported;
  std::uint8_t md5[16];
  request.GetDigest(md5);
  const bool ours = m_fetchState == 3 && request.GetClientId() == m_fetchId &&
                    request.GetSize() == m_fetchSize && SameDigest(md5, m_fetchMd5);
  if (!ours) {
    m_fetchState = 6;
    return;
  }
  // Just noted here; FetchHostObjectsStep acts on it at its next call, 1 preparing the reception
  // and 2 dropping the attempt.
  m_fetchReport = item.GetStatus() == WorkItem_Delivered ? 1 : 2;
}

// Brings the size and digest of an entry read from the list file in line with its cache file. The
// claim to hold the object is withdrawn first and restored once the file proves to have that size
// and digest, so a return in between leaves size 0 and the object counts as missing.
void CVeskClientBehavior::ValidateHeldHostObject(CVeskClient& client, const std::wstring& siteFolder)
{
  const std::wstring path = siteFolder.empty() ? std::wstring() : CachePath(siteFolder, client.GetID());
  if (client.heldHostObjectSize == 0) {
    client.heldHostObject.clear();
    if (!path.empty())
      DeleteFileW(path.c_str());
    return;
  }
  if (!client.heldHostObject.empty())
    return;
  const std::uint32_t size = client.heldHostObjectSize;
  std::uint8_t md5[16];
  std::memcpy(md5, client.heldHostObjectDigest, 16);
  client.heldHostObjectSize = 0;
  std::memset(client.heldHostObjectDigest, 0, 16);
  if (path.empty())
    return;
  std::vector<std::uint8_t> bytes;
  if (!listfile::ReadFileBytes(path, bytes, size) || bytes.size() != size)
    return; // missing or of another size: fetched again at the next check
  std::uint8_t read[16];
  if (Md5Digest(bytes.data(), bytes.size(), read) && SameDigest(read, md5)) {
    client.heldHostObjectSize = size;
    std::memcpy(client.heldHostObjectDigest, md5, 16);
    client.heldHostObject = std::move(bytes);
    return;
  }
  DeleteFileW(path.c_str());
}

} // namespace qelv_vesk
