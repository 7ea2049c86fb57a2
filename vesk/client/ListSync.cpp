// List synchronisation with the server (a state machine the tick drives and received items
// advance), client updates outside downloads, and the publication of the working lists to the
// public lists that host programs read.
#include "vesk/client/ClientBehavior.h"

#include "platform/base/File.h"
#include "vesk/data/Strings.h"
#include "vesk/protocol/ListItems.h"
#include "vesk/protocol/PositionItems.h"
#include "vesk/protocol/TaskItems.h"
#include "vesk/protocol/TextItems.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace qelv_vesk {

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Index of a typed list's pending-delete set.
enum { kClients = 0, kMachines = 1, kFactors = 2, kSubTypes = 3 };

// Compares versions and entry counts, not the entries. A change that leaves these alone goes
// unnoticed, which is why positions, project settings, host objects and the association carry
// marks of their own for PublishLists.
template <class List> bool Differs(const List& a, const List& b)
{
  return a.GetVersion() != b.GetVersion() || a.GetServerVersion() != b.GetServerVersion() ||
         a.size() != b.size();
}

// A lower server version counts as well: held 7 against a reported 3 is fetched again. For the
// transfer requests SyncDecide uses a plain less-than instead.
template <class List> bool Stale(const List& list)
{
  return list.GetVersion() != list.GetServerVersion();
}

} // namespace

// On false the callers leave m_syncState where it is, so the next tick builds and sends the
// request again.
bool CVeskClientBehavior::QueueSync(CProtoWorkItem* item)
{
  item->SetDestination(-2)->SetReliable(1);
  return Queue(item) == 0;
}

// Makes one move per tick. State 1 asks for the versions, 2 waits for them and 3 picks a list to
// fetch. A list then has a state that requests it, one that waits while received items come in,
// and one that finishes and goes back to 3: clients 4, 5, 6; cameras 20, 21, 22; activities 11,
// 10, 12. State 10 is shared by the lists collected in m_generic.
void CVeskClientBehavior::SyncStep()
{
  const int state = m_syncState;
  switch (state) {
  case 0:
    m_syncState = 1;
    break;
  case 1: {
    // Which versions are asked for depends on the server and the client kind. A server version of
    // 7 adds id 7 but leaves out 8 to 12; a server version of 8 adds those too.
    std::vector<std::uint16_t> ids = {1, 2, 3, 4};
    std::wstring kind;
    {
      Lock guard(m_lock);
      kind = m_clientKind;
    }
    if (IsAnOfficeClient(kind) || kind == L"Plenvar" || kind == L"iPhone")
      ids.push_back(5);
    ids.push_back(6);
    if (m_serverVersion > 6)
      ids.push_back(7);
    if (m_serverVersion > 7)
      ids.insert(ids.end(), {9, 8, 10, 11, 12});
    auto* request = new CWIListVersionsRequest();
    request->SetListIds(ids);
    if (QueueSync(request))
      m_syncState = 2;
    break;
  }
  case 3:
    SyncDecide();
    break;
  case 4:
  case 7:
  case 28:
  case 31:
  case 34:
    SyncRequestTyped(state);
    break;
  case 11:
  case 13:
  case 15:
  case 23:
  case 25:
  case 17:
  case 20:
    SyncRequestGeneric(state);
    break;
  case 6:
  case 9:
  case 30:
  case 33:
  case 36:
    SyncApplyTyped(state);
    break;
  case 12:
  case 14:
  case 16:
  case 24:
  case 27:
  case 22:
    SyncApplyGeneric(state);
    break;
  case 19:
    PostNotification(13, 0, 0);
    m_genericListId = 0;
    m_syncState = 3;
    break;
  default:
    // SyncDecide sets 37 when there is nothing to fetch; the next tick goes to 1 and asks for the
    // versions anew, so the client keeps polling the server.
    if (state > 36) {
      m_syncState = 1;
      m_genericListId = 0;
    }
    break; // waiting for items
  }
}

