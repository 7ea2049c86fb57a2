/*
 * Edits the controller's valve settings through combos, and two joystick nulls by typing or knob.
 * The two halves are saved differently: combo choices stay in the dialog until OnOK() compares
 * them with m_onEntry and writes them, while nulls go to the controller during editing.
 * ReadSettings() fills both halves and sets the baselines, m_onEntry and m_lastSent; it needs the
 * combos filled first, because it selects entries by their item data. The chosen valve type
 * decides, through VisibilityOf(), which controls are shown. m_writing marks the dialog's own
 * writes to the null edits, so they are not sent back.
 */
#include "dovrel/dialogs/ValveAdvancedDlg.h"

#include "dovrel/dialogs/ValveAdvancedMoreDlg.h"
#include "dovrel/dialogs/ValveStrings.h"
#include "dovrel/implement/KnobEmuButtonDlg.h"
#include "pemrin/V21MessageBox.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"

using namespace sensordlg;
using namespace valvedlg;

namespace {

// The order is that of the Combo index: DoDataExchange() attaches entry i to m_combos[i], so this
// table, kComboLabels and the value lists in FillCombos() and ReadSettings() must change together.
constexpr std::array<UINT, CValveAdvancedDlg::COMBO_COUNT> kComboIds{
    CValveAdvancedDlg::kValveType, CValveAdvancedDlg::kOutput, CValveAdvancedDlg::kFrequency,
    CValveAdvancedDlg::kLevel,     CValveAdvancedDlg::kDither, CValveAdvancedDlg::kCurrent,
    CValveAdvancedDlg::kPercentage};
// The label of each combo but the valve type's.
constexpr std::array<UINT, CValveAdvancedDlg::COMBO_COUNT> kComboLabels{
    0, CValveAdvancedDlg::kOutputLabel, CValveAdvancedDlg::kFrequencyLabel, CValveAdvancedDlg::kLevelLabel,
    CValveAdvancedDlg::kDitherLabel, CValveAdvancedDlg::kCurrentLabel, CValveAdvancedDlg::kPercentageLabel};
// The valve types' codes in the order the combo offers them (texts from IDS_VALVE_TYPE_FIRST on).
constexpr std::array<int, 17> kValveTypes{0, 1, 2, 3, 4, 5, 6, 7, 11, 17, 8, 9, 10, 12, 13, 14, 15};
// The drive frequencies' codes and texts; code 8 has no frequency.
constexpr std::array<std::pair<int, const wchar_t*>, 15> kFrequencies{{{0, L"0 Hz"},
                                                                        {1, L"2 Hz"},
                                                                        {2, L"4 Hz"},
                                                                        {3, L"6 Hz"},
                                                                        {4, L"8 Hz"},
                                                                        {5, L"10 Hz"},
                                                                        {6, L"12 Hz"},
                                                                        {7, L"14 Hz"},
                                                                        {9, L"244 Hz"},
                                                                        {10, L"488 Hz"},
                                                                        {11, L"732 Hz"},
                                                                        {12, L"976 Hz"},
                                                                        {13, L"1220 Hz"},
                                                                        {14, L"1464 Hz"},
                                                                        {15, L"1708 Hz"}}};
// The position is the code stored as item data, so 1.75 A, at position 4, is code 4. Inserting or
// reordering entries would change what the controller is sent.
constexpr std::array<const wchar_t*, 16> kCurrents{L"0.00 A", L"0.67 A", L"1.04 A", L"1.31 A", L"1.75 A", L"2.00 A",
                                                   L"2.33 A", L"2.57 A", L"3.05 A", L"3.27 A", L"3.57 A", L"3.78 A",
                                                   L"4.13 A", L"4.34 A", L"4.60 A", L"4.80 A"};
// Position is code here too: 6.0% is code 2.
constexpr std::array<const wchar_t*, 4> kPercentages{L"1.5%", L"3.0%", L"6.0%", L"12.0%"};

// Which combos each valve type shows (by Combo index, the valve type's own always), and whether
// the joystick nulls are shown.
struct Visibility {
  std::array<bool, CValveAdvancedDlg::COMBO_COUNT> combos;
  bool nulls;
};

// Depends on the type's code, not on its place in the combo. Types without a case, such as 2 or
// 12, show the valve type alone. Hiding is purely visual: Selected() still reads the hidden
// combos.
Visibility VisibilityOf(DWORD valveType)
{
  switch (valveType) {
  case 0: // solenoid
    return {{true, true, true, false, false, true, true}, false};
  case 1: // proportional current
  // Code 11 shows the same controls as code 1: everything except the drive frequency and the
  // nulls.
  case 11:
    return {{true, true, false, true, true, true, true}, false};
  case 3: // servo
    return {{true, false, false, true, true, true, false}, false};
  case 4: // proportional PWM
    return {{true, true, true, true, true, true, true}, false};
  case 5: // joystick PWM interface
    return {{true, false, false, false, false, false, false}, true};
  default:
    return {{true, false, false, false, false, false, false}, false};
  }
}

} // namespace

