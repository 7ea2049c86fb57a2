/*
 * Turns presses on two columns of mode buttons into moves between numbered combinations, each
 * standing for one left and one right mode. A click arrives in OnCommand and goes through Press to
 * Move, which looks up the next id in constant tables; Refresh then redraws the faces from
 * m_nCombination, the one piece of state that holds the choice. OnInitDialog has to run first: it
 * puts bitmap buttons in place of the template's controls and works out from the allowed ids which
 * modes each side shows. The lookup functions are static and need no window.
 */
#include "rigvane/dialogs/2D3DModesDlg.h"

#include "platform/mfc/MessageMap.h"

#include <algorithm>
#include <initializer_list>

// Indexed by Mode, so the entries must stay in the order of the enum. Each id pair is left, then
// right. The face is a prefix to which _MAIN, _SELECTED or _SELECT is added.
const std::array<C2D3DModesDlg::ModeControls, C2D3DModesDlg::kModes> C2D3DModesDlg::kModeControls = {{
    {{13071, 13072}, {14115, 14116}, L"Quolvern_3DELEV"},
    {{13073, 13074}, {14117, 14118}, L"Quolvern_3DSLOPE"},
    {{13067, 13068}, {14110, 14111}, L"Quolvern_2DELEV"},
    {{13069, 13070}, {14112, 14113}, L"Quolvern_2DSLOPE"},
    {{13196, 13197}, {14683, 14684}, L"Quolvern_THICKNESS"},
    {{13198, 13200}, {15502, 15503}, L"Quolvern_AVERAGE"},
}};

