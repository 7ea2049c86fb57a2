/*
 * Keeps at most one of two rows open for editing: Toggle() opens a row, and Toggle(), OnTitle(),
 * OnOK() and OnCancel() leave it through KnobsOff(). Typed text arrives in OnChange() and knob
 * counts in OnKnob(); both end in Send(), which notes the value in m_lastSent. KnobsOff() compares
 * that note with the edit to find a value still to be sent. m_writing keeps the dialog's own
 * writes to the edits from being sent back as if typed.
 */
#include "dovrel/dialogs/SlopeValveOffsetsDlg.h"

#include "dovrel/dialogs/ValveStrings.h"
#include "dovrel/implement/KnobEmuButtonDlg.h"
#include "pemrin/V21MessageBox.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"

using namespace sensordlg;
using namespace valvedlg;

// Edit controls report EN_CHANGE for text set by the program too, which is why OnChange() tests
// m_writing.
BEGIN_MESSAGE_MAP(CSlopeValveOffsetsDlg, VU21GenericDlg)
ON_WM_DESTROY()
ON_BN_CLICKED(CSlopeValveOffsetsDlg::kOk, &CSlopeValveOffsetsDlg::OnOK)
ON_BN_CLICKED(CSlopeValveOffsetsDlg::kCancel, &CSlopeValveOffsetsDlg::OnCancel)
ON_BN_CLICKED(CSlopeValveOffsetsDlg::kRaiseSet, &CSlopeValveOffsetsDlg::OnRaiseSet)
ON_BN_CLICKED(CSlopeValveOffsetsDlg::kLowerSet, &CSlopeValveOffsetsDlg::OnLowerSet)
ON_EN_CHANGE(CSlopeValveOffsetsDlg::kRaiseEdit, &CSlopeValveOffsetsDlg::OnChangeRaise)
ON_EN_CHANGE(CSlopeValveOffsetsDlg::kLowerEdit, &CSlopeValveOffsetsDlg::OnChangeLower)
ON_BN_CLICKED(CSlopeValveOffsetsDlg::kTitle, &CSlopeValveOffsetsDlg::OnTitle)
ON_MESSAGE(CKnobEmuButtonDlg::kKnobMessage, &CSlopeValveOffsetsDlg::OnKnob)
END_MESSAGE_MAP()

CSlopeValveOffsetsDlg::CSlopeValveOffsetsDlg(CWnd* parent, UINT centreControlId)
    : VU21GenericDlg(IDD, parent, centreControlId)
{
  // kEmpty marks an edit without a value: KnobsOff() sends nothing for it, and Toggle() asks the
  // controller again.
  for (CIntegerEdit& edit : m_edits) {
    edit.m_value = kEmpty;
    edit.SetIntegersOnly(true);
  }
}

CSlopeValveOffsetsDlg::~CSlopeValveOffsetsDlg()
{
  sensordlg::EndKnob(m_knobWindow, m_knob);
  sensordlg::DeleteButtons(m_buttons);
}

void CSlopeValveOffsetsDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_IntegerControl(pDX, kRaiseEdit, m_edits[ROW_RAISE]);
  DDX_IntegerControl(pDX, kLowerEdit, m_edits[ROW_LOWER]);
}

WORD CSlopeValveOffsetsDlg::Present(int row)
{
  return row == ROW_RAISE ? m_valves->RaiseElevationValveOffset(Location(row))
                          : m_valves->LowerElevationValveOffset(Location(row));
}

void CSlopeValveOffsetsDlg::Send(int row, WORD value)
{
  if (row == ROW_RAISE)
    m_valves->SetRaiseElevationValveOffset(Location(row), value);
  else
    m_valves->SetLowerElevationValveOffset(Location(row), value);
  m_lastSent[static_cast<size_t>(row)] = value;
}

void CSlopeValveOffsetsDlg::ReadOffsets()
{
  // Without a connection the rows stay empty and m_onEntry keeps kNoValue, which OnCancel() never
  // sends.
  if (!m_valves->CommsIsConnected())
    return;
  for (int row : {ROW_RAISE, ROW_LOWER}) {
    const WORD value = Present(row);
    m_onEntry[static_cast<size_t>(row)] = value;
    m_lastSent[static_cast<size_t>(row)] = value;
    Show(m_edits[static_cast<size_t>(row)], value, m_writing);
  }
}

BOOL CSlopeValveOffsetsDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  // Ends before anything below calls through m_valves; m_writing stays true on this path.
  if (!m_valves) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  SetDlgItemText(kRaiseLabel, Text(IDS_RAISE_SLOPE));
  SetDlgItemText(kLowerLabel, Text(IDS_LOWER_SLOPE));
  CString title = Text(IDS_VALVE_OFFSETS);
  SetTitle(kTitle, title);
  if (m_titleButton)
    m_titleButton->EnableWindow(TRUE);
  SetOKCancelButtons(kOk, kCancel);
  const CString set = Text(IDS_SET);
  m_buttons[ROW_RAISE] = MakeTextButton(this, kRaiseSet, set);
  m_buttons[ROW_LOWER] = MakeTextButton(this, kLowerSet, set);
  // Taken while the button is still unlit, and before KnobsOff(), which paints both buttons with
  // it.
  m_normalFace = m_buttons[ROW_RAISE]->FaceColor();
  valvedlg::FillControls(*this, m_writing);
  // No row is open and the knob does not exist yet, so this just makes both edits read-only.
  KnobsOff();
  ReadOffsets();
  m_knob = MakeHiddenKnob(this, m_knobWindow);
  m_writing = false;
  return TRUE;
}

