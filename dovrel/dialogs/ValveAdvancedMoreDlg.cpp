/*
 * Edits four controller values live and one switch setting on confirmation. OnInitDialog copies
 * the values into the edits, m_onEntry and m_lastSent; typing (OnChange) and the knob (OnKnob)
 * then both end in Send. At most one row, m_row, is open for input, and SendShown catches up on a
 * knob value that pacing held back. OK has just the switch configuration left to write, while
 * Cancel sends m_onEntry back. m_writing must be true while the dialog fills its own edits, or
 * those texts would be sent as if typed.
 */
#include "dovrel/dialogs/ValveAdvancedMoreDlg.h"

#include "dovrel/dialogs/ValveStrings.h"
#include "dovrel/implement/Kordel.h"
#include "dovrel/implement/KnobEmuButtonDlg.h"
#include "pemrin/V21MessageBox.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"

using namespace sensordlg;
using namespace valvedlg;

// Indexed by Row, as are m_edits, m_onEntry, m_lastSent and the first four m_buttons, so the order
// here must match the enum. The last number is the row's upper limit; the lower limit is 0 in each
// row.
const std::array<CValveAdvancedMoreDlg::RowIds, 4> CValveAdvancedMoreDlg::kRows{{
    {kDeadband, kDeadbandSet, kDeadbandLabel, 15},
    {kSmartLink, kSmartLinkSet, kSmartLinkLabel, 10},
    {kTimeConstant, kTimeConstantSet, kTimeConstantLabel, 100},
    {kCutOut, kCutOutSet, kCutOutLabel, 10},
}};

BEGIN_MESSAGE_MAP(CValveAdvancedMoreDlg, VU21GenericDlg)
ON_WM_DESTROY()
ON_BN_CLICKED(CValveAdvancedMoreDlg::kOk, &CValveAdvancedMoreDlg::OnOK)
ON_BN_CLICKED(CValveAdvancedMoreDlg::kCancel, &CValveAdvancedMoreDlg::OnCancel)
ON_BN_CLICKED(CValveAdvancedMoreDlg::kDeadbandSet, &CValveAdvancedMoreDlg::OnDeadbandSet)
ON_BN_CLICKED(CValveAdvancedMoreDlg::kSmartLinkSet, &CValveAdvancedMoreDlg::OnSmartLinkSet)
ON_BN_CLICKED(CValveAdvancedMoreDlg::kTimeConstantSet, &CValveAdvancedMoreDlg::OnTimeConstantSet)
ON_BN_CLICKED(CValveAdvancedMoreDlg::kCutOutSet, &CValveAdvancedMoreDlg::OnCutOutSet)
ON_EN_CHANGE(CValveAdvancedMoreDlg::kDeadband, &CValveAdvancedMoreDlg::OnChangeDeadband)
ON_EN_CHANGE(CValveAdvancedMoreDlg::kSmartLink, &CValveAdvancedMoreDlg::OnChangeSmartLink)
ON_EN_CHANGE(CValveAdvancedMoreDlg::kTimeConstant, &CValveAdvancedMoreDlg::OnChangeTimeConstant)
ON_EN_CHANGE(CValveAdvancedMoreDlg::kCutOut, &CValveAdvancedMoreDlg::OnChangeCutOut)
ON_BN_CLICKED(CValveAdvancedMoreDlg::kResetEE, &CValveAdvancedMoreDlg::OnResetEE)
ON_MESSAGE(CKnobEmuButtonDlg::kKnobMessage, &CValveAdvancedMoreDlg::OnKnob)
END_MESSAGE_MAP()

CValveAdvancedMoreDlg::CValveAdvancedMoreDlg(CKordel* controller, bool switchRowsOnly, bool simpleIsDual,
                                             CWnd* parent, UINT centreControlId)
    : VU21GenericDlg(IDD, parent, centreControlId), m_controller(controller), m_switchRowsOnly(switchRowsOnly),
      m_simpleIsDual(simpleIsDual)
{
  for (CIntegerEdit& edit : m_edits) {
    edit.m_value = kEmpty;
    edit.SetIntegersOnly(true);
  }
}

CValveAdvancedMoreDlg::~CValveAdvancedMoreDlg()
{
  sensordlg::EndKnob(m_knobWindow, m_knob);
  sensordlg::DeleteButtons(m_buttons);
}

void CValveAdvancedMoreDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  for (size_t i = 0; i < kRows.size(); ++i)
    DDX_IntegerControl(pDX, static_cast<int>(kRows[i].edit), m_edits[i]);
  DDX_Control(pDX, kSwitchCombo, m_switch);
}

WORD CValveAdvancedMoreDlg::Read(int row)
{
  switch (row) {
  case DEADBAND:
    return m_controller->ElevationDeadband();
  case SMART_LINK:
    return m_controller->SmartLink();
  case TIME_CONSTANT:
    return m_controller->BladeTimeConstant();
  default:
    return m_controller->MainfallCutOut();
  }
}