namespace {

using Mode = C2D3DModesDlg::Mode;
constexpr Mode E3 = C2D3DModesDlg::Elevation3D, S3 = C2D3DModesDlg::Slope3D, E2 = C2D3DModesDlg::Elevation2D,
               S2 = C2D3DModesDlg::Slope2D, TH = C2D3DModesDlg::Thickness, AV = C2D3DModesDlg::Average;

// An id determines its pair, but not the reverse: 13005 and 13009 are both 3D elevation with 3D
// slope, and 13006 and 13008 both its mirror. Some pairs have no id, such as 3D slope on both
// sides, so a move sometimes has to change the other side as well.
constexpr C2D3DModesDlg::Combination kCombinations[] = {
    {13005, E3, S3}, {13009, E3, S3}, {13006, S3, E3}, {13008, S3, E3}, {13007, E3, E3}, {13013, E2, E2},
    {13014, E2, TH}, {13015, E2, S2}, {13016, S2, E2}, {13017, S2, S2}, {13018, E3, E2}, {13019, E2, E3},
    {13020, E2, S3}, {13021, S3, E2}, {13022, S3, TH}, {13023, TH, S3}, {14006, S2, TH}, {14062, TH, E2},
    {14064, TH, S2}, {14065, TH, TH}, {14519, AV, AV}, {14520, AV, TH}, {14521, TH, AV}, {14522, E2, AV},
    {14523, S3, AV}, {14524, AV, S3}, {14525, S2, AV}, {14526, AV, E2}, {14527, AV, S2},
};

// One line of a button's moves: the ids it applies to, the target, and for a move taken only to
// an allowed id, the target otherwise (0: unchanged).
struct Rule {
  std::initializer_list<int> from;
  int to;
  bool onlyWhenAllowed = false;
  int otherwise = 0;
};

// A button's moves. `others` applies to every id no rule names (0: unchanged); `outside` to an
// id outside the combination table, before `others`.
struct Row {
  std::initializer_list<Rule> rules;
  int others = 0;
  Rule outside = {{}, 0};
};

// Indexed by the mode pressed on the left. A move keeps the right mode where a fitting pair
// exists: thickness from 13013 (2D elevation twice) gives 14062 (thickness, 2D elevation). Where
// none exists the right side may change: 3D slope from 13005 gives 13008, or 13021 if 13008 is not
// allowed. The first rule naming an id wins, so name an id once per row.
const Row kLeftRows[C2D3DModesDlg::kModes] = {
    // 3D elevation
    {{{{13015, 13020, 13023, 14524}, 13005},
      {{13006, 13008, 13018, 13019}, 13007},
      {{13013, 13016, 13021, 14062, 14065, 14519, 14520, 14521, 14526}, 13018}}},
    // 3D slope
    {{{{13008, 13019}, 13006},
      {{13005, 13009}, 13008, true, 13021},
      {{13007, 13013, 13015, 13016, 13017, 13018, 13020, 13023, 14062, 14064, 14524, 14526, 14527}, 13021},
      {{13014, 14006, 14065, 14520}, 13022},
      {{14519, 14521, 14522, 14525}, 14523}},
     0,
     {{}, 13021}},
    // 2D elevation
    {{{{13007, 13016, 13018, 13021, 14062, 14526}, 13013},
      {{13022, 14006, 14065, 14520}, 13014},
      {{13017, 14064, 14527}, 13015},
      {{13006, 13008}, 13019},
      {{13005, 13009, 13023, 14524}, 13020},
      {{13020}, 13021},
      {{14519, 14521, 14523, 14525}, 14522}}},
    // 2D slope
    {{{{14062}, 13016},
      {{13005, 13006, 13007, 13008, 13009, 13013, 13016, 13018, 13019, 13020, 13021, 13023, 14524, 14526},
       13016,
       true,
       13017},
      {{13015, 14064, 14527}, 13017},
      {{13014, 13022, 14065, 14520}, 14006},
      {{14519, 14521, 14522, 14523}, 14525}},
     0,
     {{}, 13016, true, 13017}},
    // thickness
    {{{{13005, 13009, 13020, 14524}, 13023},
      {{13007, 13013, 13016, 13018, 13021, 14526}, 14062},
      {{13015, 13017, 14527}, 14064},
      {{13014, 13022, 14006, 14520}, 14065},
      {{14519, 14522, 14523, 14525}, 14521}}},
    // average
    {{{{14521, 14522, 14523, 14525}, 14519},
      {{13014, 13022, 14006, 14065, 14519}, 14520},
      {{13005, 13009, 13020, 13023}, 14524},
      {{13007, 13013, 13016, 13018, 13021, 14062}, 14526},
      {{13015, 13017, 14064}, 14527}}},
};

// Indexed by the mode pressed on the right. The first four rows end in a catch-all, which also
// takes ids outside the combination table. That is why the 3D slope row maps 13005 and 13009 to
// themselves: without those rules they would fall through to 13020. The thickness and average rows
// leave unnamed ids alone.
const Row kRightRows[C2D3DModesDlg::kModes] = {
    // 3D elevation
    {{{{13021, 13022, 14523}, 13006},
      {{13005, 13009, 13018}, 13007},
      {{13013, 13014, 13015, 13020, 14522}, 13019}},
     13008},
    // 3D slope
    {{{{13006, 13007, 13018}, 13005},
      {{13008}, 13009},
      {{14062, 14064, 14065, 14521}, 13023},
      {{14519, 14520, 14526, 14527}, 14524},
      {{13005}, 13005},
      {{13009}, 13009}},
     13020},
    // 2D elevation
    {{{{13005, 13007, 13009, 13018}, 13018},
      {{13006, 13008, 13021, 13022, 14523}, 13021},
      {{13023, 14062, 14064, 14065, 14521}, 14062},
      {{14519, 14520, 14524, 14526, 14527}, 14526}},
     13013},
    // 2D slope
    {{{{13016, 13017, 14006, 14525}, 13017},
      {{13023, 14062, 14064, 14065, 14521}, 14064},
      {{14519, 14520, 14524, 14526, 14527}, 14527}},
     13015},
    // thickness
    {{{{13013, 13015, 13019, 13020, 14522}, 13014},
      {{13006, 13008, 13021, 14523}, 13022},
      {{13016, 13017, 14525}, 14006},
      {{13023, 14062, 14064, 14521}, 14065},
      {{14519, 14524, 14526, 14527}, 14520}}},
    // average
    {{{{14520, 14524, 14526, 14527}, 14519},
      {{13023, 14062, 14064, 14065}, 14521},
      {{13013, 13014, 13015, 13019, 13020}, 14522},
      {{13006, 13008, 13021, 13022}, 14523},
      {{13016, 13017, 14006}, 14525}}},
};

// Exchanges the two sides. Pairs with the same mode twice, such as 13007, have no rule and stay.
// 13015 and 13016 change places only if the target is allowed. Swapping 13009 twice ends at 13005,
// the other id of the same pair.
const Row kSwapRow = {{{{13006, 13008}, 13005}, {{13005, 13009}, 13006}, {{13014}, 14062}, {{14062}, 13014},
                       {{13015}, 13016, true},  {{13016}, 13015, true},  {{13018}, 13019}, {{13019}, 13018},
                       {{13020}, 13021},        {{13021}, 13020},        {{13022}, 13023}, {{13023}, 13022},
                       {{14006}, 14064},        {{14064}, 14006},        {{14520}, 14521}, {{14521}, 14520},
                       {{14522}, 14526},        {{14526}, 14522},        {{14523}, 14524}, {{14524}, 14523},
                       {{14525}, 14527},        {{14527}, 14525}}};

int Apply(const Rule& rule, int from, const std::set<int>& allowed)
{
  // Only a flagged rule consults `allowed`. Left 2D slope from 13005 gives 13016, or 13017 when
  // 13016 is not allowed; Swap from 13015 has no alternative and stays at 13015 when 13016 is not
  // allowed.
  if (!rule.onlyWhenAllowed || allowed.count(rule.to))
    return rule.to;
  return rule.otherwise ? rule.otherwise : from;
}

bool InTable(int id)
{
  Mode left, right;
  return C2D3DModesDlg::Modes(id, left, right);
}

} // namespace

