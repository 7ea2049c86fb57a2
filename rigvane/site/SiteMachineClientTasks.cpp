// The site client's task view: the assigned task's name and bookkeeping, its areas as regions and
// the task tree of the site task dialog.
#include "rigvane/site/SiteMachineClient.h"

#include "pemrin/QuantityUnits.h"
#include "platform/gui/CommCtrl.h"
#include "platform/mfc/CommonControls.h"
#include "platform/mfc/GdiObject.h"
#include "vesk/data/SiteLists.h"

namespace {

// Images of the task tree's strip.
constexpr int kTaskImage = 0;
constexpr int kMaterialImage = 1;
constexpr int kSurfaceImage = 2;
constexpr int kRegionsImage = 3;
constexpr int kQuantityImage = 4;
constexpr int kDurationImage = 5;
constexpr int kDefaultIconSize = 48;
// The tree's normal image list (the list kind 0).

CString MaterialText(qelv_vesk::CVesk& vesk, DWORD materialId)
{
  // Id 0, an absent material list and an id the list lacks all give "?". The element belongs to
  // the list, so the caller has to hold the lists lock, as GetMachineTaskTree does.
  const qelv_vesk::CVeskCollectionElement* material =
      materialId != 0 && vesk.Materials() ? vesk.Materials()->Find(materialId) : nullptr;
  return material ? CString(material->GetName().c_str()) : CString(L"?");
}

void InsertChild(CTreeCtrl& tree, HTREEITEM parent, const CString& text, int image, DWORD taskId)
{
  // Child rows carry the id of their task as item data, like the task row itself, so whichever row
  // is selected leads to the same task.
  HTREEITEM item = tree.InsertItem(text, image, image, parent);
  tree.SetItemData(item, taskId);
}

} // namespace

CString CSiteMachineClient::MachineTaskDescription()
{
  const DWORD assigned = TaskGetAssigned();
  if (assigned == 0)
    return CString();
  // The lock covers both the search and the copying of the name, because the element found belongs
  // to the list and must not change or go in between.
  qelv_vesk::CVeskListsLock lock(this);
  const qelv_vesk::CVeskCollectionElement* task = Tasks() ? Tasks()->Find(assigned) : nullptr;
  return task ? CString(task->GetName().c_str()) : CString();
}

// Returns true only when the assignment changes to a different, non-zero task: after task 7, a
// second notice for 7 gives false and one for 9 gives true. Clearing the assignment with 0 also
// gives false.
bool CSiteMachineClient::OnTaskAssignment(DWORD taskId)
{
  if (taskId == 0) {
    {
      std::lock_guard<std::mutex> guard(m_taskLock);
      m_currentTask.Reset();
    }
    m_lastAssignedTask = 0;
    return false;
  }
  // Details are requested even for a repeated assignment. Nothing is stored in m_currentTask here;
  // OnTaskDetailsUpdated does that, so until then CurrentTaskDetail still returns what was held
  // before.
  TaskDetailsRequest(taskId);
  return m_lastAssignedTask.exchange(taskId) != taskId;
}

bool CSiteMachineClient::OnTaskDetailsUpdated(DWORD taskId)
{
  // The details are fetched into a local first, so m_taskLock is held only for the copy or reset
  // and never during a call into the site library.
  qelv_vesk::CVeskTaskDetail details;
  if (TaskDetails(taskId, details) != 0)
    return true;
  const DWORD assigned = TaskGetAssigned();
  std::lock_guard<std::mutex> guard(m_taskLock);
  if (taskId == assigned)
    m_currentTask = details;
  // Must follow the copy above: with taskId and assigned both 0 the copy is made first, and the
  // reset then leaves an empty detail. Details of a task that is not the assigned one leave
  // m_currentTask as it is.
  if (assigned == 0)
    m_currentTask.Reset();
  return true;
}

qelv_vesk::CVeskTaskDetail CSiteMachineClient::CurrentTaskDetail() const
{
  std::lock_guard<std::mutex> guard(m_taskLock);
  return m_currentTask;
}

// Works for whichever task is asked for, since it reads the details into a local and not from
// m_currentTask. For id 0 or when the details cannot be had, the caller's vector stays as it was
// and its present size is returned; otherwise it is replaced, one region per area.
int CSiteMachineClient::MachineTaskRegions(DWORD taskId, std::vector<TaskRegion>& regions)
{
  if (taskId == 0)
    return static_cast<int>(regions.size());
  qelv_vesk::CVeskTaskDetail details;
  if (TaskDetails(taskId, details) != 0)
    return static_cast<int>(regions.size());
  regions.clear();
  for (const qelv_vesk::CVeskArea& area : details.Areas())
    regions.push_back(TaskRegion::FromArea(area));
  return static_cast<int>(regions.size());
}

// The result is 1 on every path and tells nothing about success. assignedItem is written only when
// the assigned task's row is found, so the caller must initialise it.
int CSiteMachineClient::GetMachineTaskTree(CTreeCtrl* tree, HTREEITEM& assignedItem)
{
  if (!tree)
    return 1;
  qelv_vesk::CVeskListsLock lock(this);
  tree->DeleteAllItems();
  // The icon strip: its height is the icon size (48 when the bitmap is missing).
  if (!m_taskIcons)
    m_taskIcons = std::make_unique<CImageList>();
  // The tree lets go of the old list before it goes.
  tree->SetImageList(nullptr, TVSIL_NORMAL);
  // The same CImageList object serves every refill, so its old list has to be released before
  // Create makes a new one.
  m_taskIcons->DeleteImageList();
  CBitmap strip;
  int size = kDefaultIconSize;
  BITMAP info{};
  const bool loaded = strip.LoadBitmap(L"TASKICONS") && strip.GetBitmap(&info) && info.bmHeight > 0;
  if (loaded)
    size = info.bmHeight;
  // The strip's height gives square images, and its width decides how many there are: 288 by 48
  // pixels is cut into six, indexes 0 to 5. Without the bitmap the list stays empty and the rows
  // have no pictures.
  m_taskIcons->Create(size, size, ILC_COLOR32, 5, 1);
  if (loaded)
    m_taskIcons->Add(&strip, static_cast<CBitmap*>(nullptr));
  tree->SetImageList(m_taskIcons.get(), TVSIL_NORMAL);

  const CQuantityUnits* units = CQuantityUnits::Instance();
  const DWORD assigned = TaskGetAssigned();
  // The tree has been emptied by now, so without a task list it stays empty.
  if (!Tasks())
    return 1;
  for (const auto& [taskId, task] : *Tasks()) {
    HTREEITEM item = tree->InsertItem(CString(task->GetName().c_str()), kTaskImage, kTaskImage, TVI_ROOT);
    tree->SetItemData(item, taskId);
    qelv_vesk::CVeskTaskDetail details;
    // A task whose details are not available keeps its own row but gets no child rows.
    if (TaskDetails(taskId, details) != 0)
      continue;
    InsertChild(*tree, item,
                site_task::DesignSurfaceText(details.GetDesignSurface(), details.GetSurfaceOffset(), *units),
                kSurfaceImage, taskId);
    InsertChild(*tree, item, MaterialText(*this, details.GetMaterialId()), kMaterialImage, taskId);
    InsertChild(*tree, item, site_task::RegionsText(details.Areas().size()), kRegionsImage, taskId);
    InsertChild(*tree, item, site_task::QuantityText(details.GetTotalVolume(), *units), kQuantityImage,
                taskId);
    InsertChild(*tree, item, site_task::DurationText(details.GetDuration()), kDurationImage, taskId);
    if (taskId == assigned)
      assignedItem = item;
  }
  return 1;
}
