/*
 * Runs the program's single site client on top of the CVesk library class: its lifetime, its
 * connection, its selections and its saved record. Names are the lasting state. They come from the
 * site file when the client is made, are looked up in the library's lists to give the ids that are
 * sent, and go back to the file in SaveParameters. Since the lists can change with a connection,
 * ReapplyNames repeats the lookup on Connect and on OnServerConnected. Names are guarded by
 * m_nameLock and the current task by m_taskLock.
 */
#include "rigvane/site/SiteMachineClient.h"

#include "dovrel/comms/ConnectionToInternet.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/UserDataProtection.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/XMLSiteFile.h"
#include "platform/mfc/CommonControls.h"
#include "rigvane/machine/DefaultMachine.h"
#include "rigvane/machine/Machine.h"
#include "rigvane/machine/VirtualMachine.h"
#include "sabrel/LogFile.h"
#include "vesk/data/SiteClients.h"
#include "vesk/data/SiteLists.h"

#include <cwchar>

namespace {

// The one instance; read from machine threads (their site records), so atomic.
std::atomic<CSiteMachineClient*> g_instance{nullptr};
// Creation and destruction run on the user-interface thread; the lock keeps two creators apart.
std::mutex g_instanceLock;

// The connection mark's time-out, milliseconds.
constexpr DWORD kConnectionTimeOut = 10000;

// Constructing a std::wstring from a null pointer is undefined, so null becomes an empty string.
std::wstring Wide(const wchar_t* text)
{
  return text ? std::wstring(text) : std::wstring();
}

// The id of the first entry (ascending ids) whose name equals `name` exactly; 0 when none.
DWORD FindId(qelv_vesk::CVesk& vesk, qelv_vesk::CVeskCollection* list, const CString& name)
{
  // Held for the whole walk, so the entries can't change while their names are compared.
  qelv_vesk::CVeskListsLock lock(&vesk);
  if (!list)
    return 0;
  const std::wstring wanted(static_cast<const wchar_t*>(name));
  for (const auto& [id, entry] : *list)
    if (entry && entry->GetName() == wanted)
      return id;
  return 0;
}

} // namespace

// ---- Singleton ----

void CSiteMachineClient::Make(const qelv_vesk::VeskClientSettings* settings, const wchar_t* siteFile,
                              const wchar_t* uniqueId)
{
  // Held through the constructor as well, and std::mutex is not recursive: nothing the constructor
  // reaches may create or destroy the instance.
  std::lock_guard<std::mutex> guard(g_instanceLock);
  // While an instance exists, a further call does nothing, even with other settings or another
  // site file.
  if (g_instance.load())
    return;
  CXMLSiteFile file;
  // A missing or unreadable site file is no error: the client starts from a new document.
  if (!siteFile || !file.ReadFromFile(siteFile))
    file.NewDocument();
  CSiteMachineClient* client =
      settings ? new CSiteMachineClient(*settings, file, uniqueId) : new CSiteMachineClient(file, uniqueId);
  // Published before Register, so that code reached from there already finds the client through
  // Instance().
  g_instance.store(client);
  Register(client);
}

void CSiteMachineClient::CreateInstance(const wchar_t* siteFile, const wchar_t* uniqueId)
{
  Make(nullptr, siteFile, uniqueId);
}

void CSiteMachineClient::CreateInstance()
{
  Make(nullptr, nullptr, nullptr);
}

void CSiteMachineClient::CreateInstance(const qelv_vesk::VeskClientSettings& settings,
                                        const wchar_t* siteFile, const wchar_t* uniqueId)
{
  Make(&settings, siteFile, uniqueId);
}

CSiteMachineClient* CSiteMachineClient::Instance()
{
  return g_instance.load();
}

void CSiteMachineClient::DestroyInstance()
{
  std::lock_guard<std::mutex> guard(g_instanceLock);
  // Instance() gives null from here on, before the object is unregistered and deleted. Pointers
  // fetched earlier end with the delete, so their users must have finished by now.
  CSiteMachineClient* client = g_instance.exchange(nullptr);
  Unregister(client);
  delete client;
}

