// CLoadLogFile: picks a position log from the "Logs" folder of the data root; its result is the
// chosen file's name (name and extension), empty when the user cancelled.
#pragma once

#include "pemrin/GenericDlg.h"

#include <vector>

// The names (name and extension) of the files matching "\Logs\*.log" under the data root, in
// the order the file system returns them; at most `limit` of them.
std::vector<CString> FindLogFiles(size_t limit = SIZE_MAX);

class CLoadLogFile : public VU21GenericDlg {
public:
  CLoadLogFile(CWnd* parent, UINT value);

  const CString& ChosenName() const { return m_chosen; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnOkButton();
  afx_msg void OnCancelButton();
  afx_msg void OnListDoubleClick();
  DECLARE_MESSAGE_MAP()

private:
  CListBox m_list;
  CString m_chosen;
};
