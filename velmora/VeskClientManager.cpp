/*
 * Keeps the program's picture of the site server: a record for each listed client, name tables,
 * chat messages and their panes, remote viewers, and the connection and VPN of the active project.
 * Notifications first bring the shared maps up to date; Relay then passes many of them on to
 * interested windows and registered callbacks. Pointers into the site client's lists are used
 * under the lists' lock. Connecting runs from ApplyProjectConnection through SyncVpnWithProject to
 * ConnectToProjectServer, and the dial-up reports resume it when it had to wait for a VPN.
 * m_bSwitching marks a change of server, during which late notifications are dropped with -1.
 */
#include "velmora/VeskClientManager.h"
#include "velmora/cameras/CameraProgram.h"

#include "lorvik/ChatLog.h"
#include "lorvik/ChatProject.h"
#include "pemrin/AudioReporter.h"
#include "pemrin/FeedbackSounds.h"
#include "platform/base/Module.h"
#include "platform/base/WinTime.h"
#include "rigvane/machine/VirtualMachine.h"
#include "rigvane/site/SiteMachineClient.h"
#include "tessam/GeoPoint.h"
#include "velmora/AppSettings.h"
#include "velmora/SiteReport.h"
#include "velmora/StringManager.h"
#include "velmora/VelmoraApp.h"
#include "velmora/VpnConnectionDlg.h"
#include "velmora/resources/VelmoraResource.h"
#include "velmora/site/ChatLogDlgBar.h"
#include "velmora/site/TarvelloSiteLoginDlg.h"
#include "velmora/site/VeskVncViewerDlg.h"
#include "vesk/data/MessageLog.h"
#include "vesk/data/SiteClients.h"
#include "vesk/data/SiteLists.h"
#include "vesk/data/Tasks.h"
#include "zentha/EpochTime.h"

#include <algorithm>

namespace {

// Windows gives the same id for the same string for the whole session, so every module that
// registers the text agrees on the message; 0 means that registration failed.
UINT Register(const wchar_t* name)
{
  return ::RegisterWindowMessageW(name);
}

// Fetched anew at each use because it can be null; code that calls through the result tests it
// first.
CSiteMachineClient* Site() { return CSiteMachineClient::Instance(); }

// Tells the log which machine clients have a virtual machine now: only the machines already
// made, so the report itself reads no host object and makes no machine.
void ReportMachines(CSiteMachineClient& site, const std::map<uint32_t, VeskClientRecord>& clients)
{
  std::map<uint32_t, CString> machines;
  {
    // Callers such as RefreshClientRecords already hold this lock, so it has to allow nested
    // taking on one thread.
    qelv_vesk::CVeskListsLock lock(&site);
    for (const auto& [id, record] : clients)
      if (record.HasVirtualMachine && site.VirtualMachines().Find(id))
        machines[id] = record.Name;
  }
  site_report::Machines(machines);
}

// The remote-view password: the application's setting, else the program's default text.
CString RemoteViewPassword()
{
  // The cast gives null when there is no application object or it is of another class; the default
  // text then serves.
  auto* app = dynamic_cast<CMyVelmoraApp*>(AfxGetApp());
  if (app && app->Settings())
    return app->Settings()->RemoteViewPassword();
  return velmora::ResourceString(IDS_REMOTE_VIEW_PASSWORD);
}

CString Dotted(uint32_t address)
{
  CString text;
  text.Format(L"%u.%u.%u.%u", (address >> 24) & 0xFF, (address >> 16) & 0xFF, (address >> 8) & 0xFF, address & 0xFF);
  return text;
}

} // namespace

// These ids are known only at run time, after this file's static initialisation. They cannot be
// case labels, which is why RebuildNameTable compares them in a chain of ifs, and static
// initialisers in other files must not rely on them.
const UINT WM_VESK_SERVER_CONNECTED = Register(L"QelvVeskServerConnected");
const UINT WM_VESK_SERVER_DISCONNECTED = Register(L"QelvVeskServerDisconnected");
const UINT WM_VESK_SITE_AUTH_REQUIRED = Register(L"QelvVeskSiteAuthRequired");
const UINT WM_VESK_SITE_AUTH_RESPONSE = Register(L"QelvVeskSiteAuthResponse");
const UINT WM_VESK_CHAT_LOG_UPDATED = Register(L"QelvVeskChatLogUpdated");
const UINT WM_VESK_CLIENT_LIST_UPDATED = Register(L"QelvVeskClientListUpdated");
const UINT WM_VESK_TASK_LIST_UPDATED = Register(L"QelvVeskTaskListUpdated");
const UINT WM_VESK_ACTIVITY_LIST_UPDATED = Register(L"QelvVeskActivityListUpdated");
const UINT WM_VESK_DELAY_LIST_UPDATED = Register(L"QelvVeskDelayListUpdated");
const UINT WM_VESK_OPERATOR_LIST_UPDATED = Register(L"QelvVeskOperatorListUpdated");
const UINT WM_VESK_MACHINE_POSITION_UPDATED = Register(L"QelvVeskMachinePositionUpdated");
const UINT WM_VESK_MACHINE_CONFIGURATION_UPDATED = Register(L"QelvVeskMachineConfigUpdated");
const UINT WM_VESK_FILE_INBOX_UPDATED = Register(L"QelvVeskFileInboxUpdated");
const UINT WM_VESK_SEND_FILE_PROGRESS = Register(L"QelvVeskSendFileProgress");
const UINT WM_VESK_RECEIVE_FILE_PROGRESS = Register(L"QelvVeskReceiveFileProgress");
const UINT WM_VESK_FILE_TRANSFERS_LIST_UPDATED = Register(L"QelvVeskFileTransfersListUpdated");
const UINT WM_VESK_ASBUILT_NOTIFICATION = Register(L"QelvVeskAsBuiltNotification");
const UINT WM_VESK_IPPROXY_NOTIFICATION = Register(L"QelvVeskIpProxyNotification");
const UINT WM_VESK_GPS_CORRECTION = Register(L"QelvVeskGpsCorrection");
const UINT WM_VESK_CAMERA_LIST_UPDATED = Register(L"QelvVeskCameraListUpdated");
const UINT WM_VESK_MACHINE_PROJECT_SETTINGS_UPDATED = Register(L"QelvVeskMachineProjectSettingsUpdated");
const UINT WM_VESK_MATERIAL_LIST_UPDATED = Register(L"QelvVeskMaterialListUpdated");
const UINT WM_VESK_QUERY_PARAMETERS_UPDATED = Register(L"QelvVeskQueryParametersUpdated");
const UINT WM_ZAVR_CONNECTION_UPDATE_FROM_PROJECT = Register(L"ZavrConnectionUpdateFromProject");

namespace {

// Has the layout of the platform's DLLVERSIONINFO: five DWORDs, the first of which the caller
// fills with the structure's size before the call.
struct CommonControlsVersion {
  DWORD cbSize, dwMajorVersion, dwMinorVersion, dwBuildNumber, dwPlatformID;
};
using DllGetVersionFunction = HRESULT (*)(CommonControlsVersion*);

} // namespace

// Asks the library for its version once and keeps the answer for the rest of the run.
bool IsCommonControls6()
{
  static int major = -1;
  if (major < 0) {
    // Set before the attempt, so a library that does not load or lacks the function leaves 0: the
    // answer is then false and no later call tries again.
    major = 0;
    if (HMODULE library = ::LoadLibraryW(velmora::ResourceString(IDS_COMMON_CONTROLS_LIBRARY))) {
      if (auto get =
              platform::FunctionAs<DllGetVersionFunction>(::GetProcAddress(library, "DllGetVersion"))) {
        CommonControlsVersion version{};
        version.cbSize = sizeof version;
        if (SUCCEEDED(get(&version)))
          major = static_cast<int>(version.dwMajorVersion);
      }
      ::FreeLibrary(library);
    }
  }
  return major == 6;
}

