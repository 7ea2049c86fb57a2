/*
 * Keeps one control-point position in step across two distance edits, a slider and a knob, all of
 * which feed SetPosition. OnInitDialog fills the controls from the implement, so the mode and the
 * show flags have to be set before it runs. The choices made in the controls reach the implement
 * only in OnOK. While SetPosition refreshes the controls it raises m_updating, and the edit,
 * slider and knob handlers ignore whatever arrives in that time.
 */
#include "dovrel/implement/BladeControlDlg.h"

#include "dovrel/implement/Implement.h"
#include "dovrel/implement/KnobEmuButtonDlg.h"
#include "pemrin/QuantityUnits.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"

#include <algorithm>
#include <cmath>

namespace {

// Title, best-fit, single-point and off texts of each mode.
struct ModeTexts {
  UINT title, bestFit, singlePoint, off;
};
// Indexed directly by CBladeControlDlg::Mode, so the rows must stay in the order of that enum:
// mode 3 picks the fourth row, the cutting head.
constexpr ModeTexts kModeTexts[] = {
    {15890, 15077, 15033, 15080}, // blade
    {16161, 16166, 16162, 16164}, // pan
    {15908, 15057, 15215, 15032}, // screed
    {15892, 15056, 15214, 15235}, // cutting head
    {15912, 15058, 15216, 15870}, // asphalt-table screed
};

CString Text(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

} // namespace

// The dialog's own OK and Cancel buttons do not carry the standard IDOK and IDCANCEL ids, so they
// need entries here to reach OnOK and OnCancel.
BEGIN_MESSAGE_MAP(CBladeControlDlg, VU21GenericDlg)
ON_WM_DESTROY()
ON_WM_HSCROLL()
ON_BN_CLICKED(CBladeControlDlg::kOk, &CBladeControlDlg::OnOK)
ON_BN_CLICKED(CBladeControlDlg::kCancel, &CBladeControlDlg::OnCancel)
ON_BN_CLICKED(CBladeControlDlg::kBestFit, &CBladeControlDlg::OnBestFit)
ON_BN_CLICKED(CBladeControlDlg::kSinglePoint, &CBladeControlDlg::OnSinglePoint)
ON_EN_CHANGE(CBladeControlDlg::kLeftEdit, &CBladeControlDlg::OnChangeLeft)
ON_EN_CHANGE(CBladeControlDlg::kRightEdit, &CBladeControlDlg::OnChangeRight)
ON_MESSAGE(CKnobEmuButtonDlg::kKnobMessage, &CBladeControlDlg::OnKnob)
END_MESSAGE_MAP()

CBladeControlDlg::CBladeControlDlg(CImplement* implement, CWnd* parent, UINT style, bool flag)
    : VU21GenericDlg(IDD, parent, style), m_implement(implement), m_style(style), m_flag(flag),
      m_units(CQuantityUnits::LocalInstance())
{
  m_units->SetDistancePrecision(prec_2dp);
  m_left.SetUnits(m_units);
  m_right.SetUnits(m_units);
  m_left.m_value = 0.0;
  m_right.m_value = 0.0;
}

CBladeControlDlg::~CBladeControlDlg()
{
  EndKnob();
  CQuantityUnits::DestroyLocalInstance(m_units);
}

// Called from OnDestroy and again from the destructor; clearing both members makes the second call
// do nothing. The IsWindow test covers a knob window that has already gone with its owner.
void CBladeControlDlg::EndKnob()
{
  if (m_knobWindow && ::IsWindow(m_knobWindow))
    ::DestroyWindow(m_knobWindow);
  m_knobWindow = nullptr;
  m_knob = nullptr;
}

void CBladeControlDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_HorizontalDistanceControl(pDX, kLeftEdit, m_left);
  DDX_HorizontalDistanceControl(pDX, kRightEdit, m_right);
  DDX_Control(pDX, kSlider, m_slider);
}