void CSlopeValveOffsetsDlg::KnobsOff()
{
  const int was = m_row;
  m_row = ROW_NONE;
  // A value the knob dialled since the last send reaches the controller as the row is left.
  if (was != ROW_NONE) {
    const int shown = m_edits[static_cast<size_t>(was)].m_value;
    // With 120 last sent and 123 in the edit, 123 goes out; had 123 been sent already, nothing
    // would. The kEmpty test comes first because the cast to WORD would hide that marker.
    if (shown != kEmpty && static_cast<WORD>(shown) != m_lastSent[static_cast<size_t>(was)])
      Send(was, static_cast<WORD>(shown));
  }
  for (size_t i = 0; i < m_edits.size(); ++i) {
    Highlight(m_buttons[i], false, m_normalFace);
    m_edits[i].SetReadOnly(TRUE);
  }
  if (m_knob && ::IsWindow(m_knobWindow))
    m_knob->Hide();
}

void CSlopeValveOffsetsDlg::Toggle(int row)
{
  if (m_row == row) {
    KnobsOff();
    m_valves->StopCalibration();
    return;
  }
  // Closes the other row first, sending its pending value while the edit still belongs to it; it
  // also hides the knob, so the knob is placed afterwards.
  KnobsOff();
  m_row = row;
  const UINT editId = row == ROW_RAISE ? kRaiseEdit : kLowerEdit;
  CIntegerEdit& edit = m_edits[static_cast<size_t>(row)];
  ShowKnobBeside(m_knob, m_knobWindow, GetDlgItem(static_cast<int>(editId)));
  Highlight(m_buttons[static_cast<size_t>(row)], true, m_normalFace);
  if (edit.m_value == kEmpty) {
    const WORD value = Present(row);
    if (value != kNoValue) {
      Show(edit, value, m_writing);
      // Noted as sent because it came from the controller; otherwise leaving the row would send it
      // straight back.
      m_lastSent[static_cast<size_t>(row)] = value;
    }
  }
  if (row == ROW_RAISE)
    m_valves->StartCalibrationRaise(Location(row));
  else
    m_valves->StartCalibrationLower(Location(row));
  edit.SetReadOnly(FALSE);
}

void CSlopeValveOffsetsDlg::OnChange(int row)
{
  if (m_writing || !m_valves)
    return;
  if (const std::optional<int> value = ReadTyped(m_edits[static_cast<size_t>(row)], 0, kMax, m_writing))
    Send(row, static_cast<WORD>(*value));
}

LRESULT CSlopeValveOffsetsDlg::OnKnob(WPARAM wParam, LPARAM)
{
  if (!wParam)
    return 0;
  // Called before the row is checked, so m_steps sees the knob's counts even while no row is open.
  const std::optional<int> delta = m_steps.Step(*reinterpret_cast<const int*>(wParam));
  if (!delta)
    return 0;
  if (m_row != ROW_NONE) {
    const std::optional<int> value = Dial(m_edits[static_cast<size_t>(m_row)], *delta, 0, kMax, m_writing);
    if (value && m_pace.Due())
      Send(m_row, static_cast<WORD>(*value));
  }
  // Marked for each step, sent or not, so the wait runs from the latest step and not from the
  // latest send. What is held back during a quick turn goes out in KnobsOff().
  m_pace.Mark();
  return 0;
}

void CSlopeValveOffsetsDlg::OnTitle()
{
  if (!m_further)
    return;
  KnobsOff();
  if (m_further->DoModal() == IDOK) {
    // ReadOffsets() overwrites m_onEntry, hence the copy.
    const std::array<WORD, 2> entry = m_onEntry;
    ReadOffsets();
    // What was found on entry stays what Cancel takes back.
    m_onEntry = entry;
  }
}

void CSlopeValveOffsetsDlg::OnOK()
{
  // The offsets were sent while editing, so OK has just the open row's last value to send before
  // the calibration stops.
  if (m_row != ROW_NONE) {
    KnobsOff();
    m_valves->StopCalibration();
  }
  VU21GenericDlg::OnOK();
}

void CSlopeValveOffsetsDlg::OnCancel()
{
  if (m_row != ROW_NONE) {
    KnobsOff();
    m_valves->StopCalibration();
  }
  // Read after KnobsOff(), so a value just dialled counts as a change. If nothing was read on
  // entry and there is still no connection, both sides hold kNoValue and no question is asked.
  std::array<WORD, 2> present{kNoValue, kNoValue};
  if (m_valves->CommsIsConnected())
    present = {Present(ROW_RAISE), Present(ROW_LOWER)};
  if (present != m_onEntry) {
    // Yes keeps the present values, any other answer restores. With 100 and 50 on entry and 120
    // and 50 now, No sends 100 and 50: both rows are written, changed or not.
    const bool keep = V21MessageBox(L"", Text(IDS_SAVE_CHANGES), MB_YESNO | MB_ICONQUESTION, this) == IDYES;
    for (int row : {ROW_RAISE, ROW_LOWER}) {
      const WORD value = keep ? present[static_cast<size_t>(row)] : m_onEntry[static_cast<size_t>(row)];
      if (value != kNoValue)
        Send(row, value);
    }
  }
  VU21GenericDlg::OnCancel();
}

void CSlopeValveOffsetsDlg::OnDestroy()
{
  // The destructor makes the same two calls, which covers a dialog whose window was never created.
  sensordlg::EndKnob(m_knobWindow, m_knob);
  sensordlg::DeleteButtons(m_buttons);
  VU21GenericDlg::OnDestroy();
}
