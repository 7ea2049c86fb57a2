#include "vesk/client/ClientBehavior.h"

#include "vesk/client/ResultCodes.h"

#include "platform/base/File.h"
#include "platform/base/Handle.h"
#include "platform/base/Path.h"
#include "vesk/client/Digest.h"
#include "vesk/data/Strings.h"
#include "vesk/protocol/ConnectionItems.h"
#include "vesk/protocol/ListItems.h"
#include "vesk/protocol/PositionItems.h"
#include "vesk/protocol/ProtocolEngine.h"
#include "vesk/protocol/TextItems.h"
#include "vesk/protocol/TransferItems.h"
#include "vesk/protocol/VeskResult.h"

#include <Poco/Logger.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace qelv_vesk {

namespace {

void MakeFolder(const std::wstring& path)
{
  CreateDirectoryW(path.c_str(), nullptr); // an existing folder is kept; failures are not reported
}

// The data log's record of a work item: 0x00, 0x04, type, length (16-bit big-endian each),
// then the item's bytes.
std::vector<std::uint8_t> DataLogPayload(std::uint16_t type, const std::vector<std::uint8_t>& bytes)
{
  std::vector<std::uint8_t> out = {0x00,
                                   0x04,
                                   static_cast<std::uint8_t>(type >> 8),
                                   static_cast<std::uint8_t>(type),
                                   static_cast<std::uint8_t>(bytes.size() >> 8),
                                   static_cast<std::uint8_t>(bytes.size())};
  out.insert(out.end(), bytes.begin(), bytes.end());
  return out;
}

} // namespace

std::uint64_t UtcMilliseconds()
{
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

void CVeskClientBehavior::SiteLists::Clear()
{
  auto clear = [](auto& list) {
    list.DeleteAll();
    list.SetVersion(0);
    list.SetServerVersion(0);
  };
  clear(clients), clear(machines), clear(subTypes), clear(activities), clear(delays);
  clear(operators), clear(materials), clear(cameras), clear(tasks), clear(materialFactors);
}

CVeskClientBehavior::CVeskClientBehavior(VeskClientSettings settings)
    : m_settings(std::move(settings)), m_dataLog([&] {
        DataLogEnvironment env = DataLogEnvironment::System();
        env.utcNowMillis = m_settings.utcNow;
        return env;
      }())
{
  m_lastCountReport = m_settings.clock();
}

CVeskClientBehavior::~CVeskClientBehavior()
{
  {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    StopDataLogger();
  }
  if (m_saveMutex)
    CloseHandle(m_saveMutex);
  std::lock_guard<std::recursive_mutex> guard(m_queueLock);
  for (auto& [id, record] : m_queue)
    DeleteFileW(platform::PathFromUtf8(record.stagedPath).c_str());
}

void CVeskClientBehavior::SetEngine(CProtocolEngine* engine)
{
  m_engine = engine;
}

bool CVeskClientBehavior::IsEngineThread() const
{
  return m_engineThread.load() == std::this_thread::get_id();
}

std::uint32_t CVeskClientBehavior::Queue(CProtoWorkItem* item)
{
  std::unique_ptr<CProtoWorkItem> owned(item);
  if (!m_engine)
    return VESK_E_NO_PEER;
  const std::uint32_t result = m_engine->QueueWorkItem(item);
  if (result == 0)
    owned.release();
  return result;
}

void CVeskClientBehavior::QueuePending(CProtoWorkItem* item)
{
  std::lock_guard<std::mutex> guard(m_pendingLock);
  m_pending.emplace_back(item);
}

void CVeskClientBehavior::FlushPending()
{
  std::deque<std::unique_ptr<CProtoWorkItem>> items;
  {
    std::lock_guard<std::mutex> guard(m_pendingLock);
    items.swap(m_pending);
  }
  for (auto& item : items)
    if (IsConnected())
      Queue(item.release());
}

void CVeskClientBehavior::PostNotification(int index, std::uintptr_t wParam, std::intptr_t lParam)
{
  const VeskNotificationRecord record{index, wParam, lParam};
  Notify(&record);
  m_windows.Post(index, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam));
}

