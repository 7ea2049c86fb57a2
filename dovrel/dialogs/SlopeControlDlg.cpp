/*
 * Lets the operator choose how cross and main slopes are controlled, either as offsets per slope
 * on a normal tab or as elevations at four track points on an advanced tab. Both tabs work
 * straight on the offset control records of the implement, which are the state they share: a tab
 * reads the records when it is shown and writes them while the operator works. The outer dialog
 * therefore copies the records on opening, applies the outgoing tab before it shows the other, and
 * on Cancel either applies the active tab or puts the copies back. A screed has an own record for
 * the right-hand main slope that the tabs can write; for a mold the screed pointer is null and
 * those steps are skipped.
 */
#include "dovrel/dialogs/SlopeControlDlg.h"

#include "dovrel/dialogs/DialogParts.h"
#include "dovrel/dialogs/SlopeAdjustDlg.h"
#include "dovrel/implement/KnobEmuButtonDlg.h"
#include "dovrel/implement/Mold.h"
#include "dovrel/implement/Screed.h"
#include "dovrel/propulsion/Propulsion.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoPoint.h"
#include "zentha/Geodesy.h"

#include <cmath>

using namespace sensordlg;

namespace {

// Stands for "no knob reading yet": the next knob message then only sets the baseline and moves
// nothing.
constexpr int kNoCount = kNoKnobCount;

enum : UINT {
  IDS_SLOPE_CONTROL = 16710,
  IDS_PAVER_CONTROL = 16711,
  IDS_ADVANCED = 16712,
  IDS_NORMAL = 16713,
  IDS_CALIBRATE = 16714,
  // The four texts must keep consecutive ids, 16715 to 16718, because OnInitDialog fills the
  // combos by counting up from this one, and the position in the combo is also the control type
  // stored in the record.
  IDS_DESIGN_SLOPE = 16715, // then "Design + Offset", "Design + Height", "Slope locked"
  IDS_CROSS_SLOPE = 16719,
  IDS_MAIN_SLOPE = 16720,
  IDS_LEFT_MAIN_SLOPE = 16721,
  IDS_RIGHT_MAIN_SLOPE = 16722,
  IDS_INDEPENDENT = 16723,
  IDS_HEADING = 16724,
  IDS_ZERO = 16725,
  IDS_SET = 16701,
  IDS_SAVE_CHANGES = 16709,
  IDS_NORMAL_TAB = 16726,
  IDS_ADVANCED_TAB = 16727,
};

// A control that the template lacks is passed over, so callers need not know which controls exist.
void ShowItem(CWnd* parent, UINT id, bool show)
{
  if (CWnd* item = parent->GetDlgItem(static_cast<int>(id)))
    item->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// Shifts in plan only; the elevation is carried over unchanged.
geo_nee Offset(const geo_nee& p, double north, double east)
{
  return geo_nee{p.north + north, p.east + east, p.elev};
}

// The elevation at the foot of `p` on the line a-b, by station (linear along the line,
// extended past its ends); false for a line shorter than a millimetre.
bool ElevationAlong(const geo_nee& a, const geo_nee& b, const geo_nee& p, double& z)
{
  // With a at elevation 1.0, b at 2.0, 4 apart, a point at station 6 gets 1.0 + 1.0 * 6 / 4 = 2.5.
  // On failure z is left as it was, which Apply of the advanced tab relies on.
  CGeoLine line(a, b);
  const double length = line.GridHDistance();
  // Written as a negated comparison so that a NaN length is refused as well, before the division
  // below.
  if (!(length > 0.001))
    return false;
  CGeoPoint foot(p);
  const double station = line.GridStation(foot);
  z = a.elev + (b.elev - a.elev) * station / length;
  return true;
}

} // namespace

// ----- Normal tab ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSlopeControlNormalDlg, VU21TabDialog)
ON_WM_DESTROY()
ON_CBN_SELCHANGE(CSlopeControlNormalDlg::kCrossCombo, &CSlopeControlNormalDlg::OnCrossSelect)
ON_CBN_SELCHANGE(CSlopeControlNormalDlg::kMainCombo, &CSlopeControlNormalDlg::OnMainSelect)
ON_CBN_SELCHANGE(CSlopeControlNormalDlg::kSecondaryCombo, &CSlopeControlNormalDlg::OnSecondarySelect)
ON_BN_CLICKED(CSlopeControlNormalDlg::kCrossSet, &CSlopeControlNormalDlg::OnCrossSet)
ON_BN_CLICKED(CSlopeControlNormalDlg::kMainSet, &CSlopeControlNormalDlg::OnMainSet)
ON_BN_CLICKED(CSlopeControlNormalDlg::kSecondarySet, &CSlopeControlNormalDlg::OnSecondarySet)
ON_BN_CLICKED(CSlopeControlNormalDlg::kIndependent, &CSlopeControlNormalDlg::OnIndependent)
ON_MESSAGE(CKnobEmuButtonDlg::kKnobMessage, &CSlopeControlNormalDlg::OnKnob)
END_MESSAGE_MAP()

CSlopeControlNormalDlg::CSlopeControlNormalDlg(CScreed* screed, VU21GenericDlg* owner)
    : CSlopeControlNormalDlg(screed, screed, owner)
{
}

// The null screed is what marks a mold from here on: no independent box, no secondary row and no
// writes to the secondary record.
CSlopeControlNormalDlg::CSlopeControlNormalDlg(CMold* mold, VU21GenericDlg* owner)
    : CSlopeControlNormalDlg(mold, nullptr, owner)
{
}

CSlopeControlNormalDlg::CSlopeControlNormalDlg(CImplement* implement, CScreed* screed, VU21GenericDlg* owner)
    : VU21TabDialog(IDD, owner), m_implement(implement), m_screed(screed), m_units(CQuantityUnits::LocalInstance())
{
  // The rows are later indexed with the ROW_ constants, so the order of these lines must agree
  // with them.
  const UINT ids[3][5] = {
      {kCrossCombo, kCrossDesign, kCrossSlope, kCrossHeight, kCrossSet},
      {kMainCombo, kMainDesign, kMainSlope, kMainHeight, kMainSet},
      {kSecondaryCombo, kSecondaryDesign, kSecondarySlope, kSecondaryHeight, kSecondarySet}};
  for (size_t i = 0; i < 3; ++i) {
    Row& row = m_rows[i];
    row.combo = ids[i][0], row.design = ids[i][1], row.slope = ids[i][2], row.height = ids[i][3],
    row.set = ids[i][4];
    // All edits of the tab use the one units instance obtained in the initialiser list, which the
    // destructor gives back.
    row.slopeEdit.SetUnits(m_units);
    row.heightEdit.SetUnits(m_units);
    row.designEdit.SetUnits(m_units);
    row.slopeEdit.SetPrecision(2);
    row.designEdit.SetPrecision(2);
    row.slopeEdit.m_value = 0.0;
    row.designEdit.m_value = 0.0;
    row.heightEdit.m_value = 0.0;
  }
}

CSlopeControlNormalDlg::~CSlopeControlNormalDlg()
{
  sensordlg::DeleteButtons(m_set);
  CQuantityUnits::DestroyLocalInstance(m_units);
}

void CSlopeControlNormalDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21TabDialog::DoDataExchange(pDX);
  for (Row& row : m_rows) {
    DDX_Control(pDX, static_cast<int>(row.combo), row.box);
    DDX_PercentGradeControl(pDX, static_cast<int>(row.slope), row.slopeEdit);
    DDX_VerticalDistanceControl(pDX, static_cast<int>(row.height), row.heightEdit);
    DDX_PercentGradeControl(pDX, static_cast<int>(row.design), row.designEdit);
  }
}