// Chooses one list at a time: the first match wins, and a finished download comes back here for
// the next. With activities and machines stale the states run 11, 10, 12, 3, 7, 8, 9, 3 and then
// 37.
void CVeskClientBehavior::SyncDecide()
{
  const SiteLists& w = m_working;
  const std::uint16_t server = m_serverVersion;
  // A changed filter calls for the tasks again even when their version is current. The filter is
  // copied, so that one set during the download differs from the copy and starts another.
  if (m_taskFilter != m_taskFilterUsed || Stale(w.tasks)) {
    m_taskFilterUsed = m_taskFilter;
    m_syncState = 25;
    return;
  }
  int next = 37;
  if (Stale(w.activities))
    next = 11;
  else if (Stale(w.delays))
    next = 13;
  else if (Stale(w.operators))
    next = 15;
  else if (Stale(w.clients))
    next = 4;
  else if (Stale(w.subTypes) && server > 6)
    next = 31;
  else if (m_associationVersion != m_associationServerVersion && server >= 7)
    next = 34;
  else if (Stale(w.machines))
    next = 7;
  else if (m_workingRequests.GetVersion() < m_workingRequests.GetServerVersion())
    next = 17;
  else if (Stale(w.cameras))
    next = 20;
  else if (Stale(w.materials) && server >= 7)
    next = 23;
  else if (Stale(w.materialFactors) && server >= 7)
    next = 28;
  m_syncState = next;
}

// Asks for a list whose entries go straight into the working list as they arrive. Deletes marked
// in an earlier download are dropped first, or they would be applied at the end of this one.
void CVeskClientBehavior::SyncRequestTyped(int state)
{
  CProtoWorkItem* request = nullptr;
  std::uint32_t held = 0, target = 0;
  auto versioned = [&](auto* item, const CVeskCollection& list, int set) {
    if (set >= 0)
      m_pendingDeletes[set].clear();
    held = list.GetVersion();
    target = list.GetServerVersion();
    item->SetHeldVersion(held);
    item->SetTargetVersion(target);
    request = item;
  };
  switch (state) {
  case 4:
    versioned(new CWIClientListRequest(), m_working.clients, kClients);
    break;
  case 7:
    versioned(new CWIMachineListRequest(), m_working.machines, kMachines);
    break;
  case 28:
    versioned(new CWIMaterialFactorListRequest(), m_working.materialFactors, kFactors);
    break;
  case 31:
    versioned(new CWIMachineSubTypeListRequest(), m_working.subTypes, kSubTypes);
    break;
  // The association is a map without versions of its own, so its two versions are kept in members
  // beside it.
  default: {
    auto* item = new CWIMachineSTassocListRequest();
    held = m_associationVersion;
    target = m_associationServerVersion;
    item->SetHeldVersion(held);
    item->SetTargetVersion(target);
    request = item;
    break;
  }
  }
  if (!QueueSync(request))
    return;
  // The version asked for is kept, not read again at the end: if the server reports 13 while 12 is
  // on its way, the list ends with version 12 against 13 and is fetched again.
  m_fetchVersion = target;
  m_syncState = state + 1;
}

// Starts a download that is collected in a copy. m_generic or m_cameraWork begins as the present
// list, received items change the copy, and SyncApplyGeneric puts it in the list's place; until
// then the working list keeps its old entries. The copy gets the server version right away, which
// becomes the list's version on success. The transfer requests in state 17 are asked for without
// such a copy.
void CVeskClientBehavior::SyncRequestGeneric(int state)
{
  auto* request = new CWIGenericListRequest();
  std::uint16_t listId = 0;
  CVeskCollection* list = nullptr;
  switch (state) {
  case 11:
    listId = listid::Activities, list = &m_working.activities;
    break;
  case 13:
    listId = listid::Delays, list = &m_working.delays;
    break;
  case 15:
    listId = listid::Operators, list = &m_working.operators;
    break;
  case 23:
    listId = listid::Materials, list = &m_working.materials;
    break;
  case 25: {
    // The tasks have a request type of their own that carries the filter, so the generic request
    // made above is not sent.
    delete request;
    m_generic.AssignFrom(m_working.tasks);
    m_generic.SetVersion(m_working.tasks.GetServerVersion());
    auto* tasks = new CWITaskListRequest();
    tasks->SetHeldVersion(m_working.tasks.GetVersion());
    tasks->SetTargetVersion(m_working.tasks.GetServerVersion());
    tasks->SetFilter(m_taskFilterUsed);
    if (!QueueSync(tasks))
      return;
    m_fetchVersion = m_working.tasks.GetServerVersion();
    m_genericListId = listid::Tasks;
    m_syncState = 10;
    return;
  }
  case 17:
    request->SetListId(listid::FileTransferRequests);
    request->SetHeldVersion(m_workingRequests.GetVersion());
    request->SetTargetVersion(m_workingRequests.GetServerVersion());
    if (QueueSync(request))
      m_syncState = 18;
    return;
  default: // 20, cameras
    // Camera entries carry a client id and an address besides id and name, more than the generic
    // items bring, hence a copy of their own.
    m_cameraWork.Assign(m_working.cameras);
    m_cameraWork.SetVersion(m_working.cameras.GetServerVersion());
    request->SetListId(listid::Cameras);
    request->SetHeldVersion(m_working.cameras.GetVersion());
    request->SetTargetVersion(m_working.cameras.GetServerVersion());
    if (QueueSync(request))
      m_syncState = 21;
    return;
  }
  m_generic.AssignFrom(*list);
  m_generic.SetVersion(list->GetServerVersion());
  request->SetListId(listId);
  request->SetHeldVersion(list->GetVersion());
  request->SetTargetVersion(m_generic.GetVersion());
  if (!QueueSync(request))
    return;
  // State 10 serves several lists; this id tells the received items and the completion which one
  // is meant, so it has to be set together with the state.
  m_genericListId = listId;
  m_syncState = 10;
}

