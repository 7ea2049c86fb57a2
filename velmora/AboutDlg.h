// The About box: product, copyright and build lines from the version information, and the
// "Info" button with the extended version text.
#pragma once

#include "platform/mfc/Dialog.h"

class CAppVersionInfo;

class CAboutDlg : public CDialog {
public:
  explicit CAboutDlg(const CAppVersionInfo& version, CWnd* parent = nullptr);

protected:
  BOOL OnInitDialog() override;
  afx_msg void OnInfo();
  DECLARE_MESSAGE_MAP()

private:
  const CAppVersionInfo& m_version;
};
