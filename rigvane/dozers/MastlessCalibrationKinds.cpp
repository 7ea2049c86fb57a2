/*
 * Builds the modal sheet for one kind of sensor calibration, runs it and carries its results back
 * into the calling dialog. RunMastlessCalibrationSheet seeds the sheet's offsets from the receiver
 * and the dialog, and AddKindPages then adds the pages of the kind. While the sheet is open its
 * offsets are held in the sheet object, and the code here copies values to the dialog only after
 * Finish. Results must be copied before the function returns, because the sheet and its pages end
 * with it.
 */
#include "rigvane/dozers/MastlessCalibrationKinds.h"

#include "dovrel/gnss/GPS.h"
#include "platform/gui/PropSheet.h"
#include "rigvane/dozers/MastlessCalibrationWizard.h"
#include "rigvane/dozers/MastlessFramePages.h"
#include "rigvane/setup/YalbrinBladeWearPages.h"

#include <memory>

namespace {

using mastless_cal::Text;

// The texts of the blade and body sensor alignment sheets (string ids).
constexpr UINT kBladeAlignmentTitle = 14339; // "Blade Sensor Alignment"
constexpr UINT kBladeAlignmentText = 13820;
constexpr UINT kBladeAlignmentSecond = 13821;
constexpr UINT kSlopeCaption = 13994;       // "Slope"
constexpr UINT kBodyAlignmentTitle = 14369; // "Body Sensor Alignment"
constexpr UINT kBodyAlignmentText = 13816;
constexpr UINT kBodyAlignmentSecond = 13817; // "Distance to Surface"
constexpr UINT kFrameCalibrationText = 14474;
constexpr UINT kFrameCalibrationSecond = 14475;
constexpr UINT kFrameHeadingText = 14476;
// Takes the place of kFrameHeadingText when the dialog's m_bBladeType2 is set.
constexpr UINT kFrameHeadingTextType2 = 14530;
constexpr UINT kFrameHeadingSecond = 14477;
constexpr UINT kFrameAlignmentText = 14508;
constexpr UINT kFrameBodyText = 14520;
// 14473 and 14900 hold other texts in the library's string table.
constexpr const wchar_t* kFrameTitle = L"Frame Sensor Alignment";
constexpr const wchar_t* kFrameCaption = L"Frame mainfall slope";
// The pages' pictures (bitmaps): the heading each heading page aligns, the frame's slope, the
// frame beside the body.
constexpr UINT kBladeHeadingPicture = 14965;
constexpr UINT kBodyHeadingPicture = 14966;
constexpr UINT kFrameHeadingPicture = 14967;
constexpr UINT kFrameSlopePicture = 14968;
constexpr UINT kFrameBodyPicture = 14969;

} // namespace

bool AddBladeAlignmentKindPages(CMastlessCalibrationWizard& sheet, CYalbrinCalibrationDlg& dialog)
{
  auto page = std::make_unique<CMastlessHeadingCalibrationDlg>(
      dialog.m_pGPS, CMastlessHeadingCalibrationDlg::kBlade, dialog.m_pBladeCrossSlopeSensor,
      sheet.m_dReferenceHeadingOffset, Text(kBladeAlignmentTitle), Text(kBladeAlignmentText),
      Text(kBladeAlignmentSecond), Text(kSlopeCaption), kBladeHeadingPicture, 0, true);
  // Has to be set before the next line, which moves the page into the sheet and leaves this
  // pointer null.
  page->m_bSquareBladeConfirmation = true;
  sheet.AddOwnedPage(std::move(page));
  return true;
}

bool AddBodyAlignmentKindPages(CMastlessCalibrationWizard& sheet, CYalbrinCalibrationDlg& dialog)
{
  const double reference = sheet.m_dReferenceHeadingOffset;
  const bool frame = dialog.m_bThreeIMU;
  int index = 0;
  // A frame sensor makes this a sheet of five pages, indexes 0 to 4; without one the body page
  // stands alone at index 0.
  if (frame)
    sheet.AddOwnedPage(std::make_unique<CMastlessFrameCalibrationDlg>(
        dialog.m_pFrameSensor, kFrameTitle, Text(kFrameCalibrationText), Text(kFrameCalibrationSecond),
        kFrameCaption, kFrameSlopePicture, index++, false));
  // The final argument marks the sheet's last page: without a frame sensor this page is the last,
  // with one it has index 1 and three more follow.
  sheet.AddOwnedPage(std::make_unique<CMastlessHeadingCalibrationDlg>(
      dialog.m_pGPS, CMastlessHeadingCalibrationDlg::kBody, dialog.m_pBodySensor1, reference,
      Text(kBodyAlignmentTitle), Text(kBodyAlignmentText), Text(kBodyAlignmentSecond), Text(kSlopeCaption),
      kBodyHeadingPicture, index++, !frame));
  if (!frame)
    return true;
  // Blade type 2 aligns the frame heading without the receiver and the frame sensor: its page
  // only shows what to do.
  const bool type2 = dialog.m_bBladeType2;
  sheet.AddOwnedPage(std::make_unique<CMastlessHeadingCalibrationDlg>(
      type2 ? nullptr : dialog.m_pGPS, CMastlessHeadingCalibrationDlg::kFrame,
      type2 ? nullptr : dialog.m_pFrameSensor, reference, kFrameTitle,
      Text(type2 ? kFrameHeadingTextType2 : kFrameHeadingText), Text(kFrameHeadingSecond), kFrameCaption,
      kFrameHeadingPicture, index++, false));
  sheet.AddOwnedPage(std::make_unique<CMastlessFrameAlignmentDlg>(
      dialog.m_pBladeCrossSlopeSensor, dialog.m_pBladeMainfallSensor, dialog.m_pBodySensor1,
      dialog.m_pBodySensor2, kFrameTitle, Text(kFrameAlignmentText), index++, false));
  // Unlike the frame heading page, this one gets the receiver and the frame sensor for blade type
  // 2 as well. One text serves as both its instruction and its second text.
  sheet.AddOwnedPage(std::make_unique<CMastlessFrameBodyCalibrationDlg>(
      dialog.m_pGPS, dialog.m_pFrameSensor, reference, kFrameTitle, Text(kFrameBodyText),
      Text(kFrameBodyText), kFrameCaption, kFrameBodyPicture, index++, true));
  return true;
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
    // A kind not listed adds no page, and the caller then answers NotRun without opening a window.
    return false;
  }
}

