// CQuantityEdit: the base of every unit-aware numeric edit (distances, areas, volumes, plain
// numbers, angles and grades).
//
// Each member edit keeps its value in internal units and shows it in the user's units. Two modes,
// read from the unit system at every event:
//   - typing (keypad pop-ups off): on taking the focus the edit shows its typing form (a bare
//     number, or a feet-and-inches text) fully selected; on losing the focus the text is read
//     back into the value and the display form comes back;
//   - keypad (pop-ups on): a tap opens the numeric keypad on the keypad text; OK reads the
//     keypad's text back, Cancel changes nothing.
// Texts are never refused: a text is read by its leading number, anything else reads as 0, an
// empty text as the edit's unset value.
//
// The cycle is written once here; a member edit supplies its forms through the protected hooks.
#pragma once

#include "pemrin/Edit.h"

class CQuantityEdit : public VU21Edit {
public:
  CQuantityEdit();
  ~CQuantityEdit() override;

  // Whether the keypad offers its minus key; typed text is never filtered.
  void SetPositiveOnly(bool positiveOnly) { m_negativesAllowed = !positiveOnly; }

  // Shows the value in its display form, then (for every member but one) the read-only state of
  // the lock and a repaint.
  void Refresh() override;

  // Characters a quantity edit takes, the terminator not included.
  static constexpr int kTextLimit = 65;
  // The longest typing form or keypad text, the terminator included.
  static constexpr int kFormSize = 50;

  // When the data exchange reads the control's text back while saving.
  enum class SaveRule {
    WhileEditing, // the edit took the focus in typing mode and still has it
    WhileFocused, // the edit has the focus and pop-ups are off
    Always,       // whatever the focus and the mode
  };
  // Every DDX function of the quantity edits: binds (text limit 65), loads with Refresh, and when
  // saving reads the control's text back under `rule`. Bad text never fails the exchange.
  void Exchange(CDataExchange* pDX, int nIDC, SaveRule rule);

protected:
  struct KeypadKeys {
    bool divide;
    bool minus;
    bool point;
  };

  // --- Hooks of the member edits ---
  // Writes the display form of the value into the text buffer; false when the edit has none.
  virtual bool FormatDisplay() { return false; }
  // Whether Refresh applies the lock's read-only state and repaints after showing the value.
  virtual bool RefreshesControlState() const { return true; }
  // The text edited in typing mode; false leaves the shown text as it is.
  virtual bool TypingForm(CString&) { return false; }
  // The keypad's initial text.
  virtual CString KeypadText() { return CString(); }
  // The keypad's "/", minus and point keys.
  virtual KeypadKeys Keys() const { return KeypadKeys{false, m_negativesAllowed, true}; }
  // Sets the value from a typed text; true when the display needs refreshing.
  virtual bool ReadBack(const wchar_t*) { return false; }
  // Whether focus-out reads back only after a focus-in in typing mode (the editing flag).
  virtual bool TracksEditing() const { return false; }

  // --- The cycle ---
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  void OnSetFocus(CWnd* pOldWnd) override;
  void OnKillFocus(CWnd* pNewWnd) override;

  // Cuts the text buffer after its leading number (to nothing when it has none).
  void CutTextAfterLeadingNumber();

  bool m_negativesAllowed = true;
  bool m_editing = false;
};
