// CEditCustomTextFormatDlg edits one user-defined text format in place: its name, the extension of
// its text files, and its three ordered lists (the line items that make up a point line, the
// import rules, the export rules), one tab each. Items and rules change in the format as soon as
// their own dialog closes; name and extension only on OK. The opener writes the format to its
// file after OK and discards it after Cancel.
#pragma once

#include "pemrin/StringEdit.h"
#include "platform/mfc/Afx.h"
#include "platform/mfc/CommonControls.h"

class C3rdPartyFormat;
class CQuantityUnits;
class TextFileFormat;

class CEditCustomTextFormatDlg : public CDialog {
public:
  // The tabs, in their order.
  enum Tab { kLineItems = 0, kImportRules = 1, kExportRules = 2 };

  CEditCustomTextFormatDlg(C3rdPartyFormat* pFormat, CWnd* pParent = nullptr);
  ~CEditCustomTextFormatDlg() override;

  // Whether an extension is accepted: 1 to 3 characters, none of . \ , : ; /
  static bool IsValidExtension(const CString& extension);
  // The list line of a line item or rule type; types this editor does not make still get a line.
  static CString LineItemText(C3rdPartyFormat& format, int n);
  static CString ImportRuleText(int type);
  static CString ExportRuleText(int type);

  // The tab shown and its list box.
  int CurrentTab() const;
  CListBox& ListOf(int tab);

  C3rdPartyFormat* m_pFormat;
  CQuantityUnits* m_pUnits = nullptr;
  // The defaults of new line items handed to the line-item dialog; null: the application's.
  TextFileFormat* m_pItemDefaults = nullptr;

  CNameEdit m_name;
  CNameEdit m_extension;
  CTabCtrl m_tabs;
  CListBox m_lineItems;
  CListBox m_importRules;
  CListBox m_exportRules;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  void FillList(int tab);
  void ShowTab(int tab);
  // Opens the tab's item or rule dialog on entry n (-1: a new entry at the end).
  void EditEntry(int tab, int n);

  afx_msg void OnTabChanging(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnTabChange(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnAdd();
  afx_msg void OnEdit();
  afx_msg void OnDelete();
  afx_msg void OnListDoubleClick();

  DECLARE_MESSAGE_MAP()
};