// Returns a reference to the live record in the implement, so assigning through it changes the
// machine's settings at once. Any index other than cross or main gives the secondary record.
CImplementOffsetControl& CSlopeControlNormalDlg::Record(int row)
{
  switch (row) {
  case ROW_CROSS:
    return m_implement->GetCrossOffsetControl();
  case ROW_MAIN:
    return m_implement->GetMainOffsetControl();
  default:
    return m_implement->GetSecondaryMainOffsetControl();
  }
}

BOOL CSlopeControlNormalDlg::OnInitDialog()
{
  VU21TabDialog::OnInitDialog();
  SetDlgItemText(kCrossLabel, Text(IDS_CROSS_SLOPE));
  SetDlgItemText(kMainLabel, Text(IDS_MAIN_SLOPE));
  SetDlgItemText(kSecondaryLabel, Text(IDS_RIGHT_MAIN_SLOPE));
  SetDlgItemText(kIndependent, Text(IDS_INDEPENDENT));
  // Runs DoDataExchange, which ties the combo and edit members to their windows; filling the
  // combos and setting the edits read-only below need that tie.
  UpdateData(FALSE);
  for (Row& row : m_rows)
    for (UINT id = IDS_DESIGN_SLOPE; id < IDS_DESIGN_SLOPE + 4; ++id)
      row.box.AddString(Text(id));
  for (Row& row : m_rows) {
    // Edits start read-only and only ToggleKnob opens one, so a value can be typed only in the row
    // whose set button is on.
    row.slopeEdit.SetReadOnly(TRUE);
    row.heightEdit.SetReadOnly(TRUE);
    row.designEdit.SetReadOnly(TRUE);
  }
  const CString set = Text(IDS_SET);
  for (size_t i = 0; i < 3; ++i)
    m_set[i] = MakeTextButton(this, m_rows[i].set, set);
  // Remembered from a fresh button, as the colour to return to when a highlighted set button is
  // switched off.
  m_normalFace = m_set[0]->FaceColor();
  m_knob = new CKnobEmuButtonDlg(this, false);
  // If the knob window can't be made, the pointer goes back to null and the tab works on without
  // it; KnobOff tests the pointer before hiding the knob.
  if (m_knob->CreateVertical()) {
    m_knobWindow = m_knob->m_hWnd;
    m_knob->Hide();
  } else {
    delete m_knob;
    m_knob = nullptr;
  }
  // Comes last because it selects combo entries, shows or hides the set buttons and hides the
  // knob, all of which must exist by then.
  InitData();
  return TRUE;
}