// Finishes a typed download. Marked deletes take effect here and not on arrival, so that an entry
// deleted and then sent again stays in the list throughout. With 1, 2 and 3 held, a delete of all
// followed by additions of 2 and 3 leaves the mark on 1, which is removed here.
void CVeskClientBehavior::SyncApplyTyped(int state)
{
  {
    Lock guard(m_listMutex);
    auto apply = [&](auto& list, int set) {
      for (std::uint32_t id : m_pendingDeletes[set])
        list.Delete(id);
      m_pendingDeletes[set].clear();
      list.SetVersion(m_fetchVersion);
    };
    switch (state) {
    case 6:
      apply(m_working.clients, kClients);
      break;
    case 9:
      apply(m_working.machines, kMachines);
      break;
    case 30:
      apply(m_working.materialFactors, kFactors);
      break;
    case 33:
      apply(m_working.subTypes, kSubTypes);
      break;
    default: // 36, the association
      m_associationVersion = m_fetchVersion;
      m_associationChanged = true;
      break;
    }
  }
  static const std::map<int, std::uint16_t> kSaved = {{6, listid::Clients},
                                                      {9, listid::Machines},
                                                      {30, listid::MaterialFactors},
                                                      {33, listid::MachineSubTypes}};
  // State 36 has no row, so the association is not saved here.
  if (auto it = kSaved.find(state); it != kSaved.end())
    SaveList(it->second);
  if (state == 6) {
    // ScanHostObjects walks the client list, so a new version of that list is a reason to scan
    // again.
    m_hostObjectsToCheck = true;
    RefreshCameraAddresses();
  }
  m_syncState = 3;
}

void CVeskClientBehavior::SyncApplyGeneric(int state)
{
  // The working copy carries the server version of when it was asked for. A version the server
  // reported while the list came is newer and stays, so that the list is asked for again:
  // taken over with the copy, the list would pass for current with the older entries.
  auto take = [](auto& list, auto assign) {
    const std::uint32_t reported = list.GetServerVersion();
    assign(list);
    list.SetServerVersion(reported);
  };
  auto fromGeneric = [this](auto& list) { list.AssignFrom(m_generic); };
  {
    Lock guard(m_listMutex);
    switch (state) {
    case 12:
      take(m_working.activities, fromGeneric);
      break;
    case 14:
      take(m_working.delays, fromGeneric);
      break;
    case 16:
      take(m_working.operators, fromGeneric);
      break;
    case 24:
      take(m_working.materials, fromGeneric);
      break;
    case 27:
      take(m_working.tasks, fromGeneric);
      break;
    default: // 22, cameras
      take(m_working.cameras, [this](auto& cameras) { cameras.Assign(m_cameraWork); });
      break;
    }
  }
  static const std::map<int, std::uint16_t> kSaved = {{12, listid::Activities}, {14, listid::Delays},
                                                      {16, listid::Operators},  {24, listid::Materials},
                                                      {27, listid::Tasks},      {22, listid::Cameras}};
  // at() throws for a state without a row, so a state that SyncStep sends here needs an entry in
  // kSaved as well as a case above.
  SaveList(kSaved.at(state));
  if (state == 22)
    RefreshCameraAddresses();
  if (state == 22)
    m_cameraWork.DeleteAll();
  else
    m_generic.DeleteAll();
  m_genericListId = 0;
  m_syncState = 3;
}

