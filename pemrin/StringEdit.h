// The text edits: CStringEdit, a text of bounded length with keys to disable and texts to forbid
// on the letter keypad, and its two forms CDescriptionEdit (64 characters) and CNameEdit (32).
//
// The text buffer is the value. In typing mode the text is read back when the edit loses the
// focus; in keypad mode a tap opens the letter keypad with the disabled keys and the forbidden
// texts (which it refuses, ignoring case). Texts longer than the maximum are cut to it.
#pragma once

#include "pemrin/Edit.h"

#include <vector>

class CStringEdit : public VU21Edit {
public:
  CStringEdit();
  ~CStringEdit() override;

  // A new, empty buffer of n characters; the window's text limit is set only by the first data
  // exchange, so a later maximum does not limit typing.
  void SetMaxLen(int n);
  int MaxLen() const { return m_maxLen; }
  // Copies at most the maximum length of value; nothing is redrawn.
  void SetValue(const CString& value);
  void SetValue(const wchar_t* value);
  const wchar_t* Value() const { return m_pText; }
  // Appends a key to enable or disable on the keypad by its label ("&&" with 38, "*" with 42).
  // The list lasts until the edit next loses the focus.
  void AddDisabledKeys(bool enable, const wchar_t* label, UINT ch);
  // Appends a text the keypad's OK refuses; the list lasts for the life of the edit.
  void SetInvalidSetOfStrings(const CString& s);

  // Does nothing for a bare text edit.
  void Refresh() override {}

  struct DisabledKey {
    bool enable;
    CString label;
    UINT ch;
  };
  const std::vector<DisabledKey>& DisabledKeys() const { return m_disabledKeys; }
  const std::vector<CString>& InvalidStrings() const { return m_invalidStrings; }

  // The DDX functions of the text edits: binds with the maximum length as the text limit, loads
  // with Refresh, and when saving copies the control's text, at most the maximum length (an edit
  // given a longer maximum than the description's 64 keeps all its text).
  void ExchangeText(CDataExchange* pDX, int nIDC);

protected:
  // Shows the text and applies the lock's read-only state.
  void ShowText();
  // Keypad mode: the letter keypad with the disabled keys and forbidden texts.
  void OnKeypadClick(UINT nFlags, CPoint point);
  // Typing mode reads the text back; the disabled keys are dropped in every mode.
  void OnTextKillFocus(CWnd* pNewWnd);

  int m_maxLen = 0;
  std::vector<DisabledKey> m_disabledKeys;
  std::vector<CString> m_invalidStrings;
};

class CDescriptionEdit : public CStringEdit {
public:
  CDescriptionEdit();
  ~CDescriptionEdit() override;
  void Refresh() override { ShowText(); }

protected:
  void OnLButtonDown(UINT nFlags, CPoint point) override { OnKeypadClick(nFlags, point); }
  void OnKillFocus(CWnd* pNewWnd) override { OnTextKillFocus(pNewWnd); }
};

class CNameEdit : public CStringEdit {
public:
  CNameEdit();
  ~CNameEdit() override;
  void Refresh() override { ShowText(); }

protected:
  void OnLButtonDown(UINT nFlags, CPoint point) override { OnKeypadClick(nFlags, point); }
  void OnKillFocus(CWnd* pNewWnd) override { OnTextKillFocus(pNewWnd); }
};

void DDX_DescriptionControl(CDataExchange* pDX, int nIDC, CDescriptionEdit& rControl);
void DDX_NameControl(CDataExchange* pDX, int nIDC, CNameEdit& rControl);
