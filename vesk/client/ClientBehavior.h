// The client side of the site protocol: the behaviour the protocol engine calls.
//
// It runs the session (connection state machine, authentication, the client's own state and
// the upload of the client data log), routes received items and delivery reports to their
// handlers, keeps every site list twice (a working copy the engine thread changes, a public
// copy host programs read under the lists lock), sends and receives files, keeps the inbox
// and the message log, and tells the host program of every change by receiver calls and
// posted window messages.
//
// Threads: host threads call the public operations; the engine's thread calls the IBehavior
// operations (all but OnTick with the engine's peer lock held). Shared state is atomic or sits
// under the lock named beside it. No lock that an engine handler takes is held by a host
// operation while it hands an item to the engine, so the two never wait on each other.
//
// Locks (recursive), in the order they may nest: lists lock -> internal list mutex; the
// behaviour's lock, the queue mutex, the pending-queue mutex and the window list stand alone.
#pragma once

#include "vesk/client/ClientSettings.h"
#include "vesk/client/EditableList.h"
#include "vesk/client/Notifications.h"
#include "vesk/data/ClientDataLog.h"
#include "vesk/data/FileTransfers.h"
#include "vesk/data/MessageLog.h"
#include "vesk/data/SiteClients.h"
#include "vesk/data/SiteLists.h"
#include "vesk/data/Tasks.h"
#include "vesk/data/VeskGuid.h"
#include "vesk/data/VeskMachinePosition.h"
#include "vesk/protocol/Behavior.h"
#include "vesk/protocol/MessageProducer.h"
#include "vesk/protocol/TaskItems.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace qelv_vesk {

class CProtoWorkItem;
class CWIFileTransferData;

// The client list with the merge its saved file is read through.
class CEditableClients : public CEditableList<CVeskClients> {
public:
  using CVeskClients::AddUpdateWithProjectSettings;
};

// What ConnectToServer hands the behaviour besides the client's identity.
struct VeskConnectParams {
  std::wstring clientName;
  std::wstring jobsite;
  std::vector<std::wstring> addresses; // "address:port" of each usable server endpoint
};

// One entry of the server's file store.
struct FileInformation {
  std::wstring firstText;
  std::wstring secondText;
  std::uint32_t firstValue = 0;
  std::uint32_t secondValue = 0;
  std::uint8_t fileGuid[16] = {};
};

// Connection states.
enum VeskConnectionState : int {
  VeskState_Idle = 0,
  VeskState_Configuring = 1,
  VeskState_ReadyToConnect = 2,
  VeskState_ConnectSent = 3,
  VeskState_Connected = 4,
  VeskState_Disconnecting = 5,
};

class DataLoggerActor;
class DataLoggerTunnel;

class CVeskClientBehavior : public IBehavior, public CMessageProducer {
public:
  static constexpr std::uint16_t kProtocolVersion = 13;

  explicit CVeskClientBehavior(VeskClientSettings settings = {});
  ~CVeskClientBehavior() override;
  CVeskClientBehavior(const CVeskClientBehavior&) = delete;
  CVeskClientBehavior& operator=(const CVeskClientBehavior&) = delete;

  // IBehavior (the engine's thread).
  void SetEngine(CProtocolEngine* engine) override;
  // Where the data logger learns the IPv4 address (host byte order, 0: none) that the transport
  // resolved the server in use to.
  void SetServerAddressSource(std::function<std::uint32_t()> source);
  // The data logger's actor while it is on (null while off).
  std::shared_ptr<DataLoggerActor> GetDataLoggerActor();
  // The data logger's tunnel while it exists (for observers: its publishing service runs the
  // stores' work).
  std::shared_ptr<DataLoggerTunnel> GetDataLoggerTunnel();
  bool IsDataLoggerActive() const { return m_dataLoggerActive.load(); }
  void OnWorkItemReport(CProtoWorkItem* item) override;
  void OnTransportState(CProtoWorkItem* item, int reserved) override;
  void OnWorkItem(std::uint16_t type, std::uint16_t length, const std::uint8_t* payload,
                  CPacket* packet) override;
  void OnTick() override;
  void OnPacketReceived(std::int32_t, std::uint32_t) override {}
  void OnPacketSent(std::int32_t, std::uint32_t) override {}