// Type 0 has a text of its own, while a type outside 0 to 2 gives an empty string.
CString ClientTypeText(uint32_t type)
{
  switch (type) {
  case 0:
    return L"Unknown";
  case 1:
    return L"Orvan";
  case 2:
    return L"Tarvello3D";
  default:
    return CString();
  }
}

// Tracked clients have their positions followed. Type 2 counts whatever its subtype; type 1 counts
// unless its subtype is one of three exact, case-sensitive names, so an empty subtype is tracked
// as well.
bool IsTrackedClient(uint32_t type, const CString& subType)
{
  if (type == 2)
    return true;
  return type == 1 && subType != L"Velmora" && subType != L"Plenvar" && subType != L"iPhone";
}

// The end iterator stands for "no current project", and the pane methods test for it before use.
// The initialiser reads m_chatPanes, so that member must be constructed first.
VeskClientManagerBase::VeskClientManagerBase() : m_currentProject(m_chatPanes.end()) {}

// The map owns the panes through plain pointers. A slot may be null after a failed creation, which
// delete accepts.
VeskClientManagerBase::~VeskClientManagerBase()
{
  for (auto& [project, panes] : m_chatPanes)
    for (auto& [client, pane] : panes)
      delete pane;
  m_chatPanes.clear();
}

// One value shared by all callers; ApplyProjectConnection puts it back to its starting value of 5.
int& VeskClientManagerBase::SiteStatePaneCache()
{
  static int cache = 5;
  return cache;
}

// The box runs its own message loop, so further notifications can reach the manager before this
// returns. Callers should have their state in order first.
int VeskClientManagerBase::AskUser(const CString& text, UINT type)
{
  return AfxMessageBox(text, type);
}

INT_PTR VeskClientManagerBase::RunVpnDialog(OpenVPNConnectionDlg& dialog)
{
  return dialog.DoModal();
}

// False when the main window is not an MDI frame, no child is active, or the active child has no
// document. ApplyMachinePosition takes no position in those cases.
bool VeskClientManagerBase::HasActiveDocument()
{
  auto* frame = dynamic_cast<CMDIFrameWnd*>(FrameWindow());
  CMDIChildWnd* child = frame ? frame->MDIGetActive() : nullptr;
  return child && child->GetActiveDocument();
}

// Milliseconds, comparable with a position's timeStamp; record stamps are this value divided by
// 1000.
int64_t VeskClientManagerBase::NowMs()
{
  return static_cast<int64_t>(_currentjavatime());
}

// Without an audio reporter, as before start-up or after the run, the sound is simply left out.
void VeskClientManagerBase::Announce(int sound)
{
  if (CAudioReporter* audio = CAudioReporter::Instance())
    audio->Announce(sound, 0.0, true, true);
}

// ----- Callbacks, interested windows, records ------------------------------------------------

void VeskClientManagerBase::RegisterCallback(UINT message, CallbackTarget* target)
{
  // The target is not owned and duplicates are kept: one registered twice is called twice and
  // needs two calls of UnregisterCallback. It must be unregistered before it is destroyed.
  m_callbacks[message].push_back(target);
}

// Removes the first matching registration only; an unknown message or target is ignored.
void VeskClientManagerBase::UnregisterCallback(UINT message, CallbackTarget* target)
{
  const auto it = m_callbacks.find(message);
  if (it == m_callbacks.end())
    return;
  const auto at = std::find(it->second.begin(), it->second.end(), target);
  if (at != it->second.end())
    it->second.erase(at);
}

void VeskClientManagerBase::NotifyCallbacks(UINT message, unsigned int value)
{
  const auto it = m_callbacks.find(message);
  if (it == m_callbacks.end())
    return;
  // A target may unregister itself while it is called: walk a copy. One called earlier may also
  // unregister (and free) a later one, so each is called only while it is still registered.
  const std::vector<CallbackTarget*> targets = it->second;
  // With A, B and C registered, if A unregisters B, the copy still holds B but the search below no
  // longer finds it, so only C follows. A target added during the round is first called in the
  // next one.
  for (CallbackTarget* target : targets) {
    // Looked up again for each target, because the previous Invoke may have changed the map or its
    // vector.
    const auto now = m_callbacks.find(message);
    if (now == m_callbacks.end() ||
        std::find(now->second.begin(), now->second.end(), target) == now->second.end())
      continue;
    target->Invoke(value);
  }
}

// Keeps the window handle, not the object, so the window must exist by the time it is added. A
// second add of the same window has no effect.
void VeskClientManagerBase::AddInterestedWindow(CWnd* window)
{
  if (!window)
    return;
  const HWND handle = window->GetSafeHwnd();
  if (std::find(m_interestedWindows.begin(), m_interestedWindows.end(), handle) == m_interestedWindows.end())
    m_interestedWindows.push_back(handle);
}

void VeskClientManagerBase::RemoveInterestedWindow(CWnd* window)
{
  if (!window)
    return;
  std::erase(m_interestedWindows, window->GetSafeHwnd());
}

// Sends synchronously, so each receiver has finished before the next one is reached. The list is
// copied because a receiver may add or remove windows while it handles the message.
void VeskClientManagerBase::Broadcast(UINT message, WPARAM w, LPARAM l)
{
  const std::vector<HWND> windows = m_interestedWindows;
  // Handles of destroyed windows may still be listed. The second test also demands a permanent MFC
  // object in this thread's handle map, which a foreign window that was given a reused handle does
  // not have.
  for (HWND handle : windows)
    if (::IsWindow(handle) && CWnd::FromHandlePermanent(handle))
      ::SendMessageW(handle, message, w, l);
}

// The pointer leads into m_clients. It is good only until the client leaves the list or the server
// disconnects, so it should not be kept across notifications.
const VeskClientRecord* VeskClientManagerBase::FindClient(uint32_t clientId) const
{
  const auto it = m_clients.find(clientId);
  return it == m_clients.end() ? nullptr : &it->second;
}

// A client without an entry has nothing unread; CopyNewSiteMessages makes the entry with the first
// message to us.
bool VeskClientManagerBase::HasUnreadMessages(uint32_t clientId) const
{
  const auto it = m_unread.find(clientId);
  return it != m_unread.end() && it->second;
}

void VeskClientManagerBase::ClearUnreadMessages(uint32_t clientId)
{
  if (const auto it = m_unread.find(clientId); it != m_unread.end())
    it->second = false;
}

// ----- Site notifications --------------------------------------------------------------------

LRESULT VeskClientManagerBase::Relay(UINT message, WPARAM w, LPARAM l, unsigned int value, LRESULT result)
{
  // Windows come before callbacks, and only the callbacks receive `value`. Handlers update their
  // maps before calling Relay, so that listeners already read the new state.
  Broadcast(message, w, l);
  NotifyCallbacks(message, value);
  return result;
}