// Reloads the whole tab from the records; the outer dialog calls it whenever this tab becomes
// active, since the advanced tab may have changed them.
void CSlopeControlNormalDlg::InitData()
{
  // Must come before the loading: it may still read typed text into a row's value, which would
  // otherwise overwrite what was just loaded.
  KnobOff();
  for (int i = 0; i < 3; ++i) {
    Row& row = m_rows[static_cast<size_t>(i)];
    const CImplementOffsetControl& record = Record(i);
    row.slopeEdit.m_value = record.GetSlopeOffset();
    row.heightEdit.m_value = record.GetHeightOffset();
    // The control type doubles as the combo index, from 0 for the design slope to 3 for the locked
    // slope.
    row.box.SetCurSel(static_cast<int>(record.GetControlType()));
    Redisplay(row.slopeEdit);
    Redisplay(row.heightEdit);
  }
  m_rows[ROW_CROSS].designEdit.m_value = m_implement->DesignCrossSlope();
  m_rows[ROW_MAIN].designEdit.m_value = m_implement->DesignMainSlope();
  m_rows[ROW_SECONDARY].designEdit.m_value = m_implement->DesignMainSlope();
  for (Row& row : m_rows)
    Redisplay(row.designEdit);
  // Only a screed has the secondary row and its box.
  m_independent = m_screed && Record(ROW_MAIN) != Record(ROW_SECONDARY);
  // Whether the right side counts as independent is not stored anywhere; it is worked out from the
  // main and secondary records being different. Equal records on a screed thus open with the box
  // unchecked.
  ShowItem(this, kIndependent, m_screed != nullptr);
  CheckDlgButton(kIndependent, m_independent ? BST_CHECKED : BST_UNCHECKED);
  ShowRow(ROW_SECONDARY, m_independent);
  SetDlgItemText(kMainLabel, Text(m_independent ? IDS_LEFT_MAIN_SLOPE : IDS_MAIN_SLOPE));
  // Corrects the values loaded above where needed: for a locked slope the slope edit must hold the
  // fixed offset, not the slope offset.
  OnSelect(ROW_CROSS);
  OnSelect(ROW_MAIN);
  if (m_independent)
    OnSelect(ROW_SECONDARY);
}

// Hiding takes away the complete row, but showing brings back only the combo and the label. Which
// edit and button belong with them depends on the selection, so callers follow a show with
// OnSelect.
void CSlopeControlNormalDlg::ShowRow(int index, bool show)
{
  Row& row = m_rows[static_cast<size_t>(index)];
  ShowItem(this, row.combo, show);
  ShowItem(this, kSecondaryLabel, index == ROW_SECONDARY ? show : true);
  if (!show) {
    ShowItem(this, row.design, false);
    ShowItem(this, row.slope, false);
    ShowItem(this, row.height, false);
    if (m_set[static_cast<size_t>(index)])
      m_set[static_cast<size_t>(index)]->ShowWindow(SW_HIDE);
  }
}

// Makes the fields of a row fit its combo selection and loads the matching value from the record.
// Nothing is written here: the record takes the new type only when Apply runs, on a knob step, a
// tab change or OK.
void CSlopeControlNormalDlg::OnSelect(int index)
{
  KnobOff();
  Row& row = m_rows[static_cast<size_t>(index)];
  const int selection = row.box.GetSafeHwnd() ? row.box.GetCurSel() : 0;
  const CImplementOffsetControl& record = Record(index);
  VU21BitmapButton* set = m_set[static_cast<size_t>(index)];
  // No selection (-1) is treated like the design slope, so the row never ends up without a visible
  // value.
  ShowItem(this, row.design, selection <= 0);
  ShowItem(this, row.slope, selection == 1 || selection == 3);
  ShowItem(this, row.height, selection == 2);
  if (set)
    set->ShowWindow(selection > 0 ? SW_SHOW : SW_HIDE);
  switch (selection) {
  // Types 1 and 3 share the slope edit but keep separate numbers in the record, so switching
  // between them shows each one's own stored value.
  case 1:
    row.slopeEdit.m_value = record.GetSlopeOffset();
    row.active = 1;
    break;
  case 2:
    row.heightEdit.m_value = record.GetHeightOffset();
    Redisplay(row.heightEdit);
    row.active = 2;
    break;
  case 3:
    row.slopeEdit.m_value = record.GetFixedOffset();
    row.active = 1;
    break;
  default:
    // Zero means there is nothing to adjust; ToggleKnob then refuses to turn the knob on for this
    // row.
    row.active = 0;
    break;
  }
  Redisplay(row.slopeEdit);
}

// Unchecking only hides the row. The secondary record falls back to the main one at the next
// ApplyToImplement.
void CSlopeControlNormalDlg::OnIndependent()
{
  m_independent = IsDlgButtonChecked(kIndependent) == BST_CHECKED;
  ShowRow(ROW_SECONDARY, m_independent);
  SetDlgItemText(kMainLabel, Text(m_independent ? IDS_LEFT_MAIN_SLOPE : IDS_MAIN_SLOPE));
  if (m_independent)
    OnSelect(ROW_SECONDARY);
}

// Ends an adjustment, keeping what was typed. It is called before every change of row, selection
// or data, and does no harm when no row is active.
void CSlopeControlNormalDlg::KnobOff()
{
  if (m_knobRow != ROW_NONE) {
    // Has to precede the read-only calls below, because ReadTyped ignores an edit that is already
    // read-only.
    ReadTyped(m_knobRow);
    sensordlg::Highlight(m_set[static_cast<size_t>(m_knobRow)], false, m_normalFace);
  }
  for (Row& row : m_rows) {
    row.slopeEdit.SetReadOnly(TRUE);
    row.heightEdit.SetReadOnly(TRUE);
  }
  if (m_knob && ::IsWindow(m_knobWindow))
    m_knob->Hide();
  m_knobRow = ROW_NONE;
  // Without this, the next row to be adjusted would take all knob movement since the last message
  // as its first step.
  m_lastKnobCount = kNoCount;
}

