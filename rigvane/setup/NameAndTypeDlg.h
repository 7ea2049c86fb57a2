// CNameAndTypeDlg: the setup wizard's first page. The user names the configuration and picks the
// machine type, the position sensor type, its mounting location and the length unit; leaving the
// page brings the machine file in line with the choices, and Next asks the machine factory for
// the type's options and setup pages and rebuilds the wizard's page list.
#pragma once

#include "rigvane/setup/RigvanePage.h"

class CNameAndTypeDlg : public CRigvanePage {
public:
  static constexpr UINT IDD = 13065;
  explicit CNameAndTypeDlg(const CString& machineName = L"New");
  ~CNameAndTypeDlg() override;

  DWORD WizardButtons() override;
  bool ReloadRequired() override;

protected:
  bool m_reload = false;
};