// CBN_SELENDOK comes from the operator's choice and not from a selection made by the program, so
// ReadSettings() has to call ApplyVisibility() itself.
BEGIN_MESSAGE_MAP(CValveAdvancedDlg, VU21GenericDlg)
ON_WM_DESTROY()
ON_BN_CLICKED(CValveAdvancedDlg::kOk, &CValveAdvancedDlg::OnOK)
ON_BN_CLICKED(CValveAdvancedDlg::kCancel, &CValveAdvancedDlg::OnCancel)
ON_CBN_SELENDOK(CValveAdvancedDlg::kValveType, &CValveAdvancedDlg::OnValveTypeChosen)
ON_BN_CLICKED(CValveAdvancedDlg::kElevNullSet, &CValveAdvancedDlg::OnElevNullSet)
ON_BN_CLICKED(CValveAdvancedDlg::kTiltNullSet, &CValveAdvancedDlg::OnTiltNullSet)
ON_EN_CHANGE(CValveAdvancedDlg::kElevNull, &CValveAdvancedDlg::OnChangeElevNull)
ON_EN_CHANGE(CValveAdvancedDlg::kTiltNull, &CValveAdvancedDlg::OnChangeTiltNull)
ON_BN_CLICKED(CValveAdvancedDlg::kMore, &CValveAdvancedDlg::OnMore)
ON_MESSAGE(CKnobEmuButtonDlg::kKnobMessage, &CValveAdvancedDlg::OnKnob)
END_MESSAGE_MAP()

CValveAdvancedDlg::CValveAdvancedDlg(CValveControlInterface* valves, int, CWnd* parent, UINT centreControlId)
    : VU21GenericDlg(IDD, parent, centreControlId), m_valves(valves)
{
  // kEmpty means no value yet: SendShown() skips it and Toggle() reads the null from the
  // controller instead.
  for (CIntegerEdit& edit : m_nulls) {
    edit.m_value = kEmpty;
    edit.SetIntegersOnly(true);
  }
}

CValveAdvancedDlg::~CValveAdvancedDlg()
{
  sensordlg::EndKnob(m_knobWindow, m_knob);
  sensordlg::DeleteButtons(m_buttons);
}

void CValveAdvancedDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  for (size_t i = 0; i < kComboIds.size(); ++i)
    DDX_Control(pDX, static_cast<int>(kComboIds[i]), m_combos[i]);
  DDX_IntegerControl(pDX, kElevNull, m_nulls[ELEV_NULL]);
  DDX_IntegerControl(pDX, kTiltNull, m_nulls[TILT_NULL]);
}

