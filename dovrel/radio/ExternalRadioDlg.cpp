#include "dovrel/radio/ExternalRadioDlg.h"

#include "pemrin/machinefile/XMLSensorRecords.h"

#include <array>

namespace {

struct Choice {
  const wchar_t* text;
  BYTE code;
};
// The Win32 serial codes the serial transport applies: parity none 0, odd 1, even 2; stop
// bits one 0, one and a half 1, two 2.
constexpr std::array<Choice, 4> kDataBitChoices = {{{L"5", 5}, {L"6", 6}, {L"7", 7}, {L"8", 8}}};
constexpr std::array<Choice, 3> kParityChoices = {{{L"None", 0}, {L"Even", 2}, {L"Odd", 1}}};
constexpr std::array<Choice, 3> kStopBitChoices = {{{L"1", 0}, {L"1.5", 1}, {L"2", 2}}};

constexpr UINT IDS_DATA_BITS = 16508;
constexpr UINT IDS_PARITY = 16509;
constexpr UINT IDS_STOP_BITS = 16507;

template <std::size_t N> void Fill(VU21ComboBox& combo, const std::array<Choice, N>& choices, BYTE current)
{
  combo.ResetContent();
  for (const Choice& choice : choices) {
    const int item = combo.AddString(choice.text, 0, 0);
    combo.SetItemData(item, choice.code);
    if (choice.code == current)
      combo.SetCurSel(item);
  }
}

// The selected item's code, or the field unchanged without a selection.
void Take(VU21ComboBox& combo, BYTE& field)
{
  const int item = combo.GetCurSel();
  if (item != CB_ERR)
    field = static_cast<BYTE>(combo.GetItemData(item));
}

CString Text(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

} // namespace

BEGIN_MESSAGE_MAP(CExternalRadioDlg, VU21GenericDlg)
ON_WM_DESTROY()
ON_BN_CLICKED(CExternalRadioDlg::kOk, &CExternalRadioDlg::OnOK)
ON_BN_CLICKED(CExternalRadioDlg::kCancel, &CExternalRadioDlg::OnCancel)
END_MESSAGE_MAP()

CExternalRadioDlg::CExternalRadioDlg(XMLSerialConnection* record, CWnd* parent)
    : VU21GenericDlg(IDD, parent), m_record(record)
{
}

CExternalRadioDlg::~CExternalRadioDlg() = default;

void CExternalRadioDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kParity, m_parity);
  DDX_Control(pDX, kDataBits, m_dataBits);
  DDX_Control(pDX, kStopBits, m_stopBits);
}

BOOL CExternalRadioDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  for (UINT caption : {IDS_DATA_BITS, IDS_PARITY, IDS_STOP_BITS})
    SetDlgItemText(static_cast<int>(caption), Text(caption));
  Fill(m_dataBits, kDataBitChoices, m_record->DataBits);
  Fill(m_parity, kParityChoices, m_record->Parity);
  Fill(m_stopBits, kStopBitChoices, m_record->StopBits);
  SetOKCancelButtons(kOk, kCancel);
  CString title = L"Generic External";
  SetTitle(kTitle, title);
  UpdateData(FALSE);
  return TRUE;
}

void CExternalRadioDlg::OnOK()
{
  UpdateData(TRUE);
  Take(m_dataBits, m_record->DataBits);
  Take(m_stopBits, m_record->StopBits);
  Take(m_parity, m_record->Parity);
  EndDialog(IDOK);
}

void CExternalRadioDlg::OnCancel() { EndDialog(IDCANCEL); }