// The percentage reaches the callbacks only; windows get the message with zero parameters. The
// relay comes before the message box, which would otherwise hold the listeners up until the user
// answers.
LRESULT VeskClientManagerBase::OnReceiveFileProgress(WPARAM percent, LPARAM transferId)
{
  const LRESULT result = Relay(WM_VESK_RECEIVE_FILE_PROGRESS, 0, 0, static_cast<unsigned>(percent));
  // Progress 0 is also the server's report of a transfer that failed on its way to another
  // client; only a reception the site client itself failed has a name to take.
  std::wstring name;
  CSiteMachineClient* site = Site();
  if (percent == 0 && site && site->TakeFailedReception(static_cast<uint32_t>(transferId), name) == 0) {
    CString text;
    text.Format(velmora::ResourceString(IDS_INBOX_FILE_NOT_RECEIVED), name.c_str());
    AskUser(text, MB_OK | MB_ICONEXCLAMATION);
  }
  return result;
}

// Fills the table from the site list that belongs to the message. Without a site client the table
// is left empty and the records keep their ids.
void VeskClientManagerBase::RebuildNameTable(UINT message, std::map<uint32_t, CString>& table)
{
  table.clear();
  CSiteMachineClient* site = Site();
  if (!site)
    return;
  {
    // The names are copied as CStrings under the lock, so the table does not depend on the list's
    // entries afterwards.
    qelv_vesk::CVeskListsLock lock(site);
    qelv_vesk::CVeskCollection* list = nullptr;
    if (message == WM_VESK_TASK_LIST_UPDATED)
      list = site->Tasks();
    else if (message == WM_VESK_ACTIVITY_LIST_UPDATED)
      list = site->Activities();
    else if (message == WM_VESK_DELAY_LIST_UPDATED)
      list = site->Delays();
    else if (message == WM_VESK_OPERATOR_LIST_UPDATED)
      list = site->Operators();
    else if (message == WM_VESK_MATERIAL_LIST_UPDATED)
      list = site->Materials();
    // Stays null for a message that names none of the five lists; the table is then empty.
    if (list)
      for (const auto& [id, entry] : *list)
        table[id] = CString(entry->GetName().c_str());
  }
  // The next accepted position looks the names up again.
  for (auto& [id, record] : m_clients) {
    // Zero makes FollowName see a change. A record with task 7 is set to 0, so the next position
    // with task 7 differs from it and takes the name from the new table; with 7 left in place the
    // old name would stay.
    if (message == WM_VESK_MATERIAL_LIST_UPDATED)
      record.MaterialId = 0;
    else if (record.HasVirtualMachine && message == WM_VESK_TASK_LIST_UPDATED)
      record.TaskId = 0;
    else if (record.HasVirtualMachine && message == WM_VESK_DELAY_LIST_UPDATED)
      record.DelayId = 0;
    else if (record.HasVirtualMachine && message == WM_VESK_ACTIVITY_LIST_UPDATED)
      record.ActivityId = 0;
  }
}

LRESULT VeskClientManagerBase::OnNameListUpdated(UINT message, std::map<uint32_t, CString>& table)
{
  RebuildNameTable(message, table);
  return Relay(message, 0, 0, 0);
}

// The lock is held until both calls below are done, because the vector holds plain pointers to
// elements that the site's list owns.
void VeskClientManagerBase::RefreshClientRecords()
{
  CSiteMachineClient* site = Site();
  if (!site)
    return;
  qelv_vesk::CVeskListsLock lock(site);
  std::vector<qelv_vesk::CVeskClient*> clients;
  for (const auto& [id, element] : *site->Clients())
    clients.push_back(static_cast<qelv_vesk::CVeskClient*>(element.get()));
  UpdateChatClients(clients);
  TakeClientList(clients, site->ClientId());
}

// Keeps the chat project's client details current so that names can still be found there later.
// Unlike TakeClientList it does not leave out our own client.
void VeskClientManagerBase::UpdateChatClients(const std::vector<qelv_vesk::CVeskClient*>& clients)
{
  Lorvik::CChatLog* log = ChatLog();
  Lorvik::CSmartPtr<Lorvik::CChatProject> project = log ? log->GetCurrentProject() : nullptr;
  if (!project)
    return;
  for (qelv_vesk::CVeskClient* client : clients) {
    const auto address = static_cast<uint32_t>(client->GetClientAddress());
    // Clients with address 0 count as not present, here and throughout the record handling.
    if (address == 0)
      continue;
    const ClientDetails details{client->GetName(), static_cast<int>(client->GetClientId()),
                                static_cast<LPCWSTR>(Dotted(address))};
    if (!project->UpdateClient(details))
      project->AddClient(details);
  }
}

// Brings m_clients in line with the site's list: makes missing records, renews known ones and
// drops those not seen. The caller must hold the lists' lock.
void VeskClientManagerBase::TakeClientList(const std::vector<qelv_vesk::CVeskClient*>& clients, uint32_t ownId)
{
  const int64_t stamp = NowMs() / 1000;
  // Records are kept by whether this refresh saw their client, not by their stamp: two refreshes
  // within one second would otherwise keep a client that left.
  std::set<uint32_t> seen;
  for (qelv_vesk::CVeskClient* client : clients) {
    const uint32_t id = client->GetClientId();
    const uint32_t address = static_cast<uint32_t>(client->GetClientAddress());
    // A known client whose address has become 0 is not marked as seen either, so the loop at the
    // end removes its record.
    if (id == ownId || address == 0)
      continue;
    seen.insert(id);
    auto [at, made] = m_clients.try_emplace(id);
    VeskClientRecord& record = at->second;
    // Name, type and the flags derived from them are taken once, when the record is made. Later
    // refreshes renew the address, the project settings and the position.
    if (made) {
      record.ClientId = id;
      record.Name = client->GetName().c_str();
      record.Type = client->GetClientType();
      record.TypeText = ClientTypeText(record.Type);
      record.SubType = client->GetClientSubType().c_str();
      record.Tracked = IsTrackedClient(record.Type, record.SubType);
      // Type 2 clients are tracked by position but have no virtual machine.
      record.HasVirtualMachine = record.Type == 1 && record.Tracked;
      if (record.HasVirtualMachine) {
        // Reads m_operatorNames, which is why OnServerConnected rebuilds the name tables before it
        // refreshes the records.
        record.OperatorId = client->Position().operatorId;
        if (const auto name = m_operatorNames.find(record.OperatorId); name != m_operatorNames.end())
          record.OperatorName = name->second;
      }
    }
    record.Address = address;
    record.AddressText = Dotted(address);
    CopyProjectSettings(record, *client);
    // A machine's host object may have arrived since: its virtual machine is made or renewed.
    if (record.HasVirtualMachine)
      VirtualMachineOf(*client);
    // Must come before the stamp is set below: a record with stamp 0 skips the age test, so a new
    // client's first position is accepted even when it is old.
    if (record.Tracked)
      ApplyMachinePosition(record, *client);
    record.Stamp = stamp;
  }
  CSiteMachineClient* site = Site();
  // The iterator moves on by hand, since erase invalidates the removed one and returns its
  // successor. The unread mark and the virtual machine go together with the record.
  for (auto it = m_clients.begin(); it != m_clients.end();) {
    if (seen.count(it->first)) {
      ++it;
      continue;
    }
    m_unread.erase(it->first);
    if (site)
      site->RemoveClientVirtualMachine(it->first);
    it = m_clients.erase(it);
  }
  if (site)
    ReportMachines(*site, m_clients);
}

// Uses no state of the manager, so the lambda in OnMachineProjectSettingsUpdated can call it
// without capturing `this`.
void VeskClientManagerBase::CopyProjectSettings(VeskClientRecord& record, const qelv_vesk::CVeskClient& client)
{
  record.ProjectName = client.GetProjectName().c_str();
  record.DesignSurface = client.GetDesignSurface().c_str();
  record.Alignment = client.GetAlignment().c_str();
  record.AsBuiltSurface = client.GetAsBuiltSurface().c_str();
  record.DesignSurfaceOffset = client.GetDesignSurfaceOffset();
}