CSiteMachineClient::CSiteMachineClient(CXMLSiteFile& file, const wchar_t* uniqueId)
    : qelv_vesk::CVesk(Wide(uniqueId), qelv_vesk::VeskDataLoggerParams{}),
      m_connection(std::make_unique<CConnectionToInternet>()),
      m_virtualMachines(std::make_unique<CClientVirtualMachines>())
{
  // Fills in the names only; the ids follow when ReapplyNames or a setter looks them up.
  TakeRecord(file);
}

CSiteMachineClient::CSiteMachineClient(const qelv_vesk::VeskClientSettings& settings, CXMLSiteFile& file,
                                       const wchar_t* uniqueId)
    : qelv_vesk::CVesk(settings, Wide(uniqueId)), m_connection(std::make_unique<CConnectionToInternet>()),
      m_virtualMachines(std::make_unique<CClientVirtualMachines>())
{
  TakeRecord(file);
}

CSiteMachineClient::~CSiteMachineClient()
{
  ReleaseLog();
  m_virtualMachines->Clear();
  LoseInterestAsBuiltSurface(0);
  // Has to run in the body: m_connection and the CVesk base are destroyed only after it.
  Disconnect();
}

CString CSiteMachineClient::Name(const CString& name) const
{
  // The copy is made under the lock, so a reader on another thread can't meet a name that
  // StoreName is replacing. Callers must not already hold m_nameLock.
  std::lock_guard<std::mutex> guard(m_nameLock);
  return CString(name);
}

void CSiteMachineClient::StoreName(CString& stored, const CString& name)
{
  std::lock_guard<std::mutex> guard(m_nameLock);
  stored = name;
}

void CSiteMachineClient::TakeRecord(CXMLSiteFile& file)
{
  XMLSiteMachineClient record;
  // Without a record the members keep their initial values.
  if (!file.ExtractRecord(record, 0))
    return;
  std::lock_guard<std::mutex> guard(m_nameLock);
  m_operatorName = record.CurrentOperator;
  m_activityName = record.CurrentActivity;
  m_delayName = record.CurrentDelay;
  m_materialName = record.CurrentMaterial;
  m_clientName = record.ClientName;
  m_lastSelectedClient = record.LastSelectedClient;
  m_lastAssignedTask = record.LastAssignedTask;
}

XMLSiteMachineClient CSiteMachineClient::Record() const
{
  XMLSiteMachineClient record;
  // One lock spans all the names, so the record is a consistent snapshot.
  std::lock_guard<std::mutex> guard(m_nameLock);
  record.CurrentOperator = m_operatorName;
  record.CurrentActivity = m_activityName;
  record.CurrentDelay = m_delayName;
  record.CurrentMaterial = m_materialName;
  record.ClientName = m_clientName;
  record.LastSelectedClient = m_lastSelectedClient;
  record.LastAssignedTask = m_lastAssignedTask.load();
  return record;
}

// ---- Connection ----

bool CSiteMachineClient::Connect(const wchar_t* clientName, const wchar_t* machineType, const wchar_t* third,
                                 const wchar_t* server, int port, bool, unsigned long)
{
  // Having no machine type, or the default machine's, means there is nothing to connect as: an
  // existing connection is closed, and the result is still true.
  if (!machineType || CDefaultMachine::StaticIdentifier() == machineType) {
    Disconnect();
    return true;
  }
  m_connection->Connect(false, kConnectionTimeOut, IsConnectedToServer());
  ConnectToServer(Wide(clientName), Wide(machineType), Wide(third), Wide(server), port);
  // Must precede ReapplyNames, which reads the client name back and stores it again. The true
  // returned below does not tell whether the server was reached.
  StoreName(m_clientName, clientName ? clientName : L"");
  ReapplyNames();
  return true;
}

