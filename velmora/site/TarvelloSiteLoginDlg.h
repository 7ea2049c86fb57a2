// The site login: shown by the site-client manager when the site server asks for the password
// of its site. It shows the site's name and sends the typed password to the server through the
// site client; the server's answer comes back later to the manager.
#pragma once

#include "platform/mfc/Afx.h"

namespace qelv_vesk {
class CVesk;
}

class CTarvelloSiteLoginDlg : public CDialog {
public:
  // The site client whose site is named and that sends the password (the program's own instance
  // when none is given; without any, the name is empty and OK sends nothing).
  explicit CTarvelloSiteLoginDlg(qelv_vesk::CVesk* site = nullptr, CWnd* parent = nullptr);

  const CString& SiteName() const { return m_siteName; }
  const CString& Password() const { return m_password; }

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;

private:
  qelv_vesk::CVesk* m_site;
  CString m_siteName;
  CString m_password;
  CEdit m_passwordEdit;
};
