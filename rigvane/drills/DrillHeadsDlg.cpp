#include "rigvane/drills/DrillHeadsDlg.h"

#include "pemrin/BitmapButton.h"
#include "pemrin/V21MessageBox.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLBoomRecords.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/drills/DrillHeadWizard.h"
#include "rigvane/setup/GnssPageSupport.h"

#include <Poco/Logger.h>

#include <algorithm>
#include <utility>

namespace drill_heads_dlg {

constexpr WORD kTilts = 0x0001;
constexpr WORD kExtends = 0x0002;
constexpr const wchar_t* kDeleteQuestion = L"Confirm deletion of drill attachment?";

void SetTitle(CPropertyPage& page, const wchar_t* title)
{
  if (auto* sheet = dynamic_cast<CPropertySheet*>(page.GetParent()))
    sheet->SetTitle(title);
}

} // namespace drill_heads_dlg

BEGIN_MESSAGE_MAP(CDrillHeadsDlg, CRigvanePage)
ON_BN_CLICKED(CDrillHeadsDlg::kEdit, &CDrillHeadsDlg::OnButtonEdit)
ON_BN_CLICKED(CDrillHeadsDlg::kNew, &CDrillHeadsDlg::OnButtonNew)
ON_BN_CLICKED(CDrillHeadsDlg::kDelete, &CDrillHeadsDlg::OnButtonDelete)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDrillHeadsDlg::CDrillHeadsDlg() : CRigvanePage(IDD), m_editor(HeadWizardEditor()) {}

CDrillHeadsDlg::~CDrillHeadsDlg()
{
  DeleteButtons();
}

CDrillHeadsDlg::HeadEditor CDrillHeadsDlg::HeadWizardEditor()
{
  return [](const CString& name, XMLDrillHead& head, CWnd* parent) -> INT_PTR {
    if (!m_xml)
      return IDCANCEL;
    CDrillHeadWizard wizard(*m_xml, name, parent);
    const INT_PTR result = wizard.RunWizard();
    if (result == IDOK)
      head = wizard.Head();
    return result;
  };
}

CString CDrillHeadsDlg::TypeText(WORD flags)
{
  CString text;
  text.Format(L"Drill (%s, %s)", (flags & drill_heads_dlg::kTilts) ? L"Tilting" : L"Non-tilting",
              (flags & drill_heads_dlg::kExtends) ? L"Extending" : L"Non-extending");
  return text;
}

void CDrillHeadsDlg::DoDataExchange(CDataExchange* dx)
{
  CRigvanePage::DoDataExchange(dx);
  DDX_Control(dx, kList, m_list);
}

VU21BitmapButton* CDrillHeadsDlg::Button(UINT id) const
{
  switch (id) {
  case kEdit:
    return m_buttons[0];
  case kNew:
    return m_buttons[1];
  case kDelete:
    return m_buttons[2];
  default:
    return nullptr;
  }
}

BOOL CDrillHeadsDlg::OnInitDialog()
{
  CRigvanePage::OnInitDialog();
  drill_heads_dlg::SetTitle(*this, L"Feeders");
  DeleteButtons();
  m_buttons = {gnss_page::TextButton(this, kEdit, L"Edit..."), gnss_page::TextButton(this, kNew, L"New..."),
               gnss_page::TextButton(this, kDelete, L"Delete")};
  CRect client;
  m_list.GetClientRect(&client);
  const int w = client.Width();
  m_list.InsertColumn(0, L"Name", LVCFMT_LEFT, w / 3);
  m_list.InsertColumn(1, L"Type", LVCFMT_LEFT, w - w / 3);
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  UpdateData(FALSE);
  return TRUE;
}

BOOL CDrillHeadsDlg::OnSetActive()
{
  FillHeadList();
  UpdateData(FALSE);
  return CRigvanePage::OnSetActive();
}

XMLDrill CDrillHeadsDlg::ReadDrill() const
{
  XMLDrill drill;
  if (m_xml)
    m_xml->ExtractRecord(drill, 0);
  return drill;
}

void CDrillHeadsDlg::WriteDrill(const XMLDrill& drill)
{
  if (m_xml && !m_xml->ModifyRecord(drill, false))
    Poco::Logger::get("Rigvane.Drill").error("The feeders page could not write the drill record");
}

void CDrillHeadsDlg::FillHeadList()
{
  if (!m_list.GetSafeHwnd())
    return;
  m_list.DeleteAllItems();
  const XMLDrill drill = ReadDrill();
  int chosen = 0;
  for (const XMLDrillHead& head : drill.Heads) {
    const int row = m_list.InsertItem(m_list.GetItemCount(), head.Name);
    m_list.SetItemText(row, 1, TypeText(head.Flags));
    // The last row of the current name.
    if (head.Name == drill.CurrentHead)
      chosen = row;
  }
  if (m_list.GetItemCount() == 0)
    return;
  m_list.EnsureVisible(chosen, FALSE);
  m_list.SetItemState(chosen, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_list.SetSelectionMark(chosen);
  m_list.SetFocus();
}

int CDrillHeadsDlg::SelectedRow() const
{
  return m_list.GetSafeHwnd() ? m_list.GetNextItem(-1, LVNI_SELECTED) : -1;
}

void CDrillHeadsDlg::OnButtonEdit()
{
  const int row = SelectedRow();
  if (!m_editor || row < 0)
    return;
  XMLDrillHead head;
  if (m_editor(m_list.GetItemText(row, 0), head, this) != IDOK)
    return;
  XMLDrill drill = ReadDrill();
  std::size_t index = static_cast<std::size_t>(row);
  if (index < drill.Heads.size()) {
    drill.Heads[index] = head;
  } else {
    drill.Heads.push_back(head);
    index = drill.Heads.size() - 1;
  }
  drill.CurrentHead = drill.Heads[index].Name;
  WriteDrill(drill);
  FillHeadList();
}

void CDrillHeadsDlg::OnButtonNew()
{
  if (!m_editor)
    return;
  XMLDrillHead head;
  if (m_editor(CString(), head, this) != IDOK)
    return;
  XMLDrill drill = ReadDrill();
  drill.Heads.push_back(head);
  drill.CurrentHead = head.Name;
  WriteDrill(drill);
  FillHeadList();
}

void CDrillHeadsDlg::OnButtonDelete()
{
  if (V21MessageBox(nullptr, drill_heads_dlg::kDeleteQuestion, MB_YESNO | MB_ICONQUESTION, this) == IDNO)
    return;
  const int row = SelectedRow();
  const CString name = row >= 0 ? m_list.GetItemText(row, 0) : CString();
  XMLDrill drill = ReadDrill();
  auto& heads = drill.Heads;
  const auto found =
      std::find_if(heads.begin(), heads.end(), [&](const XMLDrillHead& h) { return h.Name == name; });
  if (found != heads.end())
    heads.erase(found);
  WriteDrill(drill);
  FillHeadList();
}

LRESULT CDrillHeadsDlg::OnWizardNext()
{
  return CRigvanePage::OnWizardNext();
}

LRESULT CDrillHeadsDlg::OnWizardBack()
{
  return CRigvanePage::OnWizardBack();
}

void CDrillHeadsDlg::DeleteButtons()
{
  for (VU21BitmapButton*& button : m_buttons) {
    delete button;
    button = nullptr;
  }
}

void CDrillHeadsDlg::OnDestroy()
{
  DeleteButtons();
  CRigvanePage::OnDestroy();
}