std::wstring CVeskClientBehavior::GetSiteName()
{
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return IsConnected() ? m_siteName : std::wstring();
}

std::wstring CVeskClientBehavior::GetSitePath()
{
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_siteFolder;
}

std::wstring CVeskClientBehavior::GetDataPath()
{
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_dataFolder;
}

void CVeskClientBehavior::SetOrvanPath(const std::wstring& root)
{
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_root = root;
  if (root.empty()) {
    m_dataFolder.clear();
    m_dataLoggerFolder.clear();
    return;
  }
  m_dataFolder = root + L"/Tarvello";
  MakeFolder(m_dataFolder);
  MakeFolder(m_dataFolder + L"/DataLog");
  m_dataLog.SetFolder(m_dataFolder + L"/DataLog");
  m_dataLoggerFolder = m_dataFolder + L"/DataLogger";
  MakeFolder(m_dataLoggerFolder);
}

void CVeskClientBehavior::ConnectToServer(const std::wstring& clientUnique, const std::wstring& clientKind,
                                          const VeskConnectParams& params)
{
  bool load = false;
  {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // The data logger's tunnel idles until the next server's version item connects it again.
    IdleDataLoggerTunnel();
    load = Configure(clientUnique, clientKind, params);
    m_dataLog.OpenLog(clientKind, params.clientName, clientUnique);
  }
  // The lists the client last knew, read without the behaviour's lock (the list mutex comes
  // first wherever both are held). The connection is asked for only once they are in: a server
  // that answered first would have its site replaced by the stored one, whose folder would
  // then take the new site's lists.
  if (load) {
    LoadSiteOnConnect();
    int configuring = VeskState_Configuring;
    m_state.compare_exchange_strong(configuring, VeskState_ReadyToConnect);
  }
  // With the stored flag set the data logger runs from here on and keeps what is posted until
  // the version item connects its tunnel.
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (m_dataLoggerActive && !m_dataLoggerActor)
    StartDataLogger(DataLoggerContext());
}

bool CVeskClientBehavior::Configure(const std::wstring& clientUnique, const std::wstring& clientKind,
                                    const VeskConnectParams& params)
{
  const int state = m_state;
  bool load = false;
  if (state == VeskState_Idle || state == VeskState_Disconnecting) {
    m_state = VeskState_Configuring;
    ++m_configured;
    m_addresses = params.addresses;
    m_clientKind = clientKind;
    m_requestedName = params.clientName;
    m_clientUnique = clientUnique;
    m_jobsite = params.jobsite;
    if (!params.clientName.empty()) {
      // Configuring until the stored site is loaded (ConnectToServer moves it on).
      load = true;
      m_activeName = params.clientName;
    } else {
      m_state = VeskState_Idle;
    }
  }
  return load;
}

void CVeskClientBehavior::Disconnect()
{
  if (!m_enabled)
    return;
  bool wasConnected = false;
  {
    // Under the lock that the reply's takeover checks and sets its state under, so a reply is
    // either taken before (and this disconnects its session) or refused.
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    wasConnected = IsConnected();
    m_clientKind.clear();
    m_activeName.clear();
    m_clientUnique.clear();
    m_state = VeskState_Disconnecting;
  }
  if (wasConnected) {
    auto* item = new CWIDisconnect();
    item->SetDestination(-2)->SetReliable(0);
    Queue(item);
    PostNotification(2, 0, 0);
  }
}

