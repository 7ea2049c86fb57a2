// CSiteMachineClient: the process's one site client. It is the site-connectivity client
// (qelv_vesk::CVesk) for everybody in the process, and adds what a machine needs (its operator,
// activity, delay and material chosen by name and sent by id, its host object, its assigned task
// and the task's regions) and what the office needs about machines (one virtual machine per other
// site client, built from that client's host object).
//
// Singleton: CreateInstance makes it once, Instance returns it or null, DestroyInstance deletes it.
// Instance may be read from any thread (a machine's event thread reads the ids for its site
// record); everything else but MachineTaskRegions and the id accessors runs on the user-interface
// thread. The ids are atomics for that reason and the names sit under a lock of their own; the
// virtual machines are the user-interface thread's alone.
//
// The supervisor password is a setting kept only in its protected form (CUserDataProtection,
// purpose "SupervisorPassword"); with none set, only an empty password enables supervisor mode.
// It is never logged.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"
#include "rigvane/machine/MachineSiteLink.h"
#include "rigvane/site/ClientVirtualMachines.h"
#include "rigvane/site/TaskRegion.h"
#include "vesk/client/Vesk.h"
#include "vesk/data/Tasks.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class CConnectionToInternet;
class CQuantityUnits;
class CLogFile;
class CMachine;
class CVirtualMachine;
class CTreeCtrl;
class CImageList;
class CXMLSiteFile;
struct TREEITEM_;
using HTREEITEM = TREEITEM_*;
struct XMLSiteMachineClient;

namespace qelv_vesk {
class CVeskClient;
class CVeskCollection;
} // namespace qelv_vesk

class CSiteMachineClient : public qelv_vesk::CVesk, public CMachineSiteLink {
public:
  using TaskRegion = CSiteTaskRegion;

  // ---- Singleton ----
  // Reads the site-parameters file at `siteFile` (null: none) and makes the instance with the
  // unique id (null: empty) unless one exists.
  static void CreateInstance(const wchar_t* siteFile, const wchar_t* uniqueId);
  static void CreateInstance();
  // The same with client settings of the caller's choice (ports, clocks, time-outs).
  static void CreateInstance(const qelv_vesk::VeskClientSettings& settings, const wchar_t* siteFile,
                             const wchar_t* uniqueId);
  static CSiteMachineClient* Instance();
  static void DestroyInstance();

  // ---- Connection ----
  // A null or "Default" machine type disconnects instead. Always true.
  bool Connect(const wchar_t* clientName, const wchar_t* machineType, const wchar_t* third,
               const wchar_t* server, int port, bool unused = false, unsigned long unusedValue = 0);
  void Disconnect();
  virtual void Initialize(const CString& unused, const wchar_t* logPath);
  virtual void OnServerConnected();
  virtual void OnServerDisconnected() {}

  // ---- Machine identity ----
  bool SetOperatorName(const CString& name);
  bool SetMachineActivity(const CString& name);
  bool SetMachineDelay(const CString& name);
  bool SetMachineMaterial(const CString& name);
  bool SetNoMachineDelay();
  bool MachineIsDelayed() const { return false; }
  bool SetMachineClientName(const CString& name);
  // Copies; a machine's event thread reads the operator name for its text.
  CString OperatorName() const override { return Name(m_operatorName); }
  CString MachineActivity() const { return Name(m_activityName); }
  CString MachineDelay() const { return Name(m_delayName); }
  CString MachineMaterial() const { return Name(m_materialName); }
  CString MachineClientName() const { return Name(m_clientName); }
  DWORD MachineOperatorId() const override { return m_operatorId.load(); }
  DWORD MachineActivityId() const override { return m_activityId.load(); }
  DWORD MachineDelayId() const override { return m_delayId.load(); }
  DWORD MachineMaterialId() const override { return m_materialId.load(); }
  // The machine id of this client's own entry in the client list; 0 when it is not listed.
  DWORD MachineId();
  void SetLastSelectedClientId(DWORD id) { m_lastSelectedClient = id; }
  DWORD GetLastSelectedClientId() const { return m_lastSelectedClient; }

  // ---- Supervisor mode ----
  bool EnableSupervisorMode(bool enable);
  bool EnableSupervisorMode(bool enable, const CString& password);
  bool IsSupervisorMode() const { return m_supervisor; }
  // The setting: the password in the form CUserDataProtection made for the purpose
  // SupervisorPasswordPurpose(). A text that does not decrypt for this user sets no password and
  // returns false.
  bool SetProtectedSupervisorPassword(const CString& protectedText);
  static const wchar_t* SupervisorPasswordPurpose() { return L"SupervisorPassword"; }