// Pressing the button of the active row ends the adjustment; pressing another row's button moves
// it there.
void CSlopeControlNormalDlg::ToggleKnob(int index)
{
  // Taken before KnobOff, which clears m_knobRow.
  const bool wasOn = m_knobRow == index;
  KnobOff();
  Row& row = m_rows[static_cast<size_t>(index)];
  if (wasOn || row.active == 0)
    return;
  m_knobRow = index;
  sensordlg::Highlight(m_set[static_cast<size_t>(index)], true, m_normalFace);
  CQuantityEdit& edit = row.active == 1 ? static_cast<CQuantityEdit&>(row.slopeEdit) : row.heightEdit;
  edit.SetReadOnly(FALSE);
  sensordlg::ShowKnobBeside(m_knob, m_knobWindow, &edit);
}

void CSlopeControlNormalDlg::Redisplay(CQuantityEdit& edit)
{
  sensordlg::Redisplay(edit, m_writing);
}

// Takes typed text into the slope value only while the slope edit is open for typing, has the
// focus and isn't empty. In other cases the value set by the knob or loaded from the record
// stands, rather than being replaced by its own text, which is shown with a precision of 2.
void CSlopeControlNormalDlg::ReadTyped(int index)
{
  Row& row = m_rows[static_cast<size_t>(index)];
  if (!row.slopeEdit.GetSafeHwnd() || (row.slopeEdit.GetStyle() & ES_READONLY))
    return;
  CString text;
  row.slopeEdit.GetWindowText(text);
  if (!text.IsEmpty() && ::GetFocus() == row.slopeEdit.m_hWnd)
    row.slopeEdit.m_value = row.slopeEdit.Parse(text.GetString());
}

// The message carries a pointer to the knob's running count, not to a step. The step is the
// difference from the previous count: after readings of 10 and then 13 the value moves by 3 steps,
// and going back to 12 moves it by -1.
LRESULT CSlopeControlNormalDlg::OnKnob(WPARAM wParam, LPARAM)
{
  if (!wParam || m_knobRow == ROW_NONE)
    return 0;
  const int count = *reinterpret_cast<const int*>(wParam);
  if (m_lastKnobCount == kNoCount) {
    m_lastKnobCount = count;
    return 0;
  }
  const int d = count - m_lastKnobCount;
  m_lastKnobCount = count;
  if (d == 0)
    return 0;
  Row& row = m_rows[static_cast<size_t>(m_knobRow)];
  // An unset value is skipped, since adding steps to the GEO_UNSET marker would make it pass for a
  // real slope.
  if (row.active == 1 && row.slopeEdit.m_value != GEO_UNSET) {
    row.slopeEdit.m_value += d * kSlopeStep;
    Redisplay(row.slopeEdit);
  } else if (row.active == 2 && row.heightEdit.m_value != GEO_UNSET) {
    row.heightEdit.m_value += d * m_heightStep;
    Redisplay(row.heightEdit);
  }
  // Each step goes to the implement at once, so the operator sees the effect while turning. This
  // is why the outer dialog needs its saved copies for Cancel.
  ApplyToImplement();
  return 0;
}

// Writes the type and the one number that goes with it. The record's other offsets stay as they
// are, so choosing the design slope (0) changes the type alone. An unset value leaves the stored
// number untouched.
void CSlopeControlNormalDlg::Apply(int index)
{
  Row& row = m_rows[static_cast<size_t>(index)];
  const int selection = row.box.GetSafeHwnd() ? row.box.GetCurSel() : -1;
  if (selection < 0 || selection > 3)
    return;
  CImplementOffsetControl& record = Record(index);
  record.SetControlType(static_cast<ImplementOffsetType>(selection));
  if (selection == 1 && row.slopeEdit.m_value != GEO_UNSET)
    record.SetSlopeOffset(row.slopeEdit.m_value);
  else if (selection == 2 && row.heightEdit.m_value != GEO_UNSET)
    record.SetHeightOffset(row.heightEdit.m_value);
  else if (selection == 3 && row.slopeEdit.m_value != GEO_UNSET)
    record.SetFixedOffset(row.slopeEdit.m_value);
}

void CSlopeControlNormalDlg::ApplyToImplement()
{
  // A tab whose window was never created, or is gone, has nothing to apply.
  if (!m_hWnd)
    return;
  if (m_knobRow != ROW_NONE)
    ReadTyped(m_knobRow);
  Apply(ROW_CROSS);
  Apply(ROW_MAIN);
  if (!m_screed)
    return;
  // Copies the entire main record, after the main row was applied, so that without the independent
  // box the right side follows the left. With the box checked, the row applied next replaces only
  // the type and its number; everything else still comes from the main record.
  m_screed->GetSecondaryMainOffsetControl() = m_screed->GetMainOffsetControl();
  if (m_independent)
    Apply(ROW_SECONDARY);
}

void CSlopeControlNormalDlg::OnDestroy()
{
  sensordlg::EndKnob(m_knobWindow, m_knob);
  sensordlg::DeleteButtons(m_set);
  VU21TabDialog::OnDestroy();
}

// ----- Advanced tab ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSlopeControlAdvancedDlg, VU21TabDialog)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CSlopeControlAdvancedDlg::CSlopeControlAdvancedDlg(CScreed* screed, VU21GenericDlg* owner)
    : CSlopeControlAdvancedDlg(screed, screed, owner)
{
}

