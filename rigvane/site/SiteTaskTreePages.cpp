/*
 * Lets the user pick a site task from a tree or from a plain list, and hands the pick to the main
 * dialog, which holds it for the other pages. In the tree a selection change sets or clears the
 * pick and shows or hides the dialog's assign button; in the list a click sets it, and leaving the
 * page loads that task's details into the dialog. Both pages start on the machine's assigned task
 * when it is found, and their item data carries task ids.
 */
#include "rigvane/site/SiteTaskTreePages.h"

#include "platform/gui/CommCtrl.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/site/SiteMachineClient.h"
#include "rigvane/site/SiteTaskMainDlg.h"
#include "vesk/data/SiteLists.h"

// ---- Tasks page ----

BEGIN_MESSAGE_MAP(CSiteTaskDetailsDlg, VU21TabDialog)
ON_WM_PAINT()
ON_NOTIFY(TVN_SELCHANGED, CSiteTaskDetailsDlg::kTree, &CSiteTaskDetailsDlg::OnSelChanged)
END_MESSAGE_MAP()

CSiteTaskDetailsDlg::CSiteTaskDetailsDlg(CSiteTaskMainDlg& dialog) : VU21TabDialog(IDD, &dialog), m_dialog(dialog) {}

CSiteTaskDetailsDlg::~CSiteTaskDetailsDlg() = default;

void CSiteTaskDetailsDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21TabDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kTree, m_tree);
}

BOOL CSiteTaskDetailsDlg::OnInitDialog()
{
  VU21TabDialog::OnInitDialog();
  HTREEITEM assigned = nullptr;
  if (CSiteMachineClient* client = m_dialog.Client())
    client->GetMachineTaskTree(&m_tree, assigned);
  // Stays null without a client or an assigned task, and then the tree opens with no item chosen
  // here. Selecting the item also raises TVN_SELCHANGED, which brings OnSelChanged into play.
  if (assigned) {
    m_tree.SelectItem(assigned);
    m_tree.Expand(assigned, TVE_EXPAND);
    m_tree.EnsureVisible(assigned);
  }
  return TRUE;
}

void CSiteTaskDetailsDlg::OnPaint()
{
  // Constructing the paint DC validates the update region; without it Windows would keep sending
  // WM_PAINT.
  CPaintDC dc(this);
}

void CSiteTaskDetailsDlg::OnSelChanged(NMHDR*, LRESULT* pResult)
{
  *pResult = 0;
  HTREEITEM selected = m_tree.GetSelectedItem();
  const DWORD task = selected ? static_cast<DWORD>(m_tree.GetItemData(selected)) : 0;
  // Only an item whose data is a nonzero id of a listed task counts as a pick. Any other
  // selection, or none, clears the previous pick, so the dialog never keeps a task that is no
  // longer selected in the tree.
  if (task != 0 && m_dialog.TaskListed(task)) {
    m_dialog.SetPickedTask(task);
    m_dialog.ShowAssignButtonFor(task);
    return;
  }
  m_dialog.SetPickedTask(0);
  m_dialog.HideAssignButton();
}

int CSiteTaskDetailsDlg::OnSetActive()
{
  // The tree may have no window yet, which counts as no selection.
  HTREEITEM selected = m_tree.m_hWnd ? m_tree.GetSelectedItem() : nullptr;
  if (selected)
    m_dialog.ShowAssignButtonFor(static_cast<DWORD>(m_tree.GetItemData(selected)));
  else
    m_dialog.HideAssignButton();
  return 1;
}

int CSiteTaskDetailsDlg::OnKillActive()
{
  // The button belongs to the main dialog, not to this page, so it would stay visible after a
  // change of tab.
  m_dialog.HideAssignButton();
  return 1;
}

// ---- List page ----

BEGIN_MESSAGE_MAP(CSiteTaskListDlg, VU21TabDialog)
ON_WM_PAINT()
ON_BN_CLICKED(CSiteTaskListDlg::kListCommand, &CSiteTaskListDlg::OnListCommand)
ON_NOTIFY(NM_CUSTOMDRAW, CSiteTaskListDlg::kList, &CSiteTaskListDlg::OnCustomDraw)
ON_NOTIFY(NM_CLICK, CSiteTaskListDlg::kList, &CSiteTaskListDlg::OnClick)
END_MESSAGE_MAP()

CSiteTaskListDlg::CSiteTaskListDlg(CSiteTaskMainDlg& dialog) : VU21TabDialog(IDD, &dialog), m_dialog(dialog) {}

CSiteTaskListDlg::~CSiteTaskListDlg() = default;

void CSiteTaskListDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21TabDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kList, m_list);
}

BOOL CSiteTaskListDlg::OnInitDialog()
{
  VU21TabDialog::OnInitDialog();
  CRect client;
  m_list.GetClientRect(&client);
  // Leaves room for the vertical scroll bar: a 400 pixel client area with a 17 pixel bar gives a
  // 383 pixel column.
  m_list.InsertColumn(0, L"", LVCFMT_LEFT, client.Width() - GetSystemMetrics(SM_CXVSCROLL));
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  CSiteMachineClient* site = m_dialog.Client();
  if (!site)
    return TRUE;
  const DWORD assigned = site->MachineTaskId();
  // Held until the function returns, because the loop walks the site's shared task list.
  qelv_vesk::CVeskListsLock lock(site);
  if (!site->Tasks())
    return TRUE;
  for (const auto& [taskId, task] : *site->Tasks()) {
    // Appends at the end; the returned index, not the count, ties the task id to its row.
    const int item = m_list.InsertItem(m_list.GetItemCount(), task->GetName().c_str());
    m_list.SetItemData(item, taskId);
    if (taskId != assigned)
      continue;
    m_list.SetItemState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.SetSelectionMark(item);
    m_list.EnsureVisible(item, FALSE);
  }
  return TRUE;
}

void CSiteTaskListDlg::OnPaint()
{
  CPaintDC dc(this);
}

void CSiteTaskListDlg::OnListCommand()
{
  // Reads the selection; nothing follows from it.
  (void)m_list.GetFirstSelectedItemPosition();
}

void CSiteTaskListDlg::OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult)
{
  // Asks for per-item notifications at the start of painting, then answers them with default
  // drawing, so the rows look standard.
  const auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(pNMHDR);
  *pResult = draw->nmcd.dwDrawStage == CDDS_PREPAINT ? CDRF_NOTIFYITEMDRAW : CDRF_DODEFAULT;
}

void CSiteTaskListDlg::OnClick(NMHDR*, LRESULT* pResult)
{
  *pResult = 0;
  // Works from the selection, not the clicked position; with nothing selected the earlier pick
  // stays.
  POSITION position = m_list.GetFirstSelectedItemPosition();
  if (!position)
    return;
  const int item = m_list.GetNextSelectedItem(position);
  m_dialog.SetPickedTask(static_cast<DWORD>(m_list.GetItemData(item)));
}

int CSiteTaskListDlg::OnKillActive()
{
  // The result of the load is not checked, and without a pick or a client the dialog's selected
  // task is left as it was.
  if (m_dialog.PickedTask() != 0 && m_dialog.Client())
    m_dialog.Client()->TaskDetails(m_dialog.PickedTask(), m_dialog.SelectedTask());
  return 1;
}