// Also called just for its effect, with the result ignored. Null means that there is no site
// client or that it gave no machine, for example while the host object is still to come.
CVirtualMachine* VeskClientManagerBase::VirtualMachineOf(qelv_vesk::CVeskClient& client)
{
  CSiteMachineClient* site = Site();
  return site ? site->GetClientVirtualMachine(&client) : nullptr;
}

namespace {

// A cached id and name of a record follow the position's id: the name from the table, empty for
// id 0, kept when the table does not know the id (emptied first when `emptyFirst`).
void FollowName(uint32_t id, uint32_t& cachedId, CString& name, const std::map<uint32_t, CString>& table,
                bool emptyFirst)
{
  // Suppose the record holds id 5 with "Digging" and the position brings 8, which the table lacks.
  // The cached id becomes 8; the name stays "Digging", or is emptied when `emptyFirst` is set. Id
  // 0 empties the name in either case.
  if (id == cachedId)
    return;
  cachedId = id;
  if (emptyFirst || id == 0)
    name.Empty();
  if (const auto found = table.find(id); id != 0 && found != table.end())
    name = found->second;
}

} // namespace

// Takes the client's latest position into its record and returns whether it was accepted.
// OnMachinePositionUpdated renews the record's stamp only on true.
bool VeskClientManagerBase::ApplyMachinePosition(VeskClientRecord& record, qelv_vesk::CVeskClient& client)
{
  if (!HasActiveDocument())
    return false;
  qelv_vesk::VeskMachinePosition position{};
  client.GetPosition(&position);
  // A position is refused when it is more than kStalePositionMs old; one exactly at the limit
  // passes. A record not yet stamped takes its first position whatever its age.
  if (record.Stamp != 0 && static_cast<int64_t>(position.timeStamp) < NowMs() - kStalePositionMs)
    return false;
  record.Position = position;
  record.GridPosition = CGeoPoint(position.northing, position.easting, position.elevation).Grid();
  record.HasPosition = true;
  // Clients without a virtual machine are done here; the outline and the task, delay, activity,
  // operator and material names are kept for machines only.
  if (!record.HasVirtualMachine)
    return true;
  // A missing virtual machine leaves the outline as it was, yet the names below still follow the
  // position.
  if (CVirtualMachine* machine = VirtualMachineOf(client)) {
    machine->UpdateFromVeskMachineData(position);
    machine->CreateAvoidancePolygon(record.Outline, 0.0);
    site_report::Position(record.ClientId, *machine);
  }
  FollowName(position.assignedTaskId, record.TaskId, record.TaskName, m_taskNames, false);
  FollowName(position.delayId, record.DelayId, record.DelayName, m_delayNames, false);
  FollowName(position.activityId, record.ActivityId, record.ActivityName, m_activityNames, false);
  FollowName(position.operatorId, record.OperatorId, record.OperatorName, m_operatorNames, false);
  // The only name emptied first: an unknown material shows as blank, where an unknown task would
  // keep the previous name.
  FollowName(position.materialId, record.MaterialId, record.MaterialName, m_materialNames, true);
  return true;
}

// Sounds on changes only. If the flag is set on no machine, then on A, on A and B, on B, and again
// on none, the start sound plays at the second step and the end sound at the fifth.
void VeskClientManagerBase::UpdateMachineAlert(const std::vector<qelv_vesk::CVeskClient*>& clients)
{
  bool alert = false;
  for (qelv_vesk::CVeskClient* client : clients)
    if (client->GetClientType() == qelv_vesk::VeskClientType_Machine && client->GetClientAddress() != 0 &&
        (client->Position().statusFlags & kMachineAlertFlag))
      alert = true;
  if (alert && !m_bMachineAlert)
    Announce(kMachineAlertSound);
  else if (!alert && m_bMachineAlert)
    Announce(kMachineAlertEndSound);
  m_bMachineAlert = alert;
}

// Updates one machine's record, then judges the alert over the whole client list, even when this
// position was refused. It does not call Relay.
LRESULT VeskClientManagerBase::OnMachinePositionUpdated(WPARAM, LPARAM clientId)
{
  CSiteMachineClient* site = Site();
  if (!site)
    return 0;
  const auto id = static_cast<uint32_t>(clientId);
  // Held to the end of the method, since the client pointer and the vector below both point into
  // the site's list.
  qelv_vesk::CVeskListsLock lock(site);
  qelv_vesk::CVeskClient* client = site->GetVeskMachineFromClientId(id);
  const auto found = m_clients.find(id);
  if (client && client->GetClientAddress() != 0 && found != m_clients.end() &&
      ApplyMachinePosition(found->second, *client))
    found->second.Stamp = NowMs() / 1000;
  std::vector<qelv_vesk::CVeskClient*> clients;
  for (const auto& [key, element] : *site->Clients())
    clients.push_back(static_cast<qelv_vesk::CVeskClient*>(element.get()));
  UpdateMachineAlert(clients);
  // The position may have been the first since the machine's host object arrived (the lists'
  // lock may be taken again).
  ReportMachines(*site, m_clients);
  return 0;
}

// Runs `take` under the lists' lock when the client has a record and is listed with an address,
// then stamps the record; otherwise it does nothing. `take` must not keep the client reference
// after it returns.
template <class F> void VeskClientManagerBase::WithListedClient(LPARAM clientId, F&& take)
{
  CSiteMachineClient* site = Site();
  const auto found = m_clients.find(static_cast<uint32_t>(clientId));
  if (!site || found == m_clients.end())
    return;
  qelv_vesk::CVeskListsLock lock(site);
  qelv_vesk::CVeskClient* client = site->GetVeskMachineFromClientId(found->first);
  if (!client || client->GetClientAddress() == 0)
    return;
  take(found->second, *client);
  found->second.Stamp = NowMs() / 1000;
}

LRESULT VeskClientManagerBase::OnMachineConfigurationUpdated(WPARAM, LPARAM clientId)
{
  WithListedClient(clientId, [this](VeskClientRecord& record, qelv_vesk::CVeskClient& client) {
    record.SubType = client.GetClientSubType().c_str();
    // Called for its effect: the site client gets the chance to make or renew the machine for the
    // changed configuration.
    if (record.HasVirtualMachine)
      VirtualMachineOf(client);
  });
  return 0;
}

LRESULT VeskClientManagerBase::OnMachineProjectSettingsUpdated(WPARAM, LPARAM clientId)
{
  const auto found = m_clients.find(static_cast<uint32_t>(clientId));
  // Only machines take this update; other clients get their project settings at the next list
  // refresh.
  if (found == m_clients.end() || !found->second.HasVirtualMachine)
    return 0;
  WithListedClient(clientId, [](VeskClientRecord& record, qelv_vesk::CVeskClient& client) {
    CopyProjectSettings(record, client);
  });
  return 0;
}