void CVeskClientBehavior::OnListVersions(const CProtoWorkItem& item)
{
  const auto* response = dynamic_cast<const CWIListVersionsResponse*>(&item);
  if (!response)
    return;
  std::vector<std::pair<std::uint16_t, std::uint32_t>> versions;
  response->GetVersions(versions);
  {
    Lock guard(m_listMutex);
    for (const auto& [id, version] : versions) {
      switch (id) {
      case listid::Clients:
        m_working.clients.SetServerVersion(version);
        break;
      case listid::Activities:
        m_working.activities.SetServerVersion(version);
        break;
      case listid::Delays:
        m_working.delays.SetServerVersion(version);
        break;
      case listid::Operators:
        m_working.operators.SetServerVersion(version);
        break;
      case listid::FileTransferRequests:
        m_workingRequests.SetServerVersion(version);
        break;
      case listid::Cameras:
        m_working.cameras.SetServerVersion(version);
        break;
      case listid::Materials:
        m_working.materials.SetServerVersion(version);
        break;
      case listid::Tasks:
        m_working.tasks.SetServerVersion(version);
        break;
      case listid::Machines:
        m_working.machines.SetServerVersion(version);
        break;
      case listid::MaterialFactors:
        m_working.materialFactors.SetServerVersion(version);
        break;
      case listid::MachineSubTypes:
        m_working.subTypes.SetServerVersion(version);
        break;
      case listid::MachineSubTypeAssociations:
        m_associationServerVersion = version;
        break;
      default:
        break;
      }
    }
  }
  // In other states the versions are just noted and the running step goes on; SyncDecide meets
  // them at its next turn.
  if (m_syncState == 37 || m_syncState == 2)
    m_syncState = 3;
}

// Takes an entry in the waiting state of its list; one that comes outside its download is dropped.
// An addition also lifts the delete mark its id may have got earlier in the download. The casts
// rest on the type number, which must match the item's class.
void CVeskClientBehavior::OnTypedAddUpdate(std::uint16_t type, const CProtoWorkItem& item)
{
  const int state = m_syncState;
  Lock guard(m_listMutex);
  if ((type == 8 || type == 81) && state == 5) {
    const auto& entry = static_cast<const CWIClientListAddUpdate&>(item);
    CVeskClient client(entry.GetClientId(), Utf8ToString(entry.GetName()));
    client.addressText = Utf8ToString(entry.GetAddressText());
    client.SetClientType(static_cast<VeskClientType>(entry.GetClientType()));
    client.SetClientSubType(Utf8ToString(entry.GetSubType()));
    client.SetMachineId(entry.GetMachineId());
    m_working.clients.AddUpdate(client);
    m_pendingDeletes[kClients].erase(client.GetID());
    // Looked up again, because the announcement has to be written to the entry inside the list,
    // not to the local client. The mutex that TakeUnlistedAnnouncement counts on is held here.
    if (CVeskClient* listed = m_working.clients.Find(client.GetID()))
      TakeUnlistedAnnouncement(*listed);
  } else if (type == 78 && state == 8) {
    const auto& entry = static_cast<const CWIMachineListAddUpdate&>(item);
    CVeskMachine machine(entry.GetMachineId(), Utf8ToString(entry.GetName()));
    machine.secondText = Utf8ToString(entry.GetSecondText());
    machine.entryValue = entry.GetEntryValue();
    entry.GetUuid(machine.uuid);
    m_working.machines.AddUpdate(machine);
    m_pendingDeletes[kMachines].erase(machine.GetID());
  } else if (type == 86 && state == 29) {
    const auto& entry = static_cast<const CWIMaterialFactorListAddUpdate&>(item);
    m_working.materialFactors.AddUpdate(
        CVeskMaterialFactor(entry.GetId(), entry.GetBulkingFactor(), entry.GetProductionRate()));
    m_pendingDeletes[kFactors].erase(entry.GetId());
  } else if (type == 90 && state == 32) {
    const auto& entry = static_cast<const CWIMachineSubTypeListAddUpdate&>(item);
    CVeskMachineSubType subType(entry.GetId(), Utf8ToString(entry.GetDescription()));
    subType.CapacityRate(entry.GetCapacityRate());
    subType.CapacityRateUnitId(entry.GetCapacityRateUnitId());
    m_working.subTypes.AddUpdate(subType);
    m_pendingDeletes[kSubTypes].erase(entry.GetId());
  } else if (type == 94 && state == 35) {
    const auto& entry = static_cast<const CWIMachineSTassocListAddUpdate&>(item);
    m_association[entry.GetMachineId()] = entry.GetSubTypeId();
    m_associationChanged = true;
  }
}

