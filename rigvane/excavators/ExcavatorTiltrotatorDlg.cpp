/*
 * Adjusts a tiltrotator's working window, dead bands, gains and heading mode while the control is
 * running: changes go to the control interface with the dialog still open, and Cancel has to put
 * the opening values back. `m_opening` holds what the interface gave at the start and `m_current`
 * what the dialog holds now; the edits are only a display of `m_current`. One row at a time is
 * selected with its Set button, and only that row takes typing or knob turns. `m_writing` is up
 * while the dialog itself fills or reads the edits, so that the change notifications this raises
 * are not taken for typing.
 */
#include "rigvane/excavators/ExcavatorTiltrotatorDlg.h"

#include "dovrel/dialogs/DialogParts.h"
#include "dovrel/implement/KnobEmuButtonDlg.h"
#include "dovrel/implement/TiltrotatorControlInterface.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/V21MessageBox.h"
#include "platform/base/WinTime.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/MessageMap.h"

#include <algorithm>
#include <cmath>

namespace excavatortiltrotator {

constexpr UINT kTitleText = 16931;     // "Tilt-Rotator Control"
constexpr UINT kFirstModeText = 16932; // the five heading-mode items, in the combo's order
constexpr UINT kSaveChanges = 14786;   // "Save Changes ?"
constexpr UINT kSetText = 14787;       // "Set"

// A gain as the dialog holds it: × 100, truncated.
int Hundredths(double gain)
{
  // NaN, an infinity or a product outside `int` becomes the empty value, because casting such a
  // number to `int` is undefined. The row then counts as empty and is not written back.
  const double scaled = gain * 100.0;
  if (!std::isfinite(scaled) || std::fabs(scaled) >= static_cast<double>(INT_MAX))
    return CExcavatorTiltrotatorControlDlg::kNoInteger;
  // A stored gain such as 0.29 is 28.999... × 100: the cut is made a hair beyond it, so that a
  // gain written from the dialog reads back as the same whole number.
  return static_cast<int>(std::trunc(scaled + std::copysign(1e-7, scaled)));
}

// Gain rows are held as whole hundredths with `kNoInteger` for empty; the other rows are doubles
// with `kNoReal`. This decides which empty mark and which limits apply.
bool IsGain(int row)
{
  return row == CExcavatorTiltrotatorControlDlg::kTiltGain ||
         row == CExcavatorTiltrotatorControlDlg::kRotationGain;
}

} // namespace excavatortiltrotator

using namespace excavatortiltrotator;
using Dlg = CExcavatorTiltrotatorControlDlg;

BEGIN_MESSAGE_MAP(CExcavatorTiltrotatorControlDlg, VU21GenericDlg)
ON_BN_CLICKED(CExcavatorTiltrotatorControlDlg::kOk, &CExcavatorTiltrotatorControlDlg::OnOK)
ON_BN_CLICKED(CExcavatorTiltrotatorControlDlg::kCancel, &CExcavatorTiltrotatorControlDlg::OnCancel)
ON_BN_CLICKED(CExcavatorTiltrotatorControlDlg::kSetButtons[0], &CExcavatorTiltrotatorControlDlg::OnSet0)
ON_BN_CLICKED(CExcavatorTiltrotatorControlDlg::kSetButtons[1], &CExcavatorTiltrotatorControlDlg::OnSet1)
ON_BN_CLICKED(CExcavatorTiltrotatorControlDlg::kSetButtons[2], &CExcavatorTiltrotatorControlDlg::OnSet2)
ON_BN_CLICKED(CExcavatorTiltrotatorControlDlg::kSetButtons[3], &CExcavatorTiltrotatorControlDlg::OnSet3)
ON_BN_CLICKED(CExcavatorTiltrotatorControlDlg::kSetButtons[4], &CExcavatorTiltrotatorControlDlg::OnSet4)
ON_EN_CHANGE(CExcavatorTiltrotatorControlDlg::kEdits[0], &CExcavatorTiltrotatorControlDlg::OnChange0)
ON_EN_CHANGE(CExcavatorTiltrotatorControlDlg::kEdits[1], &CExcavatorTiltrotatorControlDlg::OnChange1)
ON_EN_CHANGE(CExcavatorTiltrotatorControlDlg::kEdits[2], &CExcavatorTiltrotatorControlDlg::OnChange2)
ON_EN_CHANGE(CExcavatorTiltrotatorControlDlg::kEdits[3], &CExcavatorTiltrotatorControlDlg::OnChange3)
ON_EN_CHANGE(CExcavatorTiltrotatorControlDlg::kEdits[4], &CExcavatorTiltrotatorControlDlg::OnChange4)
ON_CBN_SELCHANGE(CExcavatorTiltrotatorControlDlg::kHeadingMode,
                 &CExcavatorTiltrotatorControlDlg::OnHeadingModeChanged)