void CValveAdvancedDlg::FillCombos()
{
  // Text and code part ways after the eighth entry: i = 8 takes text IDS_VALVE_TYPE_FIRST + 8 but
  // code 11, and i = 10 takes code 8. Item data carries the code, so no other method needs the
  // list order.
  for (size_t i = 0; i < kValveTypes.size(); ++i)
    m_combos[VALVE_TYPE].AddString(Text(IDS_VALVE_TYPE_FIRST + static_cast<UINT>(i)), 0,
                                   static_cast<DWORD>(kValveTypes[i]));
  m_combos[OUTPUT].AddString(Text(IDS_SINK), 0, 0);
  m_combos[OUTPUT].AddString(Text(IDS_SOURCE), 0, 1);
  // Code 8 is skipped, so 244 Hz is the ninth entry but has code 9; an index must not be used as a
  // code here.
  for (const auto& [code, text] : kFrequencies)
    m_combos[FREQUENCY].AddString(text, 0, static_cast<DWORD>(code));
  for (int level = 0; level <= 31; ++level) {
    CString text;
    text.Format(L"%d", level);
    m_combos[LEVEL].AddString(text, 0, static_cast<DWORD>(level));
  }
  // Each code is 7.5 Hz more than the one before: code 3 reads 22.5 Hz and code 15 reads 112.5 Hz.
  for (int code = 0; code <= 15; ++code) {
    CString text;
    text.Format(L"%.1f Hz", code * 7.5);
    m_combos[DITHER].AddString(text, 0, static_cast<DWORD>(code));
  }
  for (size_t code = 0; code < kCurrents.size(); ++code)
    m_combos[CURRENT].AddString(kCurrents[code], 0, static_cast<DWORD>(code));
  for (size_t code = 0; code < kPercentages.size(); ++code)
    m_combos[PERCENTAGE].AddString(kPercentages[code], 0, static_cast<DWORD>(code));
  // The selections before the controller's settings are loaded.
  const std::array<int, COMBO_COUNT> defaults{1, 1, 3, 0, 0, 0, 0};
  // These are list positions, not codes. For the chosen defaults the two agree: frequency position
  // 3 is code 3, 6 Hz, as the gap at code 8 lies further down.
  for (size_t i = 0; i < m_combos.size(); ++i)
    m_combos[i].SetCurSel(defaults[i]);
}

// Collects the codes of all seven combos, shown or hidden, so a setting that the present valve
// type hides is written back with the value its combo holds.
ValveSettings CValveAdvancedDlg::Selected()
{
  ValveSettings s;
  s.valveType = static_cast<int>(m_combos[VALVE_TYPE].GetCurSelItemData());
  s.outputDirection = static_cast<int>(m_combos[OUTPUT].GetCurSelItemData());
  s.driveFrequency = static_cast<int>(m_combos[FREQUENCY].GetCurSelItemData());
  s.level = static_cast<unsigned short>(m_combos[LEVEL].GetCurSelItemData());
  s.ditherFrequency = static_cast<int>(m_combos[DITHER].GetCurSelItemData());
  s.current = static_cast<int>(m_combos[CURRENT].GetCurSelItemData());
  s.percentage = static_cast<int>(m_combos[PERCENTAGE].GetCurSelItemData());
  return s;
}

void CValveAdvancedDlg::ReadSettings()
{
  ValveSettings s;
  // Just the left valve is read, and it stands for both: OnOK() writes the same settings to left
  // and right.
  m_valves->GetValveSettings(VALVE_LEFT, s, true);
  // The baseline that OnOK() compares with; reading again after a memory reset moves it, so the
  // reset itself does not count as the operator's change.
  m_onEntry = s;
  for (int null : {ELEV_NULL, TILT_NULL}) {
    const WORD value = ReadNull(null);
    m_nullsOnEntry[static_cast<size_t>(null)] = value;
    // A value that came from the controller counts as sent, so SendShown() does not return it
    // unchanged.
    m_lastSent[static_cast<size_t>(null)] = value;
    Show(m_nulls[static_cast<size_t>(null)], value, m_writing);
  }
  // Listed in Combo index order, since the loop below pairs values[i] with m_combos[i].
  const std::array<int, COMBO_COUNT> values{s.valveType, s.outputDirection, s.driveFrequency, s.level,
                                            s.ditherFrequency, s.current, s.percentage};
  for (size_t i = 0; i < m_combos.size(); ++i)
    m_combos[i].SetCurSelByItemData(static_cast<DWORD>(values[i]));
  // Has to follow the selections, because it reads the valve type back from its combo.
  ApplyVisibility();
}

