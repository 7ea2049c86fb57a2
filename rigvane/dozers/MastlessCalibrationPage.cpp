/*
 * Carries the shared behaviour of a wizard page: building its controls, a live timer, a toggled
 * edit mode, stepping a value by a knob, and the checks made before leaving or finishing. The Init
 * and Create helpers are for derived pages to call once the window exists, and OnDestroy undoes
 * their work. ToggleEditing opens the value edit, and only then do knob messages pass through
 * ApplyKnobCount into it. RecordChange stamps the time that Settled and MayLeave measure from,
 * using the sheet's clock when there is a sheet. FinishWithTest asks the sheet for the verdict and
 * may send the operator back to page 0.
 */
#include "rigvane/dozers/MastlessCalibrationPage.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/implement/KnobEmuButtonDlg.h"
#include "dovrel/slope/SlopeSensor.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/ControlFonts.h"
#include "pemrin/Edit.h"
#include "pemrin/V21MessageBox.h"
#include "platform/gui/PropSheet.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/dozers/MastlessCalibrationWizard.h"

#include <cmath>
#include <utility>

namespace {

using mastless_cal::Text;
using mastless_cal::kUnset;

// All bits set lies outside what RGB() can produce (the top byte is 0), so it cannot be mistaken
// for a real colour.
constexpr COLORREF kDefault = static_cast<COLORREF>(-1);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr double kQuarterTurnHalf = 0.7853981633974483; // 45 degrees
constexpr UINT kRedoStyle = 0x11;                       // MB_OKCANCEL | MB_ICONHAND

// The parse of a typed text, which the edits keep to themselves.
struct SlopeParser : CPercentGradeEdit {
  using CPercentGradeEdit::ParseText;
};
// The using-declaration makes ParseText reachable here, while &OffsetParser::ParseText still has
// the type of a member of the base edit, so it can be applied to an edit that is no OffsetParser.
struct OffsetParser : CSignedAngleDegreesEdit {
  using CSignedAngleDegreesEdit::ParseText;
};

template <class Parser, class Edit> double ParseShown(Edit& edit)
{
  // Without a window there is no text to read, so the stored value stands.
  if (!edit.m_hWnd)
    return edit.m_value;
  CString text;
  edit.GetWindowText(text);
  // A text of blanks only becomes empty here and counts as unset instead of being parsed.
  text.Trim();
  if (text.IsEmpty())
    return kUnset;
  return (edit.*(&Parser::ParseText))(text.GetString());
}

} // namespace

double CMastlessSlopeEdit::Typed()
{
  return ParseShown<SlopeParser>(*this);
}

double CMastlessOffsetEdit::Typed()
{
  return ParseShown<OffsetParser>(*this);
}

BEGIN_MESSAGE_MAP(CMastlessCalibrationPage, CWizardPage)
ON_WM_TIMER()
ON_WM_PAINT()
ON_WM_DESTROY()
ON_BN_CLICKED(CMastlessCalibrationPage::kSet, &CMastlessCalibrationPage::OnSetButton)
ON_MESSAGE(CKnobEmuButtonDlg::kKnobMessage, &CMastlessCalibrationPage::OnKnob)
END_MESSAGE_MAP()

CMastlessCalibrationPage::CMastlessCalibrationPage(UINT templateId, CString title, CString text, UINT bitmapId,
                                                   int index, bool last, int textPoints)
    : CWizardPage(templateId, nullptr), m_index(index), m_last(last), m_title(std::move(title)),
      m_text(std::move(text)), m_bitmapId(bitmapId), m_textPoints(textPoints)
{
}

// OnDestroy has normally deleted the button and nulled the pointer already; this covers a page
// whose window never went through it.
CMastlessCalibrationPage::~CMastlessCalibrationPage()
{
  delete m_pSet;
  m_pSet = nullptr;
}