  // Session (host threads).
  void ConnectToServer(const std::wstring& clientUnique, const std::wstring& clientKind,
                       const VeskConnectParams& params);
  void Disconnect();
  void SetEnabled(bool enabled) { m_enabled = enabled; }
  void SetOrvanPath(const std::wstring& root);
  bool IsConnected() const { return m_state == VeskState_Connected; }
  int GetState() const { return m_state; }
  std::uint32_t GetClientId() const { return m_clientId; }
  std::uint16_t GetServerVersion() const { return m_serverVersion; }
  bool SiteAuthenticationStatus() const { return m_siteAuthenticated; }
  std::wstring GetSiteName();
  std::wstring GetSitePath();
  std::wstring GetDataPath();
  // True on the engine's thread while it runs; ConnectToServer and DisconnectFromServer refuse
  // to run there, since they stop and join that thread.
  bool IsEngineThread() const;
  void ForgetEngineThread() { m_engineThread = std::thread::id(); }

  long AuthenticationRequest(const std::wstring& password, const std::wstring& userName);
  long SetMaterial(std::uint32_t id) { return SetSelected(7, id); }
  long SetOperator(std::uint32_t id) { return SetSelected(4, id); }
  long SetDelay(std::uint32_t id) { return SetSelected(3, id); }
  long SetActivity(std::uint32_t id) { return SetSelected(2, id); }
  long SendEvent(std::uint64_t time, const VeskGuid_t& eventId);
  long SetProjectSettings(const std::wstring& project, const std::wstring& designSurface, double offset,
                          const std::wstring& asBuiltSurface, const std::wstring& alignment);
  long SetPosition(const VeskMachinePosition* position);
  long SetHostObject(const std::uint8_t* bytes, std::uint32_t length);

  // Notifications.
  void PostNotification(int index, std::uintptr_t wParam, std::intptr_t lParam);
  CVeskWindowList& Windows() { return m_windows; }

  // Public lists (read under the lists lock).
  std::recursive_mutex& ListsLock() { return m_listsLock; }
  CVeskClients* Clients() { return &m_public.clients; }
  CVeskMachines* Machines() { return &m_public.machines; }
  CVeskMachineSubTypes* MachineSubTypes() { return &m_public.subTypes; }
  CVeskTasks* Tasks() { return &m_public.tasks; }
  CVeskMaterialFactors* MaterialFactors() { return &m_public.materialFactors; }
  CVeskMaterials* Materials() { return &m_public.materials; }
  CVeskOperators* Operators() { return &m_public.operators; }
  CVeskDelays* Delays() { return &m_public.delays; }
  CVeskActivities* Activities() { return &m_public.activities; }
  CVeskCameras* Cameras() { return &m_public.cameras; }
  CVeskMessageLog* MessageLog() { return &m_publicMessages; }
  CVeskClient* GetVeskMachineFromClientId(std::uint32_t id) { return m_public.clients.Find(id); }
  long TaskSetFilter(std::uint32_t filter);