void CValveAdvancedDlg::ApplyVisibility()
{
  const Visibility visible = VisibilityOf(m_combos[VALVE_TYPE].GetCurSelItemData());
  // Starts at OUTPUT because the valve type's combo is always visible and its label entry is 0, no
  // control.
  for (size_t i = OUTPUT; i < m_combos.size(); ++i) {
    m_combos[i].ShowWindow(visible.combos[i] ? SW_SHOW : SW_HIDE);
    ShowControl(*this, m_buttons, kComboLabels[i], visible.combos[i]);
  }
  for (UINT id : {kElevNull, kTiltNull, kElevNullLabel, kTiltNullLabel, kElevNullSet, kTiltNullSet})
    ShowControl(*this, m_buttons, id, visible.nulls);
  if (visible.nulls)
    for (CIntegerEdit& edit : m_nulls)
      sensordlg::Redisplay(edit, m_writing);
}

BOOL CValveAdvancedDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  // Leaves before the first call through m_valves.
  if (!m_valves) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  const CString set = Text(IDS_SET);
  m_buttons[ELEV_NULL] = MakeTextButton(this, kElevNullSet, set);
  m_buttons[TILT_NULL] = MakeTextButton(this, kTiltNullSet, set);
  // Read before NullsOff(), which passes it to Highlight() as the unlit colour; the two buttons
  // must exist by then as well.
  m_normalFace = m_buttons[ELEV_NULL]->FaceColor();
  FillControls(*this, m_writing);
  NullsOff();
  FillCombos();
  m_buttons[2] = MakeTextButton(this, kMore, Text(IDS_MORE));
  SetOKCancelButtons(kOk, kCancel);
  CString title = Text(IDS_ADVANCED_VALVE_SETTINGS);
  SetTitle(kTitle, title);
  m_knob = MakeHiddenKnob(this, m_knobWindow);
  ReadSettings();
  // From here on, changes in the null edits are sent; until now they were the dialog's own.
  m_writing = false;
  return TRUE;
}

WORD CValveAdvancedDlg::ReadNull(int null)
{
  return null == ELEV_NULL ? m_valves->JoystickElevNull() : m_valves->JoystickTiltNull();
}

void CValveAdvancedDlg::SendNull(int null, WORD value)
{
  if (null == ELEV_NULL)
    m_valves->SetJoystickElevNull(value);
  else
    m_valves->SetJoystickTiltNull(value);
  m_lastSent[static_cast<size_t>(null)] = value;
}

// Sends what the knob dialled but OnKnob() held back. If 510 was the last value sent and the edit
// shows 512, 512 goes out; if they are equal, nothing does. Passing NULL_NONE is allowed, so
// callers need not check whether a null is active.
void CValveAdvancedDlg::SendShown(int null)
{
  if (null == NULL_NONE)
    return;
  const int shown = m_nulls[static_cast<size_t>(null)].m_value;
  if (shown != kEmpty && static_cast<WORD>(shown) != m_lastSent[static_cast<size_t>(null)])
    SendNull(null, static_cast<WORD>(shown));
}

// Sends nothing itself and forgets which null was active, so a caller that wants the pending value
// delivered calls SendShown() first.
void CValveAdvancedDlg::NullsOff()
{
  m_null = NULL_NONE;
  for (size_t i = 0; i < m_nulls.size(); ++i) {
    Highlight(m_buttons[i], false, m_normalFace);
    m_nulls[i].SetReadOnly(TRUE);
  }
  if (m_knob && ::IsWindow(m_knobWindow))
    m_knob->Hide();
}

