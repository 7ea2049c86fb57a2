/*
 * Connects two dialogs to a receiver's tilt sensor, leaving the decisions to the functions in
 * tiltdialog. The setup dialog is driven by notifications: once attached to the receiver it copies
 * the readings into its edits at each update and turns the answer of ClassifyTilt into status
 * text. The calibration dialog is driven by its own timer: Calibrate starts a run, Refresh draws
 * its state, and each tick asks NextCountdownStep whether to go on. Both hold a receiver pointer
 * that may be null and that they do not delete.
 */
#include "dovrel/gnss/TiltDialogs.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/TiltDialogRules.h"
#include "dovrel/sensor/PositionSensor.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/ControlFonts.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"

#include <initializer_list>

namespace {

// String-table texts of the two dialogs.
enum : UINT {
  // Zero is left free in this list, because SetStatus takes 0 to mean an empty line.
  IDS_WAITING_FOR_SATELLITES = 15610,
  IDS_TILT_OVER = 16139,
  IDS_MAGNETIC_INTERFERENCE = 16144,
  IDS_CALIBRATION_DONE = 16562,
  IDS_START = 16564,
  IDS_HEADING = 16724,
  IDS_TILT_CALIBRATION_REQUIRED = 16940,
  IDS_TILT_CALIBRATION = 16941,
  IDS_ENABLE_TILT_MODE = 16942,
  IDS_APPLY_TILT_ALWAYS = 16943,
  IDS_APPLY_TO_MEASUREMENT = 16944,
  IDS_TILT_X = 16945,
  IDS_TILT_Y = 16946,
  IDS_MAGNETIC = 16947,
  IDS_CALIBRATE = 16948,
  IDS_LEVEL = 16949,
  IDS_COMPASS = 16950,
  IDS_COMPASS_ALIGNMENT = 16951,
  IDS_CALIBRATING = 16952,
  IDS_LEVEL_INSTRUCTION = 16953,
  IDS_COMPASS_INSTRUCTION = 16954,
  IDS_COMPASS_ALIGNMENT_INSTRUCTION = 16955,
};

// All bits are set, so this cannot equal a colour made by RGB(), whose top byte is zero.
constexpr COLORREF kDefault = static_cast<COLORREF>(-1);
// The marks: a square-root sign for a calibration that is done, an X for one that is needed.
constexpr int kDoneMarkCode = 8730;
constexpr int kNeededMarkCode = 88;
// The stage read when no calibration runs or none could be read.
constexpr int kNoCalibration = 3;

CString Text(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

// The caller owns the returned button and has to delete it; both dialogs do so in OnDestroy and
// again in the destructor. The button is raised to the top of the z-order, and the flags make the
// zero position and size be ignored.
VU21BitmapButton* MakeTextButton(CWnd* parent, UINT id, UINT textId)
{
  auto* button = new VU21BitmapButton(parent, id, Text(textId), kDefault, kDefault, kDefault, nullptr,
                                      kDefault, 0, false);
  if (button->GetSafeHwnd())
    button->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  return button;
}

// An id without a control in the dialog is skipped, so callers need not check for it.
void EnableItem(CWnd& dialog, UINT id, bool enable)
{
  if (CWnd* item = dialog.GetDlgItem(static_cast<int>(id)))
    item->EnableWindow(enable);
}

void ShowItem(CWnd& dialog, UINT id, bool show)
{
  if (CWnd* item = dialog.GetDlgItem(static_cast<int>(id)))
    item->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

} // namespace

// --- The setup dialog ---

BEGIN_MESSAGE_MAP(CTiltSetupDlg, VU21GenericDlg)
ON_WM_DESTROY()
ON_BN_CLICKED(CTiltSetupDlg::kOk, &CTiltSetupDlg::OnOK)
ON_BN_CLICKED(CTiltSetupDlg::kCancel, &CTiltSetupDlg::OnCancel)
ON_BN_CLICKED(CTiltSetupDlg::kCalibrate, &CTiltSetupDlg::OnCalibrate)
ON_BN_CLICKED(CTiltSetupDlg::kTiltModeCheck, &CTiltSetupDlg::OnTiltModeClicked)
ON_MESSAGE(PSM_NEW_POSITION_FAST, &CTiltSetupDlg::OnTiltUpdate)
ON_MESSAGE(PSM_NEW_POSITION_SLOW, &CTiltSetupDlg::OnTiltUpdate)
ON_MESSAGE(PSM_GNSS_NO_POSITION, &CTiltSetupDlg::OnTiltClear)
END_MESSAGE_MAP()

CTiltSetupDlg::CTiltSetupDlg(CGPS* receiver, CWnd* parent, UINT centreControlId)
    : VU21GenericDlg(IDD, parent, centreControlId), m_gps(receiver),
      m_calibrationTimerPeriod(CTiltCalibrationDlg::kTimerPeriod)
{
  CQuantityUnits* units = CQuantityUnits::Instance();
  for (VU21Edit* edit : std::initializer_list<VU21Edit*>{&m_tiltX, &m_tiltY, &m_heading, &m_magnitude})
    edit->SetUnits(units);
  // Until the first notification there is no reading. ClassifyTilt gives no warning for these
  // undefined angles, whereas a 0 would count as a level receiver.
  m_tiltX.m_value = tiltdialog::kUndefinedAngle;
  m_tiltY.m_value = tiltdialog::kUndefinedAngle;
  m_heading.m_value = tiltdialog::kUndefinedAngle;
  m_magnitude.m_value = tiltdialog::kUndefinedInteger;
}

CTiltSetupDlg::~CTiltSetupDlg()
{
  delete m_calibrateButton;
}

void CTiltSetupDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kTiltModeCheck, m_checkButton);
  DDX_Control(pDX, kApplyAlways, m_applyAlwaysButton);
  DDX_Control(pDX, kApplyToMeasurement, m_applyToMeasurementButton);
  DDX_Check(pDX, kTiltModeCheck, m_tiltModeCheck);
  // The choice starts at -1, which leaves both radio buttons unselected.
  DDX_Radio(pDX, kApplyAlways, m_applyChoice);
  DDX_VerticalAngleControl(pDX, kTiltX, m_tiltX);
  DDX_VerticalAngleControl(pDX, kTiltY, m_tiltY);
  DDX_HorizontalAngleControl(pDX, kHeading, m_heading);
  DDX_IntegerControl(pDX, kMagnitude, m_magnitude);
}