  // Files and messages (host threads).
  long SendFile(std::uint32_t& id, const std::wstring& path, const std::wstring& fileName,
                const std::vector<std::uint32_t>& destinations, const std::wstring& secondText,
                std::uint32_t flags);
  long CancelFileTransfer(std::uint32_t id, std::uint32_t secondValue);
  CVeskFileTransfers* FileTransferRequests();
  CVeskCurrentFileTransfers GetCurrentFileTransfers();
  long FileStoreList(std::vector<FileInformation>& list);
  long RetrieveFileList(std::uint32_t storeId);
  void SetInboxPath(const std::wstring& folder);
  long GetNextInboxFileId(std::uint32_t& id);
  long GetInboxFileInfo(std::uint32_t id, std::uint32_t& senderId, std::uint64_t& time,
                        std::wstring& fileName, std::wstring& secondText, std::uint32_t& flags);
  // The name a received file was advised with, of a transfer whose reception failed (it was
  // refused or could not be stored) and was reported with progress 0: 0 and the name the first
  // time it is asked for, 1 after that and for any other transfer (a failed progress the server
  // reported names no failed reception). The last kMaxFailedReceptions are kept.
  long TakeFailedReception(std::uint32_t transferId, std::wstring& fileName);
  long SendTextMessage(std::uint32_t destination, const std::wstring& text);

  // As-built data, IP proxies, GPS corrections, bulk data and list edits (host threads).
  long GetAsBuiltData(std::uint8_t* buffer, std::uint16_t& length);
  long SetAsBuiltData(const std::uint8_t* bytes, std::uint16_t length);
  long RequestIpProxy(std::uint8_t kind, std::uint32_t address, std::uint16_t port);
  long GetIpProxy(std::uint8_t kind, std::uint32_t address, std::uint16_t port, std::uint32_t& proxyAddress,
                  std::uint16_t& proxyPort);
  long GetGpsCorrection(std::uint8_t type, std::vector<std::uint8_t>& bytes);
  long SendData(const std::uint8_t* bytes, std::uint32_t length, std::uint64_t value);
  long SendSimpleLaserScanData(const std::uint8_t* bytes, std::uint16_t length, std::uint64_t value,
                               bool reliable);
  long GenericListAddUpdate(std::uint16_t listId, std::uint32_t id, const std::wstring& name);
  long GenericListDelete(std::uint16_t listId, std::uint32_t id);
  long MaterialFactorAddUpdate(std::uint32_t id, float bulkingFactor, float productionRate);
  long MaterialFactorDelete(std::uint32_t id);
  long MachineSubTypeAddUpdate(const std::wstring& description, std::uint32_t id, float rate,
                               std::uint16_t unitId);
  std::uint16_t GetQuerySiteId();
  std::wstring GetQueryDatabase();
  std::string GetApiToken();
  void UseCameras() { m_camerasWanted = true; }
  // False for the office kinds, "Plenvar" and "iPhone".
  bool IsMachineKind();

  // Tasks (host threads).
  long TaskBegin(std::uint32_t taskId);
  long TaskEnd(bool completed);
  long TaskChangeStatus(CVeskTaskDetail::TaskStatus status);
  long TaskAddDependency(std::uint32_t taskId, std::uint16_t kind);
  long TaskRemoveDependency(std::uint32_t taskId);
  long TaskAllocateResource(std::uint32_t resourceId, float amount);
  long TaskUnallocateResource(std::uint32_t resourceId);
  long TaskAddUpdate(const CVeskTaskDetail& detail);
  long TaskDelete(std::uint32_t taskId);
  long TaskAssign(std::uint32_t clientId, std::uint32_t taskId);
  long TaskGetAssigned(std::uint32_t clientId);
  std::uint32_t TaskGetAssigned() const { return m_activeTask; }
  // The last assignment history of kind 1 or 2 handed out with notification 28 (empty before
  // the first), read under the lists lock; null for another kind.
  const CVeskAssignmentHistory* LastAssignmentHistory(int kind);
  long TaskDetailsRequest(std::uint32_t taskId);
  long TaskDetails(std::uint32_t taskId, CVeskTaskDetail& detail);

private:
  // The lists of one side (working or public).
  struct SiteLists {
    CEditableClients clients;
    CEditableList<CVeskMachines> machines;
    CEditableList<CVeskMachineSubTypes> subTypes;
    CEditableList<CVeskActivities> activities;
    CEditableList<CVeskDelays> delays;
    CEditableList<CVeskOperators> operators;
    CEditableList<CVeskMaterials> materials;
    CEditableList<CVeskCameras> cameras;
    CEditableList<CVeskTasks> tasks;
    CEditableList<CVeskMaterialFactors> materialFactors;
    void Clear();
  };
  // One block slot of the sending window, with the size and digest of the file its block is of.
  struct BlockSlot {
    std::int64_t offset = -1;
    std::uint32_t length = 0;
    bool acknowledged = false;
    std::uint32_t fileSize = 0;
    std::uint8_t digest[16] = {};
  };
  enum class WindowState { Idle, Sending, Waiting, Complete, Failed };
  // A queued outgoing file.
  struct TransferRecord {
    std::uint32_t id = 0;
    std::wstring fileName;
    std::wstring secondText;
    std::vector<std::uint32_t> destinations;
    std::uint32_t flags = 0;
    std::uint32_t size = 0;
    std::uint8_t md5[16] = {};
    std::string stagedPath;
  };