void CVeskClientBehavior::OnTick()
{
  m_engineThread = std::this_thread::get_id();
  if (m_reply.pending)
    ApplyConnectResponse();
  FlushPending();
  PublishAssignmentHistories();
  AsBuiltStep();
  switch (m_state.load()) {
  case VeskState_Idle: {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_activeName.empty())
      m_state = VeskState_ReadyToConnect;
    break;
  }
  case VeskState_ReadyToConnect:
    TickConnectRequest();
    break;
  case VeskState_Connected:
    TickActivity();
    PublishLists();
    DataLogUpload();
    break;
  case VeskState_Disconnecting: {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    IdleDataLoggerTunnel();
  }
    ResetSession();
    m_generic.DeleteAll();
    {
      // A connection configured meanwhile keeps its state.
      int disconnecting = VeskState_Disconnecting;
      m_state.compare_exchange_strong(disconnecting, VeskState_Idle);
    }
    break;
  default:
    break;
  }
}

void CVeskClientBehavior::TickConnectRequest()
{
  if (!m_transportUp)
    return;
  std::string kind, name, identity;
  std::uint64_t configured = 0;
  {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Under the lock that Disconnect clears the names and sets its state under: a host that
    // disconnected since the tick read the state gets no request and keeps its names cleared.
    if (m_state != VeskState_ReadyToConnect)
      return;
    identity = ToUtf8(m_clientUnique.empty() ? m_transportIdentity : m_clientUnique);
    if (identity.empty())
      return;
    m_activeName = m_requestedName;
    kind = ToUtf8(m_clientKind);
    name = ToUtf8(m_activeName);
    configured = m_configured;
  }
  auto* request = new CWIConnectRequest(kProtocolVersion);
  request->SetConnectWord();
  request->SetClientKind(kind.c_str());
  request->SetClientName(name.c_str());
  request->SetUniqueId(identity.c_str());
  request->SetDestination(-2)->SetReliable(1);
  if (Queue(request) == 0) {
    // A disconnection while the request was queued stands; the reply to it is refused. A
    // connection configured anew meanwhile (another name, perhaps) is still ready: the next tick
    // sends its own request.
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    int ready = VeskState_ReadyToConnect;
    if (m_configured == configured)
      m_state.compare_exchange_strong(ready, VeskState_ConnectSent);
  }
}

void CVeskClientBehavior::PickActivity()
{
  if (m_syncState == 0 || m_syncState == 3 || m_taskFilter != m_taskFilterUsed) {
    m_activity = 1;
    return;
  }
  if (OwnHostObjectPending()) {
    m_activity = 2;
    return;
  }
  if (m_hostObjectsToCheck) {
    m_activity = 3;
    return;
  }
  std::lock_guard<std::recursive_mutex> guard(m_queueLock);
  if (m_outState == 0 && !m_queue.empty())
    m_outState = 1;
  if (m_outState == 1 || m_inState == 1)
    m_activity = 4;
}

void CVeskClientBehavior::TickActivity()
{
  switch (m_activity.load()) {
  case 0:
    PickActivity();
    break;
  case 1:
    SyncStep();
    if (m_syncState == 37)
      m_activity = 0;
    break;
  case 2:
    PublishOwnHostObjectStep();
    if (m_publishState == 0)
      m_activity = 0;
    break;
  case 3:
    FetchHostObjectsStep();
    if (m_fetchState == 7)
      m_activity = 0;
    break;
  case 4:
    TransferStep();
    if (m_outState == 0 && m_inState == 0)
      m_activity = 0;
    break;
  default:
    m_activity = 0;
    break;
  }
}

void CVeskClientBehavior::SetSiteFolder(const VeskGuid_t& site, bool takeOver)
{
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (m_dataFolder.empty()) {
    m_siteFolder.clear();
    return;
  }
  m_siteFolder = m_dataFolder + L"/" + Utf8ToString(GuidToString(site));
  if (!takeOver)
    return;
  // Earlier releases named a site's folder by the first 15 bytes of its identifier as they lie
  // in memory; such a folder becomes the current one unless that exists already.
  static const char digits[] = "0123456789abcdef";
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&site);
  std::wstring earlier = m_dataFolder + L"/";
  for (int i = 0; i < 15; ++i) {
    earlier += static_cast<wchar_t>(digits[bytes[i] >> 4]);
    earlier += static_cast<wchar_t>(digits[bytes[i] & 0x0F]);
  }
  MoveFileW(earlier.c_str(), m_siteFolder.c_str()); // a failed rename is ignored
  MakeFolder(m_siteFolder);
}