ON_MESSAGE(CKnobEmuButtonDlg::kKnobMessage, &CExcavatorTiltrotatorControlDlg::OnKnob)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CExcavatorTiltrotatorControlDlg::CExcavatorTiltrotatorControlDlg(CWnd* parent)
    : VU21GenericDlg(IDD, parent), m_clock([] { return static_cast<std::uint64_t>(GetTickCount64()); })
{
}

CExcavatorTiltrotatorControlDlg::~CExcavatorTiltrotatorControlDlg()
{
  sensordlg::DeleteButtons(m_setButtons);
}

// Used both for the opening values and for the check in `OnCancel`, so the two sides of that
// comparison have gone through the same conversion of the gains: 0.29 is 29 in both.
Dlg::Values CExcavatorTiltrotatorControlDlg::ReadInterface() const
{
  Values v;
  if (!m_control)
    return v;
  v.window = m_control->CutfillWorkingWindow();
  v.tiltDeadBand = m_control->TiltDeadBand();
  v.rotationDeadBand = m_control->RotationDeadBand();
  v.tiltGain = Hundredths(m_control->TiltGain());
  v.rotationGain = Hundredths(m_control->RotationGain());
  v.headingMode = static_cast<int>(m_control->HeadingMode());
  return v;
}

// A gain is returned as a double, which holds an `int` exactly, so `Empty` can compare it with
// `kNoInteger`. A row outside the five gives `kNoReal` and so counts as empty.
double CExcavatorTiltrotatorControlDlg::Value(int row) const
{
  switch (row) {
  case kWindow:
    return m_current.window;
  case kTiltDeadBand:
    return m_current.tiltDeadBand;
  case kTiltGain:
    return m_current.tiltGain;
  case kRotationDeadBand:
    return m_current.rotationDeadBand;
  case kRotationGain:
    return m_current.rotationGain;
  default:
    return kNoReal;
  }
}

bool CExcavatorTiltrotatorControlDlg::Empty(int row) const
{
  if (IsGain(row))
    return Value(row) == kNoInteger;
  return Value(row) == kNoReal;
}

void CExcavatorTiltrotatorControlDlg::DoDataExchange(CDataExchange* dx)
{
  VU21GenericDlg::DoDataExchange(dx);
  // Only showing copies from `m_current`. When reading, the values stop in the edits' members and
  // `Typed` picks the one it wants, so a read does not alter the other held values.
  if (!dx->m_bSaveAndValidate) {
    m_windowEdit.m_value = m_current.window;
    m_tiltDeadBandEdit.m_value = m_current.tiltDeadBand;
    m_rotationDeadBandEdit.m_value = m_current.rotationDeadBand;
    m_tiltGainEdit.m_value = m_current.tiltGain;
    m_rotationGainEdit.m_value = m_current.rotationGain;
  }
  DDX_VerticalDistanceControl(dx, static_cast<int>(kEdits[kWindow]), m_windowEdit);
  DDX_SignedDegreesControl(dx, static_cast<int>(kEdits[kTiltDeadBand]), m_tiltDeadBandEdit);
  DDX_IntegerControl(dx, static_cast<int>(kEdits[kTiltGain]), m_tiltGainEdit);
  DDX_SignedDegreesControl(dx, static_cast<int>(kEdits[kRotationDeadBand]), m_rotationDeadBandEdit);
  DDX_IntegerControl(dx, static_cast<int>(kEdits[kRotationGain]), m_rotationGainEdit);
  DDX_Control(dx, static_cast<int>(kHeadingMode), m_headingModeCombo);
}