// As on the normal tab, a null screed marks a mold; Apply then leaves the secondary record alone.
CSlopeControlAdvancedDlg::CSlopeControlAdvancedDlg(CMold* mold, VU21GenericDlg* owner)
    : CSlopeControlAdvancedDlg(mold, nullptr, owner)
{
}

CSlopeControlAdvancedDlg::CSlopeControlAdvancedDlg(CImplement* implement, CScreed* screed, VU21GenericDlg* owner)
    : VU21TabDialog(IDD, owner), m_implement(implement), m_screed(screed), m_units(CQuantityUnits::LocalInstance())
{
  for (CVerticalDistanceEdit& edit : m_track) {
    edit.SetUnits(m_units);
    edit.m_value = 0.0;
  }
  m_skew.SetUnits(m_units);
  // The skew stays unset unless a propulsion supplies one in OnInitDialog; the skew buttons ignore
  // an unset value.
  m_skew.m_value = GEO_UNSET;
}

CSlopeControlAdvancedDlg::~CSlopeControlAdvancedDlg()
{
  sensordlg::DeleteButtons(m_buttons);
  CQuantityUnits::DestroyLocalInstance(m_units);
}

void CSlopeControlAdvancedDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21TabDialog::DoDataExchange(pDX);
  for (size_t i = 0; i < 4; ++i)
    DDX_VerticalDistanceControl(pDX, static_cast<int>(kTrackEdits[i]), m_track[i]);
  DDX_VerticalDistanceControl(pDX, static_cast<int>(kSkewEdit), m_skew);
}

BOOL CSlopeControlAdvancedDlg::OnInitDialog()
{
  VU21TabDialog::OnInitDialog();
  SetDlgItemText(kHeadingLabel, Text(IDS_HEADING));
  // Fills eight slots with plus and minus pairs and three more for skew and zero, eleven in all.
  // The slot order carries no meaning, because OnCommand tells the buttons apart by control id.
  size_t b = 0;
  for (size_t i = 0; i < 4; ++i) {
    m_buttons[b++] = MakeTextButton(this, kPlus[i], L"+");
    m_buttons[b++] = MakeTextButton(this, kMinus[i], L"-");
  }
  m_buttons[b++] = MakeTextButton(this, kSkewMinus, L"-");
  m_buttons[b++] = MakeTextButton(this, kSkewPlus, L"+");
  m_buttons[b++] = MakeTextButton(this, kZero, Text(IDS_ZERO));

  // The length is signed: with blade control at the front, the far corners lie on the opposite
  // side of the left edge. The applied elevation offsets in ComputeElevations use the same sign.
  m_length = m_implement->Length();
  if (m_implement->BladeControlAtFront())
    m_length = -m_length;
  m_width = m_implement->Width();
  CGeoPoint left;
  // If the implement can't give its left edge, the origin serves instead; the corners are laid out
  // relative to this point.
  geo_nee p{0.0, 0.0, 0.0};
  if (m_implement->LeftEdge(left, false, false))
    p = geo_nee{left.Northing(), left.Easting(), 0.0};
  // Corners 2 and 0 form the left side, 3 and 1 the right, with north along the length and east
  // across the width. For p at the origin, length 4 and width 3 they are 2 at (0,0), 0 at (4,0), 3
  // at (0,3) and 1 at (4,3).
  m_base[0] = Offset(p, m_length, 0.0);
  m_base[1] = Offset(p, m_length, m_width);
  m_base[2] = p;
  m_base[3] = Offset(p, 0.0, m_width);
  // Eight numbers make four north and east pairs. Points 0 and 2 are measured from the left corner
  // p, points 1 and 3 from the right corner. They are read only here, so the offsets must be set
  // before the tab's window is created.
  const std::array<double, 8>& t = m_trackOffsets;
  m_trackPoints[0] = Offset(p, t[0], t[1]);
  m_trackPoints[1] = Offset(m_base[3], t[2], t[3]);
  m_trackPoints[2] = Offset(p, t[4], t[5]);
  m_trackPoints[3] = Offset(m_base[3], t[6], t[7]);
  if (m_bitmapId)
    m_bitmap.LoadBitmap(m_bitmapId);
  m_skew.m_value = m_propulsion ? m_propulsion->SteeringSkew() : GEO_UNSET;
  UpdateData(FALSE);
  ComputeElevations();
  return TRUE;
}

// Turns the records into elevations: first the four corners, then each track point by its station
// along its side. Apply goes the opposite way, from track points to records.
void CSlopeControlAdvancedDlg::ComputeElevations()
{
  const double e = m_implement->GetMainOffsetControl().GetBaseElevationOffset();
  m_base[2].elev = e;
  m_base[0].elev = e + m_implement->GetMainOffsetControl().GetAppliedElevationOffset(m_length);
  m_base[3].elev = e + m_implement->GetCrossOffsetControl().GetAppliedElevationOffset(m_width);
  // The right far corner builds on the right near one, so the corner 3 elevation must be ready
  // first.
  m_base[1].elev =
      m_base[3].elev + m_implement->GetSecondaryMainOffsetControl().GetAppliedElevationOffset(m_length);
  // Track points 0 and 2 lie along the left side, 1 and 3 along the right.
  const geo_nee* sides[4][2] = {
      {&m_base[2], &m_base[0]}, {&m_base[3], &m_base[1]}, {&m_base[2], &m_base[0]}, {&m_base[3], &m_base[1]}};
  for (size_t i = 0; i < 4; ++i) {
    double z = 0.0;
    // On a side shorter than a millimetre there is no line to follow, so the point takes the
    // elevation of the near corner.
    if (ElevationAlong(*sides[i][0], *sides[i][1], m_trackPoints[i], z))
      m_trackPoints[i].elev = z;
    else
      m_trackPoints[i].elev = sides[i][0]->elev;
    m_track[i].m_value = m_trackPoints[i].elev;
    Redisplay(static_cast<int>(i));
  }
}