// The receiver's current yaw offsets, each asked afresh; an offset it does not give keeps the
// sheet's start value.
void TakeYawOffsets(CMastlessCalibrationWizard& sheet, CGPS* gps)
{
  if (!gps)
    return;
  // One variable serves all three questions. It is copied only after a call that succeeded, so one
  // offset cannot slip into the next.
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
  // The geometry page is found by its type, not its position, so pages can be added around it. As
  // the slope sheet is built now, the loop finds it at index 2 and stops.
  for (int i = 0; i < sheet.PageTotal(); ++i) {
    auto* geometry = dynamic_cast<CYalbrinBladeWearSetupDlg*>(sheet.OwnedPage(i));
    if (!geometry)
      continue;
    // The page was started from the left edge's values; what it holds at Finish replaces the right
    // edge's own values too.
    dialog.m_dLeftSlant = dialog.m_dRightSlant = geometry->m_dSlant;
    dialog.m_dLeftAbove = dialog.m_dRightAbove = geometry->m_dAbove;
    dialog.m_dLeftHorizontal = dialog.m_dRightHorizontal = geometry->m_dHorizontal;
    return;
  }
}

} // namespace

CYalbrinCalibrationDlg::SheetResult RunMastlessCalibrationSheet(CYalbrinCalibrationDlg& dialog, int kind,
                                                                double headingOffset,
                                                                const MastlessSheetPreparation& prepare)
{
  CMastlessCalibrationWizard sheet(kind, headingOffset);
  // The slope and pitch compensation kinds do not ask the receiver, so their yaw offsets keep the
  // sheet's start values.
  if (kind == mastless_cal::kBladeAlignment || kind == mastless_cal::kBladeRotation ||
      kind == mastless_cal::kBodyAlignment)
    TakeYawOffsets(sheet, dialog.m_pGPS);
  // Paired with the copy back after Finish, which tests the same condition. Change both together,
  // or an offset the sheet never received could reach the dialog.
  if (kind == mastless_cal::kBodyAlignment && dialog.m_bThreeIMU)
    sheet.m_dFrameSlopeOffset = dialog.m_dFrameCalibration;
  if (!AddKindPages(sheet, dialog, kind) || sheet.PageTotal() == 0)
    return CYalbrinCalibrationDlg::SheetResult::NotRun;
  // Modal over the dialog.
  sheet.m_pParentWnd = &dialog;
  sheet.UseWizardFlags();
  // Runs last before the sheet opens, so it finds all pages in place and can replace values set
  // above. An empty one is skipped.
  if (prepare)
    prepare(sheet);
  // Any result other than Finish counts as cancelled and skips the copies below, so the dialog's
  // blade geometry and frame calibration are not overwritten from the sheet.
  if (sheet.DoModal() != ID_WIZFINISH)
    return CYalbrinCalibrationDlg::SheetResult::Cancelled;
  // The page objects outlive their windows because the sheet still owns them, so their values can
  // be read after DoModal.
  if (kind == mastless_cal::kSlope)
    TakeBladeGeometry(sheet, dialog);
  if (kind == mastless_cal::kBodyAlignment && dialog.m_bThreeIMU)
    dialog.m_dFrameCalibration = sheet.m_dFrameSlopeOffset;
  return CYalbrinCalibrationDlg::SheetResult::Finished;
}

// Fixes the heading offset and the preparation now and leaves the dialog and kind to each call,
// which builds a new sheet.
CYalbrinCalibrationDlg::SheetRunner MastlessCalibrationRunner(double headingOffset,
                                                              MastlessSheetPreparation prepare)
{
  // Both are held by value, since the runner may be called after this function's arguments are
  // gone.
  return [headingOffset, prepare = std::move(prepare)](CYalbrinCalibrationDlg& dialog, int kind) {
    return RunMastlessCalibrationSheet(dialog, kind, headingOffset, prepare);
  };
}
