/*
 * Edits two averages, each held by the driver and shown in its own edit, with at most one side
 * active for the knob. Typing goes through OnChange and knob turns through OnKnob, and both end in
 * Send, which also records the value in m_lastSent. A dialled value may be held back by the
 * pacing, so Toggle, OnOK and OnCancel first call SendShown to deliver it. m_onEntry keeps the
 * averages read at opening, which OnCancel compares and can restore. m_writing separates the
 * dialog's own text updates from typing.
 */
#include "dovrel/dialogs/AsphaltPaverValveDlg.h"

#include "dovrel/dialogs/KordelDialogParts.h"
#include "dovrel/implement/KnobEmuButtonDlg.h"
#include "dovrel/kordel/Kordel.h"
#include "pemrin/V21MessageBox.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"

using namespace sensordlg;
using namespace valvedlg;

namespace {

// Both tables are indexed by Side, so the left entry must stay at 0 and the right one at 1.
constexpr UINT kEdits[2] = {CAsphaltPaverValveDlg::kLeft, CAsphaltPaverValveDlg::kRight};
constexpr UINT kSets[2] = {CAsphaltPaverValveDlg::kLeftSet, CAsphaltPaverValveDlg::kRightSet};

} // namespace

BEGIN_MESSAGE_MAP(CAsphaltPaverValveDlg, VU21GenericDlg)
ON_WM_DESTROY()
ON_BN_CLICKED(CAsphaltPaverValveDlg::kOk, &CAsphaltPaverValveDlg::OnOK)
ON_BN_CLICKED(CAsphaltPaverValveDlg::kCancel, &CAsphaltPaverValveDlg::OnCancel)
ON_BN_CLICKED(CAsphaltPaverValveDlg::kLeftSet, &CAsphaltPaverValveDlg::OnLeftSet)
ON_BN_CLICKED(CAsphaltPaverValveDlg::kRightSet, &CAsphaltPaverValveDlg::OnRightSet)
ON_BN_CLICKED(CAsphaltPaverValveDlg::kEnable, &CAsphaltPaverValveDlg::OnEnableAveraging)
ON_EN_CHANGE(CAsphaltPaverValveDlg::kLeft, &CAsphaltPaverValveDlg::OnChangeLeft)
ON_EN_CHANGE(CAsphaltPaverValveDlg::kRight, &CAsphaltPaverValveDlg::OnChangeRight)
ON_MESSAGE(CKnobEmuButtonDlg::kKnobMessage, &CAsphaltPaverValveDlg::OnKnob)
END_MESSAGE_MAP()

CAsphaltPaverValveDlg::CAsphaltPaverValveDlg(CKordel* driver, CWnd* parent, UINT centreControlId)
    : VU21GenericDlg(IDD, parent, centreControlId), m_driver(driver)
{
  for (CIntegerEdit& edit : m_edits) {
    edit.m_value = kEmpty;
    edit.SetIntegersOnly(true);
    edit.SetPositiveOnly(true);
  }
}

CAsphaltPaverValveDlg::~CAsphaltPaverValveDlg()
{
  // Harmless after OnDestroy, since both helpers null what they release.
  sensordlg::EndKnob(m_knobWindow, m_knob);
  sensordlg::DeleteButtons(m_buttons);
}

void CAsphaltPaverValveDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  for (size_t i = 0; i < m_edits.size(); ++i)
    DDX_IntegerControl(pDX, static_cast<int>(kEdits[i]), m_edits[i]);
  DDX_V21CheckBoxControl(pDX, kEnable, m_enable);
}

bool CAsphaltPaverValveDlg::Highlighted(UINT id) const
{
  // The mode is read from the button's colour, so the answer is false when no button was made over
  // the control.
  const VU21BitmapButton* button = Button(id);
  return button && button->FaceColor() == kordeldlg::kSetFace;
}

WORD CAsphaltPaverValveDlg::Current(int side, bool query)
{
  return side == LEFT ? m_driver->LeftAverage(query) : m_driver->RightAverage(query);
}

void CAsphaltPaverValveDlg::Send(int side, WORD value)
{
  if (side == LEFT)
    m_driver->SetLeftAverage(value);
  else
    m_driver->SetRightAverage(value);
  // SendShown compares against this record, so a send that bypassed this method would make it
  // repeat or miss a value.
  m_lastSent[static_cast<size_t>(side)] = value;
}

void CAsphaltPaverValveDlg::SendShown(int side)
{
  // SIDE_NONE is 2, one past the end of the two-element arrays, so it must be turned away before
  // indexing.
  if (side == SIDE_NONE)
    return;
  const int shown = m_edits[static_cast<size_t>(side)].m_value;
  // If 40 was sent and a quick turn then showed 42, the record still holds 40 and 42 goes out now.
  // When both are 42, nothing is sent.
  if (shown != kEmpty && static_cast<WORD>(shown) != m_lastSent[static_cast<size_t>(side)])
    Send(side, static_cast<WORD>(shown));
}

