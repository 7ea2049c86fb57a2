/*
 * Tunes a raise and a lower offset for each of two valves while the controller runs a calibration.
 * A Set button opens one row through ToggleMode, which starts the run; typed and dialled numbers
 * go to the controller at once through Send. OK and Cancel therefore work on the controller's
 * present offsets, with m_onEntry as the state Cancel can restore. m_valves must be set before the
 * dialog opens, and EndMode has to come before another dialog is opened, so that an open row's run
 * is stopped first.
 */
#include "dovrel/dialogs/ValveOffsetsDlg.h"

#include "dovrel/dialogs/AsphaltPaverValveDlg.h"
#include "dovrel/dialogs/KomatsuBoostDlg.h"
#include "dovrel/dialogs/ValveStrings.h"
#include "dovrel/implement/Kordel.h"
#include "dovrel/implement/KnobEmuButtonDlg.h"
#include "pemrin/V21MessageBox.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"

using namespace sensordlg;
using namespace valvedlg;

// A mode number is an index into this table and into m_edits, m_onEntry and the first four
// buttons. Valve and direction pick the controller calls, so a row moved here without its mode
// would tune the wrong output.
const std::array<CValveOffsetsDlg::Row, 4> CValveOffsetsDlg::kRows{{
    {kRaiseFirst, kRaiseFirstSet, VALVE_LEFT, true},
    {kRaiseSecond, kRaiseSecondSet, VALVE_RIGHT, true},
    {kLowerFirst, kLowerFirstSet, VALVE_LEFT, false},
    {kLowerSecond, kLowerSecondSet, VALVE_RIGHT, false},
}};

BEGIN_MESSAGE_MAP(CValveOffsetsDlg, VU21GenericDlg)
ON_WM_DESTROY()
ON_BN_CLICKED(CValveOffsetsDlg::kOk, &CValveOffsetsDlg::OnOK)
ON_BN_CLICKED(CValveOffsetsDlg::kCancel, &CValveOffsetsDlg::OnCancel)
ON_BN_CLICKED(CValveOffsetsDlg::kRaiseFirstSet, &CValveOffsetsDlg::OnRaiseFirstSet)
ON_BN_CLICKED(CValveOffsetsDlg::kRaiseSecondSet, &CValveOffsetsDlg::OnRaiseSecondSet)
ON_BN_CLICKED(CValveOffsetsDlg::kLowerFirstSet, &CValveOffsetsDlg::OnLowerFirstSet)
ON_BN_CLICKED(CValveOffsetsDlg::kLowerSecondSet, &CValveOffsetsDlg::OnLowerSecondSet)
ON_EN_CHANGE(CValveOffsetsDlg::kRaiseFirst, &CValveOffsetsDlg::OnChangeRaiseFirst)
ON_EN_CHANGE(CValveOffsetsDlg::kRaiseSecond, &CValveOffsetsDlg::OnChangeRaiseSecond)
ON_EN_CHANGE(CValveOffsetsDlg::kLowerFirst, &CValveOffsetsDlg::OnChangeLowerFirst)
ON_EN_CHANGE(CValveOffsetsDlg::kLowerSecond, &CValveOffsetsDlg::OnChangeLowerSecond)
ON_BN_CLICKED(CValveOffsetsDlg::kExtra, &CValveOffsetsDlg::OnExtra)
ON_BN_CLICKED(CValveOffsetsDlg::kTitle, &CValveOffsetsDlg::OnTitle)
ON_MESSAGE(CKnobEmuButtonDlg::kKnobMessage, &CValveOffsetsDlg::OnKnob)
END_MESSAGE_MAP()

CValveOffsetsDlg::CValveOffsetsDlg(bool elevationSlopeLabels, bool averaging, bool showFirst, bool showSecond,
                                   CWnd* parent, UINT centreControlId)
    : VU21GenericDlg(IDD, parent, centreControlId), m_labels(elevationSlopeLabels), m_averaging(averaging),
      m_showFirst(showFirst), m_showSecond(showSecond)
{
  for (CIntegerEdit& edit : m_edits) {
    edit.m_value = kEmpty;
    edit.SetIntegersOnly(true);
    edit.SetPositiveOnly(true);
  }
}

CValveOffsetsDlg::~CValveOffsetsDlg()
{
  sensordlg::EndKnob(m_knobWindow, m_knob);
  sensordlg::DeleteButtons(m_buttons);
}

void CValveOffsetsDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  for (size_t i = 0; i < kRows.size(); ++i)
    DDX_IntegerControl(pDX, static_cast<int>(kRows[i].edit), m_edits[i]);
}

// Judges by the painted face, not by m_mode; a button that does not exist counts as not
// highlighted.
bool CValveOffsetsDlg::Highlighted(UINT id) const
{
  const VU21BitmapButton* button = Button(id);
  return button && button->FaceColor() == kHighlightFace;
}

