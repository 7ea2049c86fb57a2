#include "rigvane/dialogs/EditControlPointDlg.h"

#include "pemrin/QuantityUnits.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"

BEGIN_MESSAGE_MAP(CEditControlPointDlg, VU21GenericDlg)
ON_BN_CLICKED(CEditControlPointDlg::kOk, &CEditControlPointDlg::OnOK)
ON_BN_CLICKED(CEditControlPointDlg::kCancel, &CEditControlPointDlg::OnCancel)
ON_BN_CLICKED(CEditControlPointDlg::kDelete, &CEditControlPointDlg::OnButtonDelete)
ON_BN_CLICKED(CEditControlPointDlg::kReset, &CEditControlPointDlg::OnButtonReset)
ON_CBN_SELENDOK(CEditControlPointDlg::kPoint, &CEditControlPointDlg::OnSelendokComboPOI)
END_MESSAGE_MAP()

CEditControlPointDlg::CEditControlPointDlg(CWnd* parent, int) : VU21GenericDlg(IDD, parent) {}

CEditControlPointDlg::~CEditControlPointDlg()
{
  if (GetSafeHwnd())
    DestroyWindow();
}

CString CEditControlPointDlg::DisplayText(const ControlPointRecord& record)
{
  return record.strGroup.IsEmpty() ? record.strName : record.strGroup + L": " + record.strName;
}

bool CEditControlPointDlg::GetNextRecord(ControlPointRecord& record, bool restart)
{
  if (restart)
    m_readBack = 0;
  if (m_readBack >= m_Records.size())
    return false;
  record = m_Records[m_readBack++];
  return true;
}

void CEditControlPointDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_HorizontalDistanceControl(pDX, kRight, m_right);
  DDX_HorizontalDistanceControl(pDX, kAhead, m_ahead);
  DDX_HorizontalDistanceControl(pDX, kAbove, m_above);
  DDX_V21ComboControl(pDX, kPoint, m_point);
}

BOOL CEditControlPointDlg::OnInitDialog()
{
  for (CHorizontalDistanceEdit* edit : {&m_right, &m_ahead, &m_above})
    edit->SetUnits(CQuantityUnits::Instance());
  VU21GenericDlg::OnInitDialog();
  // Labels of a larger form of this dialog; a template without them keeps its own.
  const struct {
    UINT control, text;
  } labels[] = {{13846, 13381}, {14057, 13087}, {14059, 13858}, {14056, 13041}};
  for (const auto& label : labels) {
    if (CWnd* item = GetDlgItem(static_cast<int>(label.control))) {
      CString text;
      text.LoadString(label.text);
      item->SetWindowText(text);
    }
  }
  FillCombo();
  CString title;
  title.LoadString(IDS_TITLE);
  SetTitle(kTitle, title);
  SetOKCancelButtons(kOk, kCancel);
  UpdateData(FALSE);
  return TRUE;
}

void CEditControlPointDlg::Show(const ControlPointRecord& record)
{
  m_strCurrentText = DisplayText(record);
  m_right.m_value = record.dOffsetRight;
  m_ahead.m_value = record.dOffsetAhead;
  m_above.m_value = record.dOffsetAbove;
}

void CEditControlPointDlg::FillCombo()
{
  CComboBox& combo = m_point;
  combo.ResetContent();
  const ControlPointRecord* shown = nullptr;
  for (const ControlPointRecord& record : m_Records) {
    if (record.bRemoved)
      continue;
    combo.AddString(DisplayText(record));
    if (!shown || shown->strName.IsEmpty())
      shown = &record;
  }
  if (shown) {
    Show(*shown);
  } else {
    m_right.m_value = 0.0;
    m_ahead.m_value = 0.0;
    m_above.m_value = 0.0;
  }
  combo.SetCurSel(0);
  UpdateData(FALSE);
}

ControlPointRecord* CEditControlPointDlg::Find(const CString& text, bool listedOnly)
{
  for (ControlPointRecord& record : m_Records) {
    if (listedOnly && record.bRemoved)
      continue;
    if (DisplayText(record) == text)
      return &record;
  }
  return nullptr;
}

CString CEditControlPointDlg::ComboText() const
{
  const CComboBox& combo = m_point;
  const int at = combo.GetCurSel();
  CString text;
  if (at >= 0)
    combo.GetLBText(at, text);
  return text;
}

void CEditControlPointDlg::SaveAndLoad()
{
  UpdateData(TRUE);
  // A deleted record keeps its offsets: after the last listed record is deleted the edits show
  // zeros and the shown text still names it.
  if (ControlPointRecord* current = Find(m_strCurrentText, true)) {
    current->dOffsetRight = m_right.m_value;
    current->dOffsetAhead = m_ahead.m_value;
    current->dOffsetAbove = m_above.m_value;
  }
  if (const ControlPointRecord* chosen = Find(ComboText()))
    Show(*chosen);
  UpdateData(FALSE);
}

void CEditControlPointDlg::OnSelendokComboPOI()
{
  SaveAndLoad();
}

void CEditControlPointDlg::OnButtonReset()
{
  if (const ControlPointRecord* chosen = Find(ComboText()))
    Show(*chosen);
  UpdateData(FALSE);
}

void CEditControlPointDlg::OnButtonDelete()
{
  if (ControlPointRecord* chosen = Find(ComboText()))
    chosen->bRemoved = true;
  FillCombo();
}

void CEditControlPointDlg::OnOK()
{
  SaveAndLoad();
  EndDialog(IDOK);
}

void CEditControlPointDlg::OnCancel()
{
  EndDialog(IDCANCEL);
}
