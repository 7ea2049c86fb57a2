// CWheelLoaderOptionsDlg: the wheel loader's page of the machine options, with the position
// input, the control output and the sensor input. The page starts from the machine file's
// choices ("Generic" and "DO1" where the file has none) and writes the choices back into the
// file's header when it is left.
//
// The loader offers no options page of its own, so the choices are those its builder adds
// (AddPositionInput, AddControlInterface, AddAuxiliarySystem) before the page is shown.
#pragma once

#include "rigvane/setup/MachineOptionsDlg.h"

class CWheelLoaderOptionsDlg : public CMachineOptionsDlg {
  DECLARE_DYNCREATE(CWheelLoaderOptionsDlg)

public:
  static constexpr UINT IDD = 13190;
  static constexpr UINT kTitle = 14222; // "Wheel Loader Options"
  static constexpr UINT kPositionInputLabel = 14533;
  static constexpr UINT kSensorInputLabel = 14625;
  static constexpr UINT kControlOutputLabel = 14261;

  CWheelLoaderOptionsDlg();
  ~CWheelLoaderOptionsDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;
};