void CSlopeControlAdvancedDlg::Redisplay(int i)
{
  sensordlg::Redisplay(m_track[static_cast<size_t>(i)], m_writing);
}

// The edit value and the track point must stay equal: Step starts from the edit value, while Apply
// computes from the point.
void CSlopeControlAdvancedDlg::SetTrackElevation(int i, double value)
{
  m_track[static_cast<size_t>(i)].m_value = value;
  m_trackPoints[static_cast<size_t>(i)].elev = value;
  Redisplay(i);
  Apply();
}

void CSlopeControlAdvancedDlg::Apply()
{
  // 1. The base points on the lines through the track points, each side, then across.
  std::array<geo_nee, 4> p = m_base;
  double z = 0.0;
  // If the two track points of a side coincide in plan, no slope can be derived, and the function
  // returns with no record changed.
  if (!ElevationAlong(m_trackPoints[2], m_trackPoints[0], m_base[2], z))
    return;
  p[2].elev = z;
  // The result needs no test, as the same line has just passed it. With track points at stations 1
  // and 3 of the side and elevations 0.02 and 0.06, corner 2 at station 0 gets 0.00 and corner 0
  // at station 4 gets 0.08.
  ElevationAlong(m_trackPoints[2], m_trackPoints[0], m_base[0], p[0].elev);
  if (!ElevationAlong(m_trackPoints[3], m_trackPoints[1], m_base[3], z))
    return;
  p[3].elev = z;
  ElevationAlong(m_trackPoints[3], m_trackPoints[1], m_base[1], p[1].elev);
  // A fixed copy, so that the four calls below all read the result of the side pass and not values
  // already replaced. If the width is under a millimetre they fail and p keeps the side pass.
  const std::array<geo_nee, 4> sides = p;
  ElevationAlong(sides[2], sides[3], m_base[2], p[2].elev);
  ElevationAlong(sides[2], sides[3], m_base[3], p[3].elev);
  ElevationAlong(sides[0], sides[1], m_base[0], p[0].elev);
  ElevationAlong(sides[0], sides[1], m_base[1], p[1].elev);
  // 2. The slopes between them.
  const double cross = geo_gradient(p[2], p[3]);
  const double main = geo_gradient(p[2], p[0]);
  // The right side gets its own slope, so the two sides may differ.
  const double secondary = geo_gradient(p[3], p[1]);
  // 3. Records that differ take the new slope as design plus offset.
  CImplementOffsetControl& crossRecord = m_implement->GetCrossOffsetControl();
  // The tolerance keeps a record that already has this slope offset untouched, along with its
  // control type; merely leaving the tab need not turn a record of another type into design plus
  // offset.
  if (std::fabs(cross - crossRecord.GetSlopeOffset()) > kSlopeTolerance) {
    crossRecord.SetControlType(IMPLEMENT_OFFSET_SLOPE);
    crossRecord.SetSlopeOffset(cross);
  }
  CImplementOffsetControl& mainRecord = m_implement->GetMainOffsetControl();
  if (std::fabs(main - mainRecord.GetSlopeOffset()) > kSlopeTolerance ||
      std::fabs(p[2].elev - mainRecord.GetBaseElevationOffset()) > kSlopeTolerance) {
    mainRecord.SetControlType(IMPLEMENT_OFFSET_SLOPE);
    mainRecord.SetSlopeOffset(main);
    // The main record also carries the elevation of the left near corner, from which
    // ComputeElevations starts. That is why a pure change of height must trigger this update even
    // when the slope is the same.
    mainRecord.SetBaseElevationOffset(p[2].elev);
  }
  if (!m_screed)
    return;
  CImplementOffsetControl& secondaryRecord = m_screed->GetSecondaryMainOffsetControl();
  if (std::fabs(secondary - secondaryRecord.GetSlopeOffset()) > kSlopeTolerance) {
    secondaryRecord.SetControlType(IMPLEMENT_OFFSET_SLOPE);
    secondaryRecord.SetSlopeOffset(secondary);
  }
}

// Without a propulsion the skew has nowhere to go, so the display isn't changed either.
void CSlopeControlAdvancedDlg::SetSkew(double skew)
{
  if (!m_propulsion)
    return;
  m_skew.m_value = skew;
  sensordlg::Redisplay(m_skew, m_writing);
  m_propulsion->SetSteeringSkew(skew);
}

void CSlopeControlAdvancedDlg::Step(int i, double delta)
{
  CVerticalDistanceEdit& edit = m_track[static_cast<size_t>(i)];
  // An unset elevation can't be stepped; the marker would become an ordinary number.
  if (edit.m_value == GEO_UNSET)
    return;
  SetTrackElevation(i, edit.m_value + delta);
}

