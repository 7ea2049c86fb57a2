// CExcavatorOptionsDlg: the excavator's options page in the setup wizard: which position input,
// control output and sensor input the excavator uses. A machine file without a sensor input
// starts from its excavator record: the machine interface when the record says so, else the
// second digital input when flagged, else the first digital output. The page writes the three
// choices into the machine file's header when it is left.
#pragma once

#include "rigvane/setup/MachineOptionsDlg.h"

class CExcavatorOptionsDlg : public CMachineOptionsDlg {
  DECLARE_DYNCREATE(CExcavatorOptionsDlg)
public:
  // The page's own template (the asphalt compactor's options page holds the number the
  // excavator's would otherwise take).
  static constexpr UINT IDD = 19471;
  static constexpr UINT kPositionLabel = 14533, kControlLabel = 14261, kSensorLabel = 14625;
  static constexpr UINT kTitle = 19472;

  CExcavatorOptionsDlg();
  ~CExcavatorOptionsDlg() override;

  // The sensor input of a file that names none, from its excavator record's flags.
  static CString DefaultSensorInput(bool machineInterface, bool secondDigitalInput);

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;

private:
  // The position input (when one is selected) and the sensor input from the combos.
  void TakeChosenInputs();
};