  // Session.
  // Takes the session's texts when idle or disconnecting; true when the lists are to be read.
  bool Configure(const std::wstring& clientUnique, const std::wstring& clientKind,
                 const VeskConnectParams& params);
  long SetSelected(std::uint16_t listId, std::uint32_t elementId);
  // Hands an item to the engine; on a refusal destroys it and returns the engine's code.
  std::uint32_t Queue(CProtoWorkItem* item);
  void QueuePending(CProtoWorkItem* item);
  void FlushPending();
  void TickConnectRequest();
  void TickActivity();
  void PickActivity();
  // The reply is taken on receipt and applied at the next tick, where the engine's peer lock
  // is not held, since applying it waits for the lists lock.
  void OnConnectResponse(const CProtoWorkItem& item, std::int32_t peer);
  void ApplyConnectResponse();
  // False once the host disconnected: while disconnecting, and when idle with no name to connect
  // with. Idle with a name is a connection the engine gave up that the host still wants, whose
  // late reply still connects it. Read under m_lock, where Disconnect sets its state.
  bool ConnectionWanted();
  void OnServerVersion(const CProtoWorkItem& item);
  void OnClientAuthStatus(const CProtoWorkItem& item);
  void OnSiteAuthResponse(const CProtoWorkItem& item);
  void OnDisconnectReport();
  void OnConnectRequestReport(const CProtoWorkItem& item);
  long SendAuthentication(const std::wstring& password, const std::wstring& userName);
  // Routing of a state item: to the data log, and to the engine when `direct` says so.
  long RouteStateItem(std::unique_ptr<CProtoWorkItem> item, bool positionRule);
  void DataLogUpload();
  void OnDataLogItemReport(const CProtoWorkItem& item);
  void OnDataLogAck(const CProtoWorkItem& item, std::int32_t peer);
  // The site folder of a site: set only when a connection starts; on the server's reply also
  // taken over from the folder name of earlier releases and created.
  void SetSiteFolder(const VeskGuid_t& site, bool takeOver);

  // Dispatch.
  void Dispatch(std::uint16_t type, CProtoWorkItem& item, std::int32_t peer);

  // List synchronisation and publication.
  void SyncStep();
  bool QueueSync(CProtoWorkItem* item);
  void SyncDecide();
  void SyncRequestTyped(int state);
  void SyncRequestGeneric(int state);
  void SyncApplyTyped(int state);
  void SyncApplyGeneric(int state);
  void OnListVersions(const CProtoWorkItem& item);
  void OnTypedAddUpdate(std::uint16_t type, const CProtoWorkItem& item);
  void OnTypedDelete(std::uint16_t type, const CProtoWorkItem& item);
  void OnTypedComplete(std::uint16_t type, const CProtoWorkItem& item);
  void OnGenericAddUpdate(const CProtoWorkItem& item);
  void OnGenericDelete(const CProtoWorkItem& item);
  void OnGenericComplete(const CProtoWorkItem& item);
  void OnCameraAddUpdate(const CProtoWorkItem& item);
  void OnPositionUpdate(const CProtoWorkItem& item);
  void OnSetSelected(const CProtoWorkItem& item);
  void OnProjectSettings(const CProtoWorkItem& item);
  void OnListRequestReport(const CProtoWorkItem& item);
  // Copies the working lists to the public ones and posts their notifications. The engine's
  // tick only tries the locks (a host program holding the lists lock delays it); a host thread
  // that loaded the lists waits for them.
  void PublishLists(bool wait = false);
  void ClearAllLists();
  void ResetSession();

