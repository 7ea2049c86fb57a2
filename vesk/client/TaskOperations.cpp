// Tasks: the task in progress and its changes, sending a task's details as a group of items,
// reassembling received details, and the assignment of tasks.
#include "vesk/client/ClientBehavior.h"

#include "vesk/client/ResultCodes.h"

#include "vesk/protocol/TaskItems.h"

#include <algorithm>
#include <tuple>

namespace qelv_vesk {

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Sorts a task list and removes repeated entries.
template <class T, class Key> void SortUnique(CVeskTaskList<T>& list, Key key)
{
  if (list.size() < 2)
    return;
  std::vector<T> entries(list.begin(), list.end());
  std::sort(entries.begin(), entries.end(), [&](const T& a, const T& b) { return key(a) < key(b); });
  entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
  list.clear();
  for (const T& entry : entries)
    list.push_back(entry);
}

} // namespace

long CVeskClientBehavior::QueueTaskItem(CProtoWorkItem* item)
{
  if (!IsConnected()) {
    delete item;
    return result::NotConnected;
  }
  item->SetDestination(-2)->SetReliable(1);
  return static_cast<long>(Queue(item));
}

long CVeskClientBehavior::TaskBegin(std::uint32_t taskId)
{
  if (!IsConnected())
    return result::NotConnected;
  if (taskId == 0)
    return result::TaskIdZero;
  if (m_taskInProgress != 0)
    return result::TaskInProgress;
  Lock guard(m_listMutex);
  if (!m_taskDetails.count(taskId))
    return result::UnknownTask;
  m_taskInProgress = taskId;
  return 0;
}

long CVeskClientBehavior::ChangeTaskInProgress(const std::function<void(CVeskTaskDetail&)>& change)
{
  if (!IsConnected())
    return result::NotConnected;
  if (m_taskInProgress == 0)
    return result::NoTaskInProgress;
  // The store is changed under the list mutex: the engine thread writes it too.
  Lock guard(m_listMutex);
  auto it = m_taskDetails.find(m_taskInProgress);
  if (it == m_taskDetails.end())
    return result::UnknownTask;
  change(it->second);
  return 0;
}

long CVeskClientBehavior::TaskEnd(bool completed)
{
  CVeskTaskDetail detail;
  const long checked = ChangeTaskInProgress([&](CVeskTaskDetail& stored) { detail = stored; });
  if (checked != 0)
    return checked;
  long result = 0;
  if (completed) {
    result = SendTaskDetails(detail);
    if (result != 0) {
      Lock guard(m_listMutex);
      m_taskDetails[detail.GetId()] = CVeskTaskDetail(detail.GetId());
    }
  }
  m_taskInProgress = 0;
  return result;
}

long CVeskClientBehavior::TaskChangeStatus(CVeskTaskDetail::TaskStatus status)
{
  const std::uint64_t now = m_settings.utcNow();
  return ChangeTaskInProgress([&](CVeskTaskDetail& detail) {
    if (status == 1 && detail.GetStatus() == 0)
      detail.SetActualUtcStartDate(now);
    detail.SetStatus(status);
  });
}

long CVeskClientBehavior::TaskAddDependency(std::uint32_t taskId, std::uint16_t kind)
{
  return ChangeTaskInProgress([&](CVeskTaskDetail& detail) {
    auto& list = detail.Dependencies();
    auto it =
        std::find_if(list.begin(), list.end(), [&](const VeskDependency& d) { return d.taskId == taskId; });
    if (it != list.end())
      it->value = kind;
    else
      list.push_back({taskId, kind});
  });
}

long CVeskClientBehavior::TaskRemoveDependency(std::uint32_t taskId)
{
  return ChangeTaskInProgress([&](CVeskTaskDetail& detail) {
    auto& list = detail.Dependencies();
    auto it =
        std::find_if(list.begin(), list.end(), [&](const VeskDependency& d) { return d.taskId == taskId; });
    if (it != list.end())
      list.erase(it);
  });
}

long CVeskClientBehavior::TaskAllocateResource(std::uint32_t resourceId, float amount)
{
  return ChangeTaskInProgress([&](CVeskTaskDetail& detail) {
    auto& list = detail.Allocations();
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const VeskAllocation& a) { return a.resourceId == resourceId; });
    if (it != list.end())
      it->amount = amount;
    else
      list.push_back({resourceId, amount});
  });
}

long CVeskClientBehavior::TaskUnallocateResource(std::uint32_t resourceId)
{
  return ChangeTaskInProgress([&](CVeskTaskDetail& detail) {
    auto& list = detail.Allocations();
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const VeskAllocation& a) { return a.resourceId == resourceId; });
    if (it != list.end())
      list.erase(it);
  });
}

long CVeskClientBehavior::TaskAddUpdate(const CVeskTaskDetail& detail)
{
  if (!IsConnected())
    return result::NotConnected;
  return SendTaskDetails(detail);
}

