#include "pemrin/NumericKeypad.h"

#include "pemrin/KeypadIds.h"
#include "pemrin/QuantityUnitsText.h"

#include <cmath>
#include <cwchar>

BEGIN_MESSAGE_MAP(CNumericKeypad, VU21GenericDlg)
ON_BN_CLICKED(IDC_KEY_0, &CNumericKeypad::OnButt0)
ON_BN_CLICKED(IDC_KEY_0 + 1, &CNumericKeypad::OnButt1)
ON_BN_CLICKED(IDC_KEY_0 + 2, &CNumericKeypad::OnButt2)
ON_BN_CLICKED(IDC_KEY_0 + 3, &CNumericKeypad::OnButt3)
ON_BN_CLICKED(IDC_KEY_0 + 4, &CNumericKeypad::OnButt4)
ON_BN_CLICKED(IDC_KEY_0 + 5, &CNumericKeypad::OnButt5)
ON_BN_CLICKED(IDC_KEY_0 + 6, &CNumericKeypad::OnButt6)
ON_BN_CLICKED(IDC_KEY_0 + 7, &CNumericKeypad::OnButt7)
ON_BN_CLICKED(IDC_KEY_0 + 8, &CNumericKeypad::OnButt8)
ON_BN_CLICKED(IDC_KEY_9, &CNumericKeypad::OnButt9)
ON_BN_CLICKED(IDC_KEY_BACK, &CNumericKeypad::OnButtBack)
ON_BN_CLICKED(IDC_KEY_DIVIDE, &CNumericKeypad::OnButtDivided)
ON_BN_CLICKED(IDC_KEY_MINUS, &CNumericKeypad::OnButtMinus)
ON_BN_CLICKED(IDC_KEY_POINT, &CNumericKeypad::OnButtPoint)
ON_BN_CLICKED(IDC_KEY_EXTRA, &CNumericKeypad::OnButtShift)
ON_BN_CLICKED(IDC_KEYPAD_OK, &CNumericKeypad::OnOK)
ON_BN_CLICKED(IDC_KEYPAD_CANCEL, &CNumericKeypad::OnCancel)
ON_WM_KEYDOWN()
ON_NOTIFY(UDN_DELTAPOS, IDC_KEYPAD_SPIN, &CNumericKeypad::OnDeltaposSpin1)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CNumericKeypad::CNumericKeypad(CWnd* parent, double spinStep, int divideKeyShow, bool allowMinus,
                               bool allowPoint, bool digitsOnly)
    : VU21GenericDlg(IDD_NUMERIC_KEYPAD, parent, 0), m_spinStep(spinStep), m_divideKeyShow(divideKeyShow),
      m_allowMinus(allowMinus), m_allowPoint(allowPoint), m_digitsOnly(digitsOnly)
{
}

CNumericKeypad::~CNumericKeypad() = default;

void CNumericKeypad::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_KEYPAD_EDIT, m_edit);
  DDX_Control(pDX, IDC_KEYPAD_SPIN, m_spin);
  DDX_Control(pDX, IDC_KEY_DIVIDE, m_divideKey);
  DDX_Control(pDX, IDC_KEY_MINUS, m_minusKey);
  DDX_Control(pDX, IDC_KEY_POINT, m_pointKey);
  // Only some templates have the extra key; the keypad opens without it.
  if (::GetDlgItem(m_hWnd, IDC_KEY_EXTRA))
    DDX_Control(pDX, IDC_KEY_EXTRA, m_extraKey);
  DDX_Text(pDX, IDC_KEYPAD_EDIT, m_text);
}

