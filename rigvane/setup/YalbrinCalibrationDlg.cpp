/*
 * Runs a machine's sensor calibration as five numbered steps, each with its time of last
 * calibration and last clearing. The user picks a step by button or Next; Calibrate runs that
 * step's sheet through a runner function the owner may supply, and a finished sheet stamps the
 * time. Clearing goes to the receiver after a question and stamps a second time, and the status
 * line is built from the two. A timer keeps comparing the receiver's position state with what the
 * current step needs and enables the action buttons to match. Step numbers stay the same in every
 * variant, and the time arrays are indexed by step minus one, with a separate slot for the frame.
 */
#include "rigvane/setup/YalbrinCalibrationDlg.h"
#include "dovrel/gnss/GPS.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/V21MessageBox.h"
#include "pemrin/WizardSheet.h"
#include "platform/gui/PropSheet.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "platform/mfc/PropertySheet.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/setup/JDIDOptionsDlg.h"
#include "rigvane/setup/YalbrinBladeWearPages.h"
#include "zentha/GeoTypes.h"

#include <cmath>
#include <ctime>

namespace {

using gnss_page::Text;

constexpr UINT IDS_TITLE = 13578;
constexpr UINT IDS_EXIT = 14487;
constexpr UINT IDS_CLEAR = 14490;
constexpr UINT IDS_CALIBRATE = 13201;
constexpr UINT IDS_NEXT = 13696;
constexpr UINT IDS_CLEAR_ALL = 13158;
constexpr UINT IDS_SENSORS = 14496;
constexpr UINT IDS_BLADE_HEADING = 14509;
constexpr UINT IDS_BODY_HEADING = 14510;
constexpr UINT IDS_BLADE_ROTATION = 14512;
constexpr UINT IDS_PITCH_COMPENS = 14513;
constexpr UINT IDS_NEEDS_RTK_AND_HEADING = 14493;
constexpr UINT IDS_NEEDS_RTK = 14492;
constexpr UINT IDS_LAST_CALIBRATION = 14494;
constexpr UINT IDS_EARLY_VERSION = 14497;
constexpr UINT IDS_NEVER = 14495;
constexpr UINT IDS_CLEARED = 14538;
constexpr UINT IDS_CLEAR_QUESTION = 14517;
constexpr UINT IDS_PITCH_COMPENSATION = 14316;
constexpr UINT IDS_NO_PITCH_NEEDED = 14516;
constexpr UINT IDS_PITCH_NEEDED = 14542;
constexpr UINT IDS_BLADE_GEOMETRY = 14523;
constexpr UINT IDS_UNEVEN_WEAR = 14522;
constexpr UINT kUnevenWearPicture = 13412;
// The receiver's dozer states in which its position is not of RTK quality.
constexpr int kDozerStatusNotReady1 = 9;
constexpr int kDozerStatusNotReady2 = 12;
// All bits set, a value that RGB() cannot produce because it leaves the top byte zero, so it
// cannot collide with a real colour.
constexpr COLORREF kDefault = static_cast<COLORREF>(-1);

// "%4d-%02d-%02d %02d:%02d:%02d" of a time in local time.
CString LocalTimeText(std::int64_t seconds)
{
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  CString text;
  // A time that cannot be converted gives an empty text. In the result years count from 1900 and
  // months from 0, so 124 and 0 are printed as 2024 and 01.
  if (!::localtime_r(&t, &local))
    return text;
  text.Format(L"%4d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
              local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

// Accepts a null pointer and a window not yet created, so callers need not know which buttons
// exist.
void Show(CWnd* window, bool show)
{
  if (window && window->GetSafeHwnd())
    window->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void Enable(VU21BitmapButton* button, bool enable)
{
  if (button)
    button->EnableBitmapButton(enable);
}

// Changes the stacking order alone; position, size and activation are left as they are.
void ToTop(CWnd* window)
{
  if (window && window->GetSafeHwnd())
    window->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

} // namespace

// The range sends the step buttons to a single handler, which finds the step by looking the id up
// in kStepButtons.
BEGIN_MESSAGE_MAP(CYalbrinCalibrationDlg, VU21GenericDlg)
ON_COMMAND_RANGE(13094, 13098, &CYalbrinCalibrationDlg::OnStepButton)
ON_BN_CLICKED(CYalbrinCalibrationDlg::kClear, &CYalbrinCalibrationDlg::OnClear)
ON_BN_CLICKED(CYalbrinCalibrationDlg::kCalibrate, &CYalbrinCalibrationDlg::OnCalibrate)
ON_BN_CLICKED(CYalbrinCalibrationDlg::kNext, &CYalbrinCalibrationDlg::OnNext)
ON_BN_CLICKED(CYalbrinCalibrationDlg::kClearAll, &CYalbrinCalibrationDlg::OnClearAll)
ON_BN_CLICKED(CYalbrinCalibrationDlg::kExit, &CYalbrinCalibrationDlg::OnExit)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CYalbrinCalibrationDlg::CYalbrinCalibrationDlg(CGPS* receiver, CSlopeSensor* frameSensor,
                                               CSlopeSensor* firstBodySensor, CSlopeSensor* secondBodySensor,
                                               CSlopeSensor* bladeCrossSlopeSensor, CSlopeSensor* bladeMainfallSensor,
                                               bool bladeType2, bool threeIMU, bool* machineFlag,
                                               CString machineModel, CWnd* parent, UINT value)
    : VU21GenericDlg(IDD, parent, value), m_dLeftSlant(GEO_UNSET), m_dLeftAbove(GEO_UNSET),
      m_dLeftHorizontal(GEO_UNSET), m_dRightSlant(GEO_UNSET), m_dRightAbove(GEO_UNSET),
      m_dRightHorizontal(GEO_UNSET), m_dBoltSpacing(GEO_UNSET), m_dEdgeToBolt(GEO_UNSET),
      m_dFrameCalibration(GEO_UNSET), m_pGPS(receiver), m_pFrameSensor(frameSensor),
      m_pBodySensor1(firstBodySensor), m_pBodySensor2(secondBodySensor),
      m_pBladeCrossSlopeSensor(bladeCrossSlopeSensor), m_pBladeMainfallSensor(bladeMainfallSensor),
      m_bBladeType2(bladeType2), m_bThreeIMU(threeIMU), m_dHeadingOffset(HeadingOffsetForModel(machineModel)),
      m_strMachineModel(machineModel), m_pMachineFlag(machineFlag)
{
}

// Covers a dialog whose window was never destroyed through OnDestroy. After OnDestroy the pointers
// are null and deleting them again has no effect.
CYalbrinCalibrationDlg::~CYalbrinCalibrationDlg()
{
  DeleteStepAndActionButtons();
}

// The dialog owns these buttons. Both loops work on the member pointers themselves and not on
// copies, so each is null afterwards and the helpers that test for null skip it.
void CYalbrinCalibrationDlg::DeleteStepAndActionButtons()
{
  for (VU21BitmapButton*& button : m_stepButtons) {
    delete button;
    button = nullptr;
  }
  for (VU21BitmapButton** button : {&m_pClear, &m_pCalibrate, &m_pNext, &m_pClearAll}) {
    delete *button;
    *button = nullptr;
  }
}

double CYalbrinCalibrationDlg::HeadingOffsetForModel(const CString& model)
{
  // The tractor-integrated dozer's models: one table, the options page's.
  return CJDIDOptionsDlg::HeadingOffset(model);
}

// Seconds since the epoch, from m_now when one is set, so that the owner can replace the clock.
std::int64_t CYalbrinCalibrationDlg::Now() const
{
  return m_now ? m_now() : static_cast<std::int64_t>(std::time(nullptr));
}

void CYalbrinCalibrationDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_Control(pDX, static_cast<int>(kStatusLine), m_statusLine);
  DDX_Control(pDX, static_cast<int>(kNoteLine), m_noteLine);
}

BOOL CYalbrinCalibrationDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  // FromHandlePermanent finds only windows that already have a lasting C++ object, which the cast
  // needs. If the parent is not a property sheet the cast gives null and no title is set.
  if (auto* sheet = dynamic_cast<CPropertySheet*>(CWnd::FromHandlePermanent(::GetParent(m_hWnd))))
    sheet->SetWindowText(Text(IDS_TITLE));

  // Exit takes the place of the Cancel button, so CancelButton() is the way to reach it for its
  // caption.
  SetOKCancelButtons(0, kExit);
  if (VU21BitmapButton* exit = CancelButton())
    exit->Update(Text(IDS_EXIT), kDefault, kDefault, kDefault, nullptr, kDefault, TRUE);

  // Creates one action button with the default colours. The caller keeps the pointer, and
  // DeleteStepAndActionButtons frees it.
  auto action = [this](UINT id, UINT textId) {
    return new VU21BitmapButton(this, id, Text(textId), kDefault, kDefault, kDefault, nullptr, kDefault, 0, false);
  };
  // Made before SelectStep(1) further down, which shows, hides and enables them for the first
  // step.
  m_pClear = action(kClear, IDS_CLEAR);
  m_pCalibrate = action(kCalibrate, IDS_CALIBRATE);
  m_pNext = action(kNext, IDS_NEXT);
  m_pClearAll = action(kClearAll, IDS_CLEAR_ALL);

  // The step buttons of the variant: caption and step of each; 0 for a button that does nothing.
  struct StepButton {
    UINT textId;
    int step;
  };
  // The position of a button and its step number are separate things. With bladeType2 the third
  // button is step 5, while in the full layout the third is step 3 and the fifth is step 5. If
  // both flags are set, the bladeType2 layout is used.
  std::array<StepButton, 5> layout{};
  if (m_bBladeType2)
    layout = {{{IDS_SENSORS, 1}, {IDS_BLADE_HEADING, 2}, {IDS_BODY_HEADING, 5}, {0, 0}, {0, 0}}};
  else if (m_bThreeIMU)
    layout = {{{IDS_SENSORS, 1}, {IDS_BLADE_HEADING, 2}, {IDS_BLADE_ROTATION, 3}, {IDS_BODY_HEADING, 5}, {0, 0}}};
  else
    layout = {{{IDS_SENSORS, 1},
               {IDS_BLADE_HEADING, 2},
               {IDS_BLADE_ROTATION, 3},
               {IDS_PITCH_COMPENS, 4},
               {IDS_BODY_HEADING, 5}}};
  for (size_t i = 0; i < layout.size(); ++i) {
    m_stepOfButton[i] = layout[i].step;
    // The stored step 0 marks the position as empty. Its button pointer stays null, and
    // UpdateStepButtons passes over it.
    if (layout[i].step == 0)
      continue;
    m_stepCaptions[i] = Text(layout[i].textId);
    m_stepButtons[i] = new VU21BitmapButton(this, kStepButtons[i], m_stepCaptions[i], kStepFace, kDefault,
                                            kDefault, nullptr, kStepText, 0, false);
  }

  SelectStep(1);
  UpdateData(FALSE);
  // The receiver's state can change while the dialog is open without any click, so the action
  // buttons are checked again at this interval.
  SetTimer(kTimer, m_timerPeriod, nullptr);
  return TRUE;
}

// Makes a step current and brings the whole page in line with it: the note on what the receiver
// must deliver, the status line, the step buttons' faces and the action buttons. The current step
// is stored first because the button updates read it. Step 0 comes from a position without a step
// and changes nothing.
void CYalbrinCalibrationDlg::SelectStep(int step)
{
  if (step == 0)
    return;
  m_nCurrentStep = step;
  if (step == 1) {
    Show(&m_noteLine, false);
  } else if (step == 2 || step == 4 || step == 5) {
    m_noteLine.SetWindowText(Text(IDS_NEEDS_RTK_AND_HEADING));
    Show(&m_noteLine, true);
  } else if (step == 3) {
    m_noteLine.SetWindowText(Text(IDS_NEEDS_RTK));
    Show(&m_noteLine, true);
  }
  Show(m_pNext, true);
  ShowStatusOf(StatusPairOf(step));
  UpdateStepButtons();
}

// Gives the slot in the time arrays whose status is displayed for a step. Step 2 gives 1; step 5
// gives 4, except with three sensors, where the frame's slot is displayed instead.
int CYalbrinCalibrationDlg::StatusPairOf(int step) const
{
  if (step == 5 && m_bThreeIMU)
    return kFrame;
  return step - 1;
}

// A slot outside the arrays leaves the status line as it was.
void CYalbrinCalibrationDlg::ShowStatusOf(int pair)
{
  if (pair < 0 || pair >= kTimes)
    return;
  ShowCalibrationStatus(m_calibrationTimes[pair], m_clearedTimes[pair]);
}

// Redraws every existing step button, with the current step in its own face colour, then refreshes
// the action buttons, whose state depends on the same step.
void CYalbrinCalibrationDlg::UpdateStepButtons()
{
  for (size_t i = 0; i < m_stepButtons.size(); ++i) {
    VU21BitmapButton* button = m_stepButtons[i];
    if (!button)
      continue;
    const CString& caption = m_stepCaptions[i];
    const COLORREF face = m_stepOfButton[i] == m_nCurrentStep ? kCurrentStepFace : kStepFace;
    // Enabling a button redraws it in the default face, so the step's face comes after it.
    button->EnableBitmapButton(true);
    button->Update(caption, face, kDefault, kDefault, nullptr, kStepText, TRUE);
  }
  UpdateActionButtons();
}

// Called on selection and on each timer tick. Step 3 needs a valid position; steps 2, 4 and 5 also
// need a dozer status other than 9 and 12. A valid position with status 9 therefore enables step
// 3's buttons and disables those of step 2. Without a receiver the position counts as invalid, and
// step 1 alone can be calibrated.
void CYalbrinCalibrationDlg::UpdateActionButtons()
{
  CString reason;
  const bool valid = m_pGPS && m_pGPS->PositionDataValid(reason, true);
  const int status = m_pGPS ? m_pGPS->DozerStatus() : 0;
  const bool rtk = valid && status != kDozerStatusNotReady1 && status != kDozerStatusNotReady2;
  // Shown up front because the previous step may have hidden it; steps 1 and 4 hide it again
  // below.
  Show(m_pClear, true);
  switch (m_nCurrentStep) {
  case 1:
    // Step 1 does not depend on the position, so its buttons ignore the receiver's state.
    Enable(m_pCalibrate, true);
    Enable(m_pNext, true);
    Enable(m_pClear, false);
    Show(m_pClear, false);
    break;
  case 2:
  case 5:
    Enable(m_pCalibrate, rtk);
    Enable(m_pNext, rtk);
    Enable(m_pClear, rtk);
    break;
  case 3:
    Enable(m_pCalibrate, valid);
    Enable(m_pNext, valid);
    Enable(m_pClear, valid);
    break;
  case 4:
    Enable(m_pCalibrate, rtk);
    Enable(m_pNext, rtk);
    Enable(m_pClear, rtk);
    Show(m_pClear, false);
    break;
  default:
    Enable(m_pCalibrate, false);
    Enable(m_pNext, false);
    Enable(m_pClear, false);
    break;
  }
  // Raised last, with Clear after Calibrate, so Clear ends up above it where the two overlap.
  ToTop(m_pCalibrate);
  ToTop(m_pClear);
}

// Builds the status line from a step's two times. The early-version marker and 0 have texts of
// their own, so neither is printed as a date.
CString CYalbrinCalibrationDlg::StatusText(std::int64_t calibrated, std::int64_t cleared)
{
  CString when;
  if (calibrated == kEarlyVersion)
    when = Text(IDS_EARLY_VERSION);
  else if (calibrated == 0)
    when = Text(IDS_NEVER);
  else
    when = LocalTimeText(calibrated);
  CString text;
  text.Format(Text(IDS_LAST_CALIBRATION), when.GetString());
  // A clearing is mentioned only while it is the later event. Calibrated at 1700000000 and cleared
  // at 1700000500 gives two lines; a calibration at 1700000900 drops the second line again without
  // the cleared time being reset.
  if (calibrated > kEarlyVersion && cleared > calibrated) {
    CString clearing;
    clearing.Format(Text(IDS_CLEARED), LocalTimeText(cleared).GetString());
    text += L"\r\n";
    text += clearing;
  }
  return text;
}

// Does nothing until the status control has a window.
void CYalbrinCalibrationDlg::ShowCalibrationStatus(std::int64_t calibrated, std::int64_t cleared)
{
  if (m_statusLine.GetSafeHwnd())
    m_statusLine.SetWindowText(StatusText(calibrated, cleared));
}

bool CYalbrinCalibrationDlg::ConfirmClearing()
{
  return V21MessageBoxB(IDS_TITLE, IDS_CLEAR_QUESTION, MB_YESNO | MB_ICONQUESTION, this) == IDYES;
}

// Without a receiver the user is not even asked, and answering No leaves both the receiver and the
// times untouched.
void CYalbrinCalibrationDlg::ClearAllCalibrations()
{
  if (!m_pGPS || !ConfirmClearing())
    return;
  m_pGPS->ClearBladeSensorAlignmentCalibration();
  m_pGPS->ClearBladeRotationCalibration();
  m_pGPS->ClearPitchCompensationCalibration();
  // Clearing the body alignment takes the heading offset of the machine model, which the
  // constructor looked up once.
  m_pGPS->ClearBodySensorAlignmentCalibration(m_dHeadingOffset);
  // Steps 2 to 5; step 1 (the sensors' own slopes) and the frame are kept.
  const std::int64_t now = Now();
  for (int pair = 1; pair <= 4; ++pair)
    m_clearedTimes[pair] = now;
  ShowStatusOf(StatusPairOf(m_nCurrentStep));
}

// Clears the current step in the receiver and then stamps the time. The calibration time is kept,
// as StatusText needs both to tell which came last.
void CYalbrinCalibrationDlg::ClearStepCalibration()
{
  if (!m_pGPS || !ConfirmClearing())
    return;
  switch (m_nCurrentStep) {
  case 1:
    m_pGPS->ClearEbriskPlusSensorsCalibration();
    break;
  case 2:
    m_pGPS->ClearBladeSensorAlignmentCalibration();
    break;
  case 3:
    m_pGPS->ClearBladeRotationCalibration();
    break;
  case 4:
    m_pGPS->ClearPitchCompensationCalibration();
    break;
  case 5:
    m_pGPS->ClearBodySensorAlignmentCalibration(m_dHeadingOffset);
    break;
  default:
    // Leaves before the time is stamped, so a step number outside 1 to 5 never reaches the array.
    return;
  }
  const int pair = m_nCurrentStep - 1;
  m_clearedTimes[pair] = Now();
  ShowStatusOf(pair);
}

void CYalbrinCalibrationDlg::NextStep()
{
  // Step 4 goes to 5, and 5 wraps round to 1.
  SelectStep(m_nCurrentStep >= 5 ? 1 : m_nCurrentStep + 1);
}

void CYalbrinCalibrationDlg::RunStep()
{
  switch (m_nCurrentStep) {
  case 1:
    CalibrateSensors();
    break;
  case 2:
    CalibrateBladeSensorAlignment();
    break;
  case 3:
    CalibrateBladeRotation();
    break;
  case 4:
    CalibratePitchCompensation();
    break;
  case 5:
    CalibrateBodySensorAlignment();
    break;
  default:
    break;
  }
}

// Takes a step from 1 to 5, as it writes slot step - 1. The cleared time needs no reset, because a
// newer calibration time already outdates it in StatusText. The flag decides whether the receiver
// is told; step 4 passes false and the other steps true.
void CYalbrinCalibrationDlg::MarkCalibrated(int step, bool receiverOccurred)
{
  m_calibrationTimes[step - 1] = Now();
  ShowStatusOf(step - 1);
  if (receiverOccurred && m_pGPS)
    m_pGPS->SetVAVOCalibrationOccurred();
}

// Without a runner the answer is NotRun. Steps 2 to 5 treat that like an unfinished sheet and mark
// nothing, while step 1 falls back on its own pages.
CYalbrinCalibrationDlg::SheetResult CYalbrinCalibrationDlg::RunSheet(int kind)
{
  return m_sheetRunner ? m_sheetRunner(*this, kind) : SheetResult::NotRun;
}

void CYalbrinCalibrationDlg::CalibrateSensors()
{
  // The sensor calibration sheet: the slope pages with the blade geometry between them.
  const SheetResult result = RunSheet(1);
  if (result != SheetResult::NotRun) {
    const bool ok = result == SheetResult::Finished;
    // Called for a cancelled sheet too, since the receiver's slope and pitch calibration must be
    // stopped either way; the flag holds back the storing of the yaw offsets.
    FinishSensorCalibration(ok);
    if (ok)
      MarkCalibrated(1, true);
    return;
  }
  // Without the slope pages: the blade geometry pages alone.
  CWizardSheet sheet;
  // Modal over this dialog.
  sheet.m_pParentWnd = this;
  // Takes the Help button off the sheet.
  sheet.m_psh.dwFlags &= ~static_cast<DWORD>(PSH_HASHELP);
  sheet.SetWizardMode();
  // The numbers 0 and 1 are the pages' places in the sheet and must agree with the order of the
  // AddPage calls below, since Next and Back move by them. The true on the second page gives it
  // the Finish button.
  CYalbrinWarningDlg warning(Text(IDS_BLADE_GEOMETRY), Text(IDS_UNEVEN_WEAR), kUnevenWearPicture, 0, false);
  CYalbrinBladeWearSetupDlg geometry(Text(IDS_BLADE_GEOMETRY), m_dLeftSlant, m_dLeftAbove, m_dLeftHorizontal, 1,
                                     true);
  warning.m_pWizard = &sheet;
  geometry.m_pWizard = &sheet;
  sheet.AddPage(&warning);
  sheet.AddPage(&geometry);
  // Any way out other than Finish counts as cancelled. The pages are local objects that outlive
  // the sheet's windows, so their results can still be read afterwards.
  const bool ok = sheet.DoModal() == ID_WIZFINISH;
  FinishSensorCalibration(ok);
  if (!ok)
    return;
  // One measurement serves both ends of the blade. The pages started from the left values, and the
  // right ones are overwritten with the same result.
  m_dLeftSlant = m_dRightSlant = geometry.m_dSlant;
  m_dLeftAbove = m_dRightAbove = geometry.m_dAbove;
  m_dLeftHorizontal = m_dRightHorizontal = geometry.m_dHorizontal;
  // The step is not marked calibrated: its sensor calibration pages did not run.
}

// Ends the receiver's slope and pitch calibration and then goes through the offsets of blade, body
// and, with three sensors, frame. Slope and pitch offsets are requested whatever the outcome. A
// yaw offset is set only if it could be read and the sheet was finished.
void CYalbrinCalibrationDlg::FinishSensorCalibration(bool ok)
{
  if (!m_pGPS)
    return;
  CGPS& gps = *m_pGPS;
  gps.StopSlopeCalibration();
  gps.CancelSlopeCalibration();
  gps.StopPitchCalibration();
  gps.CancelPitchCalibration();
  // A scratch variable shared by all the reads below. Each yaw block must use it before the next
  // read overwrites it.
  double value = 0.0;
  gps.GetSlopeOffset(value, true);
  gps.GetPitchOffset(value, true);
  // The read stands before the flag, so it takes place even after a cancel. On success the value
  // just read is set and then requested again with true.
  if (gps.GetYawOffset(value, false) && ok) {
    gps.SetYawOffset(value);
    gps.GetYawOffset(value, true);
  }
  gps.GetBodySlopeOffset(value, true);
  gps.GetBodyPitchOffset(value, true);
  if (gps.GetBodyYawOffset(value, false) && ok) {
    gps.SetBodyYawOffset(value);
    gps.GetBodyYawOffset(value, true);
  }
  // The frame has a sensor of its own in the three-sensor variant alone, so the other variants
  // skip these calls.
  if (m_bThreeIMU) {
    gps.GetFrameSlopeOffset(value, true);
    gps.GetFramePitchOffset(value, true);
    if (gps.GetFrameYawOffset(value, false) && ok) {
      gps.SetFrameYawOffset(value);
      gps.GetFrameYawOffset(value, true);
    }
  }
}

void CYalbrinCalibrationDlg::CalibrateBladeSensorAlignment()
{
  if (RunSheet(2) == SheetResult::Finished)
    MarkCalibrated(2, true);
}

void CYalbrinCalibrationDlg::CalibrateBladeRotation()
{
  if (RunSheet(3) == SheetResult::Finished)
    MarkCalibrated(3, true);
}

// Some models can settle this step with a question instead of the sheet. The match is on digits
// anywhere in the model name, and the first group wins: a name containing 850 leads to the
// question that no compensation is needed, and Yes resets the receiver's blade offsets and marks
// the step. Answering No, or having an empty or unlisted model name, leads to the sheet.
void CYalbrinCalibrationDlg::CalibratePitchCompensation()
{
  if (!m_strMachineModel.IsEmpty()) {
    const bool noneNeeded = m_strMachineModel.Find(L"650") >= 0 || m_strMachineModel.Find(L"750") >= 0 ||
                            m_strMachineModel.Find(L"850") >= 0;
    // Excludes the first group explicitly, so at most one of the two flags is true and the choice
    // of question below is unambiguous.
    const bool needed = !noneNeeded && (m_strMachineModel.Find(L"950") >= 0 || m_strMachineModel.Find(L"700") >= 0);
    if (noneNeeded || needed) {
      const UINT question = noneNeeded ? IDS_NO_PITCH_NEEDED : IDS_PITCH_NEEDED;
      if (V21MessageBoxB(IDS_PITCH_COMPENSATION, question, MB_YESNO | MB_ICONQUESTION, this) == IDYES) {
        if (noneNeeded && m_pGPS)
          m_pGPS->ResetMaxBladeOffsets1to4();
        MarkCalibrated(4, false);
        return;
      }
    }
  }
  // The false, here as above, marks the step in this dialog without notifying the receiver.
  if (RunSheet(4) == SheetResult::Finished)
    MarkCalibrated(4, false);
}

void CYalbrinCalibrationDlg::CalibrateBodySensorAlignment()
{
  if (RunSheet(5) != SheetResult::Finished)
    return;
  // This displays slot 4 first. With three sensors the frame's status then replaces it, in
  // agreement with what StatusPairOf gives for step 5.
  MarkCalibrated(5, true);
  if (m_bThreeIMU) {
    // The runner took the frame value back from the sheet.
    m_calibrationTimes[kFrame] = Now();
    ShowStatusOf(kFrame);
  }
}

// An id that matches no entry does nothing, and a matching position without a step passes 0, which
// SelectStep ignores.
void CYalbrinCalibrationDlg::OnStepButton(UINT id)
{
  for (size_t i = 0; i < 5; ++i)
    if (kStepButtons[i] == id)
      SelectStep(m_stepOfButton[i]);
}

void CYalbrinCalibrationDlg::OnClear()
{
  ClearStepCalibration();
}

void CYalbrinCalibrationDlg::OnCalibrate()
{
  RunStep();
}

void CYalbrinCalibrationDlg::OnNext()
{
  NextStep();
}

void CYalbrinCalibrationDlg::OnClearAll()
{
  ClearAllCalibrations();
}

void CYalbrinCalibrationDlg::OnExit()
{
  UpdateData(TRUE);
  // Exit ends the dialog through the OK path although it sits in the Cancel position, so a modal
  // caller receives IDOK. Calibrations and clearings have taken effect by then, and nothing is
  // undone here.
  CDialog::OnOK();
}

// Refreshes the action buttons alone, since the step buttons' faces depend on the selected step
// and not on the receiver.
void CYalbrinCalibrationDlg::OnTimer(UINT_PTR id)
{
  if (id == kTimer)
    UpdateActionButtons();
}

// The timer is stopped first so that no further tick is set off during the teardown. Windows sends
// this message while the child windows still exist, so the buttons are deleted before the dialog's
// own destruction reaches them.
void CYalbrinCalibrationDlg::OnDestroy()
{
  KillTimer(kTimer);
  DeleteStepAndActionButtons();
  VU21GenericDlg::OnDestroy();
}