DWORD CMastlessCalibrationPage::WizardButtonsFor(int index, bool last)
{
  const DWORD back = index > 0 ? PSWIZB_BACK : 0u;
  // For example, index 0 of several gives Next alone (2), while a last page at index 2 gives Back
  // and Finish (1 | 4 = 5).
  return back | (last ? PSWIZB_FINISH : PSWIZB_NEXT);
}

int CMastlessCalibrationPage::PointsForLength(const CString& text)
{
  return text.GetLength() <= 300 ? kTextPoints : 12;
}

// ---- initialisation ----

void CMastlessCalibrationPage::InitTitleAndText()
{
  implcal::SetSheetTitle(m_pWizard, m_title);
  if (CWnd* text = GetDlgItem(static_cast<int>(kInstruction))) {
    // The old font object must go first, since a CFont that still holds a handle cannot take a new
    // one. CreatePointFont counts in tenths of a point, so 17 points are passed as 170.
    m_textFont.DeleteObject();
    if (m_textFont.CreatePointFont(m_textPoints * 10, _V21DialogFont()))
      text->SetFont(&m_textFont);
    text->SetWindowText(m_text);
  }
}

void CMastlessCalibrationPage::InitPicture()
{
  m_picture.Initialise(*this, kPicturePlace);
  if (m_bitmapId)
    m_picture.Load(m_bitmapId);
}

