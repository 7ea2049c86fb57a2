#include "rigvane/site/VESKMessageKeypadDlg.h"

#include "pemrin/KeypadIds.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"

namespace {

// Key captions and the recipient label from the string table.
struct Caption {
  UINT control;
  UINT text;
};
constexpr Caption kCaptions[] = {
    {IDC_KEY_SPACE, 14012}, {IDC_KEY_CAPS, 13241}, {IDC_KEY_SHIFT, 13950}, {CVESKMessageKeypadDlg::kRecipientLabel, 14224}};

} // namespace

BEGIN_MESSAGE_MAP(CVESKMessageKeypadDlg, CEnglishKeypad)
ON_BN_CLICKED(CVESKMessageKeypadDlg::kOk, &CVESKMessageKeypadDlg::OnOK)
ON_BN_CLICKED(CVESKMessageKeypadDlg::kCancel, &CVESKMessageKeypadDlg::OnCancel)
END_MESSAGE_MAP()

CVESKMessageKeypadDlg::CVESKMessageKeypadDlg(CWnd* parent) : CEnglishKeypad(IDD, parent) {}

CVESKMessageKeypadDlg::~CVESKMessageKeypadDlg()
{
  // A window still up goes while the combo can still let go of it.
  if (GetSafeHwnd())
    DestroyWindow();
}

void CVESKMessageKeypadDlg::DoDataExchange(CDataExchange* pDX)
{
  CEnglishKeypad::DoDataExchange(pDX);
  DDX_Control(pDX, kRecipient, m_recipientCombo);
}

BOOL CVESKMessageKeypadDlg::OnInitDialog()
{
  CEnglishKeypad::OnInitDialog();
  SetOKCancelButtons(kOk, kCancel);
  for (const Caption& c : kCaptions) {
    CString text;
    text.LoadString(c.text);
    SetDlgItemText(static_cast<int>(c.control), text);
  }
  m_recipientCombo.LoadClients(false, true, false);
  if (m_recipientClientId != -1)
    m_recipientCombo.SetCurClientId(static_cast<unsigned>(m_recipientClientId));
  if (m_lockRecipient)
    m_recipientCombo.EnableWindow(FALSE);
  UpdateData(FALSE);
  // The message edit keeps the focus (TRUE would hand it to the first control, the combo).
  m_edit.SetFocus();
  return FALSE;
}

void CVESKMessageKeypadDlg::OnOK()
{
  UpdateData(TRUE);
  m_recipientClientId = static_cast<int>(m_recipientCombo.GetCurClientId());
  CEnglishKeypad::OnOK();
}

