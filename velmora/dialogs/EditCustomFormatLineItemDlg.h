// CEditCustomFormatLineItemDlg edits one line item of a user-defined text format (one field of
// the point line: which value, what follows it, fixed width and justification, decimals, and for
// a literal its text) and writes it straight into the format on OK. Index -1 makes a new item at
// the end. New items start from the user's text-file defaults, which OK updates.
#pragma once

#include "pemrin/NumberEdits.h"
#include "pemrin/StringEdit.h"
#include "platform/mfc/Afx.h"

#include <cstdint>

class C3rdPartyFormat;
class CQuantityUnits;
class TextFileFormat;

// The layout of the entry blocks the item and rule dialogs write.
namespace CustomFormatEntry {
// A literal item's text: after width, justification, delimiter and precision, 32 single-byte
// characters and their terminating zero.
inline constexpr int kLiteralOffset = 13;
inline constexpr int kLiteralLength = 32;
// A prefixed-lines rule's prefix: 32 single-byte characters and a terminating zero.
inline constexpr int kPrefixLength = 32;
// A header or footer line: 499 16-bit characters and a terminating zero.
inline constexpr int kLineLength = 499;
} // namespace CustomFormatEntry

class CEditCustomFormatLineItemDlg : public CDialog {
public:
  CEditCustomFormatLineItemDlg(C3rdPartyFormat* pFormat, int index, CWnd* pParent = nullptr);
  ~CEditCustomFormatLineItemDlg() override;

  // Whether the type shows the precision (the coordinates and the height) or the text.
  static bool HasPrecision(int type);

  C3rdPartyFormat* m_pFormat;
  int m_index;
  CQuantityUnits* m_pUnits = nullptr;
  // The defaults of new items; the application's settings unless a test sets its own.
  TextFileFormat* m_pDefaults = nullptr;

  CComboBox m_type;
  CComboBox m_append;
  CButton m_fixedWidth;
  CComboBox m_justified;
  CIntegerEdit m_width;
  CIntegerEdit m_precision;
  CNameEdit m_text;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  int SelectedType() const;
  void ApplyType();
  void EnableFixedWidth();

  afx_msg void OnTypeChange();
  afx_msg void OnFixedWidth();

  DECLARE_MESSAGE_MAP()
};