LRESULT VeskClientManagerBase::OnServerConnected(WPARAM, LPARAM)
{
  // While the server is being switched, a notification may still belong to the old connection, so
  // it is dropped and -1 returned.
  if (m_bSwitching)
    return -1;
  // The member turns from a start tick into the elapsed milliseconds that the callbacks receive.
  // Unsigned subtraction survives the counter's wrap: from 4294967000 to 500 gives 796.
  m_connectTick = ::GetTickCount() - m_connectTick;
  CString server;
  if (CSiteMachineClient* site = Site()) {
    // The site client sends the machine's names again and forgets the task detail.
    site->OnServerConnected();
    server = site->GetConnectedServerName().c_str();
    // RebuildNameTable is called directly, not through OnNameListUpdated, so listeners hear one
    // connected message and not five list updates before it.
    RebuildNameTable(WM_VESK_TASK_LIST_UPDATED, m_taskNames);
    RebuildNameTable(WM_VESK_ACTIVITY_LIST_UPDATED, m_activityNames);
    RebuildNameTable(WM_VESK_DELAY_LIST_UPDATED, m_delayNames);
    RebuildNameTable(WM_VESK_OPERATOR_LIST_UPDATED, m_operatorNames);
    RebuildNameTable(WM_VESK_MATERIAL_LIST_UPDATED, m_materialNames);
    RefreshClientRecords();
  }
  // Sent once tables and records are filled, so a listener can read the new site's clients at
  // once.
  Relay(WM_VESK_SERVER_CONNECTED, 0, 0, m_connectTick);
  TarvelloConnectionParams& active = ActiveRecord();
  CString text, shortText;
  text.Format(L"Connected to Tarvello3D server %s : %d", static_cast<LPCWSTR>(server), active.serverPort[0]);
  shortText.Format(L"Connected to %s", static_cast<LPCWSTR>(server));
  SetConnectionStatusText(text, shortText);
  // The state goes into both records: ToggleConnection and ApplyProjectConnection decide by
  // m_applied, while the other belongs to the active project.
  m_applied.connectionState = 2;
  active.connectionState = 2;
  if (Lorvik::CChatLog* log = ChatLog())
    log->LogConnectVeskConnection();
  CopyNewSiteMessages();
  // A machine already in alert on the new site is then announced at its next position.
  m_bMachineAlert = false;
  ShowChatPanes();
  return 0;
}

LRESULT VeskClientManagerBase::OnServerDisconnected(WPARAM, LPARAM)
{
  if (m_bSwitching)
    return -1;
  // State 1 means that a new connect has been started and m_applied already describes it, so the
  // old server's end must not wipe it.
  if (m_applied.connectionState != 1)
    m_applied.Clear();
  // The virtual machines are removed while m_clients still lists their ids; the map is cleared
  // after that.
  if (CSiteMachineClient* site = Site())
    for (const auto& [id, record] : m_clients)
      site->RemoveClientVirtualMachine(id);
  m_clients.clear();
  site_report::Machines({});
  m_operatorNames.clear();
  m_delayNames.clear();
  m_activityNames.clear();
  m_materialNames.clear();
  // Comes after the clearing, so listeners that look up a client now find none.
  Relay(WM_VESK_SERVER_DISCONNECTED, 0, 0, 0);
  // State 4 is not among 1, 2 and 3, the states ToggleConnection treats as a connection to end.
  ActiveRecord().connectionState = 4;
  SetConnectionStatusText(L"Disconnected from Tarvello3D server", L"Disconnected");
  if (Lorvik::CChatLog* log = ChatLog())
    log->LogDisconnectVeskConnection(L"Disconnected from Tarvello3D server");
  if (m_bMachineAlert)
    Announce(kMachineAlertEndSound);
  m_bMachineAlert = false;
  return 0;
}

LRESULT VeskClientManagerBase::OnSiteAuthRequired(WPARAM, LPARAM)
{
  if (m_bSwitching)
    return -1;
  AskSitePassword();
  return 0;
}

LRESULT VeskClientManagerBase::OnSiteAuthResponse(WPARAM accepted, LPARAM)
{
  if (m_bSwitching)
    return -1;
  // A refused password opens the login again, until one is accepted or the user cancels and
  // AskSitePassword disconnects.
  if (accepted == 0)
    AskSitePassword();
  return 0;
}

Lorvik::CChatLog* VeskClientManagerBase::ChatLog()
{
  return TheChatLog();
}

void VeskClientManagerBase::PlayMessageSound()
{
  _dingdong();
}

// Copies messages not yet taken from the site's log to the chat project. The position reached is a
// time plus the number of messages already copied with exactly that time, because several can
// share one millisecond.
void VeskClientManagerBase::CopyNewSiteMessages()
{
  CSiteMachineClient* site = Site();
  Lorvik::CChatLog* log = ChatLog();
  if (!site || !log)
    return;
  Lorvik::CSmartPtr<Lorvik::CChatProject> project = log->GetCurrentProject();
  // The position is not moved here, so the messages are still picked up once there is a current
  // chat project.
  if (!project)
    return;
  const uint32_t ownId = site->ClientId();
  struct Message {
    uint32_t from, to;
    std::wstring text;
    int64_t time;
  };
  // Collected under the lock and written to the chat project after its release.
  std::vector<Message> fresh;
  {
    qelv_vesk::CVeskListsLock lock(site);
    std::size_t atLastTime = 0;
    if (const qelv_vesk::CVeskMessageLog* messages = site->MessageLog())
      for (POSITION at = messages->GetHeadPosition(); at;) {
        const qelv_vesk::CVeskMessageInfo& m = messages->GetNext(at);
        const auto time = static_cast<int64_t>(m.JavaTime());
        // With last time 1000 and 2 copied, a log of 900, 1000, 1000, 1000, 1005 gives the third
        // 1000 and 1005. The count rises only for messages at exactly the last time, and it relies
        // on the log keeping their order.
        if (time > m_lastMessageTime || (time == m_lastMessageTime && ++atLastTime > m_copiedAtLastTime))
          fresh.push_back({m.SourceId(), m.DestId(), m.Text(), time});
      }
  }
  bool toUs = false;
  int64_t newest = m_lastMessageTime;
  std::size_t copiedAtNewest = m_copiedAtLastTime;
  for (const Message& m : fresh) {
    SYSTEMTIME utc{};
    _javatime2systemtime(static_cast<ULONGLONG>(m.time), &utc);
    project->LogChat(static_cast<int>(m.from), static_cast<int>(m.to), m.text, xmlbind::CDateTime(utc, true));
    // Messages for others are logged without an unread mark, pane or sound. Each sender is queued
    // once, in order of arrival.
    if (m.to == ownId) {
      m_unread[m.from] = true;
      toUs = true;
      if (std::find(m_chatSenders.begin(), m_chatSenders.end(), m.from) == m_chatSenders.end())
        m_chatSenders.push_back(m.from);
    }
    // A later time starts the count afresh. In the example above, the third 1000 raises it to 3,
    // then 1005 sets it to 0 and the next step to 1.
    if (m.time > newest) {
      newest = m.time;
      copiedAtNewest = 0;
    }
    if (m.time == newest)
      ++copiedAtNewest;
  }
  m_lastMessageTime = newest;
  m_copiedAtLastTime = copiedAtNewest;
  // One sound, however many messages came together.
  if (toUs)
    PlayMessageSound();
}

// Copies the log right after sending, so a message the site client has logged by then shows
// without waiting for a notification. Only callbacks are told, and they get the tick count itself,
// where OnChatLogUpdated gives the time since the last update.
bool VeskClientManagerBase::SendChatMessage(uint32_t clientId, const CString& text)
{
  if (CSiteMachineClient* site = Site())
    site->SendTextMessage(clientId, static_cast<LPCWSTR>(text));
  CopyNewSiteMessages();
  NotifyCallbacks(WM_VESK_CHAT_LOG_UPDATED, ::GetTickCount());
  return true;
}

namespace {

// A pane leaves its frame's layout (or its mini frame goes) as it hides.
void HidePane(CWnd* pane)
{
  // Slots can be null and a pane's window may already be gone; both are passed over.
  if (!pane || !::IsWindow(pane->GetSafeHwnd()))
    return;
  if (auto* bar = dynamic_cast<CControlBar*>(pane))
    bar->ShowPane(FALSE, FALSE, FALSE);
  else
    pane->ShowWindow(SW_HIDE);
}

} // namespace

