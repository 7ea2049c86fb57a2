// Pickers of point texts for the dialogs of the control set: CPointDescriptionComboBox offers a
// project's point (or control-point) descriptions, CPointExtendedCodeComboBox the values of one
// extended-code column of its points. Both may offer a "none" item (item data -2) and always
// offer a "new" item (item data -3) that opens the on-screen keyboard to type a new text; the
// other items carry the index of their text in the picker's text list.
#pragma once

#include "pemrin/ComboBox.h"
#include "platform/base/String.h"

#include <cstdint>
#include <vector>

class CDataExchange;
class CQJ3File;

// The item data of the fixed items.
inline constexpr DWORD pointpicker_None = 0xFFFFFFFE;
inline constexpr DWORD pointpicker_New = 0xFFFFFFFD;

// The common part of the two pickers: the text list, the fixed items and the typing of a new
// text through the keyboard.
class CPointTextComboBox : public VU21ComboBox {
public:
  CPointTextComboBox(UINT noneTextId, UINT newTextId);

  // The text of the selected item; empty without a selection or on a fixed item.
  CString CurrentText();
  // The same for the item that was current before the new item was chosen.
  CString LastUsedText();
  const std::vector<CString>& Texts() const { return m_texts; }
  int LastUsed() const { return m_lastUsed; }

  virtual void OnSelEndOK();
  virtual void OnSelChange();

protected:
  // Steps common to both fillings: the sort-style warning, the emptied lists and the fixed
  // items; returns the number of fixed items.
  int Begin(CQJ3File* project, bool offerNone);
  // Adds the text as the item at `position` (appended when that is past the end) with the new
  // text's index as its data; returns the item's position.
  int InsertText(const CString& text, int position);
  CString TextOfItem(int item);

  CQJ3File* m_pProject = nullptr;
  std::vector<CString> m_texts;
  int m_lastUsed = 0;

  DECLARE_MESSAGE_MAP()

private:
  afx_msg void OnReflectSelEndOK() { OnSelEndOK(); }
  afx_msg void OnReflectSelChange() { OnSelChange(); }

  UINT m_noneTextId;
  UINT m_newTextId;
};

class CPointDescriptionComboBox : public CPointTextComboBox {
  DECLARE_DYNCREATE(CPointDescriptionComboBox)
public:
  CPointDescriptionComboBox();

  // Lists the project's point descriptions, or its control-point descriptions, and selects
  // `current` (the none item, else the first description, for an empty one).
  void Initialise(CQJ3File* project, const CString& current, bool controlPoints, bool offerNone);
  CString GetCurDescription() { return CurrentText(); }
  CString GetLastUsedDescription() { return LastUsedText(); }

  bool m_bControlPoints = false;
};

class CPointExtendedCodeComboBox : public CPointTextComboBox {
  DECLARE_DYNCREATE(CPointExtendedCodeComboBox)
public:
  CPointExtendedCodeComboBox();

  // Lists the non-empty values of the column; a current value that is not among them is added
  // as the first value item and selected.
  void Initialise(CQJ3File* project, std::uint16_t column, const CString& current, bool offerNone);
  CString GetCurExtendedCode() { return CurrentText(); }
  CString GetLastUsedExtendedCode() { return LastUsedText(); }

  std::uint16_t m_column = 0xFFFF;
};

void DDX_PointDescriptionControl(CDataExchange* pDX, int nIDC, CPointDescriptionComboBox& control);
void DDX_PointExtendedCodeControl(CDataExchange* pDX, int nIDC, CPointExtendedCodeComboBox& control);
