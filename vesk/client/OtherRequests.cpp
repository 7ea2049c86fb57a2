// The client's smaller services: as-built data and cell updates relayed by the server, the
// IP-proxy table and the camera addresses that depend on it, GPS corrections, bulk data and
// laser scans, edits of the server's lists, query parameters and the site name.
#include "vesk/client/ClientBehavior.h"

#include "vesk/client/ResultCodes.h"

#include "vesk/data/Strings.h"
#include "vesk/protocol/ListItems.h"
#include "vesk/protocol/PositionItems.h"
#include "vesk/protocol/TextItems.h"
#include "vesk/protocol/TransferItems.h"

#include <cstdio>
#include <cstring>

namespace qelv_vesk {

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;
constexpr std::uint64_t kAsBuiltAge = 60000;
constexpr std::uint64_t kGpsAge = 10000;
// Cell updates are kept for no reader of this client; only the latest are held.
constexpr std::size_t kMaxCellUpdates = 4096;
// As-built data and corrections a host never takes out stop at this many entries.
constexpr std::size_t kMaxQueued = 4096;

} // namespace

bool CVeskClientBehavior::IsMachineKind()
{
  Lock guard(m_lock);
  return !(IsAnOfficeClient(m_clientKind) || m_clientKind == L"Plenvar" || m_clientKind == L"iPhone");
}

long CVeskClientBehavior::QueueEdit(CProtoWorkItem* item)
{
  if (!IsConnected()) {
    delete item;
    return 1;
  }
  item->SetDestination(-2)->SetReliable(1);
  return static_cast<long>(Queue(item));
}

long CVeskClientBehavior::GetAsBuiltData(std::uint8_t* buffer, std::uint16_t& length)
{
  if (!buffer || length == 0)
    return result::InvalidArg;
  std::lock_guard<std::mutex> guard(m_asBuiltLock);
  if (m_asBuilt.empty())
    return result::Fail;
  const auto& oldest = m_asBuilt.front().first;
  if (oldest.size() > length) {
    length = static_cast<std::uint16_t>(oldest.size());
    return result::OutOfMemory;
  }
  std::memcpy(buffer, oldest.data(), oldest.size());
  length = static_cast<std::uint16_t>(oldest.size());
  m_asBuilt.pop_front();
  return 0;
}

long CVeskClientBehavior::SetAsBuiltData(const std::uint8_t* bytes, std::uint16_t length)
{
  if (!bytes || length == 0)
    return result::InvalidArg;
  auto* item = new CWIAsBuiltData();
  if (!item->SetData(bytes, length)) {
    delete item;
    return result::InvalidArg;
  }
  item->SetDestination(-2)->SetReliable(1);
  return static_cast<long>(Queue(item));
}

void CVeskClientBehavior::OnAsBuiltData(const CProtoWorkItem& item)
{
  const auto& data = static_cast<const CWIAsBuiltData&>(item);
  if (!data.GetAsBuiltData())
    return;
  const std::uint64_t now = m_settings.clock();
  {
    std::lock_guard<std::mutex> guard(m_asBuiltLock);
    while (!m_asBuilt.empty() &&
           (now - m_asBuilt.front().second >= kAsBuiltAge || m_asBuilt.size() >= kMaxQueued))
      m_asBuilt.pop_front();
    m_asBuilt.emplace_back(
        std::vector<std::uint8_t>(data.GetAsBuiltData(), data.GetAsBuiltData() + data.GetDataLength()), now);
  }
  PostNotification(24, 0, 0);
}

void CVeskClientBehavior::OnAsBuiltCellUpdate(const CProtoWorkItem& item)
{
  {
    std::lock_guard<std::mutex> guard(m_asBuiltLock);
    if (m_cellUpdates.size() >= kMaxCellUpdates)
      m_cellUpdates.pop_front();
    m_cellUpdates.emplace_back(item.GetData(), item.GetData() + item.GetLength());
  }
  m_asBuiltPending = true;
  AsBuiltStep();
}

void CVeskClientBehavior::AsBuiltStep()
{
  const std::uint64_t now = m_settings.clock();
  if (!m_asBuiltPending || now - m_lastAsBuiltNotice < 1000)
    return;
  m_lastAsBuiltNotice = now;
  PostNotification(16, 0, 0);
}

long CVeskClientBehavior::RequestIpProxy(std::uint8_t kind, std::uint32_t address, std::uint16_t port)
{
  if (!IsConnected())
    return 1;
  auto* request = new CWIIpProxyRequest();
  request->SetProtocol(kind);
  request->SetTargetAddress(address);
  request->SetTargetPort(port);
  request->SetDestination(-2)->SetReliable(1);
  QueuePending(request);
  return 0;
}