BOOL CBladeControlDlg::OnInitDialog()
{
  // The base initialisation comes first because the slider must be attached to its window by
  // DDX_Control before its range can be set.
  VU21GenericDlg::OnInitDialog();
  SetOKCancelButtons(kOk, kCancel);
  m_slider.SetRange(0, 100);

  // The knob is made before the choice of control is shown, because EnablePosition below has to be
  // able to hide it.
  m_knob = new CKnobEmuButtonDlg(this, false);
  if (m_knob->CreateHorizontal()) {
    m_knobWindow = m_knob->m_hWnd;
    CRect edit;
    GetDlgItem(kRightEdit)->GetWindowRect(&edit);
    m_knobX = edit.left - 115;
    m_knobY = edit.top - 5;
    m_knob->Show(m_knobX, m_knobY);
  } else {
    // Without a window nothing else would free the object, so it is deleted here; the null pointer
    // makes EnablePosition skip the knob.
    delete m_knob;
    m_knob = nullptr;
  }

  CWnd* lock = GetDlgItem(kLockCheck);
  lock->ShowWindow(m_showLock ? SW_SHOW : SW_HIDE);
  if (m_showLock)
    CheckDlgButton(kLockCheck, m_implement->LockElevationOffsets() ? BST_CHECKED : BST_UNCHECKED);

  CWnd* off = GetDlgItem(kOff);
  bool stopped = false;
  if (m_showOff) {
    off->ShowWindow(SW_SHOW);
    if (!m_implement->BladeControlEnabled()) {
      EnablePosition(false);
      CheckRadioButton(kBestFit, kOff, kOff);
      stopped = true;
    }
  } else {
    off->ShowWindow(SW_HIDE);
  }
  if (!stopped) {
    const bool bestFit = m_implement->IsBestFitElevationControl();
    EnablePosition(!bestFit);
    CheckDlgButton(kBestFit, bestFit ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kSinglePoint, bestFit ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(kOff, BST_UNCHECKED);
  }
  SetTexts();

  // The implement stores the offset from its midpoint, while the dialog counts from the left end.
  // With a width of 4 and an offset of -1 the position is 2 - 1 = 1 from the left; an offset of 3
  // is first limited to 2, which puts the point at the right end.
  const double half = m_implement->Width() / 2;
  m_implement->SetElevControlOffsetFromMidPoint(
      std::clamp(m_implement->ElevControlOffsetFromMidPoint(), -half, half));

  CWnd* option = GetDlgItem(kOptionCheck);
  option->ShowWindow(m_showOption ? SW_SHOW : SW_HIDE);
  if (m_showOption)
    CheckDlgButton(kOptionCheck, m_optionState ? BST_CHECKED : BST_UNCHECKED);

  SetPosition(half + m_implement->ElevControlOffsetFromMidPoint(), true);
  return TRUE;
}

void CBladeControlDlg::SetTexts()
{
  // A mode outside the table falls back to the blade texts, so the index stays within the array.
  const ModeTexts& texts = kModeTexts[m_mode >= 0 && m_mode <= MODE_ASPHALT_SCREED ? m_mode : MODE_BLADE];
  CString title = Text(texts.title);
  SetTitle(kTitle, title);
  SetDlgItemText(kBestFit, Text(texts.bestFit));
  SetDlgItemText(kSinglePoint, Text(texts.singlePoint));
  SetDlgItemText(kOff, Text(texts.off));
}

void CBladeControlDlg::EnablePosition(bool enable)
{
  m_slider.EnableWindow(enable);
  GetDlgItem(kLeftText)->EnableWindow(enable);
  GetDlgItem(kRightText)->EnableWindow(enable);
  m_left.SetReadOnly(!enable);
  m_right.SetReadOnly(!enable);
  if (!m_knob || !::IsWindow(m_knobWindow))
    return;
  if (enable)
    m_knob->Show(m_knobX, m_knobY);
  else
    m_knob->Hide();
}

// Limits x to 0..width and derives both distances from it, so they add up to the width. With a
// width of 4, typing 1 on the right gives left 3, right 1 and slider 75; typing 5 on the left
// gives left 4 and right 0, and because the value was limited the typed edit is rewritten too.
void CBladeControlDlg::SetPosition(double x, bool fromLeft, CHorizontalDistanceEdit* typed)
{
  const double w = m_implement->Width();
  const double v = std::max(std::min(x, w), 0.0);
  m_left.m_value = fromLeft ? v : w - v;
  m_right.m_value = fromLeft ? w - v : v;
  m_updating = true;
  for (CHorizontalDistanceEdit* edit : {&m_left, &m_right})
    if (edit != typed || v != x)
      edit->Refresh();
  // A width of zero would divide by zero, so the slider then stays where it is.
  if (w > 0.0)
    m_slider.SetPos(static_cast<int>(m_left.m_value / w * 100));
  m_updating = false;
}

bool CBladeControlDlg::ReadEdit(CHorizontalDistanceEdit& edit)
{
  CString text;
  edit.GetWindowText(text);
  const double value = m_units->ParseDistance(text);
  // A text that is no number yet (a lone minus sign) or that says what the edit holds (its own
  // typing form on taking the focus) moves nothing.
  if (text.IsEmpty() || value == GEO_UNSET || !std::isfinite(value) || value == edit.m_value)
    return false;
  // Holds the number as typed, possibly outside the implement; the caller passes it on to
  // SetPosition, which limits it.
  edit.m_value = value;
  return true;
}

void CBladeControlDlg::OnChangeLeft()
{
  if (m_updating || !ReadEdit(m_left))
    return;
  SetPosition(m_left.m_value, true, &m_left);
}

void CBladeControlDlg::OnChangeRight()
{
  if (m_updating || !ReadEdit(m_right))
    return;
  SetPosition(m_right.m_value, false, &m_right);
}

void CBladeControlDlg::OnHScroll(UINT, UINT, CScrollBar*)
{
  if (m_updating)
    return;
  SetPosition(m_implement->Width() * m_slider.GetPos() / 100.0, true);
}

LRESULT CBladeControlDlg::OnKnob(WPARAM wParam, LPARAM)
{
  if (m_updating || !wParam)
    return 0;
  const int count = *reinterpret_cast<const int*>(wParam);
  // The starting value means no count has been seen yet. The first message only sets the
  // reference, so the point does not jump by the knob's absolute count; after that a change from
  // 12 to 15 moves it 3 * 0.01 = 0.03 to the right.
  if (m_lastKnobCount == 2147483647) {
    m_lastKnobCount = count;
    return 0;
  }
  if (count != m_lastKnobCount) {
    SetPosition(m_left.m_value + (count - m_lastKnobCount) * kKnobStep, true);
    m_lastKnobCount = count;
  }
  return 0;
}

void CBladeControlDlg::OnBestFit()
{
  EnablePosition(false);
}

void CBladeControlDlg::OnSinglePoint()
{
  EnablePosition(true);
}

void CBladeControlDlg::OnOK()
{
  UpdateData(TRUE);
  // Both terms are rounded before the subtraction and the result once more, which removes the
  // floating-point residue: left 1.2344 with width 4 gives 1.234 - 2 = -0.766.
  const auto round = [](double v) { return CQuantityUnits::RoundToDecimal(v, 3); };
  m_implement->SetElevControlOffsetFromMidPoint(round(round(m_left.m_value) - round(m_implement->Width() * 0.5)));
  m_implement->SetLockElevationOffsets(IsDlgButtonChecked(kLockCheck) == BST_CHECKED);
  // With Off checked the best-fit setting is not written, so the implement keeps its earlier
  // choice between best fit and single point.
  if (IsDlgButtonChecked(kOff) == BST_CHECKED) {
    m_implement->EnableBladeControl(false);
  } else {
    m_implement->EnableBladeControl(true);
    m_implement->EnableBestFitElevationControl(IsDlgButtonChecked(kBestFit) == BST_CHECKED);
  }
  // Kept in the dialog only; the owner fetches it through OptionCheckState before deleting the
  // dialog.
  if (m_showOption)
    m_optionState = IsDlgButtonChecked(kOptionCheck) == BST_CHECKED;
  m_implement->SetSurfaceIntersectionMode(static_cast<geosurf_IntersectionType>(0));
  VU21GenericDlg::OnOK();
}

void CBladeControlDlg::OnCancel()
{
  VU21GenericDlg::OnCancel();
}

void CBladeControlDlg::OnDestroy()
{
  EndKnob();
  VU21GenericDlg::OnDestroy();
}
