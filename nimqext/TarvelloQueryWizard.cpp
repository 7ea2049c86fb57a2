// The host's wizard: a dialog lists the loaded queries and the recent saved queries; the query
// picked (or the one a saved query belongs to, with the saved values loaded into its object)
// becomes the active query once its run conditions hold, and its pages are shown in a
// CWizardDialog, whose Save Query button writes the query's values to a file of the user's
// choice. The active query is cleared when the wizard closes, whichever way.
#include "nimqext/TarvelloQueryWizard.h"

#include "nimqext/HostFiles.h"
#include "nimqext/Plugin.h"
#include "nimqext/QueryController.h"
#include "nimqext/QueryObject.h"
#include "nimqext/WizardPage.h"
#include "nimqext/pages/PageSupport.h"
#include "nimqext/resources/NimqextResource.h"
#include "platform/base/Module.h"
#include "platform/com/Guid.h"
#include "platform/mfc/CommonControls.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/WinApp.h"

#include <vector>

namespace nimq_ext {

using pages::HostResources;
using pages::HostText;

namespace {

// The query chooser, from the host's own template.
class CQuerySelectDlg : public CDialog {
public:
  CQuerySelectDlg(CWnd* parent, std::vector<Query*> queries, std::vector<std::wstring> saved)
      : CDialog(), m_queries(std::move(queries)), m_saved(std::move(saved))
  {
    m_pParentWnd = parent;
  }

  // Made from the host module's template, whatever other module has a dialog of the same id.
  bool Prepare()
  {
    HRSRC found = ::FindResourceW(HostResources(), MAKEINTRESOURCE(IDD_NQ_SELECT_QUERY), RT_DIALOG);
    HGLOBAL loaded = found ? ::LoadResource(HostResources(), found) : nullptr;
    const void* data = loaded ? ::LockResource(loaded) : nullptr;
    return data && InitModalIndirect(static_cast<LPCDLGTEMPLATE>(data), m_pParentWnd);
  }