long CVeskClientBehavior::SendTaskDetails(CVeskTaskDetail detail)
{
  // The file keeps the active task's details as they were stored before this change.
  if (detail.GetId() != 0 && detail.GetId() == m_activeTask)
    SaveActiveTask();
  SortUnique(detail.Allocations(),
             [](const VeskAllocation& a) { return std::make_tuple(a.resourceId, a.amount); });
  SortUnique(detail.Dependencies(),
             [](const VeskDependency& d) { return std::make_tuple(d.taskId, d.value); });
  const std::uint16_t server = m_serverVersion;
  const std::uint16_t version = server < kProtocolVersion ? server : kProtocolVersion;
  std::uint32_t count = 0;
  bool ok = true;
  auto send = [&](CProtoWorkItem* item) {
    ++count;
    ok = ok && QueueTaskItem(item) == 0;
    return ok;
  };
  auto* head = new CWITaskDetail(version);
  head->Write(detail);
  if (send(head)) {
    for (std::uint8_t kind : {std::uint8_t(1), std::uint8_t(3)}) {
      const bool has = kind == 1 ? !detail.Allocations().empty() : !detail.Dependencies().empty();
      if (!has || !ok)
        continue;
      auto* lists = new CWITaskLists();
      lists->Write(kind, detail);
      send(lists);
    }
    for (const CVeskArea& area : detail.Areas()) {
      // An area's blob form has a 16-bit length, and a server below protocol 12 takes it in one
      // message of at most 1220 bytes: a larger one cannot go whole, and the details fail instead
      // of reaching the server with the area cut to what fits.
      if (area.GetBlobSize() > 0xFFFF || (server < 12 && area.GetBlobSize() > CWITaskArea::kMaxWholeBlob)) {
        ok = false;
        continue;
      }
      CVeskBlob blob(static_cast<std::uint16_t>(area.GetBlobSize()));
      if (!ok || !area.GetBlob(blob))
        continue;
      for (auto& part : MakeTaskAreaItems(detail.GetId(), blob, server))
        if (!send(part.release()))
          break;
    }
    const CVeskBlob& blob = detail.GetBlob();
    for (std::uint16_t offset = 0; ok && offset < blob.Size();) {
      auto* chunk = new CWITaskBlob();
      const std::uint16_t length = chunk->SetChunk(blob.Get(), detail.GetId(), blob.Size(), offset);
      send(chunk);
      offset = static_cast<std::uint16_t>(offset + length);
      if (length == 0)
        break;
    }
  }
  auto* complete = new CWITaskComplete();
  complete->SetSuccess(ok);
  complete->SetTaskId(detail.GetId());
  complete->SetMessageCount(count + 1);
  const long result = QueueTaskItem(complete);
  if (result == 0) {
    Lock guard(m_listMutex);
    if (auto it = m_taskDetails.find(detail.GetId()); it != m_taskDetails.end())
      it->second = detail;
  }
  return result;
}

long CVeskClientBehavior::TaskDelete(std::uint32_t taskId)
{
  auto* item = new CWITaskDelete();
  item->SetId(taskId);
  return QueueTaskItem(item);
}

long CVeskClientBehavior::TaskAssign(std::uint32_t clientId, std::uint32_t taskId)
{
  if (!IsConnected())
    return result::NotConnected;
  if (clientId == 0)
    return result::ClientIdZero;
  auto* item = new CWITaskAssign();
  item->SetTaskId(taskId);
  item->SetAssigneeId(clientId);
  return QueueTaskItem(item);
}

long CVeskClientBehavior::TaskGetAssigned(std::uint32_t clientId)
{
  if (!IsConnected())
    return result::NotConnected;
  if (clientId == 0)
    return result::ClientIdZero;
  auto* item = new CWITaskGetAssigned();
  item->SetId(clientId);
  return QueueTaskItem(item);
}

long CVeskClientBehavior::TaskDetailsRequest(std::uint32_t taskId)
{
  auto* item = new CWITaskDetailsRequest();
  item->SetId(taskId);
  return QueueTaskItem(item);
}

long CVeskClientBehavior::TaskDetails(std::uint32_t taskId, CVeskTaskDetail& detail)
{
  {
    Lock guard(m_listMutex);
    if (auto it = m_taskDetails.find(taskId); it != m_taskDetails.end()) {
      detail = it->second;
      return 0;
    }
  }
  if (taskId != 0)
    TaskDetailsRequest(taskId);
  return 1;
}

void CVeskClientBehavior::OnTaskItem(std::uint16_t type, const CProtoWorkItem& item)
{
  std::uint32_t taskId = 0;
  bool success = true;
  if (type == 66 || type == 105) {
    CVeskTaskDetail detail;
    static_cast<const CWITaskDetail&>(item).Read(detail);
    if (detail.GetId() == 0)
      return;
    taskId = detail.GetId();
    m_taskItemsReceived = 1;
    m_taskItemsExpected = 0;
    Lock guard(m_listMutex);
    m_taskDetails[taskId] = detail;
    return;
  }
  ++m_taskItemsReceived;
  ApplyTaskItem(type, item, taskId, success);
  TaskCompletionCheck(taskId, success);
}