BOOL CNumericKeypad::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  if (m_digitsOnly) {
    m_edit.ModifyStyle(0, ES_NUMBER);
    m_divideKey.ShowWindow(SW_HIDE);
    m_minusKey.ShowWindow(SW_HIDE);
    m_pointKey.ShowWindow(SW_HIDE);
    m_spin.ShowWindow(SW_HIDE);
  } else {
    m_divideKey.ShowWindow(m_divideKeyShow);
    m_minusKey.ShowWindow(m_allowMinus ? SW_SHOW : SW_HIDE);
    m_pointKey.ShowWindow(m_allowPoint ? SW_SHOW : SW_HIDE);
    m_spin.SetRange(0, 100);
    // The spin control becomes as wide as the 0 key and twice as high, where it stands.
    if (CWnd* zero = GetDlgItem(IDC_KEY_0)) {
      CRect key;
      zero->GetWindowRect(&key);
      CRect spin;
      m_spin.GetWindowRect(&spin);
      ScreenToClient(&spin);
      m_spin.SetWindowPos(nullptr, spin.left, spin.top, key.Width(), key.Height() * 2,
                          SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (m_spinStep == 0.0)
      m_spin.ShowWindow(SW_HIDE);
  }
  if (m_extraKey.m_hWnd)
    m_extraKey.ShowWindow(SW_HIDE);
  m_edit.SetFocus();
  m_edit.SetSel(0, -1);
  m_edit.SendMessage(EM_SCROLLCARET);
  return FALSE;
}

void CNumericKeypad::OnOK()
{
  CDialog::OnOK();
}

void CNumericKeypad::OnCancel()
{
  CDialog::OnCancel();
}

// The keypad's own keys are plain dialog keys: none of the common base's (Enter to the OK
// handler, screen capture) apply. Minus and point keys are neutralised when not allowed, so that
// neither a hardware key nor a synthesised one enters the character.
BOOL CNumericKeypad::PreTranslateMessage(MSG* pMsg)
{
  if (pMsg->message == WM_KEYDOWN) {
    const WPARAM vk = pMsg->wParam;
    if ((!m_allowMinus && (vk == VK_SUBTRACT || vk == VK_OEM_MINUS)) ||
        (!m_allowPoint && (vk == VK_DECIMAL || vk == VK_OEM_PERIOD)))
      pMsg->wParam = 0;
  }
  return CDialog::PreTranslateMessage(pMsg);
}

// The key goes through the input queue to the edit, which inserts it where its caret is. The key
// is released again at once, so that no key stays held in the keyboard state.
void CNumericKeypad::SendChar(UINT ch)
{
  m_edit.SetFocus();
  BYTE vk = 0;
  switch (ch) {
  case L'-':
    vk = VK_SUBTRACT;
    break;
  case L'.':
    vk = VK_OEM_PERIOD;
    break;
  case L'/':
    vk = VK_DIVIDE;
    break;
  default:
    vk = static_cast<BYTE>(ch);
    break;
  }
  keybd_event(vk, 0, 0, 0);
  keybd_event(vk, 0, KEYEVENTF_KEYUP, 0);
}

void CNumericKeypad::OnButt0()
{
  SendChar(L'0');
}
void CNumericKeypad::OnButt1()
{
  SendChar(L'1');
}
void CNumericKeypad::OnButt2()
{
  SendChar(L'2');
}
void CNumericKeypad::OnButt3()
{
  SendChar(L'3');
}
void CNumericKeypad::OnButt4()
{
  SendChar(L'4');
}
void CNumericKeypad::OnButt5()
{
  SendChar(L'5');
}
void CNumericKeypad::OnButt6()
{
  SendChar(L'6');
}
void CNumericKeypad::OnButt7()
{
  SendChar(L'7');
}
void CNumericKeypad::OnButt8()
{
  SendChar(L'8');
}
void CNumericKeypad::OnButt9()
{
  SendChar(L'9');
}

void CNumericKeypad::OnButtBack()
{
  SendChar(VK_BACK);
}

void CNumericKeypad::OnButtDivided()
{
  SendChar(L'/');
}

void CNumericKeypad::OnButtMinus()
{
  if (m_allowMinus)
    SendChar(L'-');
}

void CNumericKeypad::OnButtPoint()
{
  if (m_allowPoint)
    SendChar(L'.');
}

void CNumericKeypad::OnButtShift() {}

void CNumericKeypad::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
  VU21GenericDlg::OnKeyDown(nChar, nRepCnt, nFlags);
}

// One step of the spin: the edit's number (0 when it has none) plus the step times the change,
// in single precision, written with three decimals.
void CNumericKeypad::OnDeltaposSpin1(NMHDR* pNMHDR, LRESULT* pResult)
{
  const auto* change = reinterpret_cast<NMUPDOWN*>(pNMHDR);
  CString text;
  m_edit.GetWindowText(text);
  float value = static_cast<float>(quantity_text::LeadingNumber(text));
  value = static_cast<float>(m_spinStep) * static_cast<float>(change->iDelta) + value;
  CString out;
  out.Format(L"%.3f", static_cast<double>(value));
  m_edit.SetWindowText(out.Left(80));
  *pResult = 0;
}

void CNumericKeypad::OnDestroy()
{
  VU21GenericDlg::OnDestroy();
}

double CNumericKeypad::TypedNumber() const
{
  const double typed = std::wcstod(m_text.GetString(), nullptr);
  return std::isfinite(typed) ? typed : 0.0;
}
