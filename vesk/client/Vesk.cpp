#include "vesk/client/Vesk.h"

#include "platform/mfc/Wnd.h"
#include "vesk/client/Notifications.h"
#include "vesk/client/VeskImpl.h"
#include "vesk/protocol/MetricTable.h"
#include "vesk/protocol/TransferItems.h"

namespace qelv_vesk {

const UINT CVesk::WM_VESK_SERVER_CONNECTED = RegisteredNotificationMessage(1);
const UINT CVesk::WM_VESK_SERVER_DISCONNECTED = RegisteredNotificationMessage(2);
const UINT CVesk::WM_VESK_CHAT_LOG_UPDATED = RegisteredNotificationMessage(3);
const UINT CVesk::WM_VESK_CLIENT_LIST_UPDATED = RegisteredNotificationMessage(4);
const UINT CVesk::WM_VESK_OPERATOR_LIST_UPDATED = RegisteredNotificationMessage(5);
const UINT CVesk::WM_VESK_ACTIVITY_LIST_UPDATED = RegisteredNotificationMessage(6);
const UINT CVesk::WM_VESK_DELAY_LIST_UPDATED = RegisteredNotificationMessage(7);
const UINT CVesk::WM_VESK_MACHINE_POSITION_UPDATED = RegisteredNotificationMessage(8);
const UINT CVesk::WM_VESK_MACHINE_CONFIGURATION_UPDATED = RegisteredNotificationMessage(9);
const UINT CVesk::WM_VESK_FILE_INBOX_UPDATED = RegisteredNotificationMessage(10);
const UINT CVesk::WM_VESK_SEND_FILE_PROGRESS = RegisteredNotificationMessage(11);
const UINT CVesk::WM_VESK_RECEIVE_FILE_PROGRESS = RegisteredNotificationMessage(12);
const UINT CVesk::WM_VESK_FILE_TRANSFERS_LIST_UPDATED = RegisteredNotificationMessage(13);
const UINT CVesk::WM_VESK_TEXT_NOTIFICATION = RegisteredNotificationMessage(14);
const UINT CVesk::WM_VESK_CONTROL_NOTIFICATION = RegisteredNotificationMessage(15);
const UINT CVesk::WM_VESK_ASBUILT_NOTIFICATION = RegisteredNotificationMessage(16);
const UINT CVesk::WM_VESK_IPPROXY_NOTIFICATION = RegisteredNotificationMessage(17);
const UINT CVesk::WM_VESK_GPS_CORRECTION = RegisteredNotificationMessage(18);
const UINT CVesk::WM_VESK_MACHINE_PROJECT_SETTINGS_UPDATED = RegisteredNotificationMessage(19);
const UINT CVesk::WM_VESK_CAMERA_LIST_UPDATED = RegisteredNotificationMessage(20);
const UINT CVesk::WM_VESK_SITE_AUTH_REQUIRED = RegisteredNotificationMessage(21);
const UINT CVesk::WM_VESK_SITE_AUTH_RESPONSE = RegisteredNotificationMessage(22);
const UINT CVesk::WM_VESK_MATERIAL_LIST_UPDATED = RegisteredNotificationMessage(23);
const UINT CVesk::WM_VESK_AS_BUILT_DATA = RegisteredNotificationMessage(24);
const UINT CVesk::WM_VESK_TASK_LIST_UPDATED = RegisteredNotificationMessage(25);
const UINT CVesk::WM_VESK_TASK_DETAILS_RECEIVED = RegisteredNotificationMessage(26);
const UINT CVesk::WM_VESK_TASK_ASSIGNED = RegisteredNotificationMessage(27);
const UINT CVesk::WM_VESK_TASK_ASSIGNMENT_HISTORY = RegisteredNotificationMessage(28);
const UINT CVesk::WM_VESK_MACHINE_LIST_UPDATED = RegisteredNotificationMessage(29);
const UINT CVesk::WM_VESK_DATA_TRANSFER_QUEUED = RegisteredNotificationMessage(30);
const UINT CVesk::WM_VESK_DATA_TRANSFER_COMPLETED = RegisteredNotificationMessage(31);
const UINT CVesk::WM_VESK_MACHINE_SUB_TYPE_LIST_UPDATED = RegisteredNotificationMessage(32);
const UINT CVesk::WM_VESK_MATERIAL_FACTORS_LIST_UPDATED = RegisteredNotificationMessage(33);
const UINT CVesk::WM_VESK_TRANSFER_STATUS = RegisteredNotificationMessage(34);
const UINT CVesk::WM_VESK_FILE_STORE_LIST = RegisteredNotificationMessage(35);
const UINT CVesk::WM_VESK_QUERY_PARAMETERS_UPDATED = RegisteredNotificationMessage(36);
const UINT CVesk::WM_VESK_SERVER_CONNECTION_FAILED = RegisteredNotificationMessage(37);

namespace {

long Code(std::uint32_t result)
{
  return static_cast<long>(result);
}

// The file name the path ends in: the text after its last '/' or '\'.
std::wstring FileNameOf(const std::wstring& path)
{
  const auto cut = path.find_last_of(L"/\\");
  return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

} // namespace

CVesk::CVesk() : CVesk(VeskClientSettings{}) {}

CVesk::CVesk(const std::wstring& clientUnique, const VeskDataLoggerParams&)
    : CVesk(VeskClientSettings{}, clientUnique)
{
}

CVesk::CVesk(const VeskClientSettings& settings, const std::wstring& clientUnique)
    : m_impl(std::make_unique<CVeskImpl>(settings, clientUnique))
{
}

CVesk::~CVesk() = default;

void CVesk::ConnectToServer(const std::wstring& clientName, const std::wstring& clientKind,
                            const std::wstring& jobsite, const std::wstring& server1, int port1,
                            const std::wstring& server2, int port2, const std::wstring& server3, int port3,
                            const std::wstring& server4, int port4)
{
  const std::wstring servers[4] = {server1, server2, server3, server4};
  const int ports[4] = {port1, port2, port3, port4};
  m_impl->ConnectToServer(clientName, clientKind, jobsite, servers, ports);
}

void CVesk::ConnectToServer(const std::wstring& clientName, const std::wstring& clientKind,
                            const std::wstring& jobsite, const std::wstring& server, int port)
{
  ConnectToServer(clientName, clientKind, jobsite, server, port, L"", 0, L"", 0, L"", 0);
}

void CVesk::ConnectToServer(const std::wstring& clientName, const std::wstring& clientKind,
                            const std::wstring& server, int port)
{
  ConnectToServer(clientName, clientKind, L"", server, port, L"", 0, L"", 0, L"", 0);
}

void CVesk::ConnectToServer(const std::wstring& server, int port, const std::wstring& clientName,
                            const std::wstring& clientKind)
{
  ConnectToServer(clientName, clientKind, L"", server, port, L"", 0, L"", 0, L"", 0);
}

void CVesk::DisconnectFromServer()
{
  ConnectToServer(L"", L"", L"", L"", 0, L"", 0, L"", 0, L"", 0);
}

bool CVesk::IsConnectedToServer() const
{
  return m_impl->behavior.IsConnected();
}

bool CVesk::IsActive() const
{
  return m_impl->IsActive();
}

std::wstring CVesk::GetConnectedServerName() const
{
  return m_impl->GetConnectedServerName();
}

std::wstring CVesk::GetSiteName() const
{
  return m_impl->behavior.GetSiteName();
}

std::wstring CVesk::GetSitePath() const
{
  return m_impl->behavior.GetSitePath();
}

std::uint32_t CVesk::ClientId() const
{
  return m_impl->behavior.GetClientId();
}

bool CVesk::IsMachine() const
{
  return m_impl->IsMachine();
}

void CVesk::SetClientUnique(const std::wstring& clientUnique)
{
  m_impl->SetClientUnique(clientUnique);
}

void CVesk::SetOrvanPath(const std::wstring& root)
{
  m_impl->behavior.SetOrvanPath(root);
}

void CVesk::SetInboxPath(const std::wstring& folder)
{
  m_impl->behavior.SetInboxPath(folder);
}

long CVesk::SiteAuthenticationRequest(const std::wstring& password)
{
  return m_impl->behavior.AuthenticationRequest(password, L"");
}

long CVesk::UserLoginRequest(const std::wstring& userName, const std::wstring& password)
{
  return m_impl->behavior.AuthenticationRequest(password, userName);
}

bool CVesk::SiteAuthenticationStatus() const
{
  return m_impl->behavior.SiteAuthenticationStatus();
}

CVeskClients* CVesk::Clients()
{
  return m_impl->behavior.Clients();
}
CVeskMachines* CVesk::Machines()
{
  return m_impl->behavior.Machines();
}
CVeskMachineSubTypes* CVesk::MachineSubTypes()
{
  return m_impl->behavior.MachineSubTypes();
}
CVeskTasks* CVesk::Tasks()
{
  return m_impl->behavior.Tasks();
}
CVeskMaterialFactors* CVesk::MaterialFactors()
{
  return m_impl->behavior.MaterialFactors();
}
CVeskMaterials* CVesk::Materials()
{
  return m_impl->behavior.Materials();
}
CVeskOperators* CVesk::Operators()
{
  return m_impl->behavior.Operators();
}
CVeskDelays* CVesk::Delays()
{
  return m_impl->behavior.Delays();
}
CVeskActivities* CVesk::Activities()
{
  return m_impl->behavior.Activities();
}
CVeskCameras* CVesk::Cameras()
{
  m_impl->behavior.UseCameras();
  return m_impl->behavior.Cameras();
}
CVeskMessageLog* CVesk::MessageLog()
{
  return m_impl->behavior.MessageLog();
}
CVeskClient* CVesk::GetVeskMachineFromClientId(std::uint32_t clientId)
{
  return m_impl->behavior.GetVeskMachineFromClientId(clientId);
}
CVeskFileTransfers* CVesk::FileTransferRequests()
{
  return m_impl->behavior.FileTransferRequests();
}
CVeskCurrentFileTransfers CVesk::GetCurrentFileTransfers()
{
  return m_impl->behavior.GetCurrentFileTransfers();
}

void CVesk::LockLists()
{
  m_impl->behavior.ListsLock().lock();
}

bool CVesk::TryLockLists()
{
  return m_impl->behavior.ListsLock().try_lock();
}

void CVesk::UnlockLists()
{
  m_impl->behavior.ListsLock().unlock();
}

long CVesk::TaskSetFilter(std::uint32_t filter)
{
  return m_impl->behavior.TaskSetFilter(filter);
}

long CVesk::TaskAddUpdate(const CVeskTaskDetail& detail)
{
  return m_impl->behavior.TaskAddUpdate(detail);
}
long CVesk::TaskDelete(std::uint32_t taskId)
{
  return m_impl->behavior.TaskDelete(taskId);
}
long CVesk::TaskAssign(std::uint32_t clientId, std::uint32_t taskId)
{
  return m_impl->behavior.TaskAssign(clientId, taskId);
}
long CVesk::TaskGetAssigned(std::uint32_t clientId)
{
  return m_impl->behavior.TaskGetAssigned(clientId);
}
std::uint32_t CVesk::TaskGetAssigned() const
{
  return m_impl->behavior.TaskGetAssigned();
}
const CVeskAssignmentHistory* CVesk::LastAssignmentHistory(int kind)
{
  return m_impl->behavior.LastAssignmentHistory(kind);
}
long CVesk::TaskDetailsRequest(std::uint32_t taskId)
{
  return m_impl->behavior.TaskDetailsRequest(taskId);
}
long CVesk::TaskDetails(std::uint32_t taskId, CVeskTaskDetail& detail)
{
  return m_impl->behavior.TaskDetails(taskId, detail);
}
long CVesk::TaskBegin(std::uint32_t taskId)
{
  return m_impl->behavior.TaskBegin(taskId);
}
long CVesk::TaskEnd(bool completed)
{
  return m_impl->behavior.TaskEnd(completed);
}
long CVesk::TaskChangeStatus(std::uint32_t status)
{
  return m_impl->behavior.TaskChangeStatus(static_cast<CVeskTaskDetail::TaskStatus>(status));
}
long CVesk::TaskAddDependency(std::uint32_t taskId, std::uint16_t kind)
{
  return m_impl->behavior.TaskAddDependency(taskId, kind);
}
long CVesk::TaskRemoveDependency(std::uint32_t taskId)
{
  return m_impl->behavior.TaskRemoveDependency(taskId);
}
long CVesk::TaskAllocateResource(std::uint32_t resourceId, float amount)
{
  return m_impl->behavior.TaskAllocateResource(resourceId, amount);
}
long CVesk::TaskUnallocateResource(std::uint32_t resourceId)
{
  return m_impl->behavior.TaskUnallocateResource(resourceId);
}

long CVesk::TaskGetAssignmentHistory(std::uint32_t, int, std::uint64_t, std::uint64_t) const
{
  return IsConnectedToServer() ? VESK_E_NOT_WHILE_CONNECTED : VESK_E_NOT_CONNECTED;
}

long CVesk::SendTextMessage(std::uint32_t clientId, const std::wstring& text)
{
  return m_impl->behavior.SendTextMessage(clientId, text);
}

long CVesk::SendFile(std::uint32_t& fileId, const std::wstring& path,
                     const std::vector<std::uint32_t>& destinations, const std::wstring& description,
                     std::uint32_t flags)
{
  return m_impl->behavior.SendFile(fileId, path, FileNameOf(path), destinations, description, flags);
}

long CVesk::SendFile(const std::wstring& path, const std::vector<std::uint32_t>& destinations,
                     const std::wstring& description, std::uint32_t flags)
{
  std::uint32_t discarded = 0;
  return SendFile(discarded, path, destinations, description, flags);
}

long CVesk::StoreFile(std::uint32_t& fileId, const std::wstring& path, std::uint32_t flags)
{
  return SendFile(fileId, path, {}, L"", flags | SendFile_StoreOnServer);
}

long CVesk::CancelFileTransfer(std::uint32_t id, std::uint32_t secondValue)
{
  return m_impl->behavior.CancelFileTransfer(id, secondValue);
}

long CVesk::RetrieveFileList(std::uint32_t storeId)
{
  return m_impl->behavior.RetrieveFileList(storeId);
}

long CVesk::FileStoreList(std::vector<FileInformation>& list)
{
  return m_impl->behavior.FileStoreList(list);
}

long CVesk::GetNextInboxFileId(std::uint32_t& id)
{
  return m_impl->behavior.GetNextInboxFileId(id);
}

long CVesk::GetInboxFileInfo(std::uint32_t id, std::uint32_t& senderId, std::uint64_t& time,
                             std::wstring& fileName, std::wstring& secondText, std::uint32_t& flags)
{
  return m_impl->behavior.GetInboxFileInfo(id, senderId, time, fileName, secondText, flags);
}

long CVesk::GetInboxFileInfo(std::uint32_t id, std::wstring& fileName, std::wstring& secondText,
                             std::uint32_t& flags)
{
  std::uint32_t sender = 0;
  std::uint64_t time = 0;
  return GetInboxFileInfo(id, sender, time, fileName, secondText, flags);
}

long CVesk::TakeFailedReception(std::uint32_t transferId, std::wstring& fileName)
{
  return m_impl->behavior.TakeFailedReception(transferId, fileName);
}

long CVesk::SetMaterial(std::uint32_t id)
{
  return m_impl->behavior.SetMaterial(id);
}
long CVesk::SetOperator(std::uint32_t id)
{
  return m_impl->behavior.SetOperator(id);
}
long CVesk::SetDelay(std::uint32_t id)
{
  return m_impl->behavior.SetDelay(id);
}
long CVesk::SetActivity(std::uint32_t id)
{
  return m_impl->behavior.SetActivity(id);
}

long CVesk::SetPosition(const VeskMachinePosition& position)
{
  return SetPosition(&position);
}

long CVesk::SetPosition(const VeskMachinePosition* position)
{
  return m_impl->behavior.SetPosition(position);
}

long CVesk::SetProjectSettings(const std::wstring& project, const std::wstring& designSurface, double offset,
                               const std::wstring& asBuiltSurface, const std::wstring& alignment)
{
  return m_impl->behavior.SetProjectSettings(project, designSurface, offset, asBuiltSurface, alignment);
}

long CVesk::SetHostObject(const std::uint8_t* bytes, std::uint32_t length)
{
  return m_impl->behavior.SetHostObject(bytes, length);
}

long CVesk::SendEvent(std::uint64_t time, const VeskGuid_t& eventId)
{
  return m_impl->behavior.SendEvent(time, eventId);
}

long CVesk::GetAsBuiltData(std::uint8_t* buffer, std::uint16_t& length)
{
  return m_impl->behavior.GetAsBuiltData(buffer, length);
}

long CVesk::SetAsBuiltData(const std::uint8_t* bytes, std::uint16_t length)
{
  return m_impl->behavior.SetAsBuiltData(bytes, length);
}

long CVesk::SetAsBuiltData(const std::vector<std::uint8_t>& bytes)
{
  return SetAsBuiltData(bytes.empty() ? nullptr : bytes.data(), static_cast<std::uint16_t>(bytes.size()));
}

long CVesk::RequestIpProxy(std::uint8_t kind, std::uint32_t address, std::uint16_t port)
{
  return m_impl->behavior.RequestIpProxy(kind, address, port);
}

long CVesk::GetIpProxy(std::uint8_t kind, std::uint32_t address, std::uint16_t port,
                       std::uint32_t& proxyAddress, std::uint16_t& proxyPort)
{
  return m_impl->behavior.GetIpProxy(kind, address, port, proxyAddress, proxyPort);
}

long CVesk::GetGpsCorrection(std::uint8_t type, std::vector<std::uint8_t>& bytes)
{
  return m_impl->behavior.GetGpsCorrection(type, bytes);
}

long CVesk::SendData(const std::uint8_t* bytes, std::uint32_t length, std::uint64_t value)
{
  return m_impl->behavior.SendData(bytes, length, value);
}

long CVesk::SendSimpleLaserScanData(const std::uint8_t* bytes, std::uint16_t length, std::uint64_t value,
                                    bool reliable)
{
  return m_impl->behavior.SendSimpleLaserScanData(bytes, length, value, reliable);
}

long CVesk::ActivityAddUpdate(const CVeskCollectionElement& activity)
{
  return m_impl->behavior.GenericListAddUpdate(2, activity.GetID(), activity.GetName());
}
long CVesk::ActivityDelete(std::uint32_t id)
{
  return m_impl->behavior.GenericListDelete(2, id);
}
long CVesk::DelayAddUpdate(const CVeskCollectionElement& delay)
{
  return m_impl->behavior.GenericListAddUpdate(3, delay.GetID(), delay.GetName());
}
long CVesk::DelayDelete(std::uint32_t id)
{
  return m_impl->behavior.GenericListDelete(3, id);
}
long CVesk::OperatorAddUpdate(const CVeskCollectionElement& op)
{
  return m_impl->behavior.GenericListAddUpdate(4, op.GetID(), op.GetName());
}
long CVesk::OperatorDelete(std::uint32_t id)
{
  return m_impl->behavior.GenericListDelete(4, id);
}
long CVesk::MaterialFactorAddUpdate(const CVeskMaterialFactor& factor)
{
  return m_impl->behavior.MaterialFactorAddUpdate(factor.GetID(), factor.BulkingFactor(),
                                                  factor.ProductionRate());
}
long CVesk::MaterialFactorDelete(std::uint32_t id)
{
  return m_impl->behavior.MaterialFactorDelete(id);
}
long CVesk::MachineSubTypeAddUpdate(const CVeskMachineSubType& subType)
{
  return m_impl->behavior.MachineSubTypeAddUpdate(subType.Description(), subType.GetID(),
                                                  subType.CapacityRate(),
                                                  static_cast<std::uint16_t>(subType.CapacityRateUnitId()));
}

std::uint16_t CVesk::GetQuerySiteId() const
{
  return m_impl->behavior.GetQuerySiteId();
}
std::wstring CVesk::GetQueryDatabase() const
{
  return m_impl->behavior.GetQueryDatabase();
}
std::string CVesk::GetApiToken() const
{
  return m_impl->behavior.GetApiToken();
}

void CVesk::RegisterInterest(CWnd* window)
{
  if (window)
    RegisterInterest(window->GetSafeHwnd());
}

void CVesk::LoseInterest(CWnd* window)
{
  if (window)
    LoseInterest(window->GetSafeHwnd());
}

void CVesk::RegisterInterest(HWND window)
{
  m_impl->behavior.Windows().RegisterInterest(window);
}

void CVesk::LoseInterest(HWND window)
{
  m_impl->behavior.Windows().LoseInterest(window);
}

void CVesk::RegisterInterest(CVeskMessageReceiver* receiver)
{
  if (receiver)
    m_impl->behavior.Register(receiver);
}

void CVesk::LoseInterest(CVeskMessageReceiver* receiver)
{
  m_impl->behavior.Unregister(receiver);
}

const char* CVesk::VeskNotification(int index)
{
  return NotificationName(index);
}

long CVesk::GetMetric(std::uint32_t id, bool& value) const
{
  return Code(GetMetricTable().GetBool(id, value));
}

long CVesk::GetMetric(std::uint32_t id, int& value) const
{
  std::int32_t v = 0;
  const long result = Code(GetMetricTable().GetInt32(id, v));
  if (result == 0)
    value = v;
  return result;
}

long CVesk::GetMetric(std::uint32_t id, unsigned& value) const
{
  std::uint32_t v = 0;
  const long result = Code(GetMetricTable().GetUInt32(id, v, true));
  if (result == 0)
    value = v;
  return result;
}

long CVesk::GetMetric(std::uint32_t id, double& value) const
{
  return Code(GetMetricTable().GetDouble(id, value));
}

long CVesk::GetMetric(std::uint32_t id, std::wstring& value) const
{
  return Code(GetMetricTable().GetString(id, value));
}

long CVesk::SetMetric(std::uint32_t id, bool value)
{
  return Code(GetMetricTable().SetBool(id, value));
}

long CVesk::SetMetric(std::uint32_t id, int value)
{
  return Code(GetMetricTable().SetInt32(id, value, true));
}

long CVesk::SetMetric(std::uint32_t id, unsigned value)
{
  return Code(GetMetricTable().SetUInt32(id, value));
}

long CVesk::SetMetric(std::uint32_t id, double value)
{
  return Code(GetMetricTable().SetDouble(id, value, true));
}

long CVesk::SetMetric(std::uint32_t id, const std::wstring& value)
{
  return Code(GetMetricTable().SetString(id, value, true));
}

long CVesk::ResetMetric(std::uint32_t id)
{
  return Code(GetMetricTable().Reset(id, true));
}

CVeskListsLock::CVeskListsLock(CVesk* vesk) : CVeskListsLock(vesk, true) {}

CVeskListsLock::CVeskListsLock(CVesk* vesk, bool lock) : m_vesk(vesk)
{
  if (lock && m_vesk)
    Lock();
}

CVeskListsLock::~CVeskListsLock()
{
  for (; m_count > 0; --m_count)
    m_vesk->UnlockLists();
}

void CVeskListsLock::Lock()
{
  if (!m_vesk)
    return;
  m_vesk->LockLists();
  ++m_count;
}

bool CVeskListsLock::TryLock()
{
  if (!m_vesk || !m_vesk->TryLockLists())
    return false;
  ++m_count;
  return true;
}

void CVeskListsLock::Unlock()
{
  if (!m_vesk)
    return;
  m_vesk->UnlockLists();
  --m_count;
}

} // namespace qelv_vesk
