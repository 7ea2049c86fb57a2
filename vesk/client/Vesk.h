// The site client: the one class through which host programs use the site-connectivity service.
//
// CVesk is a thin handle over its implementation (the UDP transport, the client behaviour and
// the protocol engine joining them); every operation forwards to it. Results reach the host
// program later as notifications: calls to registered receivers and registered window messages
// posted to registered windows. A CVesk is not copyable: two handles never share one client.
//
// Threads: every operation may be called from any host thread, except that ConnectToServer and
// DisconnectFromServer refuse to run on the engine's thread (from a notification receiver),
// since they stop and join it. Do not hand items to the server (sending operations) while
// holding the lists lock from a receiver.
#pragma once

#include "platform/base/WinTypes.h"
#include "vesk/client/ClientSettings.h"
#include "vesk/data/VeskGuid.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CWnd;

namespace qelv_vesk {

class CVeskImpl;
class CVeskMessageReceiver;
class CVeskClients;
class CVeskMachines;
class CVeskMachineSubTypes;
class CVeskTasks;
class CVeskMaterialFactors;
class CVeskMaterialFactor;
class CVeskTaskDetail;
class CVeskAssignmentHistory;
class CVeskMachineSubType;
class CVeskCollectionElement;
class CVeskMaterials;
class CVeskOperators;
class CVeskDelays;
class CVeskActivities;
class CVeskCameras;
class CVeskMessageLog;
class CVeskClient;
class CVeskFileTransfers;
class CVeskCurrentFileTransfers;
struct FileInformation;
struct VeskMachinePosition;

// Passed to the second constructor; the client configures its data logger from the server
// instead and does not read it.
struct VeskDataLoggerParams {};

// Result codes of the site client.
constexpr long VESK_E_NOT_OFFERED = static_cast<long>(0xE0540000u);
constexpr long VESK_E_NOT_CONNECTED = static_cast<long>(0xE0540006u);
constexpr long VESK_E_NOT_WHILE_CONNECTED = static_cast<long>(0xE0540009u);
constexpr long VESK_NOT_IMPLEMENTED = 120;

class CVesk {
public:
  // The registered window messages, one per notification index 1 to 37.
  static const UINT WM_VESK_SERVER_CONNECTED;
  static const UINT WM_VESK_SERVER_DISCONNECTED;
  static const UINT WM_VESK_CHAT_LOG_UPDATED;
  static const UINT WM_VESK_CLIENT_LIST_UPDATED;
  static const UINT WM_VESK_OPERATOR_LIST_UPDATED;
  static const UINT WM_VESK_ACTIVITY_LIST_UPDATED;
  static const UINT WM_VESK_DELAY_LIST_UPDATED;
  static const UINT WM_VESK_MACHINE_POSITION_UPDATED;
  static const UINT WM_VESK_MACHINE_CONFIGURATION_UPDATED;
  static const UINT WM_VESK_FILE_INBOX_UPDATED;
  static const UINT WM_VESK_SEND_FILE_PROGRESS;
  static const UINT WM_VESK_RECEIVE_FILE_PROGRESS;
  static const UINT WM_VESK_FILE_TRANSFERS_LIST_UPDATED;
  static const UINT WM_VESK_TEXT_NOTIFICATION;
  static const UINT WM_VESK_CONTROL_NOTIFICATION;
  static const UINT WM_VESK_ASBUILT_NOTIFICATION;
  static const UINT WM_VESK_IPPROXY_NOTIFICATION;
  static const UINT WM_VESK_GPS_CORRECTION;
  static const UINT WM_VESK_MACHINE_PROJECT_SETTINGS_UPDATED;
  static const UINT WM_VESK_CAMERA_LIST_UPDATED;
  static const UINT WM_VESK_SITE_AUTH_REQUIRED;
  static const UINT WM_VESK_SITE_AUTH_RESPONSE;
  static const UINT WM_VESK_MATERIAL_LIST_UPDATED;
  static const UINT WM_VESK_AS_BUILT_DATA;
  static const UINT WM_VESK_TASK_LIST_UPDATED;
  static const UINT WM_VESK_TASK_DETAILS_RECEIVED;
  static const UINT WM_VESK_TASK_ASSIGNED;
  static const UINT WM_VESK_TASK_ASSIGNMENT_HISTORY;
  static const UINT WM_VESK_MACHINE_LIST_UPDATED;
  static const UINT WM_VESK_DATA_TRANSFER_QUEUED;
  static const UINT WM_VESK_DATA_TRANSFER_COMPLETED;
  static const UINT WM_VESK_MACHINE_SUB_TYPE_LIST_UPDATED;
  static const UINT WM_VESK_MATERIAL_FACTORS_LIST_UPDATED;
  static const UINT WM_VESK_TRANSFER_STATUS;
  static const UINT WM_VESK_FILE_STORE_LIST;
  static const UINT WM_VESK_QUERY_PARAMETERS_UPDATED;
  static const UINT WM_VESK_SERVER_CONNECTION_FAILED;