void CSiteMachineClient::Disconnect()
{
  DisconnectFromServer();
  m_connection->Disconnect();
}

void CSiteMachineClient::Initialize(const CString&, const wchar_t* logPath)
{
  m_supervisor = false;
  // Only ids are reset; the names stay, so ReapplyNames can find the ids again.
  m_operatorId = 0;
  m_activityId = 0;
  m_delayId = 0;
  // Without a path an already open log stays as it is.
  if (!logPath)
    return;
  ReleaseLog();
  // The log gets a units object of its own, so the two settings below are made on that object and
  // stay with the log.
  m_logUnits = CQuantityUnits::LocalInstance();
  m_logUnits->SetHorizontalDistance(static_cast<units_HorizontalDistance>(0));
  m_logUnits->SetVerticalDistance(static_cast<units_VerticalDistance>(0));
  m_positionLog = CLogFile::LocalInstance(m_logUnits, logPath);
}

void CSiteMachineClient::ReleaseLog()
{
  // The log goes before the units it was created with. Both pointers are cleared because
  // Initialize and the destructor each come through here.
  CLogFile::DestroyLocalInstance(m_positionLog);
  m_positionLog = nullptr;
  CQuantityUnits::DestroyLocalInstance(m_logUnits);
  m_logUnits = nullptr;
}

void CSiteMachineClient::OnServerConnected()
{
  ReapplyNames();
  std::lock_guard<std::mutex> guard(m_taskLock);
  // A task held from before this connection is dropped.
  m_currentTask.Reset();
}

// Handing each setter its own stored name is not idle: the setter searches the present list again
// and sends the result. An operator stored while the list was empty has id 0; once the list holds
// that name under id 7, this call sends 7.
void CSiteMachineClient::ReapplyNames()
{
  SetOperatorName(OperatorName());
  SetMachineActivity(MachineActivity());
  SetMachineDelay(MachineDelay());
  SetMachineMaterial(MachineMaterial());
  SetMachineClientName(MachineClientName());
}

// ---- Machine identity ----

void CSiteMachineClient::SelectByName(CString& stored, std::atomic<DWORD>& id,
                                      qelv_vesk::CVeskCollection* list,
                                      long (qelv_vesk::CVesk::*send)(std::uint32_t), const CString& name)
{
  // The name is kept even if the list lacks it; id 0 is then stored and sent, and a later
  // ReapplyNames can still find the entry.
  StoreName(stored, name);
  id = FindId(*this, list, name);
  (this->*send)(id);
}

bool CSiteMachineClient::SetOperatorName(const CString& name)
{
  SelectByName(m_operatorName, m_operatorId, Operators(), &qelv_vesk::CVesk::SetOperator, name);
  return true;
}

bool CSiteMachineClient::SetMachineActivity(const CString& name)
{
  SelectByName(m_activityName, m_activityId, Activities(), &qelv_vesk::CVesk::SetActivity, name);
  return true;
}

bool CSiteMachineClient::SetMachineDelay(const CString& name)
{
  SelectByName(m_delayName, m_delayId, Delays(), &qelv_vesk::CVesk::SetDelay, name);
  return true;
}

bool CSiteMachineClient::SetMachineMaterial(const CString& name)
{
  SelectByName(m_materialName, m_materialId, Materials(), &qelv_vesk::CVesk::SetMaterial, name);
  return true;
}

bool CSiteMachineClient::SetNoMachineDelay()
{
  // Sends 0 directly, whereas an empty name passed to SetMachineDelay would first be searched for
  // in the list.
  StoreName(m_delayName, CString());
  m_delayId = 0;
  SetDelay(0);
  return false;
}

bool CSiteMachineClient::SetMachineClientName(const CString& name)
{
  // Client names have no id list, so nothing is sent from here.
  StoreName(m_clientName, name);
  return true;
}

