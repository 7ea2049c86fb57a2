/*
 * Runs the task dialog between its tab pages and the site client. OnInitDialog builds the assign
 * button and the pages; the picked task is then shared through SetPickedTask, and
 * ShowAssignButtonFor shows the button with the text that fits it. The button's handler checks
 * that the task is still listed, asks the operator, and sends the assignment or its removal to the
 * client. Task names are read through FindTaskName, which takes the lists lock. Task id 0 stands
 * for no task throughout.
 */
#include "rigvane/site/SiteTaskMainDlg.h"

#include "pemrin/V21MessageBox.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/site/SiteMachineClient.h"
#include "rigvane/site/SiteTaskMapDlg.h"
#include "rigvane/site/SiteTaskStatusDlg.h"
#include "rigvane/site/SiteTaskTreePages.h"
#include "vesk/data/SiteLists.h"

namespace {

// All bits set. RGB leaves the top byte zero, so this value cannot be mistaken for a real colour.
constexpr COLORREF kDefault = static_cast<COLORREF>(-1);
constexpr UINT kTasksCaption = 14048;
constexpr UINT kStatusCaption = 14053;
constexpr UINT kMapCaption = 14049;
// The task status "started" sent when a task is picked.
constexpr std::uint32_t kStarted = 1;

CString Text(UINT id)
{
  return CSiteTaskMainDlg::String(id);
}

} // namespace

CString CSiteTaskMainDlg::String(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

BEGIN_MESSAGE_MAP(CSiteTaskMainDlg, VU21GenericDlg)
ON_BN_CLICKED(CSiteTaskMainDlg::kOk, &CSiteTaskMainDlg::OnBnClickedButtonOk)
ON_BN_CLICKED(CSiteTaskMainDlg::kCancel, &CSiteTaskMainDlg::OnBnClickedButtonCancel)
ON_BN_CLICKED(CSiteTaskMainDlg::kAssign, &CSiteTaskMainDlg::OnBnClickedButtonAssign)
END_MESSAGE_MAP()

CSiteTaskMainDlg::CSiteTaskMainDlg(CSiteMachineClient* client, CQJ3File* site, TaskVolumeRateQuery* rateQuery,
                                   CWnd* parent, UINT centreControlId)
    : VU21GenericDlg(IDD, parent, centreControlId), m_site(site), m_client(client), m_rateQuery(rateQuery)
{
}

CSiteTaskMainDlg::~CSiteTaskMainDlg()
{
  // The pages and the button go while the dialog's windows can still let go of them.
  if (GetSafeHwnd())
    DestroyWindow();
}

void CSiteTaskMainDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kTabs, m_tabs);
}

BOOL CSiteTaskMainDlg::OnInitDialog()
{
  CString title = m_client ? m_client->MachineTaskDescription() : CString();
  if (title.IsEmpty())
    title = Text(kNoTaskText);
  // The base call runs the data exchange that attaches m_tabs to its control, so it has to come
  // before pages are added to the tabs.
  VU21GenericDlg::OnInitDialog();
  ShowTitle(title);
  m_assignButton = std::make_unique<VU21BitmapButton>(this, kAssign, Text(kDeselectText).GetString(), kDefault,
                                                      kDefault, kDefault, nullptr, kDefault, FALSE, false);
  HideAssignButton();

  m_listPage = std::make_unique<CSiteTaskListDlg>(*this);
  m_detailsPage = std::make_unique<CSiteTaskDetailsDlg>(*this);
  m_statusPage = std::make_unique<CSiteTaskStatusDlg>(*this, m_rateQuery);
  m_mapPage = std::make_unique<CSiteTaskMapDlg>(*this);
  // The order of these calls fixes the tab indexes, 0 for tasks, 1 for status and 2 for the map,
  // and m_activeTab holds such an index. Reordering them changes which page a remembered index
  // opens.
  m_tabs.AddDialogToTab(m_detailsPage.get(), Text(kTasksCaption));
  m_tabs.AddDialogToTab(m_statusPage.get(), Text(kStatusCaption));
  m_tabs.AddDialogToTab(m_mapPage.get(), Text(kMapCaption));
  m_tabs.Initialize(2, 0, 2, 2);
  m_tabs.SetActiveTab(static_cast<unsigned>(m_activeTab));

  SetOKCancelButtons(kOk, kCancel);
  Invalidate();
  UpdateData(FALSE);
  return TRUE;
}