  static constexpr std::uint32_t Max_AsBuiltDataSize = 1200;
  static constexpr std::uint8_t VESK_PROTOCOL_TCP = 0;
  static constexpr std::uint8_t VESK_PROTOCOL_UDP = 1;

  CVesk();
  CVesk(const std::wstring& clientUnique, const VeskDataLoggerParams& params);
  // With settings of the caller's choice (ports, clocks, time-outs).
  explicit CVesk(const VeskClientSettings& settings, const std::wstring& clientUnique = std::wstring());
  virtual ~CVesk();
  CVesk(const CVesk&) = delete;
  CVesk& operator=(const CVesk&) = delete;

  CVesk* Server() { return this; }

  // Connection.
  void ConnectToServer(const std::wstring& clientName, const std::wstring& clientKind,
                       const std::wstring& jobsite, const std::wstring& server1, int port1,
                       const std::wstring& server2, int port2, const std::wstring& server3, int port3,
                       const std::wstring& server4, int port4);
  void ConnectToServer(const std::wstring& clientName, const std::wstring& clientKind,
                       const std::wstring& jobsite, const std::wstring& server, int port);
  void ConnectToServer(const std::wstring& clientName, const std::wstring& clientKind,
                       const std::wstring& server, int port);
  void ConnectToServer(const std::wstring& server, int port, const std::wstring& clientName,
                       const std::wstring& clientKind);
  void DisconnectFromServer();
  bool IsConnectedToServer() const;
  bool IsActive() const;
  std::wstring GetConnectedServerName() const;
  std::wstring GetSiteName() const;
  std::wstring GetSitePath() const;
  std::uint32_t ClientId() const;
  std::uint32_t ClientType() const { return 1; }
  bool IsMachine() const;
  void SetClientUnique(const std::wstring& clientUnique);
  void UpdateClientName() {}
  void SetOrvanPath(const std::wstring& root);
  void SetInboxPath(const std::wstring& folder);
  long SiteAuthenticationRequest(const std::wstring& password);
  long UserLoginRequest(const std::wstring& userName, const std::wstring& password);
  bool SiteAuthenticationStatus() const;