// Marks entries for SyncApplyTyped instead of deleting them; the association, which has no set of
// marks, is changed at once.
void CVeskClientBehavior::OnTypedDelete(std::uint16_t type, const CProtoWorkItem& item)
{
  // The five delete items share one layout: the 32-bit id, big-endian.
  const std::uint8_t* bytes = item.GetData();
  if (!bytes || item.GetLength() < 4)
    return;
  // The bytes 00 00 01 02 give id 258.
  const std::uint32_t id =
      std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 | bytes[3];
  const int state = m_syncState;
  Lock guard(m_listMutex);
  // Id 0 means the whole list as it is now, entries added earlier in the same download included;
  // additions that follow lift their marks again.
  auto mark = [&](const CVeskCollection& list, int set) {
    if (id != 0) {
      m_pendingDeletes[set].insert(id);
      return;
    }
    for (const auto& entry : list)
      m_pendingDeletes[set].insert(entry.first);
  };
  if (type == 9 && state == 5)
    mark(m_working.clients, kClients);
  else if (type == 79 && state == 8)
    mark(m_working.machines, kMachines);
  else if (type == 87 && state == 29)
    mark(m_working.materialFactors, kFactors);
  else if (type == 91 && state == 32)
    mark(m_working.subTypes, kSubTypes);
  else if (type == 95 && state == 35) {
    if (id != 0)
      m_association.erase(id);
    else
      m_association.clear();
    m_associationChanged = true;
  }
}

// Ends the waiting state of the list the type belongs to. On failure the marks are dropped and the
// list's version is left alone, so SyncDecide finds it stale and asks again; entries already added
// stay in the working list.
void CVeskClientBehavior::OnTypedComplete(std::uint16_t type, const CProtoWorkItem& item)
{
  struct Row {
    std::uint16_t type;
    int waiting, apply, set;
  };
  static constexpr Row kRows[] = {{10, 5, 6, kClients},
                                  {80, 8, 9, kMachines},
                                  {88, 29, 30, kFactors},
                                  {92, 32, 33, kSubTypes},
                                  {96, 35, 36, -1}};
  // An empty item counts as failure, just like a first byte of 0.
  const bool complete = item.GetLength() >= 1 && item.GetData() && item.GetData()[0] != 0;
  for (const Row& row : kRows) {
    if (row.type != type || m_syncState != row.waiting)
      continue;
    if (complete) {
      m_syncState = row.apply;
      return;
    }
    if (row.set >= 0) {
      Lock guard(m_listMutex);
      m_pendingDeletes[row.set].clear();
    }
    m_fetchVersion = 0;
    // The loop may run on, as no row waits in state 3.
    m_syncState = 3;
  }
}

void CVeskClientBehavior::OnGenericAddUpdate(const CProtoWorkItem& item)
{
  const auto& entry = static_cast<const CWIGenericListAddUpdate&>(item);
  if (m_syncState != 10 || entry.GetListId() != m_genericListId)
    return;
  // CVeskMaterial serves as a plain carrier of id and name for whichever list m_generic holds at
  // the time.
  const CVeskMaterial element(entry.GetItemId(), Utf8ToString(entry.GetName()));
  m_generic.AddUpdate(&element);
}

// Deletes at once, unlike OnTypedDelete: the working list is not affected until the copy is
// applied, and an entry sent again is simply added back.
void CVeskClientBehavior::OnGenericDelete(const CProtoWorkItem& item)
{
  const auto& entry = static_cast<const CWIGenericListDelete&>(item);
  auto erase = [&](auto& list) {
    if (entry.GetItemId() != 0)
      list.Delete(entry.GetItemId());
    else
      list.DeleteAll();
  };
  if (m_syncState == 10 && entry.GetListId() == m_genericListId)
    erase(m_generic);
  else if (m_syncState == 21 && entry.GetListId() == listid::Cameras)
    erase(m_cameraWork);
}