// The default branch means CUT_OUT, so ROW_NONE must be kept out: it would write the cut-out and
// then index past the end of m_lastSent.
void CValveAdvancedMoreDlg::Send(int row, WORD value)
{
  switch (row) {
  case DEADBAND:
    m_controller->SetElevationDeadband(value);
    break;
  case SMART_LINK:
    m_controller->SetSmartLink(value);
    break;
  case TIME_CONSTANT:
    m_controller->SetBladeTimeConstant(value);
    break;
  default:
    m_controller->SetMainfallCutOut(value);
    break;
  }
  m_lastSent[static_cast<size_t>(row)] = value;
}

// Finds a held-back value by comparison, not by a flag: with 5 last sent and the knob now at 7, it
// sends 7; if the edit still shows 5, or is empty, it sends nothing.
void CValveAdvancedMoreDlg::SendShown(int row)
{
  if (row == ROW_NONE)
    return;
  const int shown = m_edits[static_cast<size_t>(row)].m_value;
  if (shown != kEmpty && static_cast<WORD>(shown) != m_lastSent[static_cast<size_t>(row)])
    Send(row, static_cast<WORD>(shown));
}

BOOL CValveAdvancedMoreDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  // Without a controller the dialog ends before its buttons and knob are made, which is why
  // OnDestroy tests the pointer too.
  if (!m_controller) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  m_reset = false;
  valvedlg::FillControls(*this, m_writing);
  const struct {
    UINT text;
    ULONG data;
  } items[] = {
      {IDS_SIMPLE, m_simpleIsDual ? SWITCH_CONFIG_SIMPLE_DUAL : SWITCH_CONFIG_SIMPLE},
      {IDS_SMARTKNOB, SWITCH_CONFIG_SMARTKNOB},
      {IDS_RSI, SWITCH_CONFIG_RSI},
      {IDS_CAN_INPUT, SWITCH_CONFIG_CAN_INPUT},
      {IDS_SIMPLE_MOMENTARY, SWITCH_CONFIG_SIMPLE_MOMENTARY},
      {IDS_SMART_MOMENTARY, SWITCH_CONFIG_SMART_MOMENTARY},
      {IDS_SMART_MOMENTARY_DUAL, SWITCH_CONFIG_SMART_MOMENTARY_DUAL},
  };
  for (const auto& item : items)
    m_switch.AddString(Text(item.text), 0, item.data);
  m_switchOnEntry = m_controller->GetSwitchConfiguration();
  m_switch.SetCurSel(0);
  m_switch.SetCurSelByItemData(m_switchOnEntry);
  const CString set = Text(IDS_SET);
  for (size_t i = 0; i < kRows.size(); ++i)
    m_buttons[i] = MakeTextButton(this, kRows[i].set, set);
  m_buttons[4] = MakeTextButton(this, kResetEE, Text(IDS_RESET_EE));
  m_normalFace = m_buttons[0]->FaceColor();
  SetOKCancelButtons(kOk, kCancel);
  CString title = Text(IDS_ADVANCED_SETTINGS);
  SetTitle(kTitle, title);
  ModesOff();
  // In switch-only mode nothing is read and m_onEntry keeps kNoValue, so Cancel has no value to
  // send back.
  if (!m_switchRowsOnly) {
    for (int row = DEADBAND; row < ROW_NONE; ++row) {
      const WORD value = Read(row);
      m_onEntry[static_cast<size_t>(row)] = value;
      m_lastSent[static_cast<size_t>(row)] = value;
      Show(m_edits[static_cast<size_t>(row)], value, m_writing);
    }
  }
  m_steps.Reset();
  m_knob = MakeHiddenKnob(this, m_knobWindow);
  if (m_switchRowsOnly)
    for (const RowIds& row : kRows)
      for (UINT id : {row.label, row.edit, row.set})
        ShowControl(*this, m_buttons, id, false);
  m_writing = false;
  return TRUE;
}

// Changes the display alone: a held-back value and the LED are left to the caller.
void CValveAdvancedMoreDlg::ModesOff()
{
  m_row = ROW_NONE;
  for (size_t i = 0; i < kRows.size(); ++i) {
    Highlight(m_buttons[i], false, m_normalFace);
    m_edits[i].SetReadOnly(TRUE);
  }
  if (m_knob && ::IsWindow(m_knobWindow))
    m_knob->Hide();
}