  // Lists: public copies, read under the lists lock; the pointers live as long as the client.
  CVeskClients* Clients();
  CVeskMachines* Machines();
  CVeskMachineSubTypes* MachineSubTypes();
  CVeskTasks* Tasks();
  CVeskMaterialFactors* MaterialFactors();
  CVeskMaterials* Materials();
  CVeskOperators* Operators();
  CVeskDelays* Delays();
  CVeskActivities* Activities();
  CVeskCameras* Cameras();
  CVeskMessageLog* MessageLog();
  CVeskClient* GetVeskMachineFromClientId(std::uint32_t clientId);
  CVeskFileTransfers* FileTransferRequests();
  CVeskCurrentFileTransfers GetCurrentFileTransfers();
  void LockLists();
  bool TryLockLists();
  void UnlockLists();
  long TaskSetFilter(std::uint32_t filter);
  long TaskAddUpdate(const CVeskTaskDetail& detail);
  long TaskDelete(std::uint32_t taskId);
  long TaskAssign(std::uint32_t clientId, std::uint32_t taskId);
  long TaskGetAssigned(std::uint32_t clientId);
  std::uint32_t TaskGetAssigned() const;
  long TaskDetailsRequest(std::uint32_t taskId);
  long TaskDetails(std::uint32_t taskId, CVeskTaskDetail& detail);
  long TaskBegin(std::uint32_t taskId);
  long TaskEnd(bool completed);
  long TaskChangeStatus(std::uint32_t status);
  long TaskAddDependency(std::uint32_t taskId, std::uint16_t kind);
  long TaskRemoveDependency(std::uint32_t taskId);
  long TaskAllocateResource(std::uint32_t resourceId, float amount);
  long TaskUnallocateResource(std::uint32_t resourceId);
  long TaskGetAssignmentHistory(std::uint32_t, int, std::uint64_t, std::uint64_t) const;
  // Notification 28 hands receivers the completed assignment history by address (wParam) for
  // the time of their call only; windows get its kind (1 or 2) in wParam and read the client's
  // copy of the last set of that kind here, under the lists lock. Null for another kind.
  const CVeskAssignmentHistory* LastAssignmentHistory(int kind);

  // Messages and files.
  long SendTextMessage(std::uint32_t clientId, const std::wstring& text);
  long GetTextNotification(std::uint32_t, std::wstring&) { return 0; }
  long GetControlNotification(std::uint32_t, std::vector<std::uint8_t>&) { return 0; }
  long SendFile(std::uint32_t& fileId, const std::wstring& path,
                const std::vector<std::uint32_t>& destinations, const std::wstring& description,
                std::uint32_t flags);
  long SendFile(const std::wstring& path, const std::vector<std::uint32_t>& destinations,
                const std::wstring& description, std::uint32_t flags);
  long StoreFile(std::uint32_t& fileId, const std::wstring& path, std::uint32_t flags);
  long CancelFileTransfer(std::uint32_t id, std::uint32_t secondValue);
  long RetrieveFileList(std::uint32_t storeId);
  long FileStoreList(std::vector<FileInformation>& list);
  long RetrieveFile(const VeskGuid_t&) { return VESK_E_NOT_OFFERED; }
  long GetNextInboxFileId(std::uint32_t& id);
  long GetInboxFileInfo(std::uint32_t id, std::uint32_t& senderId, std::uint64_t& time,
                        std::wstring& fileName, std::wstring& secondText, std::uint32_t& flags);
  long GetInboxFileInfo(std::uint32_t id, std::wstring& fileName, std::wstring& secondText,
                        std::uint32_t& flags);
  // The advised name of a received file whose failed reception the transfer's progress 0
  // reported: 0 and the name once, else 1 (see CVeskClientBehavior::TakeFailedReception).
  long TakeFailedReception(std::uint32_t transferId, std::wstring& fileName);

  // This client's own state.
  long SetMaterial(std::uint32_t id);
  long SetOperator(std::uint32_t id);
  long SetDelay(std::uint32_t id);
  long SetActivity(std::uint32_t id);
  long SetPosition(const VeskMachinePosition& position);
  long SetPosition(const VeskMachinePosition* position);
  long SetProjectSettings(const std::wstring& project, const std::wstring& designSurface, double offset,
                          const std::wstring& asBuiltSurface, const std::wstring& alignment);
  long SetHostObject(const std::uint8_t* bytes, std::uint32_t length);
  long SendEvent(std::uint64_t time, const VeskGuid_t& eventId);

