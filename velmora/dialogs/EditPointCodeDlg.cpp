/*
 * Passes four texts from m_codes into the edits when the dialog opens and back when OK succeeds,
 * so Cancel leaves m_codes alone.
 */
#include "velmora/dialogs/EditPointCodeDlg.h"

#include "pemrin/QuantityUnits.h"
#include "velmora/StringManager.h"
#include "velmora/resources/PointDialogsResource.h"

namespace velmora {

namespace {

// Both tables and the member arrays share index k, which LabelId and EditId use unchecked.
constexpr int kLabelIds[4] = {IDC_PD_ATTRIBUTE1_LABEL, IDC_PD_ATTRIBUTE2_LABEL, IDC_PD_ATTRIBUTE3_LABEL,
                              IDC_PD_ATTRIBUTE4_LABEL};
constexpr int kEditIds[4] = {IDC_PD_ATTRIBUTE1, IDC_PD_ATTRIBUTE2, IDC_PD_ATTRIBUTE3, IDC_PD_ATTRIBUTE4};

} // namespace

CEditPointCodeDlg::CEditPointCodeDlg() : CDialog(IDD_EDIT_POINT_CODES), m_pUnits(CQuantityUnits::Instance()) {}

CEditPointCodeDlg::~CEditPointCodeDlg() = default;

int CEditPointCodeDlg::LabelId(int k)
{
  return kLabelIds[k];
}

int CEditPointCodeDlg::EditId(int k)
{
  return kEditIds[k];
}

void CEditPointCodeDlg::DoDataExchange(CDataExchange* pDX)
{
  CDialog::DoDataExchange(pDX);
  for (int k = 0; k < 4; ++k) {
    DDX_Control(pDX, kLabelIds[k], m_labels[std::size_t(k)]);
    DDX_DescriptionControl(pDX, kEditIds[k], m_edits[std::size_t(k)]);
  }
}

BOOL CEditPointCodeDlg::OnInitDialog()
{
  // Filled before the base call, whose UpdateData(FALSE) runs DoDataExchange and attaches the
  // controls.
  for (std::size_t k = 0; k < 4; ++k) {
    m_edits[k].SetUnits(m_pUnits);
    m_edits[k].SetValue(m_codes[k]);
  }
  CDialog::OnInitDialog();
  for (std::size_t k = 0; k < 4; ++k) {
    CString label;
    // Row 0 gets the digit 1, with nothing put between word and digit. The label windows are
    // attached only by the base call above.
    label.Format(L"%s%d", velmora::ResourceString(IDS_PD_ATTRIBUTE).GetString(), int(k) + 1);
    m_labels[k].SetWindowText(label);
  }
  return TRUE;
}

void CEditPointCodeDlg::OnOK()
{
  if (!UpdateData(TRUE))
    return;
  for (std::size_t k = 0; k < 4; ++k)
    m_codes[k] = m_edits[k].Value();
  EndDialog(IDOK);
}

} // namespace velmora