void CVeskClientBehavior::OnConnectResponse(const CProtoWorkItem& item, std::int32_t peer)
{
  const auto* response = dynamic_cast<const CWIConnectResponse*>(&item);
  if (!response || peer != -2)
    return;
  m_reply.pending = true;
  m_reply.versionTold = false;
  m_reply.clientId = response->GetClientId();
  m_reply.role = response->GetModeCode();
  response->GetSiteIdentifier(m_reply.site);
  // Announcements of an earlier session name clients of that session.
  std::lock_guard<std::recursive_mutex> guard(m_listMutex);
  m_unlistedAnnouncements.clear();
}

bool CVeskClientBehavior::ConnectionWanted()
{
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  const int state = m_state;
  return state != VeskState_Disconnecting && !(state == VeskState_Idle && m_activeName.empty());
}

void CVeskClientBehavior::ApplyConnectResponse()
{
  m_reply.pending = false;
  // A reply that comes after the host disconnected is of a connection it gave up.
  if (!ConnectionWanted())
    return;
  const VeskGuid_t site = m_reply.site;
  SetSiteFolder(site, true);
  bool newSite = false;
  {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    newSite = m_reply.clientId != m_clientId || std::memcmp(&site, &m_siteId, sizeof(site)) != 0;
  }
  ResetSession();
  if (newSite) {
    ClearAllLists();
    m_clientId = 0;
    m_siteAuthenticated = false;
  }
  {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_siteId = site;
  }
  if (newSite && !GetSitePath().empty()) {
    SaveActiveSite();
    SaveConnectList();
    const std::uint16_t told = m_serverVersion;
    const bool logging = m_dataLoggerActive;
    LoadAllLists();
    // The site's stored session record is older than what its server told with this reply.
    if (m_reply.versionTold) {
      m_serverVersion = told;
      m_dataLoggerActive = logging;
    }
  }
  m_clientId = m_reply.clientId;
  const std::uint16_t role = m_reply.role;
  m_role = role == 1 || role == 2 ? role : 0;
  SaveActiveState();
  if (m_engine)
    m_engine->SetOwnId(static_cast<std::int32_t>(m_clientId.load()));
  {
    // The host may have disconnected while the reply was taken over.
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!ConnectionWanted())
      return;
    m_state = VeskState_Connected;
  }
  PostNotification(1, 0, 0);
  std::string jobsite;
  {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    jobsite = ToUtf8(m_jobsite);
  }
  auto* info = new CWIJobsiteInfo();
  info->SetName(jobsite.c_str());
  info->SetDestination(-2)->SetReliable(1);
  QueuePending(info);
  RefreshCameraAddresses();
}

void CVeskClientBehavior::OnServerVersion(const CProtoWorkItem& item)
{
  const auto* version = dynamic_cast<const CWIVeskVersion*>(&item);
  if (!version)
    return;
  // The version that follows a reply to a connection the host gave up starts no data logger.
  if (!ConnectionWanted())
    return;
  m_serverVersion = version->GetProtocolVersion();
  {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    SwitchDataLogger(version->GetProtocolVersion());
  }
  // With the reply still waiting the site folder in use is that of the site before: the takeover
  // of the reply saves the record in the new site's folder.
  if (m_reply.pending) {
    m_reply.versionTold = true;
    return;
  }
  SaveActiveState();
}