// The check is taken from the receiver first, then UpdateData(FALSE) puts it on the screen and
// EnableWithCheck follows it. Attaching comes last, so that no notification finds the controls
// half set up.
BOOL CTiltSetupDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  const struct {
    UINT control;
    UINT text;
  } labels[] = {{kTiltModeCheck, IDS_ENABLE_TILT_MODE},
                {kApplyAlways, IDS_APPLY_TILT_ALWAYS},
                {kApplyToMeasurement, IDS_APPLY_TO_MEASUREMENT},
                {kHeadingLabel, IDS_HEADING},
                {kTiltXLabel, IDS_TILT_X},
                {kTiltYLabel, IDS_TILT_Y},
                {kMagnitudeLabel, IDS_MAGNETIC}};
  for (const auto& label : labels)
    SetDlgItemText(static_cast<int>(label.control), Text(label.text));
  SetOKCancelButtons(kOk, kCancel);
  // The apply choice is not offered.
  ShowItem(*this, kApplyAlways, false);
  ShowItem(*this, kApplyToMeasurement, false);
  CString title = Text(IDS_TILT_CALIBRATION);
  SetTitle(kTitle, title);
  // Deleting first keeps a second initialisation of the same object from leaking the earlier
  // button; on the first run the pointer is null and nothing happens.
  delete m_calibrateButton;
  m_calibrateButton = MakeTextButton(this, kCalibrate, IDS_CALIBRATE);
  m_receiverTiltMode = m_gps && m_gps->GetELCMode();
  m_tiltModeCheck = m_receiverTiltMode ? 1 : 0;
  ShowCalibrationNeed();
  UpdateData(FALSE);
  EnableWithCheck();
  if (m_gps) {
    m_gps->Attach(this);
    m_attached = true;
  }
  return TRUE;
}

// The receiver's mode was already switched when the check was clicked, so neither OK nor Cancel
// switches it.
void CTiltSetupDlg::OnOK()
{
  CDialog::OnOK();
}