long CVeskClientBehavior::GetIpProxy(std::uint8_t kind, std::uint32_t address, std::uint16_t port,
                                     std::uint32_t& proxyAddress, std::uint16_t& proxyPort)
{
  Lock guard(m_proxyLock);
  auto it = m_proxies.find({kind, address, port});
  if (it == m_proxies.end())
    return 1;
  proxyAddress = it->second.first;
  proxyPort = it->second.second;
  return 0;
}

void CVeskClientBehavior::OnIpProxy(const CProtoWorkItem& item)
{
  const auto& answer = static_cast<const CWIIpProxyRequest&>(item);
  Lock guard(m_proxyLock);
  const auto key = std::make_tuple(answer.GetProtocol(), answer.GetTargetAddress(), answer.GetTargetPort());
  const auto proxy = std::make_pair(answer.GetProxyAddress(), answer.GetProxyPort());
  auto it = m_proxies.find(key);
  if (it != m_proxies.end() && it->second == proxy)
    return;
  if (it == m_proxies.end() && m_proxies.size() >= kMaxQueued)
    return;
  m_proxies[key] = proxy;
  PostNotification(17, 0, 0);
  Lock lists(m_listMutex);
  for (const auto& [id, entry] : m_working.cameras) {
    const auto& camera = static_cast<const CVeskCamera&>(*entry);
    if (static_cast<std::uint32_t>(camera.GetCameraAddress()) == answer.GetTargetAddress() &&
        camera.GetCameraPort() == answer.GetTargetPort()) {
      PostNotification(20, 0, 0);
      break;
    }
  }
}

void CVeskClientBehavior::ClearIpProxies()
{
  Lock guard(m_proxyLock);
  m_proxies.clear();
}

void CVeskClientBehavior::RefreshCameraAddresses()
{
  if (IsMachineKind() && !m_camerasWanted)
    return;
  std::vector<std::pair<std::uint32_t, std::uint16_t>> wanted;
  {
    Lock guard(m_listMutex);
    for (auto& [id, entry] : m_working.cameras) {
      auto& camera = static_cast<CVeskCamera&>(*entry);
      const CVeskClient* owner =
          camera.GetClientId() ? m_working.clients.Find(camera.GetClientId()) : nullptr;
      if (owner && owner->GetClientAddress() != 0) {
        const auto address = static_cast<std::uint32_t>(owner->GetClientAddress());
        char text[32];
        std::snprintf(text, sizeof(text), "%u.%u.%u.%u:8800", address >> 24, (address >> 16) & 0xFF,
                      (address >> 8) & 0xFF, address & 0xFF);
        camera = CVeskCamera(camera.GetID(), camera.GetName(), camera.GetClientId(), text);
      }
      if (camera.GetCameraAddress() != 0 && camera.GetCameraPort() != 0)
        wanted.emplace_back(static_cast<std::uint32_t>(camera.GetCameraAddress()),
                            static_cast<std::uint16_t>(camera.GetCameraPort()));
    }
  }
  for (const auto& [address, port] : wanted) {
    std::uint32_t proxyAddress = 0;
    std::uint16_t proxyPort = 0;
    if (GetIpProxy(0, address, port, proxyAddress, proxyPort) != 0)
      RequestIpProxy(0, address, port);
  }
}

void CVeskClientBehavior::OnGpsCorrection(const CProtoWorkItem& item)
{
  const auto& correction = static_cast<const CWIGpsCorrection&>(item);
  if (correction.GetDataLength() == 0)
    return;
  const std::uint64_t now = m_settings.clock();
  {
    std::lock_guard<std::mutex> guard(m_gpsLock);
    while (!m_gps.empty() && (now - m_gps.front().arrival >= kGpsAge || m_gps.size() >= kMaxQueued))
      m_gps.pop_front();
    const std::uint8_t* data = correction.GetCorrectionData();
    m_gps.push_back({correction.GetCorrectionType(),
                     std::vector<std::uint8_t>(data, data + correction.GetDataLength()), now});
  }
  PostNotification(18, correction.GetCorrectionType(), 0);
}

long CVeskClientBehavior::GetGpsCorrection(std::uint8_t type, std::vector<std::uint8_t>& bytes)
{
  const std::uint64_t now = m_settings.clock();
  std::lock_guard<std::mutex> guard(m_gpsLock);
  while (!m_gps.empty() && now - m_gps.front().arrival >= kGpsAge)
    m_gps.pop_front();
  for (auto it = m_gps.begin(); it != m_gps.end(); ++it) {
    if (type == 0 || it->type == type) {
      bytes = std::move(it->bytes);
      m_gps.erase(it);
      return 0;
    }
  }
  return 1;
}

