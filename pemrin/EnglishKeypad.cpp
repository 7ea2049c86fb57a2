#include "pemrin/EnglishKeypad.h"

#include "pemrin/ControlFonts.h"
#include "pemrin/KeypadIds.h"

BEGIN_MESSAGE_MAP(CEnglishKeypad, VU21GenericDlg)
ON_COMMAND_RANGE(IDC_KEY_0, IDC_KEY_MINUS, &CEnglishKeypad::OnNumber)
ON_COMMAND_RANGE(IDC_KEY_A, IDC_KEY_Z, &CEnglishKeypad::OnLetter)
ON_COMMAND_RANGE(IDC_KEY_SLASH, IDC_KEY_BACK, &CEnglishKeypad::OnLetter)
ON_BN_CLICKED(IDC_KEYPAD_OK, &CEnglishKeypad::OnOK)
ON_BN_CLICKED(IDC_KEYPAD_CANCEL, &CEnglishKeypad::OnCancel)
ON_BN_CLICKED(IDC_KEY_CAPS, &CEnglishKeypad::OnButtCaps)
ON_BN_CLICKED(IDC_KEY_SHIFT, &CEnglishKeypad::OnButtShift)
ON_EN_CHANGE(IDC_KEYPAD_EDIT, &CEnglishKeypad::OnEditBoxChange)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CEnglishKeypad::CEnglishKeypad(UINT templateId, CWnd* parent)
    : VU21GenericDlg(templateId ? templateId : IDD_ENGLISH_KEYPAD, parent, 0)
{
  BYTE state[256] = {};
  if (::GetKeyboardState(state))
    m_caps = state[VK_CAPITAL] != 0;

  static const wchar_t* const kShifted[] = {L")", L"!", L"@", L"#", L"$", L"%", L"^", L"&&", L"*", L"("};
  static const int kShiftedCodes[] = {41, 33, 64, 35, 36, 37, 94, 38, 42, 40};
  for (int d = 0; d < 10; ++d) {
    const wchar_t digit[2] = {static_cast<wchar_t>(L'0' + d), 0};
    AddKey(IDC_KEY_0 + d, digit, L'0' + d, kShifted[d], kShiftedCodes[d]);
  }
  AddKey(IDC_KEY_MINUS, L"-", 45, L"_", 95);
  for (int k = 0; k < 26; ++k) {
    const wchar_t capital[2] = {static_cast<wchar_t>(L'A' + k), 0};
    const wchar_t small[2] = {static_cast<wchar_t>(L'a' + k), 0};
    AddKey(IDC_KEY_A + k, capital, L'A' + k, small, L'A' + k);
  }
  AddKey(IDC_KEY_SLASH, L"/", 47, L"?", 63, false);
  AddKey(IDC_KEY_SPACE, L" ", 32, L" ", 32);
  AddKey(IDC_KEY_POINT, L".", 46, L".", 46);
  AddKey(IDC_KEY_BACK, L"", VK_BACK, L"", VK_BACK);
}

CEnglishKeypad::~CEnglishKeypad()
{
  m_shiftFont.DeleteObject();
}

void CEnglishKeypad::AddKey(int id, const wchar_t* label1, int code1, const wchar_t* label2, int code2,
                            bool enabled1)
{
  m_keys[id] = KeyRecord{id, label1, label2, code1, code2, enabled1, true};
}

void CEnglishKeypad::Enable_Disable_Key(bool enable, const CString& label, UINT)
{
  for (auto& [id, key] : m_keys) {
    if (key.label1 == label)
      key.enabled1 = enable;
    if (key.label2 == label)
      key.enabled2 = enable;
  }
}

void CEnglishKeypad::SetInvalidSetOfStrings(const CString& s)
{
  m_invalidStrings.push_back(s);
}

void CEnglishKeypad::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_KEYPAD_EDIT, m_edit);
  DDX_Text(pDX, IDC_KEYPAD_EDIT, m_text);
}

BOOL CEnglishKeypad::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  if (m_password)
    m_edit.SetPasswordChar(L'*');
  m_edit.SetFocus();
  m_edit.SetSel(0, -1);
  m_edit.SendMessage(EM_SCROLLCARET);
  SetOKCancelButtons(IDC_KEYPAD_OK, IDC_KEYPAD_CANCEL);
  m_shiftFont.CreatePointFont(_V21DialogFontSize() / 3, _V21DialogFont());
  for (int id : {IDC_KEY_SHIFT, IDC_KEY_CAPS})
    if (CWnd* key = GetDlgItem(id))
      key->SetFont(&m_shiftFont, TRUE);
  RedrawButtons();
  OnEditBoxChange();
  return FALSE;
}

void CEnglishKeypad::OnOK()
{
  CDialog::OnOK();
}

void CEnglishKeypad::OnCancel()
{
  CDialog::OnCancel();
}

// The framework's dialog keys only (Enter is OK, Escape Cancel): none of the common base's.
BOOL CEnglishKeypad::PreTranslateMessage(MSG* pMsg)
{
  return CDialog::PreTranslateMessage(pMsg);
}

UINT CEnglishKeypad::SendKeyEvent(WORD vk, WORD scan, DWORD flags)
{
  keybd_event(static_cast<BYTE>(vk), static_cast<BYTE>(scan), flags, 0);
  return 0;
}