void CVeskClientBehavior::OnGenericComplete(const CProtoWorkItem& item)
{
  const auto& entry = static_cast<const CWIGenericListComplete&>(item);
  const int state = m_syncState;
  if (state == 18) {
    m_syncState = entry.IsSuccess() ? 19 : 3;
    return;
  }
  if (state == 21) {
    m_syncState = entry.IsSuccess() ? 22 : 3;
    return;
  }
  if (state != 10 || entry.GetListId() != m_genericListId)
    return;
  if (!entry.IsSuccess()) {
    // The list itself was not touched, so dropping the copy undoes the download.
    m_generic.DeleteAll();
    m_genericListId = 0;
    m_syncState = 3;
    return;
  }
  static const std::map<std::uint16_t, int> kApply = {{2, 12}, {3, 14},  {4, 16},  {7, 24},
                                                      {8, 27}, {10, 30}, {11, 33}, {12, 36}};
  // List id 2 leads to state 12, where the activities are put in place; an id without a row goes
  // back to the choice in state 3.
  auto it = kApply.find(m_genericListId);
  m_syncState = it != kApply.end() ? it->second : 3;
}

void CVeskClientBehavior::OnCameraAddUpdate(const CProtoWorkItem& item)
{
  if (m_syncState != 21)
    return;
  const auto& entry = static_cast<const CWICameraListAddUpdate&>(item);
  m_cameraWork.AddUpdate(CVeskCamera(entry.GetCameraId(), Utf8ToString(entry.GetCameraName()),
                                     entry.GetClientId(), entry.GetAddressText()));
}

void CVeskClientBehavior::OnPositionUpdate(const CProtoWorkItem& item)
{
  const auto& update = static_cast<const CWIOrvanPositionUpdate&>(item);
  VeskMachinePosition position{};
  update.GetPosition(position);
  if (position.clientId == m_clientId)
    return;
  Lock guard(m_listMutex);
  CVeskClient* client = m_working.clients.Find(position.clientId);
  if (!client)
    return;
  // The selected material comes through OnSetSelected; without this line a position update would
  // replace it with whatever the update holds.
  position.materialId = client->Position().materialId;
  client->SetPosition(position);
  // Ids are gathered here, so several updates of one client between two publications lead to one
  // notification with the latest position.
  m_newPositions.insert(position.clientId);
}

void CVeskClientBehavior::OnSetSelected(const CProtoWorkItem& item)
{
  const auto& selected = static_cast<const CWIGenericListSetSelected&>(item);
  const std::uint32_t source = selected.GetClientId();
  if (source == 0 || source == m_clientId || selected.GetListId() != listid::Materials)
    return;
  Lock guard(m_listMutex);
  CVeskClient* client = m_working.clients.Find(source);
  if (!client)
    return;
  VeskMachinePosition position = client->Position();
  position.materialId = selected.GetItemId();
  client->SetPosition(position);
}

void CVeskClientBehavior::OnProjectSettings(const CProtoWorkItem& item)
{
  const auto& settings = static_cast<const CWIProjectSettings&>(item);
  if (settings.GetClientId() == m_clientId)
    return;
  Lock guard(m_listMutex);
  CVeskClient* client = m_working.clients.Find(settings.GetClientId());
  if (!client)
    return;
  const std::wstring project = Utf8ToString(settings.GetProjectName());
  const std::wstring design = Utf8ToString(settings.GetDesignSurface());
  const std::wstring asBuilt = Utf8ToString(settings.GetAsBuiltSurface());
  const std::wstring alignment = Utf8ToString(settings.GetAlignment());
  double offset = settings.GetDesignSurfaceOffset();
  bool changed = project != client->GetProjectName() || design != client->GetDesignSurface() ||
                 asBuilt != client->GetAsBuiltSurface() || alignment != client->GetAlignment();
  // Offsets less than 0.0005 apart count as equal, and the held value is kept even when a text
  // changes. From a held 1.2000, 1.2003 is ignored but 1.2006 is taken: the comparison stays with
  // 1.2000, so small steps cannot add up unseen. A NaN fails the comparison and leaves the held
  // offset as well.
  if (std::fabs(offset - client->GetDesignSurfaceOffset()) >= 0.0005)
    changed = true;
  else
    offset = client->GetDesignSurfaceOffset();
  if (!changed)
    return;
  client->SetProjectSettings(project, design, offset, asBuilt, alignment);
  client->projectSettingsChanged = true;
}