BOOL CExcavatorTiltrotatorControlDlg::OnInitDialog()
{
  m_tiltGainEdit.SetIntegersOnly(true);
  m_rotationGainEdit.SetIntegersOnly(true);
  // Raised before the base class attaches and fills the edits, and lowered only after they show
  // the interface's values and are read-only.
  m_writing = true;
  VU21GenericDlg::OnInitDialog();
  CString title = sensordlg::Text(kTitleText);
  SetTitle(kTitle, title);
  SetOKCancelButtons(kOk, kCancel);
  for (int i = 0; i < kRows; ++i)
    m_setButtons[static_cast<std::size_t>(i)] =
        sensordlg::MakeTextButton(this, kSetButtons[static_cast<std::size_t>(i)], sensordlg::Text(kSetText));
  m_selected = kNone;
  // `INT_MAX` means that no knob position is known yet; `OnKnob` takes the first one as its
  // starting point.
  m_lastKnob = INT_MAX;
  m_lastKnobMs = 0;
  m_opening = ReadInterface();
  m_current = m_opening;
  CComboBox* combo = m_headingModeCombo.GetSafeHwnd() ? &m_headingModeCombo : nullptr;
  // If the interface's mode is not in `kHeadingModes`, the first item is shown, but `m_current`
  // keeps the real mode and nothing is written until the operator picks an item.
  int openingItem = 0;
  if (combo) {
    combo->ResetContent();
    for (std::size_t i = 0; i < kHeadingModes.size(); ++i) {
      combo->AddString(sensordlg::Text(kFirstModeText + static_cast<UINT>(i)));
      if (kHeadingModes[i] == m_opening.headingMode)
        openingItem = static_cast<int>(i);
    }
    combo->SetCurSel(openingItem);
  }
  UpdateData(FALSE);
  for (int i = 0; i < kRows; ++i)
    Edit(i).SetReadOnly(TRUE);
  m_writing = false;
  m_knob = sensordlg::MakeHiddenKnob(this, m_knobWindow);
  return TRUE;
}

// Rewrites all the edits, not just the given row's. It lowers `m_writing` at the end, so it must
// not be called from a stretch that still needs the flag up; `Typed` lowers it before coming here.
void CExcavatorTiltrotatorControlDlg::Refresh(int row)
{
  m_writing = true;
  UpdateData(FALSE);
  (void)row;
  m_writing = false;
}

void CExcavatorTiltrotatorControlDlg::Write(int row)
{
  // An empty row leaves the interface at its last value, so the empty marks are not sent as
  // settings.
  if (!m_control || Empty(row))
    return;
  switch (row) {
  case kWindow:
    m_control->SetCutfillWorkingWindow(m_current.window);
    break;
  case kTiltDeadBand:
    m_control->SetTiltDeadBand(m_current.tiltDeadBand);
    break;
  case kTiltGain:
    // Back from hundredths to the interface's scale: 29 is written as 0.29.
    m_control->SetTiltGain(m_current.tiltGain / 100.0);
    break;
  case kRotationDeadBand:
    m_control->SetRotationDeadBand(m_current.rotationDeadBand);
    break;
  case kRotationGain:
    m_control->SetRotationGain(m_current.rotationGain / 100.0);
    break;
  default:
    break;
  }
}

// Anything that is not one of the first four rows ends at the rotation gain, so callers must pass
// a real row and not `kNone`.
CQuantityEdit& CExcavatorTiltrotatorControlDlg::Edit(int row)
{
  switch (row) {
  case kWindow:
    return m_windowEdit;
  case kTiltDeadBand:
    return m_tiltDeadBandEdit;
  case kTiltGain:
    return m_tiltGainEdit;
  case kRotationDeadBand:
    return m_rotationDeadBandEdit;
  default:
    return m_rotationGainEdit;
  }
}

// The edits' values are not read back here: a re-read of a shown angle would round it to the
// display's whole degrees; each typed value is taken when it changes.
void CExcavatorTiltrotatorControlDlg::Select(int row)
{
  // Everything is put back to unselected first: knob hidden, buttons in their default colours,
  // edits read-only. That leaves at most one row marked below, whichever was selected before.
  if (m_knob && ::IsWindow(m_knobWindow))
    m_knob->Hide();
  for (VU21BitmapButton* button : m_setButtons)
    if (button && button->GetSafeHwnd())
      button->Update(sensordlg::Text(kSetText), sensordlg::kDefaultColour, sensordlg::kDefaultColour,
                     sensordlg::kDefaultColour, nullptr, sensordlg::kDefaultColour, TRUE);
  for (int i = 0; i < kRows; ++i)
    Edit(i).SetReadOnly(TRUE);
  // Pressing Set on the selected row again only deselects it.
  if (m_selected == row) {
    m_selected = kNone;
  } else {
    const auto i = static_cast<std::size_t>(row);
    if (CWnd* edit = GetDlgItem(static_cast<int>(kEdits[i]))) {
      CRect rect;
      edit->GetWindowRect(&rect);
      // The knob is placed from the edit's screen rectangle, 55 to the left of and 27 above its
      // top left corner.
      if (m_knob && ::IsWindow(m_knobWindow))
        m_knob->Show(rect.left - 55, rect.top - 27);
    }
    Edit(row).SetReadOnly(FALSE);
    if (VU21BitmapButton* button = m_setButtons[i]; button && button->GetSafeHwnd())
      button->Update(sensordlg::Text(kSetText), kSelectedFace, sensordlg::kDefaultColour,
                     sensordlg::kDefaultColour, nullptr, RGB(0, 0, 0), TRUE);
    m_selected = row;
  }
  // Comes after the selection has changed and shows the held values again in the edits' own
  // format.
  Refresh(row);
}

