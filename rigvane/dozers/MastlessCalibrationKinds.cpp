#include "rigvane/dozers/MastlessCalibrationKinds.h"

#include "dovrel/gnss/GPS.h"
#include "platform/gui/PropSheet.h"
#include "rigvane/dozers/MastlessCalibrationWizard.h"
#include "rigvane/setup/YalbrinBladeWearPages.h"

bool AddBladeAlignmentKindPages(CMastlessCalibrationWizard&, CYalbrinCalibrationDlg&)
{
  return false;
}

bool AddBodyAlignmentKindPages(CMastlessCalibrationWizard&, CYalbrinCalibrationDlg&)
{
  return false;
}

namespace {

bool AddKindPages(CMastlessCalibrationWizard& sheet, CYalbrinCalibrationDlg& dialog, int kind)
{
  switch (kind) {
  case mastless_cal::kSlope:
    return AddSlopeKindPages(sheet, dialog);
  case mastless_cal::kBladeAlignment:
    return AddBladeAlignmentKindPages(sheet, dialog);
  case mastless_cal::kBladeRotation:
    return AddRotationKindPages(sheet, dialog);
  case mastless_cal::kPitchCompensation:
    return AddPitchKindPages(sheet, dialog);
  case mastless_cal::kBodyAlignment:
    return AddBodyAlignmentKindPages(sheet, dialog);
  default:
    return false;
  }
}

// The receiver's current yaw offsets, each asked afresh; an offset it does not give keeps the
// sheet's start value.
void TakeYawOffsets(CMastlessCalibrationWizard& sheet, CGPS* gps)
{
  if (!gps)
    return;
  double value = 0.0;
  if (gps->GetFrameYawOffset(value, true))
    sheet.m_dFrameYawOffset = value;
  if (gps->GetBodyYawOffset(value, true))
    sheet.m_dBodyYawOffset = value;
  if (gps->GetYawOffset(value, true))
    sheet.m_dBladeYawOffset = value;
}

// The blade geometry a slope sheet's geometry page holds becomes both edges' geometry.
void TakeBladeGeometry(const CMastlessCalibrationWizard& sheet, CYalbrinCalibrationDlg& dialog)
{
  for (int i = 0; i < sheet.PageTotal(); ++i) {
    auto* geometry = dynamic_cast<CYalbrinBladeWearSetupDlg*>(sheet.OwnedPage(i));
    if (!geometry)
      continue;
    dialog.m_dLeftSlant = dialog.m_dRightSlant = geometry->m_dSlant;
    dialog.m_dLeftAbove = dialog.m_dRightAbove = geometry->m_dAbove;
    dialog.m_dLeftHorizontal = dialog.m_dRightHorizontal = geometry->m_dHorizontal;
    return;
  }
}

} // namespace

CYalbrinCalibrationDlg::SheetResult RunMastlessCalibrationSheet(CYalbrinCalibrationDlg& dialog, int kind,
                                                                double headingOffset)
{
  CMastlessCalibrationWizard sheet(kind, headingOffset);
  if (kind == mastless_cal::kBladeAlignment || kind == mastless_cal::kBladeRotation ||
      kind == mastless_cal::kBodyAlignment)
    TakeYawOffsets(sheet, dialog.m_pGPS);
  if (kind == mastless_cal::kBodyAlignment && dialog.m_bThreeIMU)
    sheet.m_dFrameSlopeOffset = dialog.m_dFrameCalibration;
  if (!AddKindPages(sheet, dialog, kind) || sheet.PageTotal() == 0)
    return CYalbrinCalibrationDlg::SheetResult::NotRun;
  // Modal over the dialog.
  sheet.m_pParentWnd = &dialog;
  sheet.UseWizardFlags();
  if (sheet.DoModal() != ID_WIZFINISH)
    return CYalbrinCalibrationDlg::SheetResult::Cancelled;
  if (kind == mastless_cal::kSlope)
    TakeBladeGeometry(sheet, dialog);
  if (kind == mastless_cal::kBodyAlignment && dialog.m_bThreeIMU)
    dialog.m_dFrameCalibration = sheet.m_dFrameSlopeOffset;
  return CYalbrinCalibrationDlg::SheetResult::Finished;
}

CYalbrinCalibrationDlg::SheetRunner MastlessCalibrationRunner(double headingOffset)
{
  return [headingOffset](CYalbrinCalibrationDlg& dialog, int kind) {
    return RunMastlessCalibrationSheet(dialog, kind, headingOffset);
  };
}