void CVeskClientBehavior::OnTransportState(CProtoWorkItem* item, int)
{
  const auto* state = dynamic_cast<const CWITransportState*>(item);
  if (!state)
    return;
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_transportUp = state->GetTransportUp() != 0;
  m_transportIdentity = Utf8ToString(state->GetText());
}

void CVeskClientBehavior::OnConnectRequestReport(const CProtoWorkItem& item)
{
  if (item.GetDestination() != -2 || item.GetStatus() != WorkItem_Failed)
    return;
  // Only a request still out is asked again: a host's disconnection made meanwhile stands.
  int sent = VeskState_ConnectSent;
  if (!m_state.compare_exchange_strong(sent, VeskState_ReadyToConnect))
    return;
  if (m_engine)
    m_engine->RefreshTransport();
}

void CVeskClientBehavior::OnDisconnectReport()
{
  int state = VeskState_Idle;
  {
    // Read and moved on under the lock that Disconnect and a new connection set the state under:
    // a host's disconnection made meanwhile is told once, and a connection configured since stands.
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    state = m_state;
    if (state == VeskState_ReadyToConnect || state == VeskState_ConnectSent)
      m_state = VeskState_Idle;
    else if (state == VeskState_Connected)
      m_state = VeskState_Disconnecting;
  }
  if (state == VeskState_ReadyToConnect || state == VeskState_ConnectSent) {
    PostNotification(37, 0, 0);
  } else if (state == VeskState_Connected) {
    PostNotification(2, 0, 0);
    ClearIpProxies();
  }
}

long CVeskClientBehavior::AuthenticationRequest(const std::wstring& password, const std::wstring& userName)
{
  if (!IsConnected())
    return result::Fail;
  if (password.empty())
    return result::InvalidArg;
  return SendAuthentication(password, userName);
}

long CVeskClientBehavior::SendAuthentication(const std::wstring& password, const std::wstring& userName)
{
  const std::uint64_t now = m_settings.utcNow();
  std::uint8_t digest[16];
  if (!AuthenticationDigest(now, m_settings.digestDivisor, ToUtf8(password), digest))
    return result::Unexpected;
  auto item = std::make_unique<CWIAuthenticationRequest>();
  item->SetRequestWord();
  item->SetTimeStamp(now);
  {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    Credential& credential = m_credentials[GuidToString(m_siteId)];
    if (!userName.empty()) {
      item->SetUserName(ToUtf8(userName).c_str());
      credential.userName = userName;
      credential.userPassword = password;
    } else {
      credential.sitePassword = password;
    }
  }
  item->SetDigest(digest);
  item->SetDestination(-2)->SetReliable(1);
  return Queue(item.release()) == 0 ? 0 : result::Unexpected;
}

void CVeskClientBehavior::OnClientAuthStatus(const CProtoWorkItem& item)
{
  const auto* status = dynamic_cast<const CWIClientAuthStatus*>(&item);
  if (!status)
    return;
  m_siteAuthenticated = status->IsAuthenticated();
  if (status->IsAuthenticated())
    return;
  std::wstring password;
  {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    auto it = m_credentials.find(GuidToString(m_siteId));
    if (it != m_credentials.end() && it->second.accepted)
      password = it->second.sitePassword;
  }
  if (password.empty() || SendAuthentication(password, std::wstring()) != 0)
    PostNotification(21, 0, 0);
}

void CVeskClientBehavior::OnSiteAuthResponse(const CProtoWorkItem& item)
{
  const auto* response = dynamic_cast<const CWISiteAuthResponse*>(&item);
  if (!response)
    return;
  const bool accepted = response->IsAccepted();
  m_siteAuthenticated = accepted;
  {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    auto it = m_credentials.find(GuidToString(m_siteId));
    if (it != m_credentials.end()) {
      it->second.accepted = accepted;
      if (!accepted)
        it->second.sitePassword.clear();
    }
  }
  PostNotification(22, accepted ? 1 : 0, 0);
}