// The pane stays in the map, so CreateChatPane can show the same one again with its contents.
void VeskClientManagerBase::HideChatPane(uint32_t clientId)
{
  if (m_currentProject == m_chatPanes.end())
    return;
  auto pane = m_currentProject->second.find(clientId);
  if (pane != m_currentProject->second.end())
    HidePane(pane->second);
}

// Shows the current project's panes without activating them, so the focus stays where the user is
// working.
void VeskClientManagerBase::ShowChatPanes()
{
  if (m_currentProject == m_chatPanes.end())
    return;
  for (const auto& [id, pane] : m_currentProject->second)
    if (auto* bar = dynamic_cast<CControlBar*>(pane); bar && ::IsWindow(bar->GetSafeHwnd()))
      bar->ShowPane(TRUE, FALSE, FALSE);
}

ChatLogDlgBar* VeskClientManagerBase::ChatPane(uint32_t clientId) const
{
  if (m_currentProject == m_chatPanes.end())
    return nullptr;
  const auto pane = m_currentProject->second.find(clientId);
  return pane == m_currentProject->second.end() ? nullptr : dynamic_cast<ChatLogDlgBar*>(pane->second);
}

// Returns a pane that the caller owns, or null when its window could not be made.
ChatLogDlgBar* VeskClientManagerBase::CreateChatLogDlgBar(CFrameWnd* frame, const CString& title, uint32_t peerId,
                                                          VeskClientManagerBase* manager)
{
  auto* pane = new ChatLogDlgBar;
  if (!pane->Create(title, frame, peerId, manager)) {
    delete pane; // its destructor takes whatever window was made
    return nullptr;
  }
  return pane;
}

CWnd* VeskClientManagerBase::CreateChatPane(int clientId, const CString& title)
{
  // No project has been made current yet, so the active one becomes it; without a project key
  // there is nowhere to keep a pane.
  if (m_currentProject == m_chatPanes.end()) {
    const CString key = ActiveProjectKey();
    if (key.IsEmpty())
      return nullptr;
    m_currentProject = m_chatPanes.try_emplace(key).first;
  }
  // A reference to the map's own slot, made null if it is new, so the assignments below change
  // what the map holds.
  CWnd*& slot = m_currentProject->second[static_cast<uint32_t>(clientId)];
  auto* kept = dynamic_cast<ChatLogDlgBar*>(slot);
  // A pane is reused only while both its own window and the view inside it exist; it is then shown
  // and activated.
  if (kept && kept->m_hWnd && kept->View() && kept->View()->m_hWnd) {
    kept->ShowPane(TRUE, FALSE, TRUE);
    return kept;
  }
  // A pane whose window or view has gone is replaced.
  delete slot;
  // Must be cleared at once: the return below would otherwise leave a deleted pointer in the map
  // for HidePane and the destructor.
  slot = nullptr;
  auto* frame = dynamic_cast<CFrameWnd*>(FrameWindow());
  if (!frame || !::IsWindow(frame->GetSafeHwnd()))
    return nullptr;
  slot = CreateChatLogDlgBar(frame, title, static_cast<uint32_t>(clientId), this);
  return slot;
}

// Prefers the current record's name, then the name kept in the chat project, which can still know
// a client that has left the list, and finally the client number as text.
CString VeskClientManagerBase::ChatPaneTitle(uint32_t clientId)
{
  if (const VeskClientRecord* record = FindClient(clientId); record && !record->Name.IsEmpty())
    return record->Name;
  if (Lorvik::CChatLog* log = ChatLog())
    if (Lorvik::CSmartPtr<Lorvik::CChatProject> project = log->GetCurrentProject())
      if (Lorvik::CSmartPtr<Lorvik::CChatClient> client = project->FindClient(static_cast<int>(clientId)))
        return CString(client->GetName().c_str());
  CString text;
  text.Format(L"%u", clientId);
  return text;
}

void VeskClientManagerBase::OpenSendersChatPanes()
{
  // Taken out before any pane is made, so senders added meanwhile go into the emptied member and
  // wait for the next call. A moved-from vector has no promised content, hence the clear.
  const std::vector<uint32_t> senders = std::move(m_chatSenders);
  m_chatSenders.clear();
  for (uint32_t sender : senders) {
    ChatLogDlgBar* pane = ChatPane(sender);
    if (pane && pane->m_hWnd && pane->View() && pane->View()->m_hWnd)
      continue; // a pane the user hid stays hidden
    // Senders noted by OnServerConnected or SendChatMessage also get their panes here, at the next
    // chat log update.
    CreateChatPane(static_cast<int>(sender), ChatPaneTitle(sender));
  }
}

bool VeskClientManagerBase::ShowClientVncViewer(uint32_t clientId)
{
  auto open = m_vncViewers.find(clientId);
  // Each client has at most one viewer; asking again brings the focus to the open one.
  if (open != m_vncViewers.end()) {
    open->second->SetFocus();
    return true;
  }
  const VeskClientRecord* record = FindClient(clientId);
  if (!record || record->Address == 0)
    return false;
  // 5900 is the standard port of a VNC server.
  constexpr uint16_t kVncPort = 5900;
  uint32_t host = record->Address;
  uint16_t port = kVncPort;
  if (CSiteMachineClient* site = Site()) {
    uint32_t proxyAddress = 0;
    uint16_t proxyPort = 0;
    // A result of 0 supplies a proxy address and port to use in place of the client's own.
    // Otherwise a proxy is requested, and this viewer tries the client directly without waiting
    // for it.
    if (site->GetIpProxy(0, record->Address, kVncPort, proxyAddress, proxyPort) == 0) {
      host = proxyAddress;
      port = proxyPort;
    } else {
      site->RequestIpProxy(0, record->Address, kVncPort);
    }
  }
  auto* view = new CVeskVncViewerDlg(m_vncSettings);
  // The viewer reports its own end through this call, which keeps the map free of dead pointers.
  // The lambda holds `this`, so the manager must outlive its viewers.
  view->SetRemoved([this](uint32_t id) { RemoveVncViewer(id); });
  const CString title = velmora::ResourceString(IDS_REMOTE_VIEW_TITLE) + record->Name;
  const bool opened = view->Open(title, clientId, Dotted(host), port, RemoteViewPassword());
  if (!view->m_hWnd) {
    delete view; // never created, or gone while its failure was shown: no window deletes it
    return false;
  }
  // A view whose connection failed has posted its own close and goes from the map with it.
  m_vncViewers[clientId] = view;
  return opened;
}

// Drops the map entry only; the viewer is not deleted here.
bool VeskClientManagerBase::RemoveVncViewer(uint32_t clientId)
{
  return m_vncViewers.erase(clientId) != 0;
}

void VeskClientManagerBase::AskSitePassword()
{
  // A request that arrives while the login is open is answered by that login.
  if (m_bLoginShowing)
    return;
  // Set around the modal login because its message loop can deliver another request, which would
  // open a second login on top.
  m_bLoginShowing = true;
  const INT_PTR answer = RunSiteLogin();
  m_bLoginShowing = false;
  // Giving up the login ends the connection, as the site has asked for a password that it will not
  // get.
  if (answer != IDOK)
    if (CSiteMachineClient* site = Site())
      site->Disconnect();
}

INT_PTR VeskClientManagerBase::RunSiteLogin()
{
  CTarvelloSiteLoginDlg dialog(Site(), FrameWindow());
  return dialog.DoModal();
}

