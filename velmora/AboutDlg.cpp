/*
 * Fills the lines of the About box from a version object that it holds by reference, so that
 * object must outlive the dialog, and shows the longer text in a message box on request.
 */
#include "velmora/AboutDlg.h"

#include "platform/mfc/WinApp.h"
#include "velmora/AppVersionInfo.h"
#include "velmora/resources/VelmoraResource.h"

CAboutDlg::CAboutDlg(const CAppVersionInfo& version, CWnd* parent)
    : CDialog(IDD_ABOUTBOX, parent), m_version(version)
{
}

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
ON_BN_CLICKED(IDC_ABOUT_INFO, &CAboutDlg::OnInfo)
END_MESSAGE_MAP()

BOOL CAboutDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  CString product;
  product.Format(L"%s %s", static_cast<LPCWSTR>(m_version.productName),
                 static_cast<LPCWSTR>(m_version.versionText));
  SetDlgItemText(IDC_ABOUT_PRODUCT, product);
  SetDlgItemText(IDC_ABOUT_LEGAL, m_version.legalCopyright);
  CString build;
  build.Format(L"Build %s [%s]", static_cast<LPCWSTR>(m_version.fileVersion),
               static_cast<LPCWSTR>(m_version.buildDate));
  SetDlgItemText(IDC_ABOUT_BUILD, build);
  // TRUE leaves it to Windows to set the focus to the first control.
  return TRUE;
}

void CAboutDlg::OnInfo()
{
  AfxMessageBox(m_version.FormatExtended(), MB_OK | MB_ICONINFORMATION);
}
