#include "rigvane/setup/NameAndTypeDlg.h"

CNameAndTypeDlg::CNameAndTypeDlg(const CString& machineName) : CRigvanePage(IDD)
{
  m_machineName = machineName;
}

CNameAndTypeDlg::~CNameAndTypeDlg() = default;

DWORD CNameAndTypeDlg::WizardButtons() { return PSWIZB_NEXT; }

bool CNameAndTypeDlg::ReloadRequired() { return m_reload; }