BOOL CAsphaltPaverValveDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  if (!m_driver) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  SetOKCancelButtons(kOk, kCancel);
  CString title = Text(IDS_AVERAGING);
  SetTitle(kTitle, title);
  SetDlgItemText(kLeftLabel, Text(IDS_LEFT_AVERAGE));
  SetDlgItemText(kRightLabel, Text(IDS_RIGHT_AVERAGE));
  SetDlgItemText(kEnable, Text(IDS_ENABLE_AVERAGING));
  const CString set = Text(IDS_SET);
  for (size_t i = 0; i < m_buttons.size(); ++i)
    m_buttons[i] = MakeTextButton(this, kSets[i], set);
  // Taken before any button is highlighted, since Toggle uses this colour to switch a highlight
  // off.
  m_normalFace = m_buttons[0]->FaceColor();
  FillControls(*this, m_writing);
  for (CIntegerEdit& edit : m_edits)
    edit.SetReadOnly(TRUE);
  // The control box keeps averaging on: its switch is not offered.
  if (CWnd* box = GetDlgItem(kEnable))
    box->ShowWindow(SW_HIDE);
  for (int side = LEFT; side < SIDE_NONE; ++side) {
    const WORD value = Current(side, true);
    m_onEntry[static_cast<size_t>(side)] = value;
    // Recording the entry value as already sent keeps SendShown from resending a side nobody has
    // touched.
    m_lastSent[static_cast<size_t>(side)] = value;
    Show(m_edits[static_cast<size_t>(side)], value, m_writing);
  }
  m_side = SIDE_NONE;
  m_changed = false;
  m_steps.Reset();
  m_knob = MakeHiddenKnob(this, m_knobWindow);
  // From here on edit changes count as typing; filling the controls above must not send anything.
  m_writing = false;
  return TRUE;
}

void CAsphaltPaverValveDlg::Toggle(int side)
{
  // The value dialled on the side being left reaches the box now at the latest.
  SendShown(m_side);
  // Pressing the active side's button ends its mode, while pressing the other moves the mode over.
  // With LEFT active, pressing Right gives m_side 1, and pressing Right again gives 2 (SIDE_NONE)
  // and hides the knob.
  const bool starting = m_side != side;
  m_side = starting ? side : SIDE_NONE;
  const size_t other = static_cast<size_t>(side == LEFT ? RIGHT : LEFT);
  CIntegerEdit& edit = m_edits[static_cast<size_t>(side)];
  if (starting) {
    if (m_knob && ::IsWindow(m_knobWindow))
      m_knob->Show(this);
    sensordlg::Highlight(m_buttons[static_cast<size_t>(side)], true, m_normalFace, kordeldlg::kSetFace);
    sensordlg::Highlight(m_buttons[other], false, m_normalFace, kordeldlg::kSetFace);
    // An edit still empty gets the driver's value, so that the knob has a number to start from;
    // the no-value marker is not shown.
    if (edit.m_value == kEmpty) {
      const WORD value = Current(side, false);
      if (value != kNoValue)
        Show(edit, value, m_writing);
    }
  } else {
    if (m_knob && ::IsWindow(m_knobWindow))
      m_knob->Hide();
    sensordlg::Highlight(m_buttons[static_cast<size_t>(side)], false, m_normalFace, kordeldlg::kSetFace);
  }
  edit.SetReadOnly(starting ? FALSE : TRUE);
  m_edits[other].SetReadOnly(TRUE);
  m_steps.Reset();
  FillControls(*this, m_writing);
}

void CAsphaltPaverValveDlg::OnChange(int side)
{
  if (m_writing || !m_driver)
    return;
  // Text that yields no value sends nothing and leaves m_changed as it was.
  if (const std::optional<int> value = ReadTyped(m_edits[static_cast<size_t>(side)], kLow, kHigh, m_writing)) {
    Send(side, static_cast<WORD>(*value));
    m_changed = true;
  }
}

LRESULT CAsphaltPaverValveDlg::OnKnob(WPARAM wParam, LPARAM)
{
  if (!wParam)
    return 0;
  // The message carries a pointer to the knob's count, not a step. The count is passed on before
  // the side is tested, so it is taken in even when no side is active.
  const std::optional<int> delta = m_steps.Step(*reinterpret_cast<const int*>(wParam));
  if (!delta || m_side == SIDE_NONE)
    return 0;
  const std::optional<int> value = Dial(m_edits[static_cast<size_t>(m_side)], *delta, kLow, kHigh, m_writing);
  // Dial has already updated the edit, so when the send is not due the screen is ahead of the
  // driver until a later send or SendShown.
  if (value && m_pace.Due())
    Send(m_side, static_cast<WORD>(*value));
  // Runs for skipped sends as well as for completed ones.
  m_pace.Mark();
  return 0;
}

void CAsphaltPaverValveDlg::WriteCurrentBack()
{
  for (int side = LEFT; side < SIDE_NONE; ++side) {
    const WORD value = Current(side, false);
    if (value != kNoValue)
      Send(side, value);
  }
}

void CAsphaltPaverValveDlg::OnOK()
{
  // Must come before WriteCurrentBack, which reads the driver and would otherwise write back the
  // value from before the last knob steps.
  SendShown(m_side);
  WriteCurrentBack();
  VU21GenericDlg::OnOK();
}

void CAsphaltPaverValveDlg::OnCancel()
{
  // Delivers a held-back knob value first, so that the comparison covers what the operator sees.
  SendShown(m_side);
  const bool same = Current(LEFT, true) == m_onEntry[LEFT] && Current(RIGHT, true) == m_onEntry[RIGHT];
  if (!same) {
    // With 20 and 30 on entry and the left side now 25, the question appears: Yes writes 25 and 30
    // back, No sends 20 and 30. The dialog closes as cancelled after either answer.
    if (V21MessageBox(Text(IDS_CAPTION), Text(IDS_SAVE_CHANGES), MB_YESNO | MB_ICONQUESTION, this) == IDYES) {
      WriteCurrentBack();
    } else {
      for (int side = LEFT; side < SIDE_NONE; ++side)
        if (m_onEntry[static_cast<size_t>(side)] != kNoValue)
          Send(side, m_onEntry[static_cast<size_t>(side)]);
      m_changed = false;
    }
  }
  VU21GenericDlg::OnCancel();
}

void CAsphaltPaverValveDlg::OnDestroy()
{
  sensordlg::EndKnob(m_knobWindow, m_knob);
  sensordlg::DeleteButtons(m_buttons);
  VU21GenericDlg::OnDestroy();
}
