/*
 * Collects a name, three offsets and a reference choice, and hands them over through public result
 * members. OnInitDialog zeroes the offsets and fills the labels and the combo from m_choices, so
 * choices have to be added before the dialog is shown. OnOK reads the controls back and finds the
 * choice by its text.
 */
#include "rigvane/views/NewControlPointDlg.h"

#include "pemrin/QuantityUnits.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"

BEGIN_MESSAGE_MAP(CNewControlPointDlg, VU21GenericDlg)
ON_BN_CLICKED(CNewControlPointDlg::kOk, &CNewControlPointDlg::OnOK)
ON_BN_CLICKED(CNewControlPointDlg::kCancel, &CNewControlPointDlg::OnCancel)
END_MESSAGE_MAP()

CNewControlPointDlg::CNewControlPointDlg(CWnd* parent, int) : VU21GenericDlg(IDD, parent) {}

CString CNewControlPointDlg::ChoiceText(const Choice& choice)
{
  return choice.first.IsEmpty() ? choice.second : choice.first + L": " + choice.second;
}

void CNewControlPointDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_DescriptionControl(pDX, kName, m_nameEdit);
  DDX_HorizontalDistanceControl(pDX, kRight, m_rightEdit);
  DDX_HorizontalDistanceControl(pDX, kAhead, m_aheadEdit);
  DDX_HorizontalDistanceControl(pDX, kAbove, m_aboveEdit);
  DDX_V21ComboControl(pDX, kReference, m_reference);
}

BOOL CNewControlPointDlg::OnInitDialog()
{
  // Each showing starts from zero offsets, not from those typed last time.
  for (CHorizontalDistanceEdit* edit : {&m_rightEdit, &m_aheadEdit, &m_aboveEdit}) {
    edit->SetUnits(CQuantityUnits::Instance());
    edit->m_value = 0.0;
  }
  VU21GenericDlg::OnInitDialog();
  const std::pair<UINT, UINT> labels[] = {{kReferenceLabel, IDS_OFFSET_FROM},
                                          {kAheadLabel, IDS_OFFSET_AHEAD},
                                          {kRightLabel, IDS_OFFSET_RIGHT},
                                          {kAboveLabel, IDS_OFFSET_ABOVE},
                                          {kNameLabel, IDS_NAME}};
  for (const auto& [control, id] : labels) {
    CString text;
    text.LoadString(id);
    SetDlgItemText(control, text);
  }
  for (const Choice& choice : m_choices)
    static_cast<CComboBox&>(m_reference).AddString(ChoiceText(choice));
  CString title;
  title.LoadString(IDS_TITLE);
  SetTitle(kTitle, title);
  SetOKCancelButtons(kOk, kCancel);
  UpdateData(FALSE);
  return TRUE;
}

void CNewControlPointDlg::OnOK()
{
  // Must come first: it moves the typed values into the edits' members read below.
  UpdateData(TRUE);
  m_right = m_rightEdit.m_value;
  m_ahead = m_aheadEdit.m_value;
  m_above = m_aboveEdit.m_value;
  CString shown;
  if (m_reference.GetCurSel() != CB_ERR)
    m_reference.GetLBText(m_reference.GetCurSel(), shown);
  // Cleared first, so an earlier choice does not survive an OK without a selection.
  m_hasChoice = false;
  m_choice = Choice{};
  for (const Choice& choice : m_choices) {
    // Matches by text, so the combo's order need not follow m_choices. Of two choices with the
    // same text the first wins.
    if (!shown.IsEmpty() && ChoiceText(choice) == shown) {
      m_choice = choice;
      m_hasChoice = true;
      break;
    }
  }
  // A null value becomes an empty name.
  m_name = m_nameEdit.Value() ? CString(m_nameEdit.Value()) : CString();
  EndDialog(IDOK);
}

// Leaves the result members as they were, so they count only after IDOK.
void CNewControlPointDlg::OnCancel()
{
  EndDialog(IDCANCEL);
}