void CMastlessCalibrationPage::CreateSetButton(bool topmost)
{
  delete m_pSet;
  m_pSet = new VU21BitmapButton(this, kSet, Text(kSetText), kDefault, kDefault, kDefault, nullptr, kDefault, 0, false);
  if (topmost && m_pSet->GetSafeHwnd())
    m_pSet->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

CKnobEmuButtonDlg* CMastlessCalibrationPage::Knob() const
{
  // m_pKnob may point to an emulator that has already deleted itself, so it is only compared here,
  // never dereferenced. IsWindow alone is not enough because Windows reuses handles; the permanent
  // map must still tie this handle to the same object.
  if (!m_pKnob || !m_knobWindow || !::IsWindow(m_knobWindow) ||
      CWnd::FromHandlePermanent(m_knobWindow) != static_cast<CWnd*>(m_pKnob))
    return nullptr;
  return m_pKnob;
}

void CMastlessCalibrationPage::CreateKnob()
{
  // Destroying the window also frees the previous emulator, so a second call does not leave two of
  // them.
  if (CKnobEmuButtonDlg* knob = Knob())
    knob->DestroyWindow();
  // The emulator deletes itself with its window.
  m_pKnob = new CKnobEmuButtonDlg(this, false);
  if (m_pKnob->CreateVertical()) {
    m_knobWindow = m_pKnob->m_hWnd;
  } else {
    // With no window created, the emulator's self-deletion never comes, so the page frees it.
    delete m_pKnob;
    m_pKnob = nullptr;
    m_knobWindow = nullptr;
  }
  m_knobCount = kNoKnobCount;
}

void CMastlessCalibrationPage::SetReadOnly(CWnd& edit, bool readOnly)
{
  if (edit.GetSafeHwnd())
    edit.SendMessage(EM_SETREADONLY, readOnly ? TRUE : FALSE, 0);
}

// Takes the new text into `last` on a difference, so each change is reported once; an edit without
// a window reports none and leaves `last` alone.
bool CMastlessCalibrationPage::TextChanged(CWnd& edit, CString& last)
{
  if (!edit.GetSafeHwnd())
    return false;
  CString text;
  edit.GetWindowText(text);
  if (text == last)
    return false;
  last = text;
  return true;
}

// ---- activation and moving ----

void CMastlessCalibrationPage::PostWizardButtons()
{
  implcal::PostWizardButtons(m_pWizard, WizardButtonsFor(m_index, m_last));
}

void CMastlessCalibrationPage::StartLive()
{
  if (!m_hWnd)
    return;
  // The flag goes with the timer: OnTimer ignores ticks while it is false.
  SetTimer(TimerId(), m_pWizard ? m_pWizard->m_timerPeriod : mastless_cal::kLivePeriod, nullptr);
  m_liveRunning = true;
}

void CMastlessCalibrationPage::StopLive()
{
  if (m_liveRunning && m_hWnd)
    KillTimer(TimerId());
  // Cleared even when there is no window. A WM_TIMER already queued when the timer is killed can
  // still arrive, and OnTimer then drops it.
  m_liveRunning = false;
}

LRESULT CMastlessCalibrationPage::MoveNext()
{
  return implcal::GoNext(m_pWizard, m_index);
}

LRESULT CMastlessCalibrationPage::MoveBack()
{
  return implcal::GoBack(m_pWizard, m_index);
}

void CMastlessCalibrationPage::RestartAtFirst()
{
  if (m_pWizard)
    m_pWizard->SetActivePage(0);
}

BOOL CMastlessCalibrationPage::OnKillActive()
{
  StopLive();
  HideKnob();
  return CWizardPage::OnKillActive();
}

BOOL CMastlessCalibrationPage::OnWizardCancel()
{
  // FALSE keeps the sheet open. The live readings stop only after the confirmation, so a declined
  // cancel leaves them running.
  if (!CMastlessCancelDlg::Confirmed(m_pWizard))
    return FALSE;
  StopLive();
  return TRUE;
}

void CMastlessCalibrationPage::OnTimer(UINT_PTR nIDEvent)
{
  if (nIDEvent == TimerId() && m_liveRunning)
    OnLiveTick();
}

void CMastlessCalibrationPage::OnPaint()
{
  CPaintDC dc(this);
  m_picture.Paint(dc);
}

void CMastlessCalibrationPage::OnDestroy()
{
  StopLive();
  // The knob goes through its window, which frees it; the button is deleted directly. The pointers
  // are nulled so that Knob() and the destructor find nothing left.
  if (CKnobEmuButtonDlg* knob = Knob())
    knob->DestroyWindow();
  m_pKnob = nullptr;
  m_knobWindow = nullptr;
  m_picture.Release();
  m_textFont.DeleteObject();
  delete m_pSet;
  m_pSet = nullptr;
  CWizardPage::OnDestroy();
}

// ---- the "Set" toggle ----

void CMastlessCalibrationPage::OnSetButton()
{
  ToggleEditing();
}

void CMastlessCalibrationPage::ToggleEditing()
{
  // Brings typed text into the members before BeginEditing or EndEditing looks at them; the
  // UpdateData(FALSE) at the end shows what those hooks changed.
  UpdateData(TRUE);
  if (!m_editing) {
    // A refusal leaves flag, button and edit as they were, and skips the redisplay.
    if (!BeginEditing())
      return;
    m_editing = true;
    if (m_pSet)
      m_pSet->Update(Text(kSetText), kEditingFace, kDefault, kDefault, nullptr, kBlack, TRUE);
    if (CWnd* edit = ValueEdit()) {
      SetReadOnly(*edit, false);
      // The knob shows beside the value it steps.
      if (CKnobEmuButtonDlg* knob = Knob())
        knob->Show(edit);
    }
  } else {
    // Cleared before EndEditing, so the hook already sees Editing() as false.
    m_editing = false;
    EndEditing();
    // The next editing session takes its first count as a new baseline, so knob turns made in
    // between do not jump the value.
    ForgetKnobCount();
    HideKnob();
    if (m_pSet)
      m_pSet->Update(Text(kSetText), kDefault, kDefault, kDefault, nullptr, kDefault, TRUE);
    if (CWnd* edit = ValueEdit())
      SetReadOnly(*edit, true);
  }
  UpdateData(FALSE);
}

bool CMastlessCalibrationPage::ConfirmSquareBlade(CGPS* gps)
{
  if (!gps)
    return false;
  if (V21MessageBox(m_title, Text(kSquareBlade), MB_OKCANCEL, this) != IDOK)
    return false;
  gps->SetMaxBladeIsAtZero();
  return true;
}

// ---- the knob ----

LRESULT CMastlessCalibrationPage::OnKnob(WPARAM wParam, LPARAM)
{
  // The message carries a pointer to the count, not the count itself; a null pointer is ignored.
  if (const int* count = reinterpret_cast<const int*>(wParam))
    ApplyKnobCount(*count, KnobEdit());
  return 0;
}

bool CMastlessCalibrationPage::ApplyKnobCount(int count, CAngleEdit* edit)
{
  // The first count only sets the baseline, as there is nothing yet to take a difference from.
  if (m_knobCount == kNoKnobCount) {
    m_knobCount = count;
    return false;
  }
  if (count == m_knobCount)
    return false;
  bool changed = false;
  if (m_editing && edit && edit->m_value != kUnset) {
    // One click is a slope step of one in a thousand.
    const double step = std::atan(static_cast<double>(count - m_knobCount) / 1000.0);
    // With baseline 40 and count 43 the step is atan(0.003), about 0.003 rad. A value of 0.784
    // stepped by 5 clicks would reach 0.789 and is held at 0.7854.
    double value = edit->m_value + step;
    if (value > kQuarterTurnHalf)
      value = kQuarterTurnHalf;
    if (value < -kQuarterTurnHalf)
      value = -kQuarterTurnHalf;
    edit->m_value = value;
    // The refresh shows the value and raises the edit's change notification: the page's input.
    edit->Refresh();
    changed = true;
  }
  // The baseline moves even when nothing was applied (not editing, no edit, or an unset value), so
  // those clicks are not added later.
  m_knobCount = count;
  return changed;
}

void CMastlessCalibrationPage::HideKnob()
{
  if (CKnobEmuButtonDlg* knob = Knob())
    knob->Hide();
}

// ---- the settling rule ----

unsigned CMastlessCalibrationPage::Now() const
{
  return m_pWizard ? m_pWizard->TickCount() : static_cast<unsigned>(GetTickCount());
}

void CMastlessCalibrationPage::RecordChange()
{
  // A separate flag marks that a change happened, because 0 is also a valid tick count.
  m_lastChange = Now();
  m_changed = true;
}

// For example, a change at tick 4294967000 and a reading of 9704 after the wrap differ by 296 +
// 9704 = 10000 ms, which just settles.
bool CMastlessCalibrationPage::Settled() const
{
  // Unsigned difference: right across the tick count's wrap. An offset never changed has
  // nothing to settle.
  return !m_changed || Now() - m_lastChange >= mastless_cal::kSettleMs;
}

bool CMastlessCalibrationPage::MayLeave()
{
  if (Settled())
    return true;
  V21MessageBox(m_title, Text(kNotSettled), MB_ICONHAND, this);
  return false;
}

// ---- the end-of-calibration test ----

bool CMastlessCalibrationPage::FinishWithTest()
{
  // A page without a sheet has no test to fail and may close.
  if (!m_pWizard || m_pWizard->MeetsSpecification())
    return true;
  VU21MessageBox box(m_title, Text(kNotInSpecification), kRedoStyle, m_pWizard);
  box.OverrideButtonText(Text(kRedo), CString(), CString());
  // IDOK is the "Redo" answer here; any other answer accepts the result outside the tolerance and
  // lets the sheet close.
  if (box.DoModal() != IDOK)
    return true;
  RestartAtFirst();
  return false;
}

double CMastlessCalibrationPage::ReadSlope(CSlopeSensor* sensor)
{
  // Starts as unset and is returned only if GetSlope reports success, so callers need to test for
  // kUnset alone.
  double slope = kUnset;
  if (!sensor || !sensor->GetSlope(slope))
    return kUnset;
  return slope;
}