// The plus, minus and track edit ids are held in arrays, so they are matched in loops here instead
// of in the message map. Whatever isn't recognised goes on to the base class.
BOOL CSlopeControlAdvancedDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  // BN_CLICKED is zero, the same code a menu command carries; a nonzero lParam shows that a
  // control sent it.
  if (code == BN_CLICKED && lParam) {
    for (int i = 0; i < 4; ++i) {
      if (id == kPlus[i]) {
        Step(i, m_elevationStep);
        return TRUE;
      }
      if (id == kMinus[i]) {
        Step(i, -m_elevationStep);
        return TRUE;
      }
    }
    if (id == kZero) {
      // All four points are zeroed before the single Apply. Applying after each one would fit
      // lines through a mix of zeroed and old elevations and write those slopes to the records.
      for (int i = 0; i < 4; ++i) {
        m_track[static_cast<size_t>(i)].m_value = 0.0;
        m_trackPoints[static_cast<size_t>(i)].elev = 0.0;
        Redisplay(i);
      }
      Apply();
      SetSkew(0.0);
      return TRUE;
    }
    if (id == kSkewPlus || id == kSkewMinus) {
      if (m_skew.m_value != GEO_UNSET)
        SetSkew(m_skew.m_value + (id == kSkewPlus ? m_skewStep : -m_skewStep));
      return TRUE;
    }
  }
  // While m_writing is set the dialog itself is changing an edit, and such a change must not be
  // taken for typing.
  if (code == EN_CHANGE && lParam && !m_writing) {
    // A typed elevation takes effect as it is typed; the edit keeps showing the typing.
    for (int i = 0; i < 4; ++i)
      if (id == kTrackEdits[i]) {
        CString text;
        m_track[static_cast<size_t>(i)].GetWindowText(text);
        // An empty or unusable text is ignored, so clearing the edit to type a new number leaves
        // the last elevation in force. A value equal to the point's elevation is skipped too, as
        // nothing would change.
        const double value = text.IsEmpty() ? GEO_UNSET : m_units->ParseVDistance(text);
        if (value != GEO_UNSET && std::isfinite(value) &&
            value != m_trackPoints[static_cast<size_t>(i)].elev) {
          m_track[static_cast<size_t>(i)].m_value = value;
          m_trackPoints[static_cast<size_t>(i)].elev = value;
          Apply();
        }
        return TRUE;
      }
    if (id == kSkewEdit) {
      // A typed skew reaches the propulsion as it is typed.
      CString text;
      m_skew.GetWindowText(text);
      const double value = text.IsEmpty() ? GEO_UNSET : m_units->ParseVDistance(text);
      if (m_propulsion && value != GEO_UNSET && std::isfinite(value)) {
        m_skew.m_value = value;
        m_propulsion->SetSteeringSkew(value);
      }
      return TRUE;
    }
  }
  return VU21TabDialog::OnCommand(wParam, lParam);
}

void CSlopeControlAdvancedDlg::OnDestroy()
{
  sensordlg::DeleteButtons(m_buttons);
  VU21TabDialog::OnDestroy();
}

// ----- The dialog -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSlopeControlDlg, VU21GenericDlg)
ON_WM_DESTROY()
ON_BN_CLICKED(CSlopeControlDlg::kOk, &CSlopeControlDlg::OnOK)
ON_BN_CLICKED(CSlopeControlDlg::kCancel, &CSlopeControlDlg::OnCancel)
ON_BN_CLICKED(CSlopeControlDlg::kAdvancedButton, &CSlopeControlDlg::OnAdvanced)
ON_BN_CLICKED(CSlopeControlDlg::kCalibrateButton, &CSlopeControlDlg::OnCalibrate)
END_MESSAGE_MAP()

CSlopeControlDlg::CSlopeControlDlg(CScreed* screed, CWnd* parent, UINT centreControlId)
    : CSlopeControlDlg(screed, screed, parent, centreControlId)
{
}

// Passes a null screed on to both tabs.
CSlopeControlDlg::CSlopeControlDlg(CMold* mold, CWnd* parent, UINT centreControlId)
    : CSlopeControlDlg(mold, nullptr, parent, centreControlId)
{
}

CSlopeControlDlg::CSlopeControlDlg(CImplement* implement, CScreed* screed, CWnd* parent, UINT centreControlId)
    : VU21GenericDlg(IDD, parent, centreControlId), m_implement(implement), m_screed(screed),
      m_normalTab(implement, screed, this), m_advancedTab(implement, screed, this)
{
}

// Allocates the dialog with new and hands the pointer to the caller; this function neither shows
// nor deletes it.
CWnd* OpenMoldSlopeControl(CMold& mold, CWnd* parent, UINT centreControlId)
{
  auto* dialog = new CSlopeControlDlg(&mold, parent, centreControlId);
  dialog->SetBitmapID(mold.BitmapID());
  return dialog;
}

CSlopeControlDlg::~CSlopeControlDlg()
{
  delete m_advancedButton;
  delete m_calibrateButton;
}

// One increment serves the height knob, the track elevation buttons and the skew buttons alike.
void CSlopeControlDlg::SetElevationIncrement(double step)
{
  m_normalTab.SetHeightStep(step);
  m_advancedTab.SetElevationStep(step);
  m_advancedTab.SetSkewStep(step);
}

// The values are north and east pairs for track points 0 to 3, in that order. Call it before the
// dialog opens, because the advanced tab works out its points once, in its OnInitDialog.
void CSlopeControlDlg::SetTrackOffsets(double t0, double t1, double t2, double t3, double t4, double t5,
                                       double t6, double t7)
{
  m_advancedTab.SetTrackOffsets({t0, t1, t2, t3, t4, t5, t6, t7});
}

void CSlopeControlDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kTabs, m_tabs);
}

