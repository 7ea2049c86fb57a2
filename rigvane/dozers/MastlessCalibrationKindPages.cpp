// The pages of the slope, blade rotation and pitch compensation sheets of the 3D blade sensor
// calibration dialog, with the texts the dialog gives them.
#include "rigvane/dozers/MastlessCalibrationKinds.h"

#include "rigvane/dozers/MastlessCalibrationWizard.h"
#include "rigvane/dozers/MastlessPitchPages.h"
#include "rigvane/dozers/MastlessRotationPages.h"
#include "rigvane/dozers/MastlessSlopePages.h"
#include "rigvane/setup/YalbrinBladeWearPages.h"

#include <memory>

namespace {

using mastless_cal::Text;

// The slope sheet.
constexpr UINT IDS_CROSS_SLOPE_TITLE = 14421;
constexpr UINT IDS_CROSS_SLOPE_TEXT = 13814;
constexpr UINT IDS_CROSS_SLOPE_SHORT = 13815;
constexpr UINT IDS_CROSS_SLOPE_LABEL = 13142;
constexpr UINT IDS_MAINFALL_TITLE = 14417;
constexpr UINT IDS_MAINFALL_TEXT = 13822;
constexpr UINT IDS_MAINFALL_SHORT = 13823;
constexpr UINT IDS_MAINFALL_LABEL = 14541;
constexpr UINT IDS_BLADE_GEOMETRY = 14523;
constexpr UINT IDS_UNEVEN_WEAR = 14522;
constexpr UINT kUnevenWearPicture = 13412;
// The pages' pictures (bitmaps).
constexpr UINT kCrossSlopePicture = 14960;
constexpr UINT kMainfallPicture = 14961;
constexpr UINT kPitchDistancePicture = 14970;
// The blade rotation sheet: title, instruction and second text of each step, the second texts
// of the blade of type 2 apart.
struct RotationStep {
  UINT title;
  UINT text;
  UINT secondTextType2;
};
constexpr RotationStep kRotationSteps[3] = {
    {14423, 14546, 14313}, {14419, 14547, 14315}, {14420, 14548, 14317}};
// Each step's picture: the blade square, turned clockwise, turned counter-clockwise.
constexpr UINT kRotationPictures[3] = {14962, 14963, 14964};
// The pitch compensation sheet: the three distance pages' titles and instructions.
constexpr UINT kPitchTitles[3] = {14318, 14394, 14395};
constexpr UINT kPitchTexts[3] = {14396, 14397, 14398};

} // namespace

bool AddSlopeKindPages(CMastlessCalibrationWizard& sheet, CYalbrinCalibrationDlg& dialog)
{
  auto cross = std::make_unique<CMastlessSlopeCalibrationDlg>(
      dialog.m_pBladeCrossSlopeSensor, Text(IDS_CROSS_SLOPE_TITLE), Text(IDS_CROSS_SLOPE_TEXT),
      Text(IDS_CROSS_SLOPE_SHORT), Text(IDS_CROSS_SLOPE_LABEL), kCrossSlopePicture, 0, false);
  cross->m_bSquareBladeConfirmation = true;
  cross->m_pGPS = dialog.m_pGPS;
  sheet.AddOwnedPage(std::move(cross));

  auto warning = std::make_unique<CYalbrinWarningDlg>(Text(IDS_BLADE_GEOMETRY), Text(IDS_UNEVEN_WEAR),
                                                      kUnevenWearPicture, 1, false);
  warning->m_pWizard = &sheet;
  sheet.AddOwnedPage(std::move(warning));
  auto geometry = std::make_unique<CYalbrinBladeWearSetupDlg>(
      Text(IDS_BLADE_GEOMETRY), dialog.m_dLeftSlant, dialog.m_dLeftAbove, dialog.m_dLeftHorizontal, 2, false);
  geometry->m_pWizard = &sheet;
  sheet.AddOwnedPage(std::move(geometry));

  sheet.AddOwnedPage(std::make_unique<CMastlessSlopeCalibrationDlg>(
      dialog.m_pBladeMainfallSensor, Text(IDS_MAINFALL_TITLE), Text(IDS_MAINFALL_TEXT),
      Text(IDS_MAINFALL_SHORT), Text(IDS_MAINFALL_LABEL), kMainfallPicture, 3, true));
  return true;
}

bool AddRotationKindPages(CMastlessCalibrationWizard& sheet, CYalbrinCalibrationDlg& dialog)
{
  for (int step = 0; step < 3; ++step) {
    const RotationStep& texts = kRotationSteps[step];
    // The square step of the other blades repeats its instruction as the second text.
    const UINT second = dialog.m_bBladeType2 || step > 0 ? texts.secondTextType2 : texts.text;
    sheet.AddOwnedPage(std::make_unique<CMastlessSlopeOffsetCalibrationDlg>(
        step, dialog.m_pGPS, dialog.m_pBladeCrossSlopeSensor, dialog.m_pBladeMainfallSensor,
        Text(texts.title), Text(texts.text), Text(second), kRotationPictures[step], step, step == 2));
  }
  return true;
}

bool AddPitchKindPages(CMastlessCalibrationWizard& sheet, CYalbrinCalibrationDlg& dialog)
{
  for (int i = 0; i < 3; ++i)
    sheet.AddOwnedPage(std::make_unique<CMastlessPitchCompensationDlg>(
        Text(kPitchTitles[i]), Text(kPitchTexts[i]), Text(kPitchTexts[i]), kPitchDistancePicture, i, false));
  auto completed = std::make_unique<CMastlessPitchCompCompletedDlg>(dialog.m_pGPS, 3, true);
  // The calibration dialog leaves the decision to the page: Finish carries it out.
  completed->m_bAutomatic = true;
  sheet.AddOwnedPage(std::move(completed));
  return true;
}