LRESULT VeskClientManagerBase::OnChatLogUpdated(WPARAM, LPARAM)
{
  if (m_bSwitching)
    return -1;
  // Messages are copied first, since that fills the list of senders whose panes open next; the
  // relay then finds those panes in place.
  CopyNewSiteMessages();
  OpenSendersChatPanes();
  const DWORD now = ::GetTickCount();
  // The first update reports 0, because a tick of 0 means that none came before.
  const DWORD since = m_chatLogTick ? now - m_chatLogTick : 0;
  m_chatLogTick = now;
  return Relay(WM_VESK_CHAT_LOG_UPDATED, 0, 0, since);
}

LRESULT VeskClientManagerBase::OnClientListUpdated(WPARAM, LPARAM)
{
  if (m_bSwitching)
    return -1;
  const DWORD now = ::GetTickCount();
  const DWORD since = m_clientListTick ? now - m_clientListTick : 0;
  m_clientListTick = now;
  // Done before the relay, so that listeners read the refreshed records.
  RefreshClientRecords();
  return Relay(WM_VESK_CLIENT_LIST_UPDATED, 0, 0, since);
}

// ----- The site connection of the active project ---------------------------------------------

bool VeskClientManagerBase::OnProjectConnectionChanged()
{
  // The cameras were the old site's: their windows close and they go until the next list.
  velmora::cameras::ResetCameraViews();
  const CString key = ActiveProjectKey();
  if (key.IsEmpty())
    return false;
  // Keeps the panes of a project that was current before; only an unknown key gets a new, empty
  // set.
  auto entry = m_chatPanes.try_emplace(key).first;
  if (entry != m_currentProject) {
    // The former project's panes are hidden but not deleted, so they are still there when the user
    // returns to it.
    if (m_currentProject != m_chatPanes.end())
      for (auto& [client, pane] : m_currentProject->second)
        HidePane(pane);
    m_currentProject = entry;
  }
  const TarvelloConnectionParams& active = ActiveRecord();
  // The computer's entries need a look only when the project names a VPN other than the one in
  // use.
  if (!active.vpnConnectionName.IsEmpty() && active.vpnConnectionName != GetRasEntryName()) {
    const auto entries = GetRasEntries();
    const bool known = std::any_of(entries.begin(), entries.end(),
                                   [&](const RasEntryInfo& e) { return e.name == active.vpnConnectionName; });
    if (!known) {
      m_applied.vpnState = 0;
      CString first;
      first.Format(L"VPN Network Connection %s, not available on this computer",
                   static_cast<LPCWSTR>(active.vpnConnectionName));
      AskUser(first + L"\nTo use this connection you will need to add a new Network Connection\n"
                      L"This will required knowledge of the VPN server IP address and protocols along with a "
                      L"valid account on the server",
              MB_OK);
      return false;
    }
  }
  // The result is not passed on: true here means that the project was handled, even if no new
  // connect was needed.
  ApplyProjectConnection(false);
  return true;
}

void VeskClientManagerBase::ToggleConnection()
{
  const int state = m_applied.connectionState;
  // State 1 is set when a connect is started and 2 once it stands. With one of these three states
  // the user is asked before disconnecting; any other state starts a connect.
  if (state == 1 || state == 2 || state == 3) {
    if (AskUser(L"Tarvello3D is connected. Do you want to disconnect from this site?", MB_YESNO | MB_ICONQUESTION) ==
        IDYES)
      if (CSiteMachineClient* site = Site())
        site->Disconnect();
    return;
  }
  ApplyProjectConnection(false);
}

// Moves the site connection to the active project's server, by way of its VPN where it names one.
// Returns true when a connect went out or waits for the VPN, and false when nothing had to change
// or none could start.
bool VeskClientManagerBase::ApplyProjectConnection(bool forget)
{
  if (CSiteMachineClient* site = Site())
    site->RegisterInterest(FrameWindow());
  SiteStatePaneCache() = 5;
  TarvelloConnectionParams& active = ActiveRecord();
  // Clearing m_applied also clears its connection state, so the shortcut below does not apply and
  // the connection is made again.
  if (forget) {
    m_applied.Clear();
    active.UpdateValid();
  }
  // The connection already goes to this server through this VPN entry, so it is left undisturbed.
  const int state = m_applied.connectionState;
  if ((state == 1 || state == 2 || state == 3) && TarvelloConnectionParams::SameServerSettings(active, m_applied) &&
      active.vpnConnectionName == GetRasEntryName())
    return false;
  m_bConnectAfterVpn = false;
  // Must be set before the disconnect: the old server's notification would otherwise run
  // OnServerDisconnected and clear records in the middle of the switch.
  m_bSwitching = true;
  if (CSiteMachineClient* site = Site(); site && site->IsConnectedToServer())
    DisconnectFromServer();
  // Copied after the disconnect, because DisconnectFromServer overwrites the first server address
  // and port in m_applied.
  m_applied = active;
  m_applied.connectionState = 1;
  SyncVpnWithProject();
  // PromptVpnCredentials sets 6 when the user cancels its dialog.
  if (active.vpnState == 6) {
    // The VPN question was cancelled: no connect follows, so the switch is over and the old
    // server's disconnection is heard again.
    m_bSwitching = false;
    active.connectionState = 0;
    m_applied.connectionState = 0;
    return false;
  }
  m_applied.vpnState = 1;
  active.connectionState = 1;
  return ConnectToProjectServer();
}

// Called straight from ApplyProjectConnection, or later from a dial-up report once the VPN is
// settled.
bool VeskClientManagerBase::ConnectToProjectServer()
{
  TarvelloConnectionParams& active = ActiveRecord();
  if (!active.valid) {
    m_bSwitching = false; // nothing to connect to: the switch ends here
    active.connectionState = 0;
    m_applied.connectionState = 0;
    return false;
  }
  // A hang-up or dial is still under way. m_bSwitching stays set, and OnVpnConnected or
  // OnVpnDisconnected clears the waiting mark and calls this again.
  if (m_bConnectAfterVpn)
    return true;
  // Cleared before the connect goes out, or the new server's own notifications would be dropped.
  m_bSwitching = false;
  // Without the site client no connect goes out: the connection is not available (false) and
  // its states stay as they are.
  CSiteMachineClient* site = Site();
  if (!site)
    return false;
  // The project's four address and port pairs are handed over together, in their order.
  std::wstring servers[4];
  int ports[4] = {};
  for (int i = 0; i < 4; ++i) {
    servers[i] = static_cast<LPCWSTR>(active.serverAddress[i]);
    ports[i] = active.serverPort[i];
  }
  site->ConnectToServer(static_cast<LPCWSTR>(active.clientName), L"Velmora", static_cast<LPCWSTR>(active.siteId),
                        servers[0], ports[0], servers[1], ports[1], servers[2], ports[2], servers[3], ports[3]);
  active.connectionState = 1;
  m_applied.connectionState = 1;
  return true;
}

void VeskClientManagerBase::DisconnectFromServer()
{
  // m_applied stops naming the server just left. Callers that still need the project's settings in
  // it copy them again afterwards.
  m_applied.serverAddress[0] = L"0.0.0.0";
  m_applied.serverPort[0] = 0;
  // The frame calls this on every idle update without a document: a client already at rest is
  // left alone rather than stopped and started again.
  if (CSiteMachineClient* site = Site(); site && site->IsActive())
    site->ConnectToServer(L"", L"Velmora", L"0.0.0.0", 0);
  NotifyCallbacks(WM_RASDIAL_DISCONNECTED, 0);
}