long CVeskClientBehavior::SendData(const std::uint8_t* bytes, std::uint32_t length, std::uint64_t value)
{
  if (!IsConnected())
    return result::NotConnected;
  int blocks = 0;
  for (std::uint32_t offset = 0; bytes && offset < length; ++blocks) {
    auto* chunk = new CWIDataTransfer();
    offset += chunk->SetChunk(bytes, length, offset, m_clientId, value);
    chunk->SetDestination(-2)->SetReliable(1);
    const std::uint32_t result = Queue(chunk);
    if (result != 0) {
      std::printf("\ttransfer failed: %d blocks\n", blocks);
      return static_cast<long>(result);
    }
  }
  std::printf("\t%d blocks transferred\n", blocks);
  return 0;
}

long CVeskClientBehavior::SendSimpleLaserScanData(const std::uint8_t* bytes, std::uint16_t length,
                                                  std::uint64_t value, bool reliable)
{
  if (!IsConnected())
    return result::NotConnected;
  if (!bytes || length == 0 || length > CWISimpleLaserScanData::kMaxData)
    return 1;
  auto* scan = new CWISimpleLaserScanData();
  scan->SetClientId(m_clientId);
  scan->SetScanId(value);
  scan->SetData(bytes, length);
  scan->SetDestination(-2)->SetReliable(reliable ? 1 : 0);
  return static_cast<long>(Queue(scan));
}

long CVeskClientBehavior::GenericListAddUpdate(std::uint16_t listId, std::uint32_t id,
                                               const std::wstring& name)
{
  auto* item = new CWIGenericListAddUpdate();
  item->SetListId(listId);
  item->SetItemId(id);
  item->SetName(ToUtf8(name).c_str());
  return QueueEdit(item);
}

long CVeskClientBehavior::GenericListDelete(std::uint16_t listId, std::uint32_t id)
{
  auto* item = new CWIGenericListDelete();
  item->SetListId(listId);
  item->SetItemId(id);
  return QueueEdit(item);
}

long CVeskClientBehavior::MaterialFactorAddUpdate(std::uint32_t id, float bulkingFactor, float productionRate)
{
  auto* item = new CWIMaterialFactorListAddUpdate();
  item->SetId(id);
  item->SetBulkingFactor(bulkingFactor);
  item->SetProductionRate(productionRate);
  return QueueEdit(item);
}

long CVeskClientBehavior::MaterialFactorDelete(std::uint32_t id)
{
  auto* item = new CWIMaterialFactorListDelete();
  item->SetId(id);
  return QueueEdit(item);
}

long CVeskClientBehavior::MachineSubTypeAddUpdate(const std::wstring& description, std::uint32_t id,
                                                  float rate, std::uint16_t unitId)
{
  auto* item = new CWIMachineSubTypeListAddUpdate();
  item->SetDescription(ToUtf8(description).c_str());
  item->SetId(id);
  item->SetCapacityRate(rate);
  item->SetCapacityRateUnitId(unitId);
  return QueueEdit(item);
}

void CVeskClientBehavior::OnDataTransferComplete(const CProtoWorkItem& item)
{
  const auto& complete = static_cast<const CWIDataTransferComplete&>(item);
  PostNotification(31, complete.GetTransferNumber(), complete.GetStatus());
}

void CVeskClientBehavior::OnQueryParameters(const CProtoWorkItem& item)
{
  const auto& query = static_cast<const CWIQueryParameters&>(item);
  std::string token;
  std::uint8_t guid[16];
  if (query.GetAccessToken(guid)) {
    char text[40];
    std::snprintf(text, sizeof(text), "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                  guid[0], guid[1], guid[2], guid[3], guid[4], guid[5], guid[6], guid[7], guid[8], guid[9],
                  guid[10], guid[11], guid[12], guid[13], guid[14], guid[15]);
    token = text;
  }
  {
    Lock guard(m_lock);
    m_queryDatabase = Utf8ToString(query.GetDatabaseName());
    m_querySiteId = query.GetSiteId();
    m_apiToken = token;
  }
  PostNotification(36, query.GetSiteId(), 0);
}

void CVeskClientBehavior::OnSiteName(const CProtoWorkItem& item)
{
  const auto& name = static_cast<const CWISiteName&>(item);
  Lock guard(m_lock);
  m_siteName = Utf8ToString(name.GetName());
}

std::uint16_t CVeskClientBehavior::GetQuerySiteId()
{
  Lock guard(m_lock);
  return m_querySiteId;
}

std::wstring CVeskClientBehavior::GetQueryDatabase()
{
  Lock guard(m_lock);
  return m_queryDatabase;
}

std::string CVeskClientBehavior::GetApiToken()
{
  Lock guard(m_lock);
  return m_apiToken;
}

void CVeskClientBehavior::ClearRequestState()
{
  m_asBuiltPending = false;
  {
    std::lock_guard<std::mutex> guard(m_asBuiltLock);
    m_cellUpdates.clear();
  }
  Lock guard(m_lock);
  m_queryDatabase.clear();
  m_querySiteId = 0;
  m_apiToken.clear();
}

} // namespace qelv_vesk
