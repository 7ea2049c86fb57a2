/*
 * Shows the site's name, takes a password and hands it to the same site client on OK. The client
 * may be null even after the constructor's fallback, so each use checks it.
 */
#include "velmora/site/TarvelloSiteLoginDlg.h"

#include "rigvane/site/SiteMachineClient.h"
#include "velmora/SiteReport.h"
#include "velmora/resources/SiteChatResource.h"

CTarvelloSiteLoginDlg::CTarvelloSiteLoginDlg(qelv_vesk::CVesk* site, CWnd* parent)
    : CDialog(IDD_TARVELLO_SITE_LOGIN, parent), m_site(site ? site : CSiteMachineClient::Instance())
{
}

void CTarvelloSiteLoginDlg::DoDataExchange(CDataExchange* pDX)
{
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SITE_LOGIN_PASSWORD, m_passwordEdit);
  DDX_Text(pDX, IDC_SITE_LOGIN_NAME, m_siteName);
  DDX_Text(pDX, IDC_SITE_LOGIN_PASSWORD, m_password);
}

BOOL CTarvelloSiteLoginDlg::OnInitDialog()
{
  // Set before the base call, whose data exchange copies m_siteName into the control.
  if (m_site)
    m_siteName = m_site->GetSiteName().c_str();
  CDialog::OnInitDialog();
  site_report::Login(m_siteName);
  m_passwordEdit.SetFocus();
  m_passwordEdit.SetSel(0, -1);
  // FALSE keeps the focus just set; TRUE would let Windows move it to the first control.
  return FALSE;
}

void CTarvelloSiteLoginDlg::OnOK()
{
  if (!UpdateData(TRUE))
    return;
  // The server's answer arrives as the authentication response; the call's result says nothing
  // about the password.
  if (m_site)
    m_site->SiteAuthenticationRequest(static_cast<LPCWSTR>(m_password));
  EndDialog(IDOK);
}
