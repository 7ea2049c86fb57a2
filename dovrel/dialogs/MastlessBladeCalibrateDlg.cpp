#include "dovrel/dialogs/MastlessBladeCalibrateDlg.h"

#include "dovrel/dialogs/DialogParts.h"
#include "dovrel/gnss/GPS.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/QuantityUnits.h"
#include "platform/base/WinTime.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using Dlg = CMastlessBladeCalibrateDlg;
using sensordlg::kNoKnobCount;

namespace {

constexpr double kNoValue = 2e-308;
// One knob step on a heading: a tenth of a degree.
constexpr double kHeadingStep = std::numbers::pi / 180.0 * 0.1;
constexpr std::array<UINT, 4> kSetIds{Dlg::kCrossSet, Dlg::kMainSet, Dlg::kBladeHeadingSet, Dlg::kBodyHeadingSet};

} // namespace

BEGIN_MESSAGE_MAP(CMastlessBladeCalibrateDlg, CSensorAdjustDlg)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_BN_CLICKED(Dlg::kOk, &Dlg::OnOK)
ON_BN_CLICKED(Dlg::kCancel, &Dlg::OnCancel)
ON_BN_CLICKED(Dlg::kCrossSet, &Dlg::OnCrossSet)
ON_BN_CLICKED(Dlg::kMainSet, &Dlg::OnMainSet)
ON_BN_CLICKED(Dlg::kBladeHeadingSet, &Dlg::OnBladeHeadingSet)
ON_BN_CLICKED(Dlg::kBodyHeadingSet, &Dlg::OnBodyHeadingSet)
ON_EN_CHANGE(Dlg::kCross, &Dlg::OnCrossChanged)
ON_EN_CHANGE(Dlg::kMain, &Dlg::OnMainChanged)
ON_EN_CHANGE(Dlg::kBladeHeading, &Dlg::OnBladeHeadingChanged)
ON_EN_CHANGE(Dlg::kBodyHeading, &Dlg::OnBodyHeadingChanged)
ON_MESSAGE(CKnobEmuButtonDlg::kKnobMessage, &Dlg::OnKnob)
END_MESSAGE_MAP()

CMastlessBladeCalibrateDlg::CMastlessBladeCalibrateDlg(CGPS* receiver, CImplement* implement, CWnd* parent,
                                                       UINT centreControlId)
    : CSensorAdjustDlg(implement, IDD, parent, centreControlId), m_receiver(receiver),
      m_units(CQuantityUnits::LocalInstance())
{
  for (Mode mode : {MODE_CROSS, MODE_MAIN, MODE_BLADE_HEADING, MODE_BODY_HEADING}) {
    EditOf(mode).SetUnits(m_units);
    ValueOf(mode) = kNoValue;
  }
}

CMastlessBladeCalibrateDlg::~CMastlessBladeCalibrateDlg()
{
  CQuantityUnits::DestroyLocalInstance(m_units);
  sensordlg::EndKnob(m_knobWindow, m_knob);
  sensordlg::DeleteButtons(m_buttons);
}

void CMastlessBladeCalibrateDlg::DoDataExchange(CDataExchange* pDX)
{
  const bool was = m_writing;
  m_writing = true;
  CSensorAdjustDlg::DoDataExchange(pDX);
  DDX_PercentGradeControl(pDX, kCross, m_cross);
  DDX_PercentGradeControl(pDX, kMain, m_main);
  DDX_SignedDegreesControl(pDX, kBladeHeading, m_bladeHeading);
  DDX_SignedDegreesControl(pDX, kBodyHeading, m_bodyHeading);
  m_writing = was;
}

CQuantityEdit& CMastlessBladeCalibrateDlg::EditOf(Mode mode)
{
  switch (mode) {
  case MODE_CROSS: return m_cross;
  case MODE_MAIN: return m_main;
  case MODE_BLADE_HEADING: return m_bladeHeading;
  default: return m_bodyHeading;
  }
}

double& CMastlessBladeCalibrateDlg::ValueOf(Mode mode)
{
  switch (mode) {
  case MODE_CROSS: return m_cross.m_value;
  case MODE_MAIN: return m_main.m_value;
  case MODE_BLADE_HEADING: return m_bladeHeading.m_value;
  default: return m_bodyHeading.m_value;
  }
}

double CMastlessBladeCalibrateDlg::Shown(Mode mode) const
{
  return const_cast<Dlg*>(this)->ValueOf(mode);
}

VU21BitmapButton* CMastlessBladeCalibrateDlg::Button(UINT id) const
{
  return sensordlg::FindButton(m_buttons, id);
}

void CMastlessBladeCalibrateDlg::Show(CQuantityEdit& edit)
{
  sensordlg::Redisplay(edit, m_writing);
}