  // As-built data, IP proxies, GPS corrections, bulk data and edits of the server's lists.
  long GetAsBuiltData(std::uint8_t* buffer, std::uint16_t& length);
  long SetAsBuiltData(const std::uint8_t* bytes, std::uint16_t length);
  long SetAsBuiltData(const std::vector<std::uint8_t>& bytes);
  long RequestIpProxy(std::uint8_t kind, std::uint32_t address, std::uint16_t port);
  long GetIpProxy(std::uint8_t kind, std::uint32_t address, std::uint16_t port, std::uint32_t& proxyAddress,
                  std::uint16_t& proxyPort);
  long GetGpsCorrection(std::uint8_t type, std::vector<std::uint8_t>& bytes);
  long SendData(const std::uint8_t* bytes, std::uint32_t length, std::uint64_t value);
  long SendSimpleLaserScanData(const std::uint8_t* bytes, std::uint16_t length, std::uint64_t value,
                               bool reliable);
  long ActivityAddUpdate(const CVeskCollectionElement& activity);
  long ActivityDelete(std::uint32_t id);
  long DelayAddUpdate(const CVeskCollectionElement& delay);
  long DelayDelete(std::uint32_t id);
  long OperatorAddUpdate(const CVeskCollectionElement& op);
  long OperatorDelete(std::uint32_t id);
  long MaterialFactorAddUpdate(const CVeskMaterialFactor& factor);
  long MaterialFactorDelete(std::uint32_t id);
  long MachineSubTypeAddUpdate(const CVeskMachineSubType& subType);
  std::uint16_t GetQuerySiteId() const;
  std::wstring GetQueryDatabase() const;
  std::string GetApiToken() const;

  // As-built operations this client does not implement.
  long GetAsBuiltData(std::vector<std::uint8_t>&) { return VESK_NOT_IMPLEMENTED; }
  long GetAsBuiltCellData() { return VESK_NOT_IMPLEMENTED; }
  long SetAsBuiltCellData() { return VESK_NOT_IMPLEMENTED; }
  long RegisterInterestAsBuiltSurface(std::uint8_t&) { return VESK_NOT_IMPLEMENTED; }
  long LoseInterestAsBuiltSurface(std::uint8_t) { return VESK_NOT_IMPLEMENTED; }

  // Notification targets.
  void RegisterInterest(CWnd* window);
  void LoseInterest(CWnd* window);
  void RegisterInterest(HWND window);
  void LoseInterest(HWND window);
  void RegisterInterest(CVeskMessageReceiver* receiver);
  void LoseInterest(CVeskMessageReceiver* receiver);
  // "SN_..." of an index 1 to 37, "SN_UNKNOWN" otherwise.
  static const char* VeskNotification(int index);

  // Metrics of the protocol engine and transport.
  long GetMetric(std::uint32_t id, bool& value) const;
  long GetMetric(std::uint32_t id, int& value) const;
  long GetMetric(std::uint32_t id, unsigned& value) const;
  long GetMetric(std::uint32_t id, double& value) const;
  long GetMetric(std::uint32_t id, std::wstring& value) const;
  long SetMetric(std::uint32_t id, bool value);
  long SetMetric(std::uint32_t id, int value);
  long SetMetric(std::uint32_t id, unsigned value);
  long SetMetric(std::uint32_t id, double value);
  long SetMetric(std::uint32_t id, const std::wstring& value);
  long ResetMetric(std::uint32_t id);

private:
  std::unique_ptr<CVeskImpl> m_impl;
};

// Holds the lists lock of one client for a scope, as often as it took it.
class CVeskListsLock {
public:
  explicit CVeskListsLock(CVesk* vesk);
  CVeskListsLock(CVesk* vesk, bool lock);
  ~CVeskListsLock();
  CVeskListsLock(const CVeskListsLock&) = delete;
  CVeskListsLock& operator=(const CVeskListsLock&) = delete;
  void Lock();
  bool TryLock();
  // Releases once; the count is not checked.
  void Unlock();

private:
  CVesk* m_vesk;
  int m_count = 0;
};

} // namespace qelv_vesk