DWORD CSiteMachineClient::MachineId()
{
  // The lock must outlive the use of the client pointer, which belongs to the library's lists. The
  // result is 0 while this client is not listed.
  qelv_vesk::CVeskListsLock lock(this);
  const qelv_vesk::CVeskClient* own = GetVeskMachineFromClientId(ClientId());
  return own ? own->GetMachineId() : 0;
}

// ---- Supervisor mode ----

bool CSiteMachineClient::EnableSupervisorMode(bool enable)
{
  m_supervisor = enable;
  return true;
}

bool CSiteMachineClient::EnableSupervisorMode(bool enable, const CString& password)
{
  if (enable && !password.IsEmpty()) {
    CString stored;
    // Unprotect fills the stored text, so it must stay ahead of the two tests that read it. A
    // mismatch returns before m_supervisor changes.
    if (m_protectedSupervisorPassword.IsEmpty() ||
        CUserDataProtection::Unprotect(m_protectedSupervisorPassword, SupervisorPasswordPurpose(), stored) !=
            CUserDataProtection::Result::Ok ||
        stored.IsEmpty() || password != stored)
      return false;
  }
  m_supervisor = enable;
  return true;
}

bool CSiteMachineClient::SetProtectedSupervisorPassword(const CString& protectedText)
{
  CString clear;
  const bool ok = CUserDataProtection::Unprotect(protectedText, SupervisorPasswordPurpose(), clear) ==
                  CUserDataProtection::Result::Ok;
  // Unprotecting serves only as a check; the member keeps the protected form. A text that fails it
  // also clears the password held before.
  m_protectedSupervisorPassword = ok ? protectedText : CString();
  return ok;
}

// ---- Records and host object ----

bool CSiteMachineClient::SaveParameters(const wchar_t* path)
{
  if (!path || !*path)
    return false;
  CXMLSiteFile file;
  // The existing file is read first so that its other content is written back along with the new
  // record.
  if (!file.ReadFromFile(path))
    file.NewDocument();
  // A snapshot, so the file work below runs without holding m_nameLock.
  const XMLSiteMachineClient record = Record();
  if (!file.ModifyRecord(record, 0)) {
    // Removes records until none is left to remove, so exactly one is created afterwards.
    while (file.RemoveRecord(record, 0)) {
    }
    file.CreateRecord(record);
  }
  // A file that can't be written is not reported.
  if (file.Changed())
    file.WriteToFile(path, true);
  return true;
}

void CSiteMachineClient::SetMachineHostObject(CMachine* machine)
{
  if (!machine)
    return;
  CXMLMachineFile file;
  file.NewDocument();
  // PrepareXMLForTarvello works on what BuildXML has written, so the order matters.
  machine->BuildXML(file);
  machine->PrepareXMLForTarvello(file);
  const CStringA bytes = file.WriteToStringUtf8(false);
  // The length counts UTF-8 bytes, not characters, and leaves out the terminator: a text of one
  // "ä" has length 2. The buffer lives only until this method returns.
  SetHostObject(reinterpret_cast<const std::uint8_t*>(bytes.GetString()),
                static_cast<std::uint32_t>(bytes.GetLength()));
}

// ---- Virtual machines ----

CVirtualMachine* CSiteMachineClient::GetClientVirtualMachine(qelv_vesk::CVeskClient* client)
{
  if (!client)
    return nullptr;
  // The cache keeps ownership, so callers must not delete the result or hold it across a later
  // call that may rebuild it. An empty site path gives null.
  return m_virtualMachines->Get(CString(GetSitePath().c_str()), *client);
}

long CSiteMachineClient::GetAsBuiltCellData(std::uint8_t&, std::uint16_t&, std::uint16_t&, float&, std::uint64_t&,
                                            std::uint32_t&)
{
  return qelv_vesk::CVesk::GetAsBuiltCellData();
}

void CSiteMachineClient::RemoveClientVirtualMachine(DWORD clientId)
{
  // Deletes the machine, so pointers to it end here; an unknown id does nothing. A later
  // GetClientVirtualMachine makes a new one if the client still has a host object.
  m_virtualMachines->Remove(clientId);
}