void CValveAdvancedMoreDlg::Toggle(int row)
{
  // The value dialled on the row being left reaches the controller now at the latest.
  SendShown(m_row);
  // Must be taken before ModesOff clears m_row; it tells a second press on the same row, which
  // ends dialling, from a move to another row.
  const bool wasOn = m_row == row;
  ModesOff();
  if (wasOn) {
    m_controller->ClearLeftLED();
  } else {
    m_row = row;
    CIntegerEdit& edit = m_edits[static_cast<size_t>(row)];
    ShowKnobBeside(m_knob, m_knobWindow, GetDlgItem(static_cast<int>(kRows[static_cast<size_t>(row)].edit)));
    Highlight(m_buttons[static_cast<size_t>(row)], true, m_normalFace);
    m_controller->SetLeftLED(kDialLED);
    // An empty row is asked for again, since Dial does nothing on an empty edit. Recording the
    // answer as last sent keeps SendShown from echoing it back.
    if (edit.m_value == kEmpty) {
      const WORD value = Read(row);
      if (value != kNoValue) {
        Show(edit, value, m_writing);
        m_lastSent[static_cast<size_t>(row)] = value;
      }
    }
    edit.SetReadOnly(FALSE);
  }
  m_steps.Reset();
}

// ReadTyped limits the number first: 20 typed into the deadband row is shown and sent as 15.
// Unlike knob steps, typed values are not paced.
void CValveAdvancedMoreDlg::OnChange(int row)
{
  if (m_writing || !m_controller)
    return;
  if (const std::optional<int> value =
          ReadTyped(m_edits[static_cast<size_t>(row)], 0, kRows[static_cast<size_t>(row)].high, m_writing))
    Send(row, static_cast<WORD>(*value));
}

LRESULT CValveAdvancedMoreDlg::OnKnob(WPARAM wParam, LPARAM)
{
  if (!wParam)
    return 0;
  // The message carries a pointer to the knob's running count. After a reset a count of 40 only
  // sets the reference; 42 then gives a step of +2.
  const std::optional<int> delta = m_steps.Step(*reinterpret_cast<const int*>(wParam));
  if (!delta)
    return 0;
  if (m_row != ROW_NONE) {
    const std::optional<int> value =
        Dial(m_edits[static_cast<size_t>(m_row)], *delta, 0, kRows[static_cast<size_t>(m_row)].high, m_writing);
    if (value && m_pace.Due())
      Send(m_row, static_cast<WORD>(*value));
  }
  // Marked on each step, sent or not, so the interval runs from the last movement. With 500 ms and
  // nothing marked before, steps at 0, 300 and 600 ms send just the first; a step after a longer
  // pause sends again.
  m_pace.Mark();
  return 0;
}

void CValveAdvancedMoreDlg::OnOK()
{
  // The value the knob row shows reaches the controller even when its step came too soon.
  SendShown(m_row);
  bool changed = m_switch.GetCurSelItemData() != m_switchOnEntry;
  if (!m_switchRowsOnly)
    for (size_t i = 0; i < m_edits.size(); ++i) {
      const int shown = m_edits[i].m_value;
      // An empty edit counts as kNoValue, so a row that opened empty and stayed empty is no
      // change.
      changed = changed || (shown == kEmpty ? kNoValue : static_cast<WORD>(shown)) != m_onEntry[i];
    }
  m_controller->ClearLeftLED();
  if (changed) {
    if (V21MessageBox(L"", Text(IDS_ADVANCED_SETTINGS_CHANGED), MB_OKCANCEL | MB_ICONEXCLAMATION, this) != IDOK) {
      if (m_row != ROW_NONE)
        m_controller->SetLeftLED(kDialLED);
      // Refusing keeps the dialog open with the row values already sent; the next knob count only
      // sets a new reference.
      m_steps.Reset();
      return;
    }
    m_controller->SetSwitchConfiguration(static_cast<SwitchConfiguration>(m_switch.GetCurSelItemData()));
  }
  VU21GenericDlg::OnOK();
}

void CValveAdvancedMoreDlg::OnCancel()
{
  ModesOff();
  // Sent without comparing, so whatever was typed or dialled is overwritten. The switch
  // configuration has not been written yet and needs no undoing.
  for (int row = DEADBAND; row < ROW_NONE; ++row)
    if (m_onEntry[static_cast<size_t>(row)] != kNoValue)
      Send(row, m_onEntry[static_cast<size_t>(row)]);
  VU21GenericDlg::OnCancel();
}

void CValveAdvancedMoreDlg::OnResetEE()
{
  m_controller->ClearLeftLED();
  if (V21MessageBox(L"", Text(IDS_RESET_ASK), MB_OKCANCEL | MB_ICONEXCLAMATION, this) != IDOK)
    return;
  m_controller->ResetEEPROM();
  V21MessageBox(L"", Text(IDS_RESET_DONE), MB_OK | MB_ICONINFORMATION, this);
  m_reset = true;
  // Calls the base class, not this class's OnOK, which would send the open row's value and ask for
  // confirmation after the reset.
  VU21GenericDlg::OnOK();
}

void CValveAdvancedMoreDlg::OnDestroy()
{
  if (m_controller) {
    m_controller->ClearLeftLED();
    m_controller->ClearRightLED();
  }
  sensordlg::EndKnob(m_knobWindow, m_knob);
  sensordlg::DeleteButtons(m_buttons);
  VU21GenericDlg::OnDestroy();
}