  // List files (site folder) and session records.
  bool SaveFile(const std::wstring& path, const std::string& bytes);
  void SaveList(std::uint16_t listId);
  void LoadAllLists();
  void SaveActiveSite();
  bool LoadActiveSite(VeskGuid_t& site);
  void SaveActiveState();
  void LoadActiveState(const std::wstring& siteFolder);
  void SaveConnectList();
  // "ActiveTask.dat": the active task and its stored details.
  void SaveActiveTask();
  void LoadActiveTask(const std::wstring& siteFolder);
  std::wstring SitePath(const wchar_t* name);
  void LoadSiteOnConnect();

  // Host objects: publishing the own one, fetching and caching the others'.
  void PublishOwnHostObjectStep();
  void FetchHostObjectsStep();
  void ScanHostObjects();
  void StoreFetchedHostObject();
  void OnHostObjectInfoRequest();
  void OnHostObjectInfo(const CProtoWorkItem& item);
  // Gives a client that has just come onto the working list the announcement that arrived for it
  // before it was listed (under the list mutex).
  void TakeUnlistedAnnouncement(CVeskClient& client);
  void OnHostObjectInfoReport(const CProtoWorkItem& item);
  void OnHostObjectRequestReport(const CProtoWorkItem& item);
  // Checks a client read from "Client.dat" against its cache file.
  static void ValidateHeldHostObject(CVeskClient& client, const std::wstring& siteFolder);
  static std::wstring CachePath(const std::wstring& siteFolder, std::uint32_t clientId);
  bool OwnHostObjectPending();

  // Tasks.
  long SendTaskDetails(CVeskTaskDetail detail);
  // Runs `change` on the stored details of the task in progress: the checks' codes or 0.
  long ChangeTaskInProgress(const std::function<void(CVeskTaskDetail&)>& change);
  long QueueTaskItem(CProtoWorkItem* item);
  void OnTaskItem(std::uint16_t type, const CProtoWorkItem& item);
  // Applies a lists, blob, area or completion item to the stored details under the list mutex;
  // gives the item's task id and success flag.
  void ApplyTaskItem(std::uint16_t type, const CProtoWorkItem& item, std::uint32_t& taskId, bool& success);
  // Assignment histories: collected per kind and id on receipt, handed out at the tick.
  void OnAssignmentHistory(const CProtoWorkItem& item);
  void PublishAssignmentHistories();
  // Drops the sets being collected and those waiting (under m_listMutex).
  void ClearAssignmentHistories();
  void TaskCompletionCheck(std::uint32_t taskId, bool success);

  // Other requests.
  long QueueEdit(CProtoWorkItem* item);
  void AsBuiltStep();
  void OnAsBuiltData(const CProtoWorkItem& item);
  void OnAsBuiltCellUpdate(const CProtoWorkItem& item);
  void OnIpProxy(const CProtoWorkItem& item);
  void OnGpsCorrection(const CProtoWorkItem& item);
  void OnDataTransferComplete(const CProtoWorkItem& item);
  void OnQueryParameters(const CProtoWorkItem& item);
  void OnSiteName(const CProtoWorkItem& item);
  void RefreshCameraAddresses();
  void ClearIpProxies();
  void ClearRequestState();