bool C2D3DModesDlg::Modes(int id, Mode& left, Mode& right)
{
  // For an unknown id left and right are not written, so callers must test the result before using
  // them.
  for (const Combination& combination : kCombinations)
    if (combination.id == id) {
      left = combination.left;
      right = combination.right;
      return true;
    }
  return false;
}

int C2D3DModesDlg::Move(Side side, int mode, int from, const std::set<int>& allowed)
{
  // kModes itself is valid and means Swap. It has to be picked out before the side tables are
  // indexed, as they have just kModes rows.
  if (mode < 0 || mode > kModes)
    return from;
  const Row& row = mode == kModes ? kSwapRow : side == Left ? kLeftRows[mode] : kRightRows[mode];
  for (const Rule& rule : row.rules)
    if (std::find(rule.from.begin(), rule.from.end(), from) != rule.from.end())
      return Apply(rule, from, allowed);
  // Comes after the rules and before the catch-all. An unknown id with left 3D slope pressed leads
  // to 13021, while left thickness leaves it as it is.
  if (row.outside.to && !InTable(from))
    return Apply(row.outside, from, allowed);
  return row.others ? row.others : from;
}

BEGIN_MESSAGE_MAP(C2D3DModesDlg, VU21GenericDlg)
ON_WM_DESTROY()
END_MESSAGE_MAP()

C2D3DModesDlg::C2D3DModesDlg(const std::vector<int>& allowed, int combination, CWnd* parent,
                             UINT centreControlId)
    : VU21GenericDlg(IDD, parent, centreControlId), m_nCombination(combination),
      m_AllowedCombinations(allowed.begin(), allowed.end())
{
}

C2D3DModesDlg::~C2D3DModesDlg()
{
  DeleteButtons();
}

void C2D3DModesDlg::DeleteButtons()
{
  // Runs from both OnDestroy and the destructor; clearing the pointers makes the second run
  // harmless.
  delete m_swap;
  m_swap = nullptr;
  for (auto& side : m_buttons)
    for (VU21BitmapButton*& button : side) {
      delete button;
      button = nullptr;
    }
}

void C2D3DModesDlg::OnDestroy()
{
  // The buttons go while the dialog's window still exists, before the base class handles the
  // message.
  DeleteButtons();
  VU21GenericDlg::OnDestroy();
}

namespace {

// A button over the template's placeholder, which goes so the id names one window.
VU21BitmapButton* ReplaceControl(CWnd& dialog, UINT id, const std::wstring& up, const std::wstring& down)
{
  // Used only if the template has no control with this id.
  CRect rect(0, 0, 60, 40);
  if (CWnd* placeholder = dialog.GetDlgItem(id)) {
    // The rectangle must be read before the placeholder is destroyed, and converted because a
    // child window is placed in client coordinates.
    placeholder->GetWindowRect(&rect);
    dialog.ScreenToClient(&rect);
    placeholder->DestroyWindow();
  }
  // The caller owns the button; the dialog frees it in DeleteButtons.
  return new VU21BitmapButton(&dialog, id, rect, up.c_str(), down.c_str(), false);
}

} // namespace

BOOL C2D3DModesDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  SetOKCancelButtons(kOk, kCancel);
  CString title = L"2D/3D Control";
  SetTitle(kTitle, title);
  if (m_bThicknessIsDepth)
    for (UINT label : kModeControls[Thickness].label)
      SetDlgItemText(label, L"Depth");

  // The text button hides the template's placeholder and takes its place.
  m_swap = new VU21BitmapButton(this, kSwap, L"Swap", static_cast<COLORREF>(-1), static_cast<COLORREF>(-1),
                                static_cast<COLORREF>(-1), nullptr, static_cast<COLORREF>(-1), 0, false);
  // A button that got no window is dropped, and later code tests m_swap before using it.
  if (m_swap->m_hWnd == nullptr) {
    delete m_swap;
    m_swap = nullptr;
  }
  for (int side = Left; side <= Right; ++side)
    for (int mode = 0; mode < kModes; ++mode) {
      const std::wstring main = std::wstring(kModeControls[mode].face) + L"_MAIN";
      m_buttons[side][mode] = ReplaceControl(*this, kModeControls[mode].button[side], main, main);
      m_faces[side][mode][0] = m_faces[side][mode][1] = main;
    }

  // A mode is shown on a side if some allowed combination has it there. With 13013 and 13014
  // allowed, the left shows 2D elevation and the right 2D elevation and thickness. Ids outside the
  // table count for nothing.
  for (int id : m_AllowedCombinations) {
    Mode left, right;
    if (!Modes(id, left, right))
      continue;
    m_shown[Left][left] = true;
    m_shown[Right][right] = true;
  }
  for (int side = Left; side <= Right; ++side)
    for (int mode = 0; mode < kModes; ++mode) {
      const int show = m_shown[side][mode] ? SW_SHOW : SW_HIDE;
      if (m_buttons[side][mode])
        m_buttons[side][mode]->ShowWindow(show);
      if (CWnd* label = GetDlgItem(kModeControls[mode].label[side]))
        label->ShowWindow(show);
    }
  // Has to follow the loop over the allowed ids, since the Swap button's visibility depends on
  // m_shown.
  Refresh();
  return TRUE;
}