// Takes the state back from waiting to requesting, so that the next tick sends the request again:
// a report for type 7 in state 5 goes back to 4. The item's status is not looked at here.
void CVeskClientBehavior::OnListRequestReport(const CProtoWorkItem& item)
{
  struct Row {
    std::uint16_t type;
    int waiting, back;
  };
  static constexpr Row kRows[] = {{4, 2, 1}, {7, 5, 4}, {85, 29, 28}, {89, 32, 31}, {93, 35, 34}};
  for (const Row& row : kRows)
    if (row.type == item.GetType() && m_syncState == row.waiting)
      m_syncState = row.back;
}

long CVeskClientBehavior::TaskSetFilter(std::uint32_t filter)
{
  // Takes effect when SyncDecide next compares it with the filter last used; a running download
  // goes on with the old one.
  m_taskFilter = filter;
  return 0;
}

// Copies what has changed from the working lists to the public ones and notes a notification for
// it. With wait false it gives up if either lock is taken; versions, flags and id sets then stay
// as they are for the next call. m_listsLock is taken before m_listMutex, as in ClearAllLists,
// since opposite orders could deadlock.
void CVeskClientBehavior::PublishLists(bool wait)
{
  std::vector<std::pair<int, std::intptr_t>> noted;
  const std::wstring siteFolder = GetSitePath();
  {
    std::unique_lock<std::recursive_mutex> lists(m_listsLock, std::defer_lock);
    std::unique_lock<std::recursive_mutex> working(m_listMutex, std::defer_lock);
    if (wait) {
      lists.lock();
      working.lock();
    } else if (!lists.try_lock() || !working.try_lock()) {
      return;
    }
    SiteLists& pub = m_public;
    SiteLists& w = m_working;
    if (Differs(pub.clients, w.clients)) {
      // Collected first, because deleting entries while walking the list would disturb the walk.
      std::vector<std::uint32_t> gone;
      for (const auto& [id, entry] : pub.clients)
        if (!w.clients.Find(id))
          gone.push_back(id);
      for (std::uint32_t id : gone) {
        pub.clients.Delete(id);
        if (!siteFolder.empty())
          DeleteFileW(CachePath(siteFolder, id).c_str());
      }
      for (const auto& [id, entry] : w.clients) {
        const auto& client = static_cast<const CVeskClient&>(*entry);
        if (CVeskClient* own = pub.clients.Find(id))
          *own = client;
        else
          pub.clients.AddUpdate(client);
      }
      // The entries were copied one by one, so the versions have to follow by hand, or Differs
      // would report the list again at the next call.
      pub.clients.SetVersion(w.clients.GetVersion());
      pub.clients.SetServerVersion(w.clients.GetServerVersion());
      noted.emplace_back(4, 0);
    }
    for (const auto& [id, entry] : w.clients) {
      auto& client = static_cast<CVeskClient&>(*entry);
      if (id == m_clientId || !client.projectSettingsChanged)
        continue;
      client.projectSettingsChanged = false;
      if (CVeskClient* own = pub.clients.Find(id))
        own->SetProjectSettings(client.GetProjectName(), client.GetDesignSurface(),
                                client.GetDesignSurfaceOffset(), client.GetAsBuiltSurface(),
                                client.GetAlignment());
      noted.emplace_back(19, static_cast<std::intptr_t>(id));
    }
    if (Differs(pub.subTypes, w.subTypes)) {
      pub.subTypes.Assign(w.subTypes);
      noted.emplace_back(32, 0);
    }
    if (m_associationChanged || Differs(pub.machines, w.machines)) {
      m_associationChanged = false;
      pub.machines.Assign(w.machines);
      // Assign overwrites the public machines, so their sub-types are filled in again after it; an
      // association whose machine is not listed is passed over.
      for (const auto& [machine, subType] : m_association)
        if (CVeskMachine* own = pub.machines.Find(machine))
          own->subTypeId = subType;
      noted.emplace_back(29, 0);
    }
    for (std::uint32_t id : m_newHostObjects) {
      const CVeskClient* from = w.clients.Find(id);
      CVeskClient* to = pub.clients.Find(id);
      if (!from || !to)
        continue;
      // The client pass above may have copied the whole entry already; it then compares equal and
      // no 9 is noted. Size and digest come first as the cheaper test.
      if (to->heldHostObjectSize != from->heldHostObjectSize ||
          std::memcmp(to->heldHostObjectDigest, from->heldHostObjectDigest, 16) != 0 ||
          to->heldHostObject != from->heldHostObject) {
        to->heldHostObjectSize = from->heldHostObjectSize;
        std::memcpy(to->heldHostObjectDigest, from->heldHostObjectDigest, 16);
        to->heldHostObject = from->heldHostObject;
        noted.emplace_back(9, static_cast<std::intptr_t>(id));
      }
    }
    // Ids missing from either list are dropped too; a client that becomes public later is copied
    // whole.
    m_newHostObjects.clear();
    for (std::uint32_t id : m_newPositions) {
      const CVeskClient* from = w.clients.Find(id);
      CVeskClient* to = pub.clients.Find(id);
      if (from && to) {
        to->SetPosition(from->Position());
        noted.emplace_back(8, static_cast<std::intptr_t>(id));
      }
    }
    m_newPositions.clear();
    auto plain = [&](auto& to, const auto& from, int index) {
      if (Differs(to, from)) {
        to.Assign(from);
        noted.emplace_back(index, 0);
      }
    };
    plain(pub.activities, w.activities, 6);
    plain(pub.delays, w.delays, 7);
    plain(pub.operators, w.operators, 5);
    plain(pub.materials, w.materials, 23);
    plain(pub.cameras, w.cameras, 20);
    plain(pub.tasks, w.tasks, 25);
    plain(pub.materialFactors, w.materialFactors, 33);
    if (m_messagesChanged) {
      m_messagesChanged = false;
      m_publicMessages = m_workingMessages;
      noted.emplace_back(3, 0);
    }
    if (m_storeComplete) {
      m_storeComplete = false;
      m_publicStore = m_incomingStore;
      noted.emplace_back(35, 0);
    }
  }
  // Posted after both locks are released, so that the notification calls do not run under them.
  // Camera addresses are refreshed before the client list is announced.
  for (const auto& [index, lParam] : noted) {
    if (index == 4)
      RefreshCameraAddresses();
    PostNotification(index, 0, lParam);
  }
}