void CTiltSetupDlg::OnCancel()
{
  CDialog::OnCancel();
}

// Detaches while the window still exists, so that the receiver does not keep a window that is
// going away. The null pointer left behind makes the later delete in the destructor harmless.
void CTiltSetupDlg::OnDestroy()
{
  if (m_gps && m_attached)
    m_gps->Detach(this);
  m_attached = false;
  delete m_calibrateButton;
  m_calibrateButton = nullptr;
  VU21GenericDlg::OnDestroy();
}

// Reads the member and not the check box itself, so m_tiltModeCheck has to be current before the
// call. The four value fields are not touched.
void CTiltSetupDlg::EnableWithCheck()
{
  const bool on = m_tiltModeCheck != 0;
  for (UINT id :
       {kApplyAlways, kApplyToMeasurement, kHeadingLabel, kTiltXLabel, kTiltYLabel, kMagnitudeLabel})
    EnableItem(*this, id, on);
}

void CTiltSetupDlg::SetStatus(UINT stringId)
{
  SetDlgItemText(static_cast<int>(kStatus), stringId ? Text(stringId) : CString());
}

void CTiltSetupDlg::ShowCalibrationNeed()
{
  SetStatus(m_gps && m_gps->ELCIsTiltCalibrationNeeded() ? UINT{IDS_TILT_CALIBRATION_REQUIRED} : 0u);
}

void CTiltSetupDlg::RedrawValues()
{
  m_tiltX.Refresh();
  m_tiltY.Refresh();
  m_heading.Refresh();
  m_magnitude.Refresh();
}

// UpdateData(TRUE) must run first, because the rest works from m_tiltModeCheck. The receiver's
// mode is read back only after a successful switch; otherwise m_receiverTiltMode keeps its last
// reading.
void CTiltSetupDlg::OnTiltModeClicked()
{
  UpdateData(TRUE);
  if (m_gps) {
    const bool switched = m_tiltModeCheck ? m_gps->SetELCModeOn() : m_gps->SetELCModeOff();
    if (switched)
      m_receiverTiltMode = m_gps->GetELCMode();
  }
  EnableWithCheck();
  SetStatus(m_tiltModeCheck ? UINT{IDS_WAITING_FOR_SATELLITES} : 0u);
  UpdateData(FALSE);
}

// Serves both the fast and the slow position message. The values are refreshed whether or not tilt
// mode is ticked, but the status line changes only while it is.
LRESULT CTiltSetupDlg::OnTiltUpdate(WPARAM, LPARAM)
{
  if (!m_gps)
    return 0;
  m_tiltX.m_value = m_gps->GetELCTiltRotX();
  m_tiltY.m_value = m_gps->GetELCTiltRotY();
  m_heading.m_value = m_gps->GetELCTiltRotZ();
  m_magnitude.m_value = m_gps->GetELCTiltMagnitude();
  if (m_tiltModeCheck) {
    using tiltdialog::TiltWarningKind;
    UINT text = 0;
    // The order of the tests decides which warning wins. With no calibration needed, a tilt of 0.3
    // rad and a magnitude of 120 give the tilt warning, since 0.3 is over 0.2618 and is tested
    // first. At a tilt of 0.1 rad on both axes a magnitude of 91 gives the magnetic warning and 90
    // gives none.
    switch (tiltdialog::ClassifyTilt(m_gps->ELCIsTiltCalibrationNeeded(), m_tiltX.m_value, m_tiltY.m_value,
                                     m_magnitude.m_value)) {
    case TiltWarningKind::CalibrationRequired:
      text = IDS_TILT_CALIBRATION_REQUIRED;
      break;
    case TiltWarningKind::TiltOver:
      text = IDS_TILT_OVER;
      break;
    case TiltWarningKind::MagneticInterference:
      text = IDS_MAGNETIC_INTERFERENCE;
      break;
    case TiltWarningKind::None:
      break;
    }
    // With no warning the text is still 0, which also clears an earlier waiting message.
    SetStatus(text);
  }
  RedrawValues();
  return 0;
}