  // What the user chose: a query, or a saved query's file.
  Query* m_chosen = nullptr;
  std::wstring m_savedPath;

protected:
  BOOL OnInitDialog() override
  {
    CDialog::OnInitDialog();
    m_list.Attach(::GetDlgItem(m_hWnd, IDC_NQ_QUERY_LIST));
    m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    m_list.InsertColumn(0, HostText(IDS_NQ_COLUMN_NAME), LVCFMT_LEFT, 150);
    m_list.InsertColumn(1, HostText(IDS_NQ_COLUMN_DESCRIPTION), LVCFMT_LEFT, 300);
    m_list.InsertColumn(2, HostText(IDS_NQ_COLUMN_VERSION), LVCFMT_LEFT, 60);
    for (size_t i = 0; i < m_queries.size(); ++i) {
      Query* query = m_queries[i];
      const int row = m_list.InsertItem(static_cast<int>(i), query->GetName());
      m_list.SetItemText(row, 1, query->GetDescription());
      // The version's high word is the major number, the low word the minor one.
      const int version = query->GetVersion();
      CString text;
      text.Format(L"%d.%d", (version >> 16) & 0xFFFF, version & 0xFFFF);
      m_list.SetItemText(row, 2, text);
      m_list.SetItemData(row, static_cast<DWORD_PTR>(i));
    }
    // The query of the last session comes first chosen, else the first one.
    int first = 0;
    const std::wstring& last = QueryController::Get().Config().options.lastQueryGuid;
    for (size_t i = 0; i < m_queries.size(); ++i)
      if (!last.empty() && CString(platform::com::GuidToString(m_queries[i]->GetQueryGuid()).c_str())
                                   .CompareNoCase(last.c_str()) == 0)
        first = static_cast<int>(i);
    if (!m_queries.empty())
      m_list.SetItemState(first, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    HWND saved = ::GetDlgItem(m_hWnd, IDC_NQ_SAVED_LIST);
    for (const std::wstring& path : m_saved)
      ::SendMessageW(saved, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(path.c_str()));
    return TRUE;
  }

  // A saved query highlighted in its list is the choice; otherwise the highlighted query.
  void OnOK() override
  {
    const LRESULT saved = ::SendDlgItemMessageW(m_hWnd, IDC_NQ_SAVED_LIST, LB_GETCURSEL, 0, 0);
    if (saved >= 0 && static_cast<size_t>(saved) < m_saved.size()) {
      m_savedPath = m_saved[static_cast<size_t>(saved)];
      CDialog::OnOK();
      return;
    }
    const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0)
      return;
    const auto index = static_cast<size_t>(m_list.GetItemData(row));
    m_chosen = index < m_queries.size() ? m_queries[index] : nullptr;
    if (m_chosen)
      CDialog::OnOK();
  }

  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
  {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == IDC_NQ_QUERY_LIST && header->code == NM_DBLCLK) {
      ::SendDlgItemMessageW(m_hWnd, IDC_NQ_SAVED_LIST, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
      OnOK();
      return TRUE;
    }
    if (header && header->idFrom == IDC_NQ_QUERY_LIST && header->code == NM_CLICK)
      ::SendDlgItemMessageW(m_hWnd, IDC_NQ_SAVED_LIST, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    return CDialog::OnNotify(wParam, lParam, pResult);
  }

  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
  {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == IDC_NQ_SAVED_LIST && code == LBN_DBLCLK) {
      OnOK();
      return TRUE;
    }
    if (id == IDC_NQ_OPEN_SAVED && code == BN_CLICKED) {
      CFileDialog open(TRUE, L"xml", nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                       HostText(IDS_NQ_SAVE_FILTER), this);
      if (open.DoModal() == IDOK) {
        m_savedPath = open.GetPathName().GetString();
        CDialog::OnOK();
      }
      return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
  }

  void PostNcDestroy() override { m_list.Detach(); }

private:
  std::vector<Query*> m_queries;
  std::vector<std::wstring> m_saved;
  CListCtrl m_list;
};

void Tell(UINT format, const std::wstring& path, UINT icon)
{
  CString text;
  text.Format(HostText(format), path.c_str());
  AfxMessageBox(text, MB_OK | icon);
}

// The loaded query a saved query belongs to (null, having said why, when none).
Query* QueryOfSaved(const std::wstring& path, SavedQuery& file)
{
  std::string error;
  if (!file.Read(path, error)) {
    Tell(IDS_NQ_LOAD_FAILED, path, MB_ICONEXCLAMATION);
    return nullptr;
  }
  if (Query* query = QueryController::Get().FindQuery(file.Guid()))
    return query;
  Tell(IDS_NQ_UNKNOWN_QUERY, path, MB_ICONEXCLAMATION);
  return nullptr;
}

// Save Query: the file the user names gets the query's values (never the password).
void SaveQueryAs(CWizardDialog& wizard, Query& query)
{
  QueryObject* object = query.GetQueryObject();
  if (!object)
    return;
  const CString name = query.GetName() + L".xml";
  CFileDialog save(FALSE, L"xml", name, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, HostText(IDS_NQ_SAVE_FILTER),
                   &wizard);
  if (save.DoModal() != IDOK)
    return;
  const std::wstring path = save.GetPathName().GetString();
  std::string error;
  if (!SaveQueryFile(path, query, *object, error)) {
    Tell(IDS_NQ_SAVE_FAILED, path, MB_ICONEXCLAMATION);
    return;
  }
  QueryController::Get().AddRecentSavedQuery(path);
}

} // namespace

INT_PTR TarvelloQueryWizard::Run(CWnd* parent)
{
  QueryController& controller = QueryController::Get();
  const std::vector<Query*> queries = controller.Queries();
  if (queries.empty()) {
    AfxMessageBox(HostText(IDS_NQ_NO_QUERIES), MB_OK | MB_ICONINFORMATION);
    return IDCANCEL;
  }

  // The chooser comes back while the choice cannot be used: a saved query that does not read or
  // belongs to no loaded query, or a query whose run conditions do not hold.
  Query* query = nullptr;
  bool loaded = false;
  while (!query) {
    CQuerySelectDlg select(parent, queries, controller.RecentSavedQueries());
    if (!select.Prepare() || select.DoModal() != IDOK)
      return IDCANCEL;
    SavedQuery file;
    Query* chosen = select.m_savedPath.empty() ? select.m_chosen : QueryOfSaved(select.m_savedPath, file);
    if (!chosen)
      continue;
    controller.SetActiveQuery(chosen);
    chosen->OnActive();
    CString reason;
    if (!chosen->ValidateExecuteConditions(reason)) {
      controller.SetActiveQuery(nullptr);
      AfxMessageBox(reason, MB_OK | MB_ICONEXCLAMATION);
      continue;
    }
    if (!select.m_savedPath.empty()) {
      QueryObject* object = chosen->GetQueryObject();
      if (!object || !file.LoadInto(*object)) {
        controller.SetActiveQuery(nullptr);
        Tell(IDS_NQ_LOAD_FAILED, select.m_savedPath, MB_ICONEXCLAMATION);
        continue;
      }
      controller.AddRecentSavedQuery(select.m_savedPath);
      loaded = true;
    }
    query = chosen;
    controller.Config().options.lastQueryGuid = platform::com::GuidToString(query->GetQueryGuid());
  }

  std::vector<CWizardPage*>& pages = query->GetWizardPages();
  QueryObject* object = query->GetQueryObject();
  // Pages have no window before the wizard shows them: a saved query's values wait for it (bit
  // 1), as does the reset of a query begun afresh (bit 0).
  for (CWizardPage* page : pages) {
    if (loaded)
      page->m_flags |= kPageLoadPending;
    else
      page->ResetState();
  }

  CWizardDialog wizard(HostText(IDS_NQ_WIZARD_CAPTION), parent);
  for (CWizardPage* page : pages)
    wizard.AddPage(page);
  wizard.SetSaveQueryHandler([&wizard, query] { SaveQueryAs(wizard, *query); });
  const INT_PTR result = wizard.DoModal();
  // A run still going when the wizard closed (Cancel stops it and waits) ends before the query
  // stops being active.
  if (object && object->IsRunning()) {
    object->Abort();
    object->WaitForRun(std::chrono::milliseconds(5000));
  }
  controller.SetActiveQuery(nullptr);
  return result == ID_WIZFINISH && wizard.RunCompleted() ? IDOK : IDCANCEL;
}

} // namespace nimq_ext
