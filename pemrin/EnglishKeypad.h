// CEnglishKeypad: the on-screen letter keypad (template 10007): letters, digits, point, minus,
// space and backspace, with a one-character shift and a caps lock.
//
// Keys are sent through the window system's input queue (keybd_event) to the keypad's edit, so
// the character typed follows the shift and caps lock states: shift gives the symbols of the
// digit keys ("@" on 2) and "_" on the minus key, shift or caps lock gives capitals. SHFT holds
// the shift key down until the next character, the next SHFT or the closing of the keypad; CAPS
// toggles the caps lock. The captions follow these states.
//
// Callers may disable keys by label (Enable_Disable_Key), mask the text (m_password) and list
// texts the OK button refuses, compared ignoring case (m_invalidStrings); an empty text is refused
// too while that list is not empty.
#pragma once

#include "pemrin/Edit.h"
#include "pemrin/GenericDlg.h"

#include <map>
#include <vector>

class CEnglishKeypad : public VU21GenericDlg {
public:
  // Template 10007 when templateId is 0.
  explicit CEnglishKeypad(UINT templateId = 0, CWnd* parent = nullptr);
  ~CEnglishKeypad() override;

  // Enables or disables every key whose first or second label is `label` (compared exactly, as
  // the key table writes it: "&&" for the ampersand); shows at the next relabelling, so call it
  // before DoModal. ch is not used.
  void Enable_Disable_Key(bool enable, const CString& label, UINT ch);
  void SetInvalidSetOfStrings(const CString& s);

  CString m_text;
  int m_password = 0;
  std::vector<CString> m_invalidStrings;

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // A key of the table: its labels and codes for the unshifted and shifted states.
  struct KeyRecord {
    int id;
    CString label1;
    CString label2;
    int code1;
    int code2;
    bool enabled1;
    bool enabled2;
  };
  const std::map<int, KeyRecord>& Keys() const { return m_keys; }
  bool ShiftOn() const { return m_shift; }
  bool CapsOn() const { return m_caps; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void OnCancel() override;

  UINT SendKeyEvent(WORD vk, WORD scan, DWORD flags);
  void SendChar(UINT code);
  afx_msg void OnNumber(UINT id);
  afx_msg void OnLetter(UINT id);
  afx_msg void OnButtCaps();
  afx_msg void OnButtShift();
  afx_msg void OnEditBoxChange();
  void RedrawButtons();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  VU21Edit m_edit;

private:
  void AddKey(int id, const wchar_t* label1, int code1, const wchar_t* label2, int code2,
              bool enabled1 = true);
  void SetKeyCaption(int id, const CString& label);
  void ShowKey(int id, bool show);

  std::map<int, KeyRecord> m_keys;
  bool m_caps = false;
  bool m_shift = false;
  CFont m_shiftFont;
};