BOOL CMastlessBladeCalibrateDlg::OnInitDialog()
{
  m_writing = true;
  CSensorAdjustDlg::OnInitDialog();
  SetOKCancelButtons(kOk, kCancel);
  CString title = sensordlg::Text(kTitleText);
  SetTitle(kTitle, title);
  for (std::size_t i = 0; i < kSetIds.size(); ++i)
    m_buttons[i] = sensordlg::MakeTextButton(this, kSetIds[i], sensordlg::Text(kSetText));
  if (m_receiver) {
    double* offsets[4] = {&m_slopeOffset, &m_pitchOffset, &m_yawOffset, &m_bodyYawOffset};
    const bool read[4] = {m_receiver->GetSlopeOffset(*offsets[0], false),
                          m_receiver->GetPitchOffset(*offsets[1], false), m_receiver->GetYawOffset(*offsets[2], false),
                          m_receiver->GetBodyYawOffset(*offsets[3], false)};
    for (int i = 0; i < 4; ++i)
      if (!read[i])
        *offsets[i] = kNoValue;
  }
  m_bladeHeading.m_value = m_yawOffset;
  m_bodyHeading.m_value = m_bodyYawOffset;
  m_mode = MODE_NONE;
  m_lastKnobCount = kNoKnobCount;
  m_lastStep = 0;
  m_knob = sensordlg::MakeHiddenKnob(this, m_knobWindow);
  EndMode();
  for (Mode mode : {MODE_CROSS, MODE_MAIN, MODE_BLADE_HEADING, MODE_BODY_HEADING})
    Show(EditOf(mode));
  m_writing = false;
  SetTimer(kTimer, kTimerMs, nullptr);
  return TRUE;
}

void CMastlessBladeCalibrateDlg::OnTimer(UINT_PTR id)
{
  if (id != kTimer)
    return;
  unsigned time = 0;
  gps_DozerStatus status{};
  float roll = 0.0f, pitch = 0.0f, a3 = 0.0f, a4 = 0.0f, a5 = 0.0f, a6 = 0.0f;
  geo_vector position{};
  unsigned char solution = 0;
  unsigned short word = 0;
  bool ready = false;
  if (m_receiver) {
    m_receiver->GetRazorivRaw(time, status, roll, pitch, a3, a4, a5, a6, position, solution, word);
    ready = status == kReadyStatus;
  }
  // A slope that is no number or infinite (a damaged record) is shown as none, as one of a system
  // not ready, so that the knob cannot set it as the blade's angle.
  if (m_mode != MODE_CROSS) {
    const float cross = -std::asin(std::sin(roll) * std::cos(pitch));
    m_cross.m_value = ready && std::isfinite(cross) ? static_cast<double>(cross) : kNoValue;
    Show(m_cross);
  }
  if (m_mode != MODE_MAIN) {
    m_main.m_value = ready && std::isfinite(pitch) ? static_cast<double>(pitch) : kNoValue;
    Show(m_main);
  }
}

void CMastlessBladeCalibrateDlg::EndMode()
{
  if (m_knob && ::IsWindow(m_knobWindow))
    m_knob->Hide();
  for (VU21BitmapButton* button : m_buttons)
    sensordlg::Highlight(button, false, sensordlg::kDefaultColour);
  if (m_receiver && m_mode == MODE_CROSS)
    m_receiver->StopSlopeCalibration();
  if (m_receiver && m_mode == MODE_MAIN)
    m_receiver->StopPitchCalibration();
  for (Mode mode : {MODE_CROSS, MODE_MAIN, MODE_BLADE_HEADING, MODE_BODY_HEADING})
    if (EditOf(mode).GetSafeHwnd())
      EditOf(mode).SetReadOnly(TRUE);
  m_lastKnobCount = kNoKnobCount;
}

void CMastlessBladeCalibrateDlg::ToggleMode(Mode mode)
{
  const bool wasActive = m_mode == mode;
  EndMode();
  if (wasActive) {
    m_mode = MODE_NONE;
  } else {
    CQuantityEdit& edit = EditOf(mode);
    sensordlg::ShowKnobBeside(m_knob, m_knobWindow, &edit);
    if (m_receiver && mode == MODE_CROSS)
      m_receiver->StartSlopeCalibration();
    if (m_receiver && mode == MODE_MAIN)
      m_receiver->StartPitchCalibration();
    sensordlg::Highlight(m_buttons[static_cast<std::size_t>(mode)], true, sensordlg::kDefaultColour);
    edit.SetReadOnly(FALSE);
    m_mode = mode;
  }
  for (Mode shown : {MODE_CROSS, MODE_MAIN, MODE_BLADE_HEADING, MODE_BODY_HEADING})
    Show(EditOf(shown));
}

void CMastlessBladeCalibrateDlg::OnCrossSet()
{
  ToggleMode(MODE_CROSS);
}

void CMastlessBladeCalibrateDlg::OnMainSet()
{
  ToggleMode(MODE_MAIN);
}

void CMastlessBladeCalibrateDlg::OnBladeHeadingSet()
{
  ToggleMode(MODE_BLADE_HEADING);
}