// Without a position the last tilt must not stay on view as if it were live, so all four values go
// back to undefined.
LRESULT CTiltSetupDlg::OnTiltClear(WPARAM, LPARAM)
{
  m_tiltX.m_value = tiltdialog::kUndefinedAngle;
  m_tiltY.m_value = tiltdialog::kUndefinedAngle;
  m_heading.m_value = tiltdialog::kUndefinedAngle;
  m_magnitude.m_value = tiltdialog::kUndefinedInteger;
  if (m_tiltModeCheck)
    SetStatus(IDS_WAITING_FOR_SATELLITES);
  RedrawValues();
  return 0;
}

void CTiltSetupDlg::OnCalibrate()
{
  if (!m_gps)
    return;
  // The calibration dialog talks to the receiver itself; the setup dialog stays quiet meanwhile.
  if (m_attached)
    m_gps->Detach(this);
  // Cleared so that OnDestroy does not detach a second time if this window is destroyed while the
  // calibration dialog is up.
  m_attached = false;
  {
    CTiltCalibrationDlg calibration(m_gps);
    calibration.SetTimerPeriod(m_calibrationTimerPeriod);
    calibration.DoModal();
  }
  // The window may have gone during the modal loop; only an existing one is attached again.
  if (m_hWnd) {
    m_gps->Attach(this);
    m_attached = true;
  }
  // A calibration may have changed what the receiver still needs, so the line is read afresh.
  ShowCalibrationNeed();
}

// --- The calibration dialog ---

BEGIN_MESSAGE_MAP(CTiltCalibrationDlg, VU21GenericDlg)
ON_WM_DESTROY()
ON_WM_TIMER()
ON_BN_CLICKED(CTiltCalibrationDlg::kOk, &CTiltCalibrationDlg::OnOK)
ON_BN_CLICKED(CTiltCalibrationDlg::kCancel, &CTiltCalibrationDlg::OnCancel)
ON_BN_CLICKED(CTiltCalibrationDlg::kCalibrateLevel, &CTiltCalibrationDlg::OnCalibrateLevel)
ON_BN_CLICKED(CTiltCalibrationDlg::kCalibrateCompass, &CTiltCalibrationDlg::OnCalibrateCompass)
ON_BN_CLICKED(CTiltCalibrationDlg::kCalibrateCompassA, &CTiltCalibrationDlg::OnCalibrateCompassA)
END_MESSAGE_MAP()

CTiltCalibrationDlg::CTiltCalibrationDlg(CGPS* receiver, CWnd* parent, UINT centreControlId)
    : VU21GenericDlg(IDD, parent, centreControlId), m_gps(receiver)
{
  m_countdown.SetUnits(CQuantityUnits::Instance());
}

// Covers buttons that OnDestroy has not already deleted; those it has are null here.
CTiltCalibrationDlg::~CTiltCalibrationDlg()
{
  for (VU21BitmapButton*& button : m_calibrateButtons) {
    delete button;
    button = nullptr;
  }
}

void CTiltCalibrationDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_DescriptionControl(pDX, kCountdown, m_countdown);
  DDX_Text(pDX, kLevelTime, m_times[0]);
  DDX_Text(pDX, kCompassTime, m_times[1]);
  DDX_Text(pDX, kCompassATime, m_times[2]);
}

BOOL CTiltCalibrationDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  ShowStatus(CString());
  SetDlgItemText(static_cast<int>(kLevelLabel), Text(IDS_LEVEL));
  SetDlgItemText(static_cast<int>(kCompassLabel), Text(IDS_COMPASS));
  SetDlgItemText(static_cast<int>(kCompassALabel), Text(IDS_COMPASS_ALIGNMENT));
  SetOKCancelButtons(kOk, kCancel);
  CString title = Text(IDS_TILT_CALIBRATION);
  SetTitle(kTitle, title);
  m_countdown.SetValue(L"");
  ShowItem(*this, kCountdown, false);
  const UINT buttons[3] = {kCalibrateLevel, kCalibrateCompass, kCalibrateCompassA};
  for (int i = 0; i < 3; ++i) {
    delete m_calibrateButtons[i];
    m_calibrateButtons[i] = MakeTextButton(this, buttons[i], IDS_CALIBRATE);
  }
  m_doneMark.Format(L"%c", kDoneMarkCode);
  m_neededMark.Format(L"%c", kNeededMarkCode);
  // Created only when there is no font yet, as creating one on an object that still holds a handle
  // is not allowed. OnDestroy deletes it, so a later initialisation makes it again.
  if (m_smallFont.GetSafeHandle() == nullptr)
    m_smallFont.CreatePointFont(_V21DialogFontSize() / 3, _V21DialogFont());
  for (UINT id : {kLevelTime, kCompassTime, kCompassATime})
    if (CWnd* item = GetDlgItem(static_cast<int>(id)))
      item->SetFont(&m_smallFont);
  // Fills m_times, which UpdateData(FALSE) then copies to the controls; the other order would show
  // the old times.
  ReadMarksAndTimes();
  UpdateData(FALSE);
  return TRUE;
}