// The number in each of these handlers is the row, which also indexes `kEdits` and `kSetButtons`;
// the message map pairs them by that index.
void CExcavatorTiltrotatorControlDlg::OnSet0()
{
  Select(0);
}
void CExcavatorTiltrotatorControlDlg::OnSet1()
{
  Select(1);
}
void CExcavatorTiltrotatorControlDlg::OnSet2()
{
  Select(2);
}
void CExcavatorTiltrotatorControlDlg::OnSet3()
{
  Select(3);
}
void CExcavatorTiltrotatorControlDlg::OnSet4()
{
  Select(4);
}

void CExcavatorTiltrotatorControlDlg::Typed(int row)
{
  // Only the selected row's edit is writable: a change of another (the edits' own formatting
  // once shown) is no typing, and re-reading it would round the held value to the display.
  if (m_writing || !GetSafeHwnd() || row != m_selected)
    return;
  // Reading can make the edits format their text, and the notification from that would bring
  // control back into this method.
  m_writing = true;
  UpdateData(TRUE);
  m_writing = false;
  // Only the typed row is taken; the others keep what the dialog holds.
  switch (row) {
  case kWindow:
    m_current.window = m_windowEdit.m_value;
    break;
  case kTiltDeadBand:
    m_current.tiltDeadBand = m_tiltDeadBandEdit.m_value;
    break;
  case kTiltGain:
    m_current.tiltGain = m_tiltGainEdit.m_value;
    break;
  case kRotationDeadBand:
    m_current.rotationDeadBand = m_rotationDeadBandEdit.m_value;
    break;
  default:
    m_current.rotationGain = m_rotationGainEdit.m_value;
    break;
  }
  // The emptied value stays in `m_current` but is not written, and the knob ignores the row until
  // a number is typed again.
  if (Empty(row))
    return;
  bool clamped = false;
  if (IsGain(row)) {
    int& gain = row == kTiltGain ? m_current.tiltGain : m_current.rotationGain;
    // A gain is kept within 0 to `kMaxGain`; the window and dead bands below have only the lower
    // limit 0. A typed -5 becomes 0 in either case.
    const int kept = std::clamp(gain, 0, kMaxGain);
    clamped = kept != gain;
    gain = kept;
  } else {
    double& value = row == kWindow         ? m_current.window
                    : row == kTiltDeadBand ? m_current.tiltDeadBand
                                           : m_current.rotationDeadBand;
    if (value < 0.0) {
      value = 0.0;
      clamped = true;
    }
  }
  // The text is rewritten only when the value was changed here, so ordinary typing is not
  // reformatted under the caret.
  if (clamped)
    Refresh(row);
  // Runs for each change of the text: typing 25 as a gain writes 0.02 and then 0.25.
  Write(row);
}

void CExcavatorTiltrotatorControlDlg::OnChange0()
{
  Typed(0);
}
void CExcavatorTiltrotatorControlDlg::OnChange1()
{
  Typed(1);
}
void CExcavatorTiltrotatorControlDlg::OnChange2()
{
  Typed(2);
}
void CExcavatorTiltrotatorControlDlg::OnChange3()
{
  Typed(3);
}
void CExcavatorTiltrotatorControlDlg::OnChange4()
{
  Typed(4);
}

void CExcavatorTiltrotatorControlDlg::OnHeadingModeChanged()
{
  if (!m_headingModeCombo.GetSafeHwnd())
    return;
  const int item = m_headingModeCombo.GetCurSel();
  // Also covers -1, which the combo returns when nothing is selected.
  if (item < 0 || item >= static_cast<int>(kHeadingModes.size()))
    return;
  m_current.headingMode = kHeadingModes[static_cast<std::size_t>(item)];
  if (m_control)
    m_control->SetHeadingMode(static_cast<CTiltrotatorControlInterface::HeadingModes>(m_current.headingMode));
}