void CMastlessBladeCalibrateDlg::OnBodyHeadingSet()
{
  ToggleMode(MODE_BODY_HEADING);
}

void CMastlessBladeCalibrateDlg::Typed(Mode mode)
{
  if (m_writing || m_mode != mode)
    return;
  CString text;
  EditOf(mode).GetWindowText(text);
  double& value = ValueOf(mode);
  if (text.IsEmpty())
    value = kNoValue;
  else if (mode == MODE_CROSS || mode == MODE_MAIN)
    value = (mode == MODE_CROSS ? m_cross : m_main).Parse(text);
  else
    value = (mode == MODE_BLADE_HEADING ? m_bladeHeading : m_bodyHeading).Parse(text);
  PassOn(mode);
}

void CMastlessBladeCalibrateDlg::PassOn(Mode mode)
{
  const double value = ValueOf(mode);
  // An emptied edit has no value to give.
  if (value == kNoValue)
    return;
  if (m_receiver) {
    switch (mode) {
    case MODE_CROSS:
      m_receiver->SetBladeSlope(-value);
      m_receiver->SlopeOffsetUpdated();
      break;
    case MODE_MAIN:
      m_receiver->SetBladePitch(value);
      m_receiver->PitchOffsetUpdated();
      break;
    case MODE_BLADE_HEADING: m_receiver->SetYawOffset(value); break;
    case MODE_BODY_HEADING: m_receiver->SetBodyYawOffset(value); break;
    default: return;
    }
  }
  m_changed = true;
}

void CMastlessBladeCalibrateDlg::OnCrossChanged()
{
  Typed(MODE_CROSS);
}

void CMastlessBladeCalibrateDlg::OnMainChanged()
{
  Typed(MODE_MAIN);
}

void CMastlessBladeCalibrateDlg::OnBladeHeadingChanged()
{
  Typed(MODE_BLADE_HEADING);
}

void CMastlessBladeCalibrateDlg::OnBodyHeadingChanged()
{
  Typed(MODE_BODY_HEADING);
}

LRESULT CMastlessBladeCalibrateDlg::OnKnob(WPARAM wParam, LPARAM)
{
  if (!wParam)
    return 0;
  const int count = *reinterpret_cast<const int*>(wParam);
  int delta = 0;
  if (!sensordlg::KnobStep(m_lastKnobCount, count, delta))
    return 0;
  if (m_mode != MODE_NONE && ValueOf(m_mode) != kNoValue) {
    double& value = ValueOf(m_mode);
    if (m_mode == MODE_CROSS || m_mode == MODE_MAIN)
      value = sensordlg::SlopeAfterKnob(value, delta);
    else
      value += delta * kHeadingStep;
    Show(EditOf(m_mode));
    PassOn(m_mode);
  }
  m_lastStep = ::GetTickCount();
  m_lastKnobCount = count;
  return 0;
}

void CMastlessBladeCalibrateDlg::ReadBackOffsets()
{
  CGPS& gps = *m_receiver;
  double value = 0.0;
  gps.GetSlopeOffset(value, true);
  gps.GetPitchOffset(value, true);
  if (gps.GetYawOffset(value, false))
    gps.SetYawOffset(value);
  gps.GetYawOffset(value, true);
  gps.GetBodySlopeOffset(value, true);
  gps.GetBodyPitchOffset(value, true);
  if (gps.GetBodyYawOffset(value, false))
    gps.SetBodyYawOffset(value);
  gps.GetBodyYawOffset(value, true);
  if (!gps.Using3IMU())
    return;
  gps.GetFrameSlopeOffset(value, true);
  gps.GetFramePitchOffset(value, true);
  if (gps.GetFrameYawOffset(value, false))
    gps.SetFrameYawOffset(value);
  gps.GetFrameYawOffset(value, true);
}

void CMastlessBladeCalibrateDlg::OnOK()
{
  EndMode();
  m_mode = MODE_NONE;
  if (m_receiver) {
    m_receiver->StopSlopeCalibration();
    m_receiver->CancelSlopeCalibration();
    m_receiver->StopPitchCalibration();
    m_receiver->CancelPitchCalibration();
    ReadBackOffsets();
  }
  m_changed = true;
  CSensorAdjustDlg::OnOK();
}

void CMastlessBladeCalibrateDlg::OnCancel()
{
  // What was sent stays; a calibration still running is ended with its mode.
  EndMode();
  m_mode = MODE_NONE;
  CSensorAdjustDlg::OnCancel();
}

void CMastlessBladeCalibrateDlg::OnDestroy()
{
  KillTimer(kTimer);
  if (m_mode != MODE_NONE) {
    EndMode();
    m_mode = MODE_NONE;
  }
  sensordlg::EndKnob(m_knobWindow, m_knob);
  sensordlg::DeleteButtons(m_buttons);
  CSensorAdjustDlg::OnDestroy();
}