void CTiltCalibrationDlg::OnOK()
{
  // While a calibration counts down the dialog stays up, whatever closes it (Enter, close box).
  if (m_okButton && m_okButton->GetSafeHwnd() && !m_okButton->IsWindowEnabled())
    return;
  CDialog::OnOK();
}

// Esc and the close box arrive here too. EnableButtons switches Cancel together with OK, so both
// refuse for the same span.
void CTiltCalibrationDlg::OnCancel()
{
  if (m_cancelButton && m_cancelButton->GetSafeHwnd() && !m_cancelButton->IsWindowEnabled())
    return;
  CDialog::OnCancel();
}

void CTiltCalibrationDlg::OnDestroy()
{
  KillTimer(kTimer);
  m_smallFont.DeleteObject();
  for (VU21BitmapButton*& button : m_calibrateButtons) {
    delete button;
    button = nullptr;
  }
  VU21GenericDlg::OnDestroy();
}

void CTiltCalibrationDlg::OnCalibrateLevel()
{
  Calibrate(0);
}

void CTiltCalibrationDlg::OnCalibrateCompass()
{
  Calibrate(1);
}

void CTiltCalibrationDlg::OnCalibrateCompassA()
{
  Calibrate(2);
}

// Shows the instructions, starts the chosen calibration and begins the count-down. The old status
// and count are cleared before the box opens, so they do not come back if the user declines.
void CTiltCalibrationDlg::Calibrate(int calibration)
{
  ShowStatus(CString());
  ShowItem(*this, kCountdown, false);
  const UINT instructions[3] = {IDS_LEVEL_INSTRUCTION, IDS_COMPASS_INSTRUCTION,
                                IDS_COMPASS_ALIGNMENT_INSTRUCTION};
  VU21MessageBox box(Text(IDS_TILT_CALIBRATION), Text(instructions[calibration]),
                     MB_OKCANCEL | MB_ICONEXCLAMATION, this);
  box.OverrideButtonText(Text(IDS_START), CString(), CString());
  if (box.DoModal() != IDOK || !m_gps)
    return;
  bool started = false;
  switch (calibration) {
  case 0:
    started = m_gps->StartELCLevelCalibration();
    break;
  case 1:
    started = m_gps->StartELCCompassCalibration();
    break;
  default:
    started = m_gps->StartELCCompassACalibration();
    break;
  }
  if (started) {
    // Refresh draws the first state at once and returns the seconds left. The undefined integer is
    // a large positive number, so testing only for more than 0 would start the timer after a
    // failed reading. An answer of 12 shows 12 and sets the timer; 0 sets none.
    const int remaining = Refresh();
    if (remaining != tiltdialog::kUndefinedInteger && remaining > 0)
      SetTimer(kTimer, m_timerPeriod, nullptr);
  } else {
    V21MessageBoxB(0, IDS_WAITING_FOR_SATELLITES, MB_ICONEXCLAMATION, this);
  }
  UpdateData(FALSE);
}