WORD CValveOffsetsDlg::Present(int mode)
{
  const Row& row = kRows[static_cast<size_t>(mode)];
  return row.raise ? m_valves->RaiseElevationValveOffset(row.valve) : m_valves->LowerElevationValveOffset(row.valve);
}

void CValveOffsetsDlg::Send(int mode, WORD value)
{
  const Row& row = kRows[static_cast<size_t>(mode)];
  if (row.raise)
    m_valves->SetRaiseElevationValveOffset(row.valve, value);
  else
    m_valves->SetLowerElevationValveOffset(row.valve, value);
}

void CValveOffsetsDlg::ReadOffsets()
{
  for (int mode = RAISE_FIRST; mode < MODE_NONE; ++mode)
    Show(m_edits[static_cast<size_t>(mode)], Present(mode), m_writing);
  ShowControl(*this, m_buttons, kExtra, m_valves->ShowBoost() || m_averaging);
}

BOOL CValveOffsetsDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  if (!m_valves) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  SetOKCancelButtons(kOk, kCancel);
  CString title = Text(IDS_VALVE_OFFSETS);
  SetTitle(kTitle, title);
  // A touch on the caption opens the advanced dialog.
  if (CWnd* caption = m_titleButton ? static_cast<CWnd*>(m_titleButton) : GetDlgItem(kTitle))
    caption->EnableWindow(TRUE);
  const CString set = Text(IDS_SET);
  for (size_t i = 0; i < kRows.size(); ++i)
    m_buttons[i] = MakeTextButton(this, kRows[i].set, set);
  m_buttons[4] = MakeTextButton(this, kExtra, Text(m_averaging ? IDS_AVERAGING : IDS_BOOST_SETTINGS));
  m_normalFace = m_buttons[0]->FaceColor();
  valvedlg::FillControls(*this, m_writing);
  AllModesOff();
  if (m_labels) {
    SetDlgItemText(kRaiseFirstLabel, Text(IDS_RAISE_ELEVATION));
    SetDlgItemText(kLowerFirstLabel, Text(IDS_LOWER_ELEVATION));
    SetDlgItemText(kRaiseSecondLabel, Text(IDS_RAISE_SLOPE));
    SetDlgItemText(kLowerSecondLabel, Text(IDS_LOWER_SLOPE));
  }
  // Hiding is for display only: hidden rows are still read, compared and restored with the others.
  for (UINT id : {kRaiseFirstLabel, kLowerFirstLabel, kRaiseFirst, kLowerFirst, kRaiseFirstSet, kLowerFirstSet})
    ShowControl(*this, m_buttons, id, m_showFirst);
  for (UINT id :
       {kRaiseSecondLabel, kLowerSecondLabel, kRaiseSecond, kLowerSecond, kRaiseSecondSet, kLowerSecondSet})
    ShowControl(*this, m_buttons, id, m_showSecond);
  ReadOffsets();
  for (int mode = RAISE_FIRST; mode < MODE_NONE; ++mode) {
    const int shown = m_edits[static_cast<size_t>(mode)].m_value;
    // An empty edit is stored as kNoValue, the form in which Present reports a missing offset, so
    // OnCancel can compare the two directly.
    m_onEntry[static_cast<size_t>(mode)] = shown == kEmpty ? kNoValue : static_cast<WORD>(shown);
  }
  m_knob = MakeHiddenKnob(this, m_knobWindow);
  m_writing = false;
  return TRUE;
}

// Leaves the controller's run alone; stopping it is up to the caller, which lets ToggleMode change
// rows without a stop.
void CValveOffsetsDlg::AllModesOff()
{
  m_mode = MODE_NONE;
  for (size_t i = 0; i < kRows.size(); ++i) {
    Highlight(m_buttons[i], false, m_normalFace);
    m_edits[i].SetReadOnly(TRUE);
  }
  if (m_knob && ::IsWindow(m_knobWindow))
    m_knob->Hide();
  m_steps.Reset();
}

// Does nothing when no row is open, even with stop set, so a caller that must stop the run in any
// case has to do it itself, as OnCancel does.
void CValveOffsetsDlg::EndMode(bool stop)
{
  if (m_mode == MODE_NONE)
    return;
  const size_t active = static_cast<size_t>(m_mode);
  AllModesOff();
  if (stop)
    m_valves->StopCalibration();
  sensordlg::Redisplay(m_edits[active], m_writing);
}

