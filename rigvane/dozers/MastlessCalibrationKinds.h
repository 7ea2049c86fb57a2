// The sheets of the 3D blade sensor calibration dialog (CYalbrinCalibrationDlg): for each kind of
// calibration the dialog runs, the mastless calibration sheet with its pages, run modally over the
// dialog; the results go back into the dialog's fields.
//
//   kind 1  slope of the two blade sensors      AddSlopeKindPages
//   kind 2  blade sensor alignment              one heading page of type blade
//   kind 3  blade rotation alignment            AddRotationKindPages
//   kind 4  pitch compensation                  AddPitchKindPages
//   kind 5  body sensor alignment               frame pages and heading pages (with a frame
//                                               sensor), else the body heading page alone
//
// The dozer gives the dialog the runner; without one the dialog's steps open nothing.
#pragma once

#include "rigvane/setup/YalbrinCalibrationDlg.h"

#include <functional>

class CMastlessCalibrationWizard;

// Called with each sheet before it runs: tests set its clocks there.
using MastlessSheetPreparation = std::function<void(CMastlessCalibrationWizard&)>;

// The pages of kinds 1, 3 and 4 for the dialog's receiver and sensors; false when they add none.
bool AddSlopeKindPages(CMastlessCalibrationWizard& sheet, CYalbrinCalibrationDlg& dialog);
bool AddRotationKindPages(CMastlessCalibrationWizard& sheet, CYalbrinCalibrationDlg& dialog);
bool AddPitchKindPages(CMastlessCalibrationWizard& sheet, CYalbrinCalibrationDlg& dialog);

// The pages of kinds 2 and 5.
bool AddBladeAlignmentKindPages(CMastlessCalibrationWizard& sheet, CYalbrinCalibrationDlg& dialog);
bool AddBodyAlignmentKindPages(CMastlessCalibrationWizard& sheet, CYalbrinCalibrationDlg& dialog);

// Builds the sheet of `kind` with the start value `headingOffset` (the machine model's reference
// heading offset), gives it the receiver's current yaw offsets (kinds 2, 3 and 5) and the frame
// value (kind 5 with a frame sensor), runs it modally over the dialog and takes the results back
// on OK. NotRun when the kind has no pages.
CYalbrinCalibrationDlg::SheetResult RunMastlessCalibrationSheet(CYalbrinCalibrationDlg& dialog, int kind,
                                                                double headingOffset,
                                                                const MastlessSheetPreparation& prepare = {});
// The runner the mastless dozer gives its calibration dialog.
CYalbrinCalibrationDlg::SheetRunner MastlessCalibrationRunner(double headingOffset,
                                                              MastlessSheetPreparation prepare = {});