  // File transfer.
  bool StageFile(const std::wstring& path, TransferRecord& record);
  void TransferStep();
  void OutgoingStep();
  // Takes the first queued transfer and starts its window; false when its staged copy could not
  // be read, and it was dropped.
  bool StartNextOutgoing();
  void StartWindow();
  void WindowStep(const std::vector<std::uint8_t>& data, const std::uint8_t md5[16]);
  void OnFileDataReport(const CProtoWorkItem& item);
  void FinishOutgoing(bool delivered);
  void IncomingStep();
  // The receive step takes a transfer of this size and digest from its start; `tag` goes with
  // its progress notifications.
  void PrepareReceive(std::uint32_t size, const std::uint8_t md5[16], std::uint32_t tag);
  void ReceiveStep();
  void OnFileAdvice(const CProtoWorkItem& item);
  void OnFileData(const CWIFileTransferData& data);
  void OnTransferControlReport(const CProtoWorkItem& item);
  void OnFileRequestReport(const CProtoWorkItem& item);
  void OnReceiveStatusReport(const CProtoWorkItem& item);
  void OnRequestListAddUpdate(const CProtoWorkItem& item);
  void OnTransferProgress(const CProtoWorkItem& item);
  void OnListOperation(CProtoWorkItem& item);
  // False when the file could not be put in the inbox folder (it is then not listed either).
  bool StoreInboxFile();
  // Keeps the name of a received file that failed and reports it (progress 0 with its transfer).
  void ReportFailedReception(std::uint32_t transferId, const std::wstring& fileName);
  void OnTextMessage(const CProtoWorkItem& item);

  VeskClientSettings m_settings;
  CProtocolEngine* m_engine = nullptr;
  std::atomic<std::thread::id> m_engineThread{};

  // Session; strings and folders under m_lock.
  std::recursive_mutex m_lock;
  std::atomic<int> m_state{VeskState_Idle};
  std::atomic<int> m_activity{0};
  std::atomic<bool> m_enabled{false};
  std::atomic<std::uint16_t> m_serverVersion{0};
  std::atomic<std::uint32_t> m_clientId{0};
  std::atomic<int> m_role{0};
  VeskGuid_t m_siteId{};
  std::atomic<bool> m_siteAuthenticated{false};
  std::atomic<bool> m_transportUp{false};
  std::wstring m_transportIdentity;
  std::wstring m_clientKind, m_requestedName, m_activeName, m_clientUnique, m_jobsite;
  // Counts the connections configured: a connect request queued for an earlier one is not the
  // request of the connection configured since.
  std::uint64_t m_configured = 0;
  std::vector<std::wstring> m_addresses;
  std::wstring m_root, m_dataFolder, m_dataLoggerFolder, m_siteFolder, m_inboxFolder;
  std::wstring m_siteName;
  struct Credential {
    std::wstring sitePassword;
    bool accepted = false;
    std::wstring userName, userPassword;
  };
  std::map<std::string, Credential> m_credentials; // by the site identifier's text
  CClientDataLog m_dataLog;
  bool m_dataLogAwaiting = false;
  std::uint32_t m_dataLogAwaitedId = 0;
  bool m_dataLogPaused = false;
  std::uint64_t m_dataLogPauseStart = 0;
  std::uint64_t m_lastCountReport = 0;
  std::uint32_t m_lastReportedCount = 0;
  std::uint64_t m_lastDirectPosition = 0;
  // A connection reply waiting for the tick (engine thread only).
  struct ConnectReply {
    bool pending = false;
    std::uint32_t clientId = 0;
    std::uint16_t role = 0;
    VeskGuid_t site{};
    // The server's version item came while the reply waited: it is the version of that site.
    bool versionTold = false;
  } m_reply;

  // The named mutex that guards list saves between processes; made on first use.
  std::mutex m_saveMutexLock;
  HANDLE m_saveMutex = nullptr;

  // Pending outgoing items (sent at the next tick).
  std::mutex m_pendingLock;
  std::deque<std::unique_ptr<CProtoWorkItem>> m_pending;

  // Notifications.
  CVeskWindowList m_windows;