BOOL CSlopeControlDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  CString title = Text(m_screed && m_screed->PaverControlTitle() ? IDS_PAVER_CONTROL : IDS_SLOPE_CONTROL);
  SetTitle(kTitle, title);
  SetOKCancelButtons(kOk, kCancel);
  m_advanced = m_implement->AdvancedSlopePageActive();
  // An implement that isn't longer than the minimum stays on the normal tab, even if the page flag
  // it remembers says advanced; its button is hidden as well.
  m_advancedAllowed = m_implement->Length() > kMinimumAdvancedLength;
  if (!m_advancedAllowed)
    m_advanced = false;
  m_advancedButton = MakeTextButton(this, kAdvancedButton, Text(m_advanced ? IDS_NORMAL : IDS_ADVANCED));
  if (!m_advancedAllowed)
    m_advancedButton->ShowWindow(SW_HIDE);
  m_calibrateButton = MakeTextButton(this, kCalibrateButton, Text(IDS_CALIBRATE));
  // The copies are taken before either tab is added or shown, as the tabs write to these records
  // directly. OnCancel compares with them and restores from them.
  m_savedCross = m_implement->GetCrossOffsetControl();
  m_savedMain = m_implement->GetMainOffsetControl();
  m_savedSecondary = m_implement->GetSecondaryMainOffsetControl();
  // The order sets the tab indexes that ShowTab uses: 0 for normal, 1 for advanced.
  m_tabs.AddDialogToTab(&m_normalTab, Text(IDS_NORMAL_TAB));
  m_tabs.AddDialogToTab(&m_advancedTab, Text(IDS_ADVANCED_TAB));
  m_tabs.Initialize(2, 0, 2, 2);
  ShowTab(m_advanced);
  return TRUE;
}

// The tab coming to the front is refreshed from the records, since what it last displayed may be
// out of date.
void CSlopeControlDlg::ShowTab(bool advanced)
{
  m_tabs.SetActiveTab(advanced ? 1 : 0);
  if (advanced)
    m_advancedTab.ComputeElevations();
  else
    m_normalTab.InitData();
}

void CSlopeControlDlg::OnAdvanced()
{
  if (!m_advancedAllowed)
    return;
  // The outgoing tab is applied before the switch, so that the incoming one, which reads the
  // records in ShowTab, starts from the operator's latest values.
  if (m_advanced)
    m_advancedTab.Apply();
  else
    m_normalTab.ApplyToImplement();
  m_advanced = !m_advanced;
  m_implement->SetAdvancedSlopePageActive(m_advanced);
  ShowTab(m_advanced);
  // The caption names the tab a press would lead to, not the one on show.
  m_advancedButton->ResetButton(this, kAdvancedButton, Text(m_advanced ? IDS_NORMAL : IDS_ADVANCED),
                                kDefaultColour, kDefaultColour, kDefaultColour, nullptr, kDefaultColour, 0);
}

void CSlopeControlDlg::OnCalibrate()
{
  // On a mold the third row is the implement's stand-by main-slope sensor.
  CSlopeSensor* third = m_screed ? m_screed->RightMainSlopeSensor() : m_implement->StandbyMainSlopeSensor();
  // There is no rotation sensor and no survey button here. The third sensor takes the place of the
  // blade row and is presented as the right-hand main slope by the call below.
  CSlopeAdjustDlg adjust(m_implement->CrossSlopeSensor(), m_implement->MainSlopeSensor(), third, nullptr,
                         m_implement, false, this, 0);
  adjust.SetMainAndBladeAreLeftAndRight(true);
  adjust.HideLockedSlope();
  adjust.DoModal();
}

// Only the active tab is applied; the other one was already applied when the operator left it.
void CSlopeControlDlg::OnOK()
{
  if (m_advanced)
    m_advancedTab.Apply();
  else
    m_normalTab.ApplyToImplement();
  UpdateData(TRUE);
  VU21GenericDlg::OnOK();
}

// The question is asked only if a record differs from its copy taken on opening. Yes keeps the
// changes and applies the active tab, No restores all three records, and the dialog closes either
// way.
void CSlopeControlDlg::OnCancel()
{
  CImplementOffsetControl& cross = m_implement->GetCrossOffsetControl();
  CImplementOffsetControl& main = m_implement->GetMainOffsetControl();
  CImplementOffsetControl& secondary = m_implement->GetSecondaryMainOffsetControl();
  if (cross != m_savedCross || main != m_savedMain || secondary != m_savedSecondary) {
    if (V21MessageBox(L"", Text(IDS_SAVE_CHANGES), MB_YESNO | MB_ICONQUESTION, this) == IDYES) {
      // Only the active tab holds what the operator set: the other one, applied too, would put
      // back the values it showed when it was last active.
      if (m_advanced)
        m_advancedTab.Apply();
      else
        m_normalTab.ApplyToImplement();
    } else {
      // These names are references into the implement, so the assignments put the old settings
      // back in force immediately.
      cross = m_savedCross;
      main = m_savedMain;
      secondary = m_savedSecondary;
    }
  }
  VU21GenericDlg::OnCancel();
}

void CSlopeControlDlg::OnDestroy()
{
  // The pointers are cleared after deletion because the destructor deletes them again; deleting
  // null does nothing.
  delete m_advancedButton;
  m_advancedButton = nullptr;
  delete m_calibrateButton;
  m_calibrateButton = nullptr;
  VU21GenericDlg::OnDestroy();
}