long CVeskClientBehavior::SetSelected(std::uint16_t listId, std::uint32_t elementId)
{
  if (!m_enabled)
    return 0;
  auto item = std::make_unique<CWIGenericListSetSelected>(kProtocolVersion);
  item->SetListId(listId);
  item->SetItemId(elementId);
  item->SetClientId(m_clientId);
  item->SetDestination(-2)->SetReliable(1);
  bool written = false;
  {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (PostDataLoggerRecord(*item, m_settings.utcNow()))
      return 0;
    written = m_dataLog.WriteItem(0, *item);
  }
  // A selection the data log cannot keep goes to the server at once rather than being lost.
  if (!written && IsConnected())
    Queue(item.release());
  return 0;
}

long CVeskClientBehavior::RouteStateItem(std::unique_ptr<CProtoWorkItem> item, bool positionRule)
{
  item->SetDestination(-2)->SetReliable(1);
  bool direct = false;
  {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const std::uint64_t now = m_settings.utcNow();
    const std::uint64_t oldest = m_dataLog.GetOldestPendingTime();
    const bool written = m_dataLog.WriteItem(0, *item);
    const bool oldBacklog = oldest != 0 && now > oldest && now - oldest > 59000;
    const bool allowed = !positionRule || now >= m_lastDirectPosition + 1000;
    direct = !written || (IsConnected() && oldBacklog && allowed);
    if (direct && positionRule)
      m_lastDirectPosition = now;
  }
  if (!direct)
    return 0;
  return static_cast<long>(Queue(item.release()));
}

long CVeskClientBehavior::SendEvent(std::uint64_t time, const VeskGuid_t& eventId)
{
  if (time == 0)
    time = m_settings.utcNow();
  auto item = std::make_unique<CWIReportEvent>();
  item->SetEventTime(time);
  item->SetEventId(reinterpret_cast<const std::uint8_t*>(&eventId));
  item->SetDestination(-2)->SetReliable(1);
  bool direct = false;
  {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (PostDataLoggerRecord(*item, time))
      return 0;
    const bool backlog = m_dataLog.HasPendingRecords();
    direct = !m_dataLog.WriteItem(time, *item) || (IsConnected() && backlog);
  }
  return direct ? static_cast<long>(Queue(item.release())) : 0;
}

long CVeskClientBehavior::SetProjectSettings(const std::wstring& project, const std::wstring& designSurface,
                                             double offset, const std::wstring& asBuiltSurface,
                                             const std::wstring& alignment)
{
  auto item = std::make_unique<CWIProjectSettings>();
  item->SetProjectName(ToUtf8(project).c_str());
  item->SetDesignSurface(ToUtf8(designSurface).c_str());
  item->SetDesignSurfaceOffset(offset);
  item->SetAsBuiltSurface(ToUtf8(asBuiltSurface).c_str());
  item->SetAlignment(ToUtf8(alignment).c_str());
  {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (PostDataLoggerRecord(*item, m_settings.utcNow()))
      return 0;
  }
  return RouteStateItem(std::move(item), false);
}

long CVeskClientBehavior::SetPosition(const VeskMachinePosition* position)
{
  if (!position)
    return result::InvalidArg;
  if (!m_enabled)
    return 0;
  const std::uint16_t server = m_serverVersion;
  auto item = std::make_unique<CWIOrvanPositionUpdate>(server < kProtocolVersion ? server : kProtocolVersion);
  item->SetPosition(*position);
  {
    // The record carries the position's own time.
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (PostDataLoggerRecord(*item, position->timeStamp))
      return 0;
  }
  return RouteStateItem(std::move(item), true);
}