void CSiteTaskMainDlg::ShowTitle(const CString& title)
{
  CString shown = title;
  SetTitle(kTitle, shown);
  SetWindowText(Text(kNoTaskText));
}

// Gives 0 both without a client and when no task is assigned.
DWORD CSiteTaskMainDlg::AssignedTask() const
{
  return m_client ? m_client->MachineTaskId() : 0;
}

// An empty optional means "not listed", which differs from a listed task with an empty name.
// TaskListed relies on that difference; TaskName turns both into an empty text.
std::optional<CString> CSiteTaskMainDlg::FindTaskName(DWORD taskId)
{
  if (!m_client || taskId == 0)
    return std::nullopt;
  qelv_vesk::CVeskListsLock lock(m_client);
  const qelv_vesk::CVeskCollectionElement* task = m_client->Tasks() ? m_client->Tasks()->Find(taskId) : nullptr;
  if (!task)
    return std::nullopt;
  return CString(task->GetName().c_str());
}

bool CSiteTaskMainDlg::TaskListed(DWORD taskId)
{
  return FindTaskName(taskId).has_value();
}

CString CSiteTaskMainDlg::TaskName(DWORD taskId)
{
  return FindTaskName(taskId).value_or(CString());
}

void CSiteTaskMainDlg::SetAssignText(bool assigned)
{
  if (m_assignButton)
    m_assignButton->Update(Text(assigned ? kDeselectText : kSelectText).GetString(), kDefault, kDefault, kDefault,
                           nullptr, kDefault, TRUE);
}

// With task 7 assigned, 7 gets the deselect text and 9 the select text. The text is set before the
// button appears, so an old one is not seen.
void CSiteTaskMainDlg::ShowAssignButtonFor(DWORD taskId)
{
  SetAssignText(taskId == AssignedTask());
  if (m_assignButton && m_assignButton->m_hWnd)
    m_assignButton->ShowWindow(SW_SHOW);
}

void CSiteTaskMainDlg::HideAssignButton()
{
  if (m_assignButton && m_assignButton->m_hWnd)
    m_assignButton->ShowWindow(SW_HIDE);
}

void CSiteTaskMainDlg::OnBnClickedButtonAssign()
{
  if (m_pickedTask == 0 || !m_client)
    return;
  // The list can change after the pick, so a task that has gone is neither asked about nor sent;
  // the button just disappears.
  if (!TaskListed(m_pickedTask)) {
    HideAssignButton();
    return;
  }
  // Decided once, before the question. The message box handles messages while it is open, and the
  // action below must match the question the operator answered, even if the assignment changes
  // meanwhile.
  const bool assigned = m_pickedTask == AssignedTask();
  const UINT question = assigned ? kStopQuestion : kChangeQuestion;
  if (V21MessageBoxB(0, question, MB_OKCANCEL | MB_ICONQUESTION, this) == IDOK) {
    // Not shown to the operator: the server's answer updates the assignment.
    if (assigned) {
      m_client->TaskAssign(m_client->MachineId(), 0);
      ShowTitle(Text(kNoTaskText));
    } else {
      m_client->TaskAssign(m_client->MachineId(), m_pickedTask);
      // TaskChangeStatus takes no task id, so it has to stand between TaskBegin, which names the
      // task, and TaskEnd.
      m_client->TaskBegin(m_pickedTask);
      m_client->TaskChangeStatus(kStarted);
      m_client->TaskEnd(true);
      ShowTitle(TaskName(m_pickedTask));
    }
    // Uses the flag and not AssignedTask, which may still give the old assignment until the server
    // has answered.
    SetAssignText(!assigned);
  } else {
    SetAssignText(assigned);
  }
  SetWindowText(Text(kNoTaskText));
  UpdateData(FALSE);
}

void CSiteTaskMainDlg::OnBnClickedButtonOk()
{
  // Only OK remembers the tab, so after a cancel the next OnInitDialog of this object opens the
  // tab last confirmed.
  m_activeTab = m_tabs.GetActiveTab();
  EndDialog(IDOK);
}

// Cancel closes the dialog but does not take back an assignment that was already sent.
void CSiteTaskMainDlg::OnBnClickedButtonCancel()
{
  UpdateData(TRUE);
  EndDialog(IDCANCEL);
}