void C2D3DModesDlg::SetFace(Side side, Mode mode, const std::wstring& up, const std::wstring& down)
{
  // The names are recorded even without a button, so UpFace and DownFace still answer.
  m_faces[side][mode][0] = up;
  m_faces[side][mode][1] = down;
  if (VU21BitmapButton* button = m_buttons[side][mode])
    button->Update(up.c_str(), down.c_str(), TRUE);
}

void C2D3DModesDlg::Refresh()
{
  // Every button goes back to its plain face first, which clears the mark of the former choice.
  for (int side = Left; side <= Right; ++side)
    for (int mode = 0; mode < kModes; ++mode) {
      const std::wstring main = std::wstring(kModeControls[mode].face) + L"_MAIN";
      SetFace(static_cast<Side>(side), static_cast<Mode>(mode), main, main);
      if (CWnd* label = GetDlgItem(kModeControls[mode].label[side]))
        label->EnableWindow(TRUE);
    }
  Mode left, right;
  // With an unknown id nothing is marked and the Swap button keeps its present visibility.
  if (!Modes(m_nCombination, left, right))
    return;
  // In these two combinations, thickness on one side and average on the other, the thickness
  // button shows the selected face when pressed too. For 14520 that is the right button; the
  // average button on the left still gets _SELECT as its down face.
  const bool thicknessBoth = m_nCombination == 14520 || m_nCombination == 14521;
  const std::pair<Side, Mode> selected[2] = {{Left, left}, {Right, right}};
  for (const auto& [side, mode] : selected) {
    const std::wstring base = kModeControls[mode].face;
    const bool both = thicknessBoth && mode == Thickness;
    SetFace(side, mode, base + L"_SELECTED", base + (both ? L"_SELECTED" : L"_SELECT"));
  }
  // Swap is hidden where the mirrored pair is not on offer. In 13018 the left is 3D elevation, so
  // it disappears if the right side does not show that mode; in 13020 it disappears unless 13021
  // is allowed.
  const bool hideSwap = (left == Elevation3D && !m_shown[Right][Elevation3D]) ||
                        (right == Elevation3D && !m_shown[Left][Elevation3D]) ||
                        (left == Elevation2D && right == Slope3D && !m_AllowedCombinations.count(13021));
  if (m_swap)
    m_swap->ShowWindow(hideSwap ? SW_HIDE : SW_SHOW);
}

void C2D3DModesDlg::Press(Side side, int mode)
{
  // Swap has no label, and the test also keeps kModes from indexing past the table. A mode whose
  // label is missing counts as enabled.
  if (mode < kModes) {
    CWnd* label = GetDlgItem(kModeControls[mode].label[side]);
    if (label && !label->IsWindowEnabled())
      return;
  }
  m_nCombination = Move(side, mode, m_nCombination, m_AllowedCombinations);
  Refresh();
}

BOOL C2D3DModesDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
  const UINT id = LOWORD(wParam);
  if (HIWORD(wParam) == BN_CLICKED) {
    if (id == kOk) {
      OnOK();
      return TRUE;
    }
    if (id == kCancel) {
      OnCancel();
      return TRUE;
    }
    if (id == kSwap) {
      // The side does not matter here, because Move takes the swap row for kModes on either side.
      Press(Left, kModes);
      return TRUE;
    }
    for (int side = Left; side <= Right; ++side)
      for (int mode = 0; mode < kModes; ++mode)
        if (kModeControls[mode].button[side] == id) {
          Press(static_cast<Side>(side), mode);
          return TRUE;
        }
  }
  // Other notifications and unknown ids are left to the base class.
  return VU21GenericDlg::OnCommand(wParam, lParam);
}

void C2D3DModesDlg::OnOK()
{
  // Nothing needs collecting from the controls, as Press has already stored the choice.
  EndDialog(IDOK);
}

void C2D3DModesDlg::OnCancel()
{
  // m_nCombination is not put back to its starting value, so the caller has to check the dialog's
  // result before reading it.
  EndDialog(IDCANCEL);
}
