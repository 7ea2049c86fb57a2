/*
 * Works on a private copy of the entry: SetPOI fills it, OnInitDialog spreads it over the four
 * edits, and OnOK writes it back only once all four values pass the check. A refused or cancelled
 * dialog therefore leaves the entry as it was preloaded.
 */
#include "rigvane/dialogs/AddPOIDialog.h"

#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"

namespace {

// Marks an offset without a value. It is compared exactly, so 0.0 counts as a real offset.
constexpr double kUnsetOffset = 2e-308;

CString StringOf(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

} // namespace

BEGIN_MESSAGE_MAP(CAddPOIDialog, VU21GenericDlg)
ON_BN_CLICKED(CAddPOIDialog::kOk, &CAddPOIDialog::OnOK)
ON_BN_CLICKED(CAddPOIDialog::kCancel, &CAddPOIDialog::OnCancel)
END_MESSAGE_MAP()

CAddPOIDialog::CAddPOIDialog(CWnd* parent, int) : VU21GenericDlg(IDD, parent) {}

// The flag only selects the title; checking and saving are the same for a new point.
void CAddPOIDialog::SetPOI(const POIEntry& entry)
{
  m_entry = entry;
  m_editing = true;
}

void CAddPOIDialog::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_DescriptionControl(pDX, kName, m_name);
  DDX_HorizontalDistanceControl(pDX, kRight, m_right);
  DDX_HorizontalDistanceControl(pDX, kAhead, m_ahead);
  DDX_HorizontalDistanceControl(pDX, kAbove, m_above);
}

BOOL CAddPOIDialog::OnInitDialog()
{
  // The edits get their values and units before the base class initialises the dialog;
  // UpdateData(FALSE) at the end runs the exchange once more, after the labels are set.
  m_name.SetValue(m_entry.name);
  m_right.m_value = m_entry.right;
  m_ahead.m_value = m_entry.ahead;
  m_above.m_value = m_entry.above;
  for (CHorizontalDistanceEdit* edit : {&m_right, &m_ahead, &m_above})
    edit->SetUnits(CQuantityUnits::Instance());
  VU21GenericDlg::OnInitDialog();
  SetDlgItemText(kNameLabel, StringOf(IDS_NAME));
  SetDlgItemText(kAboveLabel, StringOf(IDS_OFFSET_ABOVE));
  SetDlgItemText(kAheadLabel, StringOf(IDS_OFFSET_AHEAD));
  SetDlgItemText(kRightLabel, StringOf(IDS_OFFSET_RIGHT));
  SetDlgItemText(kNote, StringOf(IDS_NOTE));
  CString title = StringOf(m_editing ? IDS_EDIT_TITLE : IDS_ADD_TITLE);
  SetTitle(kTitle, title);
  SetOKCancelButtons(kOk, kCancel);
  UpdateData(FALSE);
  return TRUE;
}

void CAddPOIDialog::OnOK()
{
  UpdateData(TRUE);
  const CString name = m_name.Value() ? CString(m_name.Value()) : CString();
  const bool unset =
      m_right.m_value == kUnsetOffset || m_ahead.m_value == kUnsetOffset || m_above.m_value == kUnsetOffset;
  // Returning without EndDialog keeps the dialog open for correction.
  if (name.IsEmpty() || unset) {
    V21MessageBoxB(0, IDS_NULL_VALUE, MB_ICONSTOP, this);
    return;
  }
  // The id is not touched, so an edited point keeps its own.
  m_entry.name = name;
  m_entry.above = m_above.m_value;
  m_entry.ahead = m_ahead.m_value;
  m_entry.right = m_right.m_value;
  EndDialog(IDOK);
}

void CAddPOIDialog::OnCancel()
{
  EndDialog(IDCANCEL);
}