// Holds both locks over the reset, so that PublishLists cannot meet an emptied list beside one
// that is still full.
void CVeskClientBehavior::ClearAllLists()
{
  {
    Lock lists(m_listsLock);
    Lock working(m_listMutex);
    m_public.Clear();
    m_working.Clear();
    m_associationChanged = false;
    m_association.clear();
    m_associationVersion = m_associationServerVersion = 0;
    m_workingMessages.RemoveAll();
    m_publicMessages.RemoveAll();
    m_workingRequests.Clear();
    m_publicRequests.Clear();
    m_currentTransfers.clear();
    m_taskDetails.clear();
    m_activeTask = 0;
    m_taskInProgress = 0;
    ClearAssignmentHistories();
    m_lastHistory[0] = m_lastHistory[1] = CVeskAssignmentHistory();
  }
  // The IP-proxy mutex is taken alone: its handler takes the list mutex inside it.
  ClearIpProxies();
}

// Puts the state machines back to their start but keeps the site lists and their versions, so that
// after the next version answer the lists that differ are fetched and the rest stay. m_lock,
// m_listMutex and m_pendingLock are taken here one after another, not nested.
void CVeskClientBehavior::ResetSession()
{
  m_syncState = 0;
  m_genericListId = 0;
  m_fetchVersion = 0;
  m_activity = 0;
  {
    Lock guard(m_lock);
    m_dataLogAwaiting = false;
    m_dataLogPaused = false;
    m_siteName.clear();
  }
  m_role = 0;
  // Transfers in progress start again from their queue; a reception or fetch is dropped, a
  // host object waiting for upload is sent again.
  m_outState = 0;
  m_publishState = 0;
  // m_hostObjectsToCheck keeps its value, so a fetch interrupted here is found again by the next
  // scan.
  m_fetchState = 0;
  m_hostSendBuffer.clear();
  m_window = WindowState::Idle;
  m_sendBuffer.clear();
  m_sendBuffer.shrink_to_fit();
  m_inState = 0;
  m_inTransferId = 0;
  m_receiveState = 0;
  m_receiveBuffer.clear();
  m_receiveBuffer.shrink_to_fit();
  m_received = 0;
  ClearRequestState();
  {
    Lock lists(m_listMutex);
    m_taskDetails.clear();
    ClearAssignmentHistories();
  }
  m_activeTask = 0;
  m_taskInProgress = 0;
  m_taskItemsReceived = m_taskItemsExpected = 0;
  std::lock_guard<std::mutex> guard(m_pendingLock);
  m_pending.clear();
}

} // namespace qelv_vesk