  // Lists: public under m_listsLock, working under m_listMutex.
  std::recursive_mutex m_listsLock;
  std::recursive_mutex m_listMutex;
  SiteLists m_public;
  SiteLists m_working;
  CVeskFileTransfers m_workingRequests, m_publicRequests;
  CVeskCurrentFileTransfers m_currentTransfers;
  CVeskMessageLog m_workingMessages, m_publicMessages;
  // Under m_listMutex: the file store as it arrives and as published, and what waits for the
  // next publication.
  std::vector<FileInformation> m_incomingStore, m_publicStore;
  bool m_storeComplete = false;
  bool m_messagesChanged = false;
  // Engine thread only.
  int m_syncState = 0;
  std::uint16_t m_genericListId = 0;
  std::uint32_t m_fetchVersion = 0;
  std::set<std::uint32_t> m_pendingDeletes[4]; // clients, machines, material factors, sub-types
  CEditableList<CVeskMaterials> m_generic;
  CEditableList<CVeskCameras> m_cameraWork;
  std::set<std::uint32_t> m_newPositions;
  std::set<std::uint32_t> m_newHostObjects;
  std::map<std::uint32_t, std::uint32_t> m_association;
  std::uint32_t m_associationVersion = 0, m_associationServerVersion = 0;
  bool m_associationChanged = false;
  std::atomic<std::uint32_t> m_taskFilter{0};
  std::uint32_t m_taskFilterUsed = 0;

  // Data logger (DataLogger.cpp): switched on by a server of protocol version 13 or later; the
  // actor and the tunnel are under m_lock.
  void SwitchDataLogger(std::uint16_t version);
  void StartDataLogger(const std::string& context);
  void StopDataLogger();
  // Drops the tunnel's connection; actor and publishers stay.
  void IdleDataLoggerTunnel();
  std::string DataLoggerContext() const;
  // Posts the record of item to the data log channel when the data logger is on; false when off.
  bool PostDataLoggerRecord(const CProtoWorkItem& item, std::uint64_t time);
  // Posts the host-object record when the data logger is on; false when off.
  bool PostHostObjectRecord(const std::uint8_t md5[16]);
  std::function<std::uint32_t()> m_serverAddress;
  std::atomic<bool> m_dataLoggerActive{false};
  std::shared_ptr<DataLoggerTunnel> m_dataLoggerTunnel;
  std::shared_ptr<DataLoggerActor> m_dataLoggerActor;

  // Host object of this client: under m_hostObjectLock.
  std::mutex m_hostObjectLock;
  std::vector<std::uint8_t> m_hostObject;
  std::uint8_t m_hostObjectMd5[16] = {};
  bool m_hostObjectPending = false;
  // Publishing and fetching host objects: engine thread only.
  int m_publishState = 0;
  std::vector<std::uint8_t> m_hostSendBuffer;
  std::uint8_t m_publishMd5[16] = {};
  int m_publishReport = 0;
  int m_fetchState = 0;
  bool m_hostObjectsToCheck = false;
  // Announcements for clients not yet on the working list, by client id: the server tells of a
  // host object as soon as a client connects or publishes, which may be before the client list
  // that names the client has come down. Under the list mutex; at most
  // kMaxUnlistedAnnouncements, emptied when a connection reply starts a session.
  struct UnlistedAnnouncement {
    std::uint32_t size = 0;
    std::uint8_t md5[16] = {};
  };
  static constexpr std::size_t kMaxUnlistedAnnouncements = 1024;
  std::map<std::uint32_t, UnlistedAnnouncement> m_unlistedAnnouncements;
  std::uint32_t m_fetchId = 0, m_fetchSize = 0;
  std::uint8_t m_fetchMd5[16] = {};
  int m_fetchReport = 0;
  // What notification 12 of received data names: the transfer id (files) or client id (host
  // objects).
  std::uint32_t m_receiveTag = 0;

