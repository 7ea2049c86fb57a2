// The import-rule and export-rule dialogs of a user-defined text format: each edits one rule and
// writes it straight into the format on OK; index -1 makes a new rule at the end. An existing
// rule keeps its type: its block is sized for that type, so the type list is locked and a
// changed type is refused.
#pragma once

#include "pemrin/NumberEdits.h"
#include "pemrin/StringEdit.h"
#include "platform/mfc/Afx.h"

class C3rdPartyFormat;
class CQuantityUnits;

// Skip header lines (a count) or skip lines that start with a prefix.
class CEditCustomFormatImportRuleDlg : public CDialog {
public:
  CEditCustomFormatImportRuleDlg(C3rdPartyFormat* pFormat, int index, CWnd* pParent = nullptr);
  ~CEditCustomFormatImportRuleDlg() override;

  C3rdPartyFormat* m_pFormat;
  int m_index;
  CQuantityUnits* m_pUnits = nullptr;

  CComboBox m_type;
  CIntegerEdit m_lines;
  CNameEdit m_prefix;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  int SelectedType() const;
  void ApplyType();
  afx_msg void OnTypeChange();

  DECLARE_MESSAGE_MAP()
};

// Number the points without a number from a start number, or add a header or footer line.
class CEditCustomFormatExportRuleDlg : public CDialog {
public:
  CEditCustomFormatExportRuleDlg(C3rdPartyFormat* pFormat, int index, CWnd* pParent = nullptr);
  ~CEditCustomFormatExportRuleDlg() override;

  // The number a new numbering rule starts from.
  static constexpr int kDefaultStartNumber = 1000;

  C3rdPartyFormat* m_pFormat;
  int m_index;
  CQuantityUnits* m_pUnits = nullptr;

  CComboBox m_type;
  CStatic m_valueLabel;
  CIntegerEdit m_number;
  CDescriptionEdit m_line;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  int SelectedType() const;
  void ApplyType();
  afx_msg void OnTypeChange();

  DECLARE_MESSAGE_MAP()
};