LRESULT CExcavatorTiltrotatorControlDlg::OnKnob(WPARAM wParam, LPARAM)
{
  if (!wParam)
    return 0;
  // The message carries the address of the position, not the position itself, so the address must
  // be valid for as long as this handler runs.
  const int position = *reinterpret_cast<const int*>(wParam);
  // The first position only sets the starting point; counting it as a turn would make the selected
  // value jump.
  if (m_lastKnob == INT_MAX) {
    m_lastKnob = position;
    return 0;
  }
  // Widened before subtracting, since the difference of two `int` positions may not fit in an
  // `int`.
  const long long delta = static_cast<long long>(position) - m_lastKnob;
  if (delta == 0)
    return 0;
  const std::uint64_t now = m_clock();
  if (m_selected != kNone && !Empty(m_selected)) {
    if (IsGain(m_selected)) {
      int& gain = m_selected == kTiltGain ? m_current.tiltGain : m_current.rotationGain;
      // A gain held as hundredths stays within what its edit shows.
      gain = static_cast<int>(std::clamp<long long>(gain + delta, 0, kMaxGain));
    } else {
      double& value = m_selected == kWindow         ? m_current.window
                      : m_selected == kTiltDeadBand ? m_current.tiltDeadBand
                                                    : m_current.rotationDeadBand;
      // One knob step is 1 in the unit the value is held in, and turning back stops at 0.
      value = std::max(0.0, value + static_cast<double>(delta));
    }
    Refresh(m_selected);
    if (now - m_lastKnobMs > kKnobWritePauseMs)
      Write(m_selected);
  }
  // Followed even with no row selected or an empty one, so that turns made then are not added to
  // the row selected next.
  m_lastKnob = position;
  m_lastKnobMs = now;
  return 0;
}

// Writes nothing: typed values and the heading mode went to the interface when they were entered.
void CExcavatorTiltrotatorControlDlg::OnOK()
{
  EndDialog(IDOK);
}

void CExcavatorTiltrotatorControlDlg::OnCancel()
{
  if (!m_control) {
    EndDialog(IDCANCEL);
    return;
  }
  // Compares what the interface holds now with the opening values, not `m_current`, so an entry
  // that was emptied but never written does not raise the question.
  const Values now = ReadInterface();
  const bool unchanged = now.window == m_opening.window && now.tiltDeadBand == m_opening.tiltDeadBand &&
                         now.rotationDeadBand == m_opening.rotationDeadBand &&
                         now.tiltGain == m_opening.tiltGain && now.rotationGain == m_opening.rotationGain &&
                         now.headingMode == m_opening.headingMode;
  if (unchanged) {
    EndDialog(IDCANCEL);
    return;
  }
  // Yes keeps the interface as it is and closes like OK; any other answer goes on to restore the
  // opening values.
  if (V21MessageBoxB(0, kSaveChanges, MB_ICONQUESTION | MB_YESNO, this) == IDYES) {
    EndDialog(IDOK);
    return;
  }
  // Values that were empty at the opening have nothing to go back to and are skipped. The heading
  // mode goes back as it was read, even if the combo has no item for it.
  if (m_opening.window != kNoReal)
    m_control->SetCutfillWorkingWindow(m_opening.window);
  if (m_opening.tiltDeadBand != kNoReal)
    m_control->SetTiltDeadBand(m_opening.tiltDeadBand);
  if (m_opening.tiltGain != kNoInteger)
    m_control->SetTiltGain(m_opening.tiltGain / 100.0);
  if (m_opening.rotationDeadBand != kNoReal)
    m_control->SetRotationDeadBand(m_opening.rotationDeadBand);
  if (m_opening.rotationGain != kNoInteger)
    m_control->SetRotationGain(m_opening.rotationGain / 100.0);
  m_control->SetHeadingMode(static_cast<CTiltrotatorControlInterface::HeadingModes>(m_opening.headingMode));
  EndDialog(IDCANCEL);
}

void CExcavatorTiltrotatorControlDlg::OnDestroy()
{
  // The child windows still exist while `WM_DESTROY` is handled, so the knob and the buttons are
  // released here, before the base class finishes.
  sensordlg::EndKnob(m_knobWindow, m_knob);
  sensordlg::DeleteButtons(m_setButtons);
  VU21GenericDlg::OnDestroy();
}