// DisconnectFromServer leaves the connection states alone, so both are set to 0 here;
// ToggleConnection then starts a connect without a question.
bool VeskClientManagerBase::ResetConnection()
{
  ActiveRecord().connectionState = 0;
  DisconnectFromServer();
  m_applied.connectionState = 0;
  return true;
}

// Returns true when a hang-up or a dial has been started and the site connect has to wait for it,
// and false when the connect can go ahead without one.
bool VeskClientManagerBase::SyncVpnWithProject()
{
  TarvelloConnectionParams& active = ActiveRecord();
  const CString inUse = GetRasEntryName();
  if ((IsVpnConnected() || IsVpnConnecting()) && active.vpnConnectionName != inUse) {
    // Remembered for OnVpnDisconnected, which dials it once the old VPN is down. When the project
    // uses no VPN this is empty, and that method connects to the server directly.
    m_pendingVpnEntry = active.vpnConnectionName;
    m_bConnectAfterVpn = true;
    if (HangUpVpn(false))
      return true;
  } else if (!IsVpnConnected() && active.vpnConnectionName != inUse && !active.vpnConnectionName.IsEmpty() &&
             PromptVpnCredentials(active)) {
    // DialVpn marks the connect as waiting for the VPN once the dial has started; a dial that
    // cannot start leaves the mark unset.
    if (DialVpn(active))
      return true;
  }
  NotifyCallbacks(WM_RASDIAL_DISCONNECTED, 0);
  return false;
}

// Makes sure that the record has a login for dialling, asking only when it lacks one. Returns true
// when the dial may go ahead.
bool VeskClientManagerBase::PromptVpnCredentials(TarvelloConnectionParams& record)
{
  const CString& userMarker = velmora::ResourceString(IDS_RAS_USE_ENTRY_USER_NAME);
  const CString& passwordMarker = velmora::ResourceString(IDS_RAS_USE_ENTRY_PASSWORD);
  // The marker stands for the user name kept with the dial-up entry. Either it or a password
  // already in the record makes the dialog unnecessary.
  if (record.vpnUserName == userMarker || !record.vpnPassword.IsEmpty())
    return true;
  m_credentialText.Empty();
  OpenVPNConnectionDlg dialog(record, GetRasEntries(), m_credentialText, FrameWindow());
  if (RunVpnDialog(dialog) != IDOK) {
    // Tells a cancel apart from the other false result: ApplyProjectConnection gives up on 6, but
    // still connects when merely no usable entry was chosen.
    record.vpnState = 6;
    return false;
  }
  const RasEntryInfo& entry = dialog.SelectedEntry();
  if (entry.name.IsEmpty() || entry.userName.IsEmpty())
    return false;
  record.vpnConnectionName = entry.name;
  if (dialog.UseEntryUserName()) {
    // The marker is stored in place of the real name. The password is a marker too when the entry
    // has one saved; otherwise it is the one typed in.
    record.vpnUserName = userMarker;
    record.vpnPassword = entry.passwordSaved ? passwordMarker : dialog.Password();
  } else {
    record.vpnUserName = dialog.UserName();
    record.vpnPassword = dialog.Password();
    record.UpdateValid();
  }
  // Done last, when the record holds the chosen entry and login.
  if (dialog.ApplyToProject())
    SaveVpnLoginToProject(record);
  return true;
}

bool VeskClientManagerBase::CloseVpnForDocument(const CString& projectKey)
{
  // Closing a document of another project must leave the VPN of the current one running.
  if (!IsCurrentTarvelloProject(projectKey))
    return false;
  HangUpVpn(true);
  m_applied = TarvelloConnectionParams();
  return true;
}

// ----- Dial-up reports -----------------------------------------------------------------------

bool VeskClientManagerBase::OnVpnConnecting()
{
  ActiveRecord().vpnState = 1;
  m_applied.vpnState = 1;
  NotifyCallbacks(WM_RASDIAL_DISCONNECTED, 0);
  return true;
}

bool VeskClientManagerBase::OnVpnConnected()
{
  NotifyCallbacks(WM_RASDIAL_CONNECTED, 0);
  ActiveRecord().vpnState = 2;
  // A pending entry means that the VPN reported here is not the one the project waits for, so the
  // server connect is held back until that entry has been dialled.
  if (m_bConnectAfterVpn && m_pendingVpnEntry.IsEmpty()) {
    m_bConnectAfterVpn = false;
    ConnectToProjectServer();
  }
  return true;
}

bool VeskClientManagerBase::OnVpnDisconnecting()
{
  return true;
}

bool VeskClientManagerBase::OnVpnDisconnected()
{
  TarvelloConnectionParams& active = ActiveRecord();
  // The old VPN is down and another entry waits for it. For a change from entry A to B,
  // SyncVpnWithProject hung up A and noted B; this step asks for B's login and dials it.
  if (!m_pendingVpnEntry.IsEmpty()) {
    if (!PromptVpnCredentials(active))
      return true;
    // Emptied before the dial, because OnVpnConnected starts the server connect only when no entry
    // is pending.
    m_pendingVpnEntry.Empty();
    DialVpn(active);
    return true;
  }
  // No entry is pending, so the project needs no VPN and the connect that waited for the hang-up
  // goes out now.
  if (m_bConnectAfterVpn) {
    m_bConnectAfterVpn = false;
    ConnectToProjectServer();
  }
  return true;
}

// Reports a dial-up error and returns true only if a new dial has started; otherwise the waiting
// connect is given up and the line hung up.
bool VeskClientManagerBase::OnVpnException(int error, const std::vector<CString>& errors,
                                           const std::vector<CString>&)
{
  CString text = L"VPN connection error";
  // Only the first error text is shown, and error 6 has a fixed text instead; with an empty list
  // the heading stands alone.
  if (!errors.empty())
    text += L"\n" + (error == 6 ? CString(L"The VPN connection has been broken.") : errors.front());
  TarvelloConnectionParams& active = ActiveRecord();
  active.vpnState = 0;
  active.connectionState = 0;
  m_applied.vpnState = 0;
  m_applied.connectionState = 0;
  const CString& userMarker = velmora::ResourceString(IDS_RAS_USE_ENTRY_USER_NAME);
  const CString& passwordMarker = velmora::ResourceString(IDS_RAS_USE_ENTRY_PASSWORD);
  // 691 is the dial-up service's code for a refused user name or password, the one error where
  // asking again can help.
  if (error == 691) {
    // When both are markers the login comes from the dial-up entry itself, so there is nothing in
    // the record to re-enter and the error is just shown.
    if (!(active.vpnUserName == userMarker && active.vpnPassword == passwordMarker)) {
      if (AskUser(text + L"\nDo you want to re-enter user name and password?", MB_OKCANCEL) == IDOK) {
        // Both must be emptied, or PromptVpnCredentials would find a login in the record and
        // return without showing its dialog.
        active.vpnUserName.Empty();
        active.vpnPassword.Empty();
        // With a new dial running, the waiting mark and the switch stay as they are and
        // OnVpnConnected carries on.
        if (PromptVpnCredentials(active) && DialVpn(active))
          return true;
      }
    } else {
      AskUser(text, MB_OK);
    }
  } else {
    AskUser(text, MB_OK);
  }
  // No dial follows: a connect that waited for this VPN is given up, and with it the switch.
  m_bConnectAfterVpn = false;
  // Both marks are cleared before the hang-up, since OnVpnDisconnected would take a waiting mark
  // as the signal to connect.
  m_bSwitching = false;
  HangUpVpn(true);
  NotifyCallbacks(WM_RASDIAL_DISCONNECTED, 0);
  return false;
}
