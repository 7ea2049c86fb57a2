// CParkBullyDiagnosticsDlg: the "ParkBully" diagnostics page of the Park Bully controller: the
// elevation and steering frame bytes, the three send counts, the commands raw and decoded, the
// leg angles, cross-track errors, velocity and states, and the live tuning edits
// (CParkBullyPage).
#pragma once

#include "dovrel/machine_controllers/ParkBullyPage.h"

class CParkBully;

class CParkBullyDiagnosticsDlg : public CParkBullyPage {
public:
  static constexpr UINT IDD = 15075;

  // The controller outlives the page (it owns it).
  CParkBullyDiagnosticsDlg(CParkBully* controller, VU21GenericDlg* owner);

  std::wstring TabName() override { return L"ParkBully"; }
};
