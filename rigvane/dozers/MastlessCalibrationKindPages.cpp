// The pages of the slope, blade rotation and pitch compensation sheets. Until they are built
// these sheets have no pages and the calibration dialog opens nothing for them.
#include "rigvane/dozers/MastlessCalibrationKinds.h"

bool AddSlopeKindPages(CMastlessCalibrationWizard&, CYalbrinCalibrationDlg&)
{
  return false;
}

bool AddRotationKindPages(CMastlessCalibrationWizard&, CYalbrinCalibrationDlg&)
{
  return false;
}

bool AddPitchKindPages(CMastlessCalibrationWizard&, CYalbrinCalibrationDlg&)
{
  return false;
}