// The key goes through the input queue to the edit, which types what the key gives with the
// current shift and caps lock states. The edit's selection is kept across taking the focus back
// from the key that was pressed, so the character lands where the caret was whatever the edit
// does on gaining the focus. Shift applies to one character.
void CEnglishKeypad::SendChar(UINT code)
{
  DWORD start = 0, end = 0;
  m_edit.SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  m_edit.SetFocus();
  m_edit.SendMessage(EM_SETSEL, start, end);
  BYTE vk = 0;
  switch (code) {
  case L'-':
    vk = m_shift ? VK_OEM_MINUS : VK_SUBTRACT;
    break;
  case L'.':
    // The point key reads "." in both states: with shift held the main keyboard's point key
    // would give ">", the numeric pad's decimal key gives "." either way.
    vk = m_shift ? VK_DECIMAL : VK_OEM_PERIOD;
    break;
  case L'/':
    vk = VK_OEM_2;
    break;
  default:
    vk = static_cast<BYTE>(code);
    break;
  }
  keybd_event(vk, 0, 0, 0);
  keybd_event(vk, 0, KEYEVENTF_KEYUP, 0);
  if (m_shift) {
    keybd_event(VK_SHIFT, 0, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP, 0);
    m_shift = false;
    RedrawButtons();
  }
}

void CEnglishKeypad::OnNumber(UINT id)
{
  const auto key = m_keys.find(static_cast<int>(id));
  if (key == m_keys.end())
    return;
  if (m_shift && !key->second.enabled2)
    return;
  SendChar(static_cast<UINT>(key->second.code1));
}

void CEnglishKeypad::OnLetter(UINT id)
{
  const auto key = m_keys.find(static_cast<int>(id));
  if (key != m_keys.end())
    SendChar(static_cast<UINT>(key->second.code1));
}

void CEnglishKeypad::OnButtShift()
{
  m_shift = !m_shift;
  keybd_event(VK_SHIFT, 0, m_shift ? KEYEVENTF_EXTENDEDKEY : (KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP), 0);
  RedrawButtons();
}

void CEnglishKeypad::OnButtCaps()
{
  m_caps = !m_caps;
  keybd_event(VK_CAPITAL, 0, KEYEVENTF_EXTENDEDKEY, 0);
  keybd_event(VK_CAPITAL, 0, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP, 0);
  RedrawButtons();
}

void CEnglishKeypad::SetKeyCaption(int id, const CString& label)
{
  if (CWnd* key = GetDlgItem(id)) {
    CString now;
    key->GetWindowText(now);
    if (now != label)
      key->SetWindowText(label);
  }
}

void CEnglishKeypad::ShowKey(int id, bool show)
{
  if (CWnd* key = GetDlgItem(id))
    key->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// Captions and visibility for the shift and caps states. Letters show capitals when shift or
// caps lock (but not both, which cancel out as they do in typing) is on; a digit key whose label
// of the state is disabled is hidden; minus and point only change their captions.
void CEnglishKeypad::RedrawButtons()
{
  if (!m_hWnd)
    return;
  const bool capitals = m_shift != m_caps;
  for (int id = IDC_KEY_A; id <= IDC_KEY_Z; ++id) {
    const KeyRecord& key = m_keys.at(id);
    if (capitals ? key.enabled1 : key.enabled2)
      SetKeyCaption(id, capitals ? key.label1 : key.label2);
  }
  for (int id : {IDC_KEY_0, IDC_KEY_0 + 1, IDC_KEY_0 + 2, IDC_KEY_0 + 3, IDC_KEY_0 + 4, IDC_KEY_0 + 5,
                 IDC_KEY_0 + 6, IDC_KEY_0 + 7, IDC_KEY_0 + 8, IDC_KEY_9, IDC_KEY_SLASH}) {
    const KeyRecord& key = m_keys.at(id);
    const bool enabled = m_shift ? key.enabled2 : key.enabled1;
    if (enabled)
      SetKeyCaption(id, m_shift ? key.label2 : key.label1);
    ShowKey(id, enabled);
  }
  for (int id : {IDC_KEY_MINUS, IDC_KEY_POINT}) {
    const KeyRecord& key = m_keys.at(id);
    if (m_shift ? key.enabled2 : key.enabled1)
      SetKeyCaption(id, m_shift ? key.label2 : key.label1);
  }
}

// OK is refused while the text is empty or equals (ignoring case) one of the invalid strings;
// with no invalid strings it keeps its state.
void CEnglishKeypad::OnEditBoxChange()
{
  VU21BitmapButton* ok = OkButton();
  if (!ok || !m_edit.m_hWnd)
    return;
  if (m_invalidStrings.empty())
    return;
  CString text;
  m_edit.GetWindowText(text);
  bool refused = text.IsEmpty();
  for (const CString& invalid : m_invalidStrings)
    refused = refused || text.CompareNoCase(invalid) == 0;
  if (ok->IsBitmapButtonEnabled() == refused)
    ok->EnableBitmapButton(!refused);
}

void CEnglishKeypad::OnDestroy()
{
  m_shiftFont.DeleteObject();
  if (m_shift) {
    m_shift = false;
    keybd_event(VK_SHIFT, 0, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP, 0);
  }
  VU21GenericDlg::OnDestroy();
}
