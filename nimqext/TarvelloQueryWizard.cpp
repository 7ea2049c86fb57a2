// The host's wizard: a dialog lists the loaded queries; the one picked becomes the active query
// once its run conditions hold, and its pages are shown in a CWizardDialog. The active query is
// cleared when the wizard closes, whichever way.
#include "nimqext/TarvelloQueryWizard.h"

#include "nimqext/Plugin.h"
#include "nimqext/QueryController.h"
#include "nimqext/QueryObject.h"
#include "nimqext/WizardPage.h"
#include "nimqext/pages/PageSupport.h"
#include "nimqext/resources/NimqextResource.h"
#include "platform/base/Module.h"
#include "platform/mfc/CommonControls.h"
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
  CQuerySelectDlg(CWnd* parent, std::vector<Query*> queries) : CDialog(), m_queries(std::move(queries))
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

  Query* m_chosen = nullptr;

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
    if (!m_queries.empty())
      m_list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    return TRUE;
  }

  void OnOK() override
  {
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
      OnOK();
      return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
  }

  void PostNcDestroy() override { m_list.Detach(); }

private:
  std::vector<Query*> m_queries;
  CListCtrl m_list;
};

} // namespace

INT_PTR TarvelloQueryWizard::Run(CWnd* parent)
{
  QueryController& controller = QueryController::Get();
  const std::vector<Query*> queries = controller.Queries();
  if (queries.empty()) {
    AfxMessageBox(HostText(IDS_NQ_NO_QUERIES), MB_OK | MB_ICONINFORMATION);
    return IDCANCEL;
  }

  // The chooser comes back while the picked query's run conditions do not hold.
  Query* query = nullptr;
  while (!query) {
    CQuerySelectDlg select(parent, queries);
    if (!select.Prepare() || select.DoModal() != IDOK || !select.m_chosen)
      return IDCANCEL;
    controller.SetActiveQuery(select.m_chosen);
    select.m_chosen->OnActive();
    CString reason;
    if (select.m_chosen->ValidateExecuteConditions(reason)) {
      query = select.m_chosen;
      break;
    }
    controller.SetActiveQuery(nullptr);
    AfxMessageBox(reason, MB_OK | MB_ICONEXCLAMATION);
  }

  std::vector<CWizardPage*>& pages = query->GetWizardPages();
  QueryObject* object = query->GetQueryObject();
  // Pages have no window before the wizard shows them: their reset waits for it.
  for (CWizardPage* page : pages)
    page->ResetState();

  CWizardDialog wizard(HostText(IDS_NQ_WIZARD_CAPTION), parent);
  for (CWizardPage* page : pages)
    wizard.AddPage(page);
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