void CValveAdvancedDlg::Toggle(int null)
{
  // This and the wasOn test both need m_null, which NullsOff() clears.
  SendShown(m_null);
  const bool wasOn = m_null == null;
  NullsOff();
  if (wasOn) {
    // Pressing the active null's button again ends editing; pressing the other one moves straight
    // to it through the branch below.
    m_valves->DisableValveControl();
  } else {
    m_null = null;
    CIntegerEdit& edit = m_nulls[static_cast<size_t>(null)];
    ShowKnobBeside(m_knob, m_knobWindow, GetDlgItem(static_cast<int>(null == ELEV_NULL ? kElevNull : kTiltNull)));
    Highlight(m_buttons[static_cast<size_t>(null)], true, m_normalFace);
    // A null that could not be read when the dialog opened gets a second chance here; if there is
    // still no value, the edit stays empty.
    if (edit.m_value == kEmpty) {
      const WORD value = ReadNull(null);
      if (value != kNoValue) {
        Show(edit, value, m_writing);
        m_lastSent[static_cast<size_t>(null)] = value;
      }
    }
    m_valves->StartCalibration();
    // NullsOff() made both edits read-only, so just the active one is opened for typing.
    edit.SetReadOnly(FALSE);
  }
  // Done whether a null was switched on or off, so knob counting starts afresh for the next one.
  m_steps.Reset();
}

void CValveAdvancedDlg::OnChange(int null)
{
  if (m_writing || !m_valves)
    return;
  // Sent at once, without the pacing that knob steps get.
  if (const std::optional<int> value = ReadTyped(m_nulls[static_cast<size_t>(null)], kNullLow, kNullHigh, m_writing))
    SendNull(null, static_cast<WORD>(*value));
}

LRESULT CValveAdvancedDlg::OnKnob(WPARAM wParam, LPARAM)
{
  if (!wParam)
    return 0;
  const std::optional<int> delta = m_steps.Step(*reinterpret_cast<const int*>(wParam));
  if (!delta || m_null == NULL_NONE)
    return 0;
  const std::optional<int> value = Dial(m_nulls[static_cast<size_t>(m_null)], *delta, kNullLow, kNullHigh, m_writing);
  // The pace is marked only when a value is sent, so a steady turn keeps sending at intervals.
  // Steps in between change the edit alone, and SendShown() delivers the last of them on Toggle(),
  // OnOK() or OnCancel().
  if (value && m_pace.Due()) {
    SendNull(m_null, static_cast<WORD>(*value));
    m_pace.Mark();
  }
  return 0;
}

// Changes the display alone; the new type reaches the controller with OnOK().
void CValveAdvancedDlg::OnValveTypeChosen()
{
  ApplyVisibility();
}

void CValveAdvancedDlg::OnMore()
{
  if (!m_more)
    return;
  m_more->DoModal();
  // After a reset the controls no longer match the controller, so everything is read again; combo
  // choices not yet saved are replaced.
  if (m_more->PermanentMemoryReset())
    ReadSettings();
}

void CValveAdvancedDlg::OnOK()
{
  SendShown(m_null);
  const ValveSettings s = Selected();
  // Compares the combo settings only, as the nulls have already been sent.
  const bool same = s.valveType == m_onEntry.valveType && s.outputDirection == m_onEntry.outputDirection &&
                    s.driveFrequency == m_onEntry.driveFrequency && s.level == m_onEntry.level &&
                    s.ditherFrequency == m_onEntry.ditherFrequency && s.current == m_onEntry.current &&
                    s.percentage == m_onEntry.percentage;
  if (!same) {
    // Anything but OK leaves the dialog open with the choices intact and nothing written.
    if (V21MessageBox(L"", Text(IDS_VALVE_SETTINGS_CHANGED), MB_OKCANCEL | MB_ICONEXCLAMATION, this) != IDOK)
      return;
    m_onEntry = s;
    // Both valves get the complete set, even if one field changed: moving the current from code 4
    // to 5 rewrites the other six as well.
    m_valves->SetValveSettings(VALVE_LEFT, s);
    m_valves->SetValveSettings(VALVE_RIGHT, s);
  }
  VU21GenericDlg::OnOK();
}

// Combo choices are dropped simply by not being written, as OnOK() is the one place that sends
// them.
void CValveAdvancedDlg::OnCancel()
{
  // The joystick nulls were sent as they changed; nothing is undone.
  SendShown(m_null);
  VU21GenericDlg::OnCancel();
}

void CValveAdvancedDlg::OnDestroy()
{
  VU21GenericDlg::OnDestroy();
  sensordlg::EndKnob(m_knobWindow, m_knob);
  sensordlg::DeleteButtons(m_buttons);
}