// Draws the whole state once and leaves the timer to the callers. With stage 1 and 20 seconds left
// it shows the compass text and 20, and returns 20.
int CTiltCalibrationDlg::Refresh()
{
  ShowItem(*this, kCountdown, true);
  int stage = kNoCalibration;
  int remaining = tiltdialog::kUndefinedInteger;
  if (m_gps && m_gps->GetELCCurrCalibrationStatus(stage)) {
    const UINT labels[3] = {IDS_LEVEL, IDS_COMPASS, IDS_COMPASS_ALIGNMENT};
    CString text;
    if (stage >= 0 && stage <= 2)
      text.Format(L"%s %s...", Text(IDS_CALIBRATING).GetString(), Text(labels[stage]).GetString());
    else
      text = Text(IDS_CALIBRATION_DONE);
    ShowStatus(text);
  }
  if (m_gps && m_gps->GetELCCurrCalibrationTime(remaining)) {
    // With no calibration running the receiver's time has no meaning, so 0 is shown and returned,
    // and Calibrate then starts no timer.
    if (stage == kNoCalibration)
      remaining = 0;
    ShowCountdown(remaining);
  }
  ReadMarksAndTimes();
  UpdateData(FALSE);
  return remaining;
}

// The marks go straight to their controls, but the times only into m_times, so the caller must
// follow with UpdateData(FALSE). Without a receiver both stay as they were.
void CTiltCalibrationDlg::ReadMarksAndTimes()
{
  if (!m_gps)
    return;
  const bool needed[3] = {m_gps->IsELCLevelCalibrationNeeded(), m_gps->IsELCCompassCalibrationNeeded(),
                          m_gps->IsELCCompassACalibrationNeeded()};
  const UINT marks[3] = {kLevelMark, kCompassMark, kCompassAMark};
  for (int i = 0; i < 3; ++i)
    SetDlgItemText(static_cast<int>(marks[i]), needed[i] ? m_neededMark : m_doneMark);
  m_times[0] = m_gps->GetELCLevelCalibrationTime();
  m_times[1] = m_gps->GetELCCompassCalibrationTime();
  m_times[2] = m_gps->GetELCCompassACalibrationTime();
}

// This is also the lock on closing, since OnOK and OnCancel look at the enabled state of their
// buttons.
void CTiltCalibrationDlg::EnableButtons(bool enable)
{
  for (VU21BitmapButton* button :
       {m_calibrateButtons[0], m_calibrateButtons[1], m_calibrateButtons[2], m_okButton, m_cancelButton})
    if (button && button->GetSafeHwnd())
      button->EnableBitmapButton(enable);
}

void CTiltCalibrationDlg::ShowCountdown(int seconds)
{
  CString text;
  text.Format(L"%i", seconds);
  m_countdown.SetValue(text);
  m_countdown.Refresh();
}

void CTiltCalibrationDlg::ShowStatus(const CString& text)
{
  SetDlgItemText(static_cast<int>(kStatus), text);
}

void CTiltCalibrationDlg::OnTimer(UINT_PTR id)
{
  if (id != kTimer) {
    VU21GenericDlg::OnTimer(id);
    return;
  }
  // A window timer repeats by itself. Stopping it here makes each tick a single shot: the next
  // period starts only after the receiver has been read, and the count ends unless the step asks
  // for a restart.
  KillTimer(kTimer);
  int stage = kNoCalibration;
  int remaining = tiltdialog::kUndefinedInteger;
  if (m_gps)
    m_gps->GetELCCurrCalibrationStatus(stage);
  // Without a receiver this is false, which ends the count-down and enables the buttons.
  const bool read = m_gps && m_gps->GetELCCurrCalibrationTime(remaining);
  VU21BitmapButton* level = m_calibrateButtons[0];
  const bool enabled = level && level->GetSafeHwnd() && level->IsWindowEnabled();
  // With 5 seconds left and the buttons enabled, the step shows 5, disables them and restarts the
  // timer. At 4 they are already disabled, so it only shows 4 and restarts. At 0 in a stage other
  // than 2 it enables them and asks for a refresh.
  const tiltdialog::CountdownStep step = tiltdialog::NextCountdownStep(read, remaining, stage, enabled);
  if (step.showCountdown)
    ShowCountdown(step.shown);
  if (step.disableButtons)
    EnableButtons(false);
  if (step.enableButtons)
    EnableButtons(true);
  if (step.restart)
    SetTimer(kTimer, m_timerPeriod, nullptr);
  // Draws the final status, marks and times. The returned seconds are not used, so this call does
  // not start the timer again.
  if (step.refresh)
    Refresh();
}