  // ---- Records and host object ----
  // Writes the "SiteMachineClient" record into the site-parameters file at `path` (created or
  // changed in place); the file is written only when the document changed. False for an empty path.
  bool SaveParameters(const wchar_t* path);
  // Publishes the machine's description (prepared for the site service, secrets blanked) as this
  // client's host object, UTF-8 without a terminating zero. Null is ignored.
  void SetMachineHostObject(CMachine* machine) override;
  // What a machine asks of the site client (see CMachineSiteLink).
  std::uint32_t SiteClientId() const override { return ClientId(); }
  std::uint32_t SiteAssignedTask() const override { return TaskGetAssigned(); }
  bool SiteConnected() const override { return IsConnectedToServer(); }
  void SendPosition(const qelv_vesk::VeskMachinePosition& record) override { SetPosition(record); }

  // ---- Tasks ----
  DWORD MachineTaskId() const { return TaskGetAssigned(); }
  CString MachineTaskDescription();
  bool OnTaskAssignment(DWORD taskId);
  bool OnTaskDetailsUpdated(DWORD taskId);
  // May be called from a machine's own thread.
  int MachineTaskRegions(DWORD taskId, std::vector<TaskRegion>& regions);
  int GetMachineTaskTree(CTreeCtrl* tree, HTREEITEM& assignedItem);
  // A copy of the current task detail (the assigned task's, once known).
  qelv_vesk::CVeskTaskDetail CurrentTaskDetail() const;
  DWORD LastAssignedTask() const { return m_lastAssignedTask.load(); }

  // ---- As-built cells ----
  // One cell of the site's as-built cell queue (grid identifier, column, row, value, time and a
  // further word); 0 while a cell was delivered. The site-connectivity library keeps the cells it
  // is sent but offers no operation that takes them out yet, so this gives its answer "not
  // implemented" (VESK_NOT_IMPLEMENTED) and leaves the outputs untouched.
  long GetAsBuiltCellData(std::uint8_t& grid, std::uint16_t& column, std::uint16_t& row, float& value,
                          std::uint64_t& time, std::uint32_t& word);

  // ---- Virtual machines of other clients ----
  CVirtualMachine* GetClientVirtualMachine(qelv_vesk::CVeskClient* client);
  void RemoveClientVirtualMachine(DWORD clientId);
  // The cache behind the two calls (its clock and loader are seams for tests).
  CClientVirtualMachines& VirtualMachines() { return *m_virtualMachines; }

protected:
  CSiteMachineClient(CXMLSiteFile& file, const wchar_t* uniqueId);
  CSiteMachineClient(const qelv_vesk::VeskClientSettings& settings, CXMLSiteFile& file,
                     const wchar_t* uniqueId);
  ~CSiteMachineClient() override;

private:
  static void Make(const qelv_vesk::VeskClientSettings* settings, const wchar_t* siteFile,
                   const wchar_t* uniqueId);
  void TakeRecord(CXMLSiteFile& file);
  XMLSiteMachineClient Record() const;
  void ReapplyNames();
  // Stores the name, takes the id of the first entry of that name in the list (0: none) and sends it.
  void SelectByName(CString& stored, std::atomic<DWORD>& id, qelv_vesk::CVeskCollection* list,
                    long (qelv_vesk::CVesk::*send)(std::uint32_t), const CString& name);
  void ReleaseLog();
  CString Name(const CString& name) const;
  void StoreName(CString& stored, const CString& name);

  std::unique_ptr<CConnectionToInternet> m_connection;
  std::atomic<bool> m_supervisor{false};
  CQuantityUnits* m_logUnits = nullptr;
  CLogFile* m_positionLog = nullptr;
  CString m_protectedSupervisorPassword; // empty: none set
  mutable std::mutex m_nameLock;         // the five names below
  CString m_operatorName;
  CString m_delayName;
  CString m_activityName;
  CString m_materialName;
  CString m_clientName;
  std::atomic<DWORD> m_operatorId{0};
  std::atomic<DWORD> m_activityId{0};
  std::atomic<DWORD> m_delayId{0};
  std::atomic<DWORD> m_materialId{0};
  mutable std::mutex m_taskLock; // the current task detail (a machine thread may read it)
  qelv_vesk::CVeskTaskDetail m_currentTask;
  DWORD m_lastSelectedClient = 0;
  std::unique_ptr<CImageList> m_taskIcons;
  std::atomic<DWORD> m_lastAssignedTask{0}; // written by the notifications, read by machine threads
  std::unique_ptr<CClientVirtualMachines> m_virtualMachines;
};