void CValveOffsetsDlg::ToggleMode(int mode)
{
  if (m_mode == mode) {
    EndMode(true);
    return;
  }
  // Another row's run is replaced by this one without being stopped first.
  AllModesOff();
  m_mode = mode;
  const Row& row = kRows[static_cast<size_t>(mode)];
  CIntegerEdit& edit = m_edits[static_cast<size_t>(mode)];
  ShowKnobBeside(m_knob, m_knobWindow, GetDlgItem(static_cast<int>(row.edit)));
  Highlight(m_buttons[static_cast<size_t>(mode)], true, m_normalFace);
  // Dial ignores an empty edit, so without this the knob could not move a row that opened empty.
  // If the controller still has no offset, a number must be typed first.
  if (edit.m_value == kEmpty) {
    const WORD value = Present(mode);
    if (value != kNoValue)
      Show(edit, value, m_writing);
  }
  if (row.raise)
    m_valves->StartCalibrationRaise(row.valve);
  else
    m_valves->StartCalibrationLower(row.valve);
  edit.SetReadOnly(FALSE);
}

// m_writing keeps out texts the dialog wrote itself. A number above kMax is cut to kMax in the
// edit before it is sent; empty text sends nothing.
void CValveOffsetsDlg::OnChange(int mode)
{
  if (m_writing || !m_valves)
    return;
  if (const std::optional<int> value = ReadTyped(m_edits[static_cast<size_t>(mode)], 0, kMax, m_writing))
    Send(mode, static_cast<WORD>(*value));
}

LRESULT CValveOffsetsDlg::OnKnob(WPARAM wParam, LPARAM)
{
  if (!wParam)
    return 0;
  // Counts are used up even with no row open. After a reset a count of 10 is the reference, and 13
  // then moves the value by 3; at 0 a step down stays at 0 and is sent as 0.
  const std::optional<int> delta = m_steps.Step(*reinterpret_cast<const int*>(wParam));
  if (!delta)
    return 0;
  if (m_mode != MODE_NONE) {
    // Every step reaches the controller: the dialled value is sent as the typed one is.
    if (const std::optional<int> value = Dial(m_edits[static_cast<size_t>(m_mode)], *delta, 0, kMax, m_writing))
      Send(m_mode, static_cast<WORD>(*value));
  }
  m_pace.Mark();
  return 0;
}

// Reads each offset from the controller and sends it back unchanged; kNoValue is skipped, since
// Send would hand it over as an offset of 65535.
void CValveOffsetsDlg::WritePresentBack()
{
  for (int mode = RAISE_FIRST; mode < MODE_NONE; ++mode) {
    const WORD value = Present(mode);
    if (value != kNoValue)
      Send(mode, value);
  }
}

void CValveOffsetsDlg::OnOK()
{
  WritePresentBack();
  EndMode(true);
  VU21GenericDlg::OnOK();
}

void CValveOffsetsDlg::OnCancel()
{
  std::array<WORD, 4> present{};
  bool changed = false;
  // Compares with the controller, not the edits, so a change counts whether it was typed, dialled
  // or made elsewhere.
  for (int mode = RAISE_FIRST; mode < MODE_NONE; ++mode) {
    present[static_cast<size_t>(mode)] = Present(mode);
    changed = changed || present[static_cast<size_t>(mode)] != m_onEntry[static_cast<size_t>(mode)];
  }
  if (changed) {
    if (V21MessageBox(L"", Text(IDS_SAVE_CHANGES), MB_YESNO | MB_ICONQUESTION, this) == IDYES) {
      WritePresentBack();
    } else {
      // With 120 on entry and 135 now, 120 is sent; an equal offset, or one that was missing on
      // entry, is left alone.
      for (size_t i = 0; i < present.size(); ++i)
        if (m_onEntry[i] != kNoValue && present[i] != m_onEntry[i])
          Send(static_cast<int>(i), m_onEntry[i]);
    }
  }
  // Sent even when no row is open, which EndMode would skip; EndMode then gets false so that the
  // stop is not sent twice.
  m_valves->StopCalibration();
  EndMode(false);
  VU21GenericDlg::OnCancel();
}

void CValveOffsetsDlg::OnExtra()
{
  // Only the control box has averaging and boost dialogs.
  auto* box = dynamic_cast<CKordel*>(m_valves);
  if (!box)
    return;
  EndMode(true);
  if (m_averaging) {
    CAsphaltPaverValveDlg averaging(box, this);
    averaging.DoModal();
  } else {
    CKomatsuBoostDlg boost(box, m_valves->AllBoost(), this);
    boost.DoModal();
  }
  // EndMode returns early when no row was open and leaves the old knob count in place, so the
  // reference is dropped here too.
  m_steps.Reset();
}

void CValveOffsetsDlg::OnTitle()
{
  if (!m_advanced)
    return;
  EndMode(true);
  m_advanced->DoModal();
  // Fills the edits again in case the advanced dialog changed the offsets. m_onEntry stays as it
  // was, so Cancel can still go back to the state before that dialog.
  ReadOffsets();
}

void CValveOffsetsDlg::OnDestroy()
{
  // The destructor makes the same two calls again, so both helpers must accept a knob and buttons
  // already released.
  sensordlg::EndKnob(m_knobWindow, m_knob);
  sensordlg::DeleteButtons(m_buttons);
  VU21GenericDlg::OnDestroy();
}