void CVeskClientBehavior::ApplyTaskItem(std::uint16_t type, const CProtoWorkItem& item, std::uint32_t& taskId,
                                        bool& success)
{
  Lock guard(m_listMutex);
  switch (type) {
  case 103: {
    const auto& lists = static_cast<const CWITaskLists&>(item);
    taskId = lists.GetTaskId();
    if (auto it = m_taskDetails.find(taskId); it != m_taskDetails.end())
      lists.Read(it->second);
    break;
  }
  case 67: {
    const auto& blob = static_cast<const CWITaskBlob&>(item);
    taskId = blob.GetTaskId();
    if (auto it = m_taskDetails.find(taskId); it != m_taskDetails.end())
      blob.Read(it->second);
    break;
  }
  case 69:
  case 106: {
    const auto& part = static_cast<const CWITaskArea&>(item);
    taskId = part.GetTaskId();
    auto it = m_taskDetails.find(taskId);
    if (it == m_taskDetails.end())
      break;
    CVeskArea area;
    if (type == 69)
      part.ReadArea(it->second);
    else if (m_areaAssembler.Add(part, area))
      it->second.Areas().push_back(area);
    break;
  }
  default: { // 70
    const auto& complete = static_cast<const CWITaskComplete&>(item);
    taskId = complete.GetTaskId();
    success = complete.GetSuccess();
    m_taskItemsExpected = complete.GetMessageCount();
    break;
  }
  }
}

void CVeskClientBehavior::TaskCompletionCheck(std::uint32_t taskId, bool success)
{
  {
    Lock guard(m_listMutex);
    auto [it, added] = m_taskDetails.try_emplace(taskId, CVeskTaskDetail(taskId));
    if (added)
      it->second.SetId(taskId);
    if (m_taskItemsExpected == 0 || m_taskItemsReceived < m_taskItemsExpected)
      return;
    m_taskItemsReceived = m_taskItemsExpected = 0;
  }
  if (taskId != 0 && taskId == m_activeTask)
    SaveActiveTask();
  PostNotification(26, taskId, success ? 0 : 1);
}

void CVeskClientBehavior::OnAssignmentHistory(const CProtoWorkItem& item)
{
  const auto& history = static_cast<const CWITaskAssignmentHistory&>(item);
  const std::uint8_t kind = history.GetHistoryKind();
  if (kind != VeskHistory_EntryFirst && kind != VeskHistory_HistoryFirst)
    return;
  Lock guard(m_listMutex);
  auto& sets = m_histories[kind - 1];
  auto it = sets.find(history.GetId());
  if (it == sets.end()) {
    if (sets.size() >= m_settings.maxHistoriesCollected)
      return;
    it = sets.emplace(history.GetId(), CVeskAssignmentHistory(history.GetId(), VeskHistoryType(kind))).first;
  }
  history.ReadEntries(it->second);
  if (it->second.IsComplete()) {
    m_completedHistories.push_back(std::move(it->second));
    sets.erase(it);
    m_historiesWaiting = true;
  }
}

// Each completed set becomes the client's copy of the last set of its kind, then goes to the
// receivers by address for the time of their call; windows get its kind and read the copy.
// The copy needs the lists lock, which the tick only tries: a set waits while a host program
// holds it.
void CVeskClientBehavior::PublishAssignmentHistories()
{
  while (m_historiesWaiting) {
    CVeskAssignmentHistory set;
    {
      std::unique_lock<std::recursive_mutex> lists(m_listsLock, std::try_to_lock);
      if (!lists.owns_lock())
        return;
      Lock working(m_listMutex);
      if (m_completedHistories.empty()) {
        m_historiesWaiting = false;
        return;
      }
      set = std::move(m_completedHistories.front());
      m_completedHistories.pop_front();
      m_historiesWaiting = !m_completedHistories.empty();
      m_lastHistory[set.GetType() - 1] = set;
    }
    const VeskNotificationRecord record{28, reinterpret_cast<std::uintptr_t>(&set), 0};
    Notify(&record);
    m_windows.Post(28, static_cast<WPARAM>(set.GetType()), 0);
  }
}

void CVeskClientBehavior::ClearAssignmentHistories()
{
  m_histories[0].clear();
  m_histories[1].clear();
  m_completedHistories.clear();
  m_historiesWaiting = false;
}

const CVeskAssignmentHistory* CVeskClientBehavior::LastAssignmentHistory(int kind)
{
  return kind == VeskHistory_EntryFirst || kind == VeskHistory_HistoryFirst ? &m_lastHistory[kind - 1]
                                                                             : nullptr;
}

} // namespace qelv_vesk
