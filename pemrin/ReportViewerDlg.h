// CReportViewerDlg: shows a plain-text report that the caller assembled in one large read-mostly
// edit and saves it as a text file in the thread's ANSI code page. Its template (10011, with the
// edit 10056 and the buttons 10050 and 10040) lives in the application's resources.
#pragma once

#include "pemrin/GenericDlg.h"

class CReportViewerDlg : public VU21GenericDlg {
public:
  explicit CReportViewerDlg(CWnd* parent = nullptr);
  ~CReportViewerDlg() override;

  // Appends the text while the report holds at most 32000 characters (1), else refuses it (0):
  // the limit is tested before appending, so a report may end a little above it.
  int AddText(const wchar_t* text);
  // Any non-zero value makes the edit read-only.
  void SetReportReadOnly(int readOnly) { m_readOnly = readOnly != 0; }
  const CString& ReportText() const { return m_report; }

  BOOL OnInitDialog() override;

  static constexpr int kTextLimit = 32000;

protected:
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  CString m_report;
  bool m_readOnly = false;
  CFont m_font;
};