  // Outgoing files: the queue under m_queueLock; the rest engine thread only.
  std::recursive_mutex m_queueLock;
  std::map<std::uint32_t, TransferRecord> m_queue;
  std::uint32_t m_nextTransferId = 1;
  std::atomic<int> m_outState{0};
  std::atomic<bool> m_cancelCurrent{false};
  TransferRecord m_current;
  std::vector<std::uint8_t> m_sendBuffer;
  std::uint32_t m_confirmed = 0;
  int m_lastProgress = 0;
  bool m_progressHundredPosted = false;
  BlockSlot m_slots[2];
  WindowState m_window = WindowState::Idle;
  int m_requestReport = 0; // 0 waiting, 1 delivered, 2 not delivered

  // Incoming files: engine thread only.
  int m_inState = 0;
  std::uint32_t m_inTransferId = 0, m_inSender = 0, m_inSize = 0, m_inFlags = 0;
  std::uint8_t m_inMd5[16] = {};
  std::wstring m_inFileName, m_inSecondText;
  int m_controlReport = 0;
  int m_receiveState = 0;
  std::uint32_t m_expectedSize = 0;
  std::uint8_t m_expectedMd5[16] = {};
  std::vector<std::uint8_t> m_receiveBuffer;
  std::uint32_t m_received = 0;
  std::uint64_t m_lastReceive = 0;

  // As-built data (bytes, arrival tick), cell updates, IP proxies, GPS corrections: each under
  // its own mutex.
  std::mutex m_asBuiltLock;
  std::deque<std::pair<std::vector<std::uint8_t>, std::uint64_t>> m_asBuilt;
  std::deque<std::vector<std::uint8_t>> m_cellUpdates;
  std::atomic<bool> m_asBuiltPending{false};
  std::uint64_t m_lastAsBuiltNotice = 0; // engine thread
  std::recursive_mutex m_proxyLock;
  std::map<std::tuple<std::uint8_t, std::uint32_t, std::uint16_t>, std::pair<std::uint32_t, std::uint16_t>>
      m_proxies;
  std::mutex m_gpsLock;
  struct GpsEntry {
    std::uint8_t type;
    std::vector<std::uint8_t> bytes;
    std::uint64_t arrival;
  };
  std::deque<GpsEntry> m_gps;
  std::atomic<bool> m_camerasWanted{false};
  // Query parameters: under m_lock.
  std::wstring m_queryDatabase;
  std::uint16_t m_querySiteId = 0;
  std::string m_apiToken;

  // Tasks: the detail store under m_listMutex; the rest as marked.
  std::map<std::uint32_t, CVeskTaskDetail> m_taskDetails;
  std::atomic<std::uint32_t> m_activeTask{0};
  std::atomic<std::uint32_t> m_taskInProgress{0};
  std::uint32_t m_taskItemsReceived = 0; // engine thread
  std::uint32_t m_taskItemsExpected = 0; // engine thread
  CTaskAreaAssembler m_areaAssembler;    // engine thread
  // Assignment histories of kinds 1 and 2: the sets being collected by id and the completed
  // sets waiting for the tick under m_listMutex; the last completed set of each kind, which
  // windows read when notification 28 arrives, under m_listsLock.
  std::map<std::uint32_t, CVeskAssignmentHistory> m_histories[2];
  std::deque<CVeskAssignmentHistory> m_completedHistories;
  std::atomic<bool> m_historiesWaiting{false}; // m_completedHistories is not empty
  CVeskAssignmentHistory m_lastHistory[2];

  // Inbox: under m_listMutex.
  CVeskFileTransfers m_inbox;
  std::vector<std::uint32_t> m_inboxIds;
  // Received files that failed, oldest first, by transfer id with their advised names: under
  // m_listMutex.
  static constexpr std::size_t kMaxFailedReceptions = 64;
  std::deque<std::pair<std::uint32_t, std::wstring>> m_failedReceptions;
};

} // namespace qelv_vesk