long CVeskClientBehavior::SetHostObject(const std::uint8_t* bytes, std::uint32_t length)
{
  if (!m_enabled)
    return 0;
  if (!bytes || length == 0)
    return result::InvalidArg;
  std::lock_guard<std::recursive_mutex> session(m_lock);
  std::lock_guard<std::mutex> guard(m_hostObjectLock);
  if (m_hostObject.size() == length && std::memcmp(m_hostObject.data(), bytes, length) == 0)
    return 0;
  std::uint8_t md5[16];
  if (!Md5Digest(bytes, length, md5))
    return result::Unexpected;
  try {
    m_hostObject.assign(bytes, bytes + length);
  } catch (const std::bad_alloc&) {
    return result::OutOfMemory;
  }
  std::memcpy(m_hostObjectMd5, md5, 16);
  m_hostObjectPending = true;
  // With the data logger on it takes the host object instead of the site protocol's upload,
  // also when the record is too long to post.
  if (m_dataLoggerActor) {
    m_hostObjectPending = false;
    PostHostObjectRecord(md5);
  }
  return 0;
}

void CVeskClientBehavior::DataLogUpload()
{
  const std::uint64_t now = m_settings.clock();
  CProtoWorkItem* count = nullptr;
  CProtoWorkItem* record = nullptr;
  {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const std::uint32_t held = m_dataLog.GetPendingCount();
    const std::uint32_t diff =
        held > m_lastReportedCount ? held - m_lastReportedCount : m_lastReportedCount - held;
    const std::uint64_t since = now - m_lastCountReport;
    if ((diff >= 20 && since >= 15000) || since >= 120000) {
      auto* item = new CWIDataLogCount();
      item->SetClientId(m_clientId);
      item->SetCount(held);
      item->SetDestination(-2)->SetReliable(1);
      count = item;
      m_lastCountReport = now;
      m_lastReportedCount = held;
    }
    if (!m_dataLogAwaiting && !(m_dataLogPaused && now - m_dataLogPauseStart < 20000)) {
      m_dataLogPaused = false;
      std::uint16_t type = 0, length = 0;
      std::uint64_t time = 0;
      std::vector<std::uint8_t> bytes;
      std::uint32_t id = 0;
      if (m_dataLog.GetNextRecord(type, length, time, bytes, id)) {
        const std::vector<std::uint8_t> payload = DataLogPayload(type, bytes);
        auto* item = new CWIDataLogItem();
        item->SetRecordId(id);
        item->SetRecordTime(time);
        // The size is checked before it narrows to the item's 16-bit length, which would cut
        // a record of 64 KiB or more down to its first bytes.
        if (payload.size() <= CWIDataLogItem::kMaxRecord &&
            item->SetRecord(payload.data(), static_cast<std::uint16_t>(payload.size()))) {
          item->SetDestination(-2)->SetReliable(1);
          record = item;
          m_dataLogAwaitedId = id;
          m_dataLogAwaiting = true;
        } else {
          delete item;
          // A record longer than an item carries can never be sent, and the log would hand it
          // out again at every tick, holding up every record after it. It is marked as done
          // so the log moves on; its bytes stay in the file rather than going to the server cut
          // short or empty, where they would be stored as if they were the data.
          m_dataLog.Acknowledge(id);
        }
      }
    }
  }
  if (count)
    Queue(count);
  if (record && Queue(record) != 0) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_dataLogAwaiting = false;
  }
}

void CVeskClientBehavior::OnDataLogItemReport(const CProtoWorkItem& item)
{
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (item.GetStatus() == WorkItem_Delivered) {
    m_dataLogPauseStart = m_settings.clock();
    m_dataLogPaused = true;
  }
  m_dataLogAwaiting = false;
}

void CVeskClientBehavior::OnDataLogAck(const CProtoWorkItem& item, std::int32_t peer)
{
  const auto* ack = dynamic_cast<const CWIDataLogAck*>(&item);
  if (!ack || peer != -2)
    return;
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_dataLog.Acknowledge(ack->GetRecordId());
  if (m_dataLogPaused && ack->GetRecordId() == m_dataLogAwaitedId)
    m_dataLogPaused = false;
}

} // namespace qelv_vesk
