/*
 * Edits how a CGeoZGrid is coloured: its display mode, tolerances, colour scale and eleven band
 * colours. ExchangeGrid is the way in and out: it loads a grid into the members and controls, or
 * reads the controls and stores the members in the grid. In between, edits change only the page
 * and send kChangedMessage to the parent window, so the grid keeps its old values until an
 * exchange with `save` set. The m_showing flag keeps the edit handlers quiet while the page fills
 * its own fields.
 */
#include "velmora/dialogs/GridColorationDlg.h"

#include "pemrin/BitmapButton.h"
#include "pemrin/ColorDlg.h"
#include "pemrin/QuantityUnits.h"
#include "tessam/GeoZGrid.h"
#include "velmora/StringManager.h"
#include "velmora/dialogs/NullValueRefusal.h"
#include "velmora/resources/GridPagesResource.h"
#include "zentha/DrawingHelpers.h"
#include "zentha/GeoTypes.h"

#include <cmath>

namespace {

// The swatches in the order of m_swatches: the three cut/fill colours, the four pass colours
// and the four difference bands.
constexpr std::array<UINT, CGridColorationDlg::kSwatchCount> kSwatchIds{
    IDC_GC_CUT_COLOR,   IDC_GC_FILL_COLOR,  IDC_GC_ON_GRADE_COLOR, IDC_GC_PASS1_COLOR,
    IDC_GC_PASS2_COLOR, IDC_GC_PASS3_COLOR, IDC_GC_PASS4_COLOR,    IDC_GC_BAND1_COLOR,
    IDC_GC_BAND2_COLOR, IDC_GC_BAND3_COLOR, IDC_GC_BAND4_COLOR};
// Counts the swatches before the bands: three cut/fill colours and four pass colours. SwatchColor,
// SwatchLabel and the redraw loops rely on it.
constexpr int kFirstBandSwatch = 7;

// The grid's eleven band colours: on grade, cut, fill, pass 1 to 4, difference bands 1 to 4.
enum : int { kGridOnGrade = 0, kGridCut = 1, kGridFill = 2, kGridPass = 3, kGridBand = 7 };

// A change smaller than this is a value typed again, not a change.
constexpr double kChangeThreshold = 0.0001;

// Pairs a combo text with the grid type it stands for.
struct ModeItem {
  UINT text;
  int mode;
};
// Sets the order of the combo entries. The mode travels as item data, so entries can be moved or
// left out without changing what is stored in the grid.
constexpr ModeItem kModes[] = {
    {IDS_GC_MODE_TRI_COLOR, geogrid_TriColorDifferences},
    {IDS_GC_MODE_MULTI_COLOR, geogrid_MultiColorDifferences},
    {IDS_GC_MODE_ELEVATIONS, geogrid_MultiColorElevations},
    {IDS_GC_MODE_PASSES, geogrid_NumberOfPasses},
    {IDS_GC_MODE_PASS_DIFFERENCE, geogrid_PreviousPassHeightDiff},
    {IDS_GC_MODE_DOZER, geogrid_DozerProductivity},
};

// As a COLORREF this is 0xFFFFFFFF, which no RGB value equals because its top byte is not zero.
constexpr COLORREF kDefaultColor = static_cast<COLORREF>(-1);

// Gives the position of a control id in kSwatchIds, or -1 for an id that is not a swatch.
int SwatchIndex(UINT id)
{
  for (std::size_t i = 0; i < kSwatchIds.size(); ++i)
    if (kSwatchIds[i] == id)
      return static_cast<int>(i);
  return -1;
}

// An unset value never counts as a change. Against a last value of 2.0, 2.00005 is no change while
// 2.0002 is one.
bool Changed(double value, double last)
{
  return value != GEO_UNSET && std::fabs(value - last) >= kChangeThreshold;
}

} // namespace

BEGIN_MESSAGE_MAP(CGridColorationDlg, CPropertyPage)
ON_WM_DESTROY()
ON_CBN_SELCHANGE(IDC_GC_DISPLAY_MODE, &CGridColorationDlg::OnModeChanged)
ON_CONTROL_RANGE(BN_CLICKED, IDC_GC_ON_GRADE_COLOR, IDC_GC_BAND4_COLOR, &CGridColorationDlg::OnSwatch)
ON_CONTROL_RANGE(BN_CLICKED, IDC_GC_CUT_COLOR, IDC_GC_CUT_COLOR, &CGridColorationDlg::OnSwatch)
ON_EN_CHANGE(IDC_GC_TOLERANCE, &CGridColorationDlg::OnToleranceChanged)
ON_EN_CHANGE(IDC_GC_ORIGIN, &CGridColorationDlg::OnOriginChanged)
ON_EN_KILLFOCUS(IDC_GC_ORIGIN, &CGridColorationDlg::OnOriginChanged)
ON_EN_CHANGE(IDC_GC_INTERVAL, &CGridColorationDlg::OnIntervalChanged)
ON_EN_KILLFOCUS(IDC_GC_INTERVAL, &CGridColorationDlg::OnIntervalChanged)
ON_EN_CHANGE(IDC_GC_STEP, &CGridColorationDlg::OnStepChanged)
ON_EN_KILLFOCUS(IDC_GC_STEP, &CGridColorationDlg::OnStepKillFocus)
ON_BN_CLICKED(IDC_GC_BEST_FIT, &CGridColorationDlg::OnBestFit)
END_MESSAGE_MAP()

CGridColorationDlg::CGridColorationDlg()
    : CPropertyPage(IDD_GRID_COLORATION), m_pUnits(CQuantityUnits::Instance())
{
}

// OnDestroy has normally deleted the swatches and nulled the pointers already; deleting null does
// nothing.
CGridColorationDlg::~CGridColorationDlg()
{
  for (VU21BitmapButton*& swatch : m_swatches) {
    delete swatch;
    swatch = nullptr;
  }
}

// Makes the four band texts from multiples of the step. A step of 0.05 gives below 0.05, below
// 0.10, below 0.15 and above 0.15, so the last two share the factor 3. The caller picks the
// formatting method and the number of decimals.
std::array<CString, 4> CGridColorationDlg::BandLabels(double step, CQuantityUnits& units,
                                                      StepFormatter format, int decimals)
{
  std::array<CString, 4> labels;
  const double multiples[4] = {1.0, 2.0, 3.0, 3.0};
  for (int i = 0; i < 4; ++i) {
    wchar_t text[64] = {};
    (units.*format)(step * multiples[i], decimals, text, 64);
    labels[static_cast<std::size_t>(i)] =
        velmora::ResourceString(i < 3 ? IDS_GC_BELOW : IDS_GC_ABOVE) + CString(text);
  }
  return labels;
}

// Copies the grid's settings into the members only; showing them is left to the caller.
void CGridColorationDlg::LoadValues(CGeoZGrid& grid)
{
  m_tolerance = grid.FirstTolerance();
  m_step = grid.SecondTolerance();
  m_origin = grid.ColorOffset();
  m_interval = grid.ColorInterval();
  const std::uint32_t* bands = grid.BandColors();
  m_onGradeColor = bands[kGridOnGrade];
  m_cutColor = bands[kGridCut];
  m_fillColor = bands[kGridFill];
  for (std::size_t i = 0; i < 4; ++i) {
    // Pass and band colours lie in two runs of four: pass 3, with i = 2, is grid colour 5, and its
    // band counterpart is colour 9.
    m_passColors[i] = bands[kGridPass + i];
    m_differenceColors[i] = bands[kGridBand + i];
  }
  m_displayMode = grid.GetType();
}

void CGridColorationDlg::StoreValues(CGeoZGrid& grid) const
{
  grid.SetTolerances(m_tolerance, m_step);
  grid.SetColorOffset(m_origin);
  grid.SetColorInterval(m_interval);
  // BandColors gives access to the grid's own colours, so these assignments change the grid
  // directly.
  std::uint32_t* bands = grid.BandColors();
  bands[kGridOnGrade] = m_onGradeColor;
  bands[kGridCut] = m_cutColor;
  bands[kGridFill] = m_fillColor;
  for (std::size_t i = 0; i < 4; ++i) {
    bands[kGridPass + i] = m_passColors[i];
    bands[kGridBand + i] = m_differenceColors[i];
  }
  grid.SetType(static_cast<geogrid_GridType>(m_displayMode));
}

// Returns null for an id that is not a swatch, and also while the buttons do not exist.
VU21BitmapButton* CGridColorationDlg::Swatch(UINT id) const
{
  const int i = SwatchIndex(id);
  return i < 0 ? nullptr : m_swatches[static_cast<std::size_t>(i)];
}

// Returns a pointer to the member itself, so that a colour picked through it is stored at once.
// The pass 3 swatch has index 5 and gives m_passColors[5 - 3].
COLORREF* CGridColorationDlg::SwatchColor(UINT id)
{
  switch (SwatchIndex(id)) {
  case 0:
    return &m_cutColor;
  case 1:
    return &m_fillColor;
  case 2:
    return &m_onGradeColor;
  case 3:
  case 4:
  case 5:
  case 6:
    return &m_passColors[static_cast<std::size_t>(SwatchIndex(id) - 3)];
  case 7:
  case 8:
  case 9:
  case 10:
    return &m_differenceColors[static_cast<std::size_t>(SwatchIndex(id) - kFirstBandSwatch)];
  default:
    return nullptr;
  }
}

CString CGridColorationDlg::SwatchLabel(UINT id) const
{
  switch (id) {
  case IDC_GC_CUT_COLOR:
    return velmora::ResourceString(IDS_GC_CUT);
  case IDC_GC_FILL_COLOR:
    return velmora::ResourceString(IDS_GC_FILL);
  case IDC_GC_ON_GRADE_COLOR:
    return velmora::ResourceString(IDS_GC_ON_GRADE);
  case IDC_GC_PASS1_COLOR:
    return velmora::ResourceString(IDS_GC_PASS1);
  case IDC_GC_PASS2_COLOR:
    return velmora::ResourceString(IDS_GC_PASS2);
  case IDC_GC_PASS3_COLOR:
    return velmora::ResourceString(IDS_GC_PASS3);
  case IDC_GC_PASS4_COLOR:
    return velmora::ResourceString(IDS_GC_PASS4);
  default: {
    // Band labels are ready-made texts, so m_bandLabels must be up to date before a band swatch is
    // created or redrawn.
    const int i = SwatchIndex(id);
    return i >= kFirstBandSwatch ? m_bandLabels[static_cast<std::size_t>(i - kFirstBandSwatch)] : CString();
  }
  }
}

void CGridColorationDlg::DoDataExchange(CDataExchange* pDX)
{
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_GC_DISPLAY_MODE, m_modeCombo);
  DDX_Control(pDX, IDC_GC_BEST_FIT, m_bestFit);
  DDX_Control(pDX, IDC_GC_REAL_TIME, m_realTimeCheck);
  // The distance edits exchange their own m_value, not the members. The members must be copied in
  // before the exchange when showing and copied out after it when reading.
  if (!pDX->m_bSaveAndValidate) {
    m_toleranceEdit.m_value = m_tolerance;
    m_stepEdit.m_value = m_step;
    m_originEdit.m_value = m_origin;
    m_intervalEdit.m_value = m_interval;
  }
  DDX_VerticalDistanceControl(pDX, IDC_GC_TOLERANCE, m_toleranceEdit);
  DDX_VerticalDistanceControl(pDX, IDC_GC_STEP, m_stepEdit);
  DDX_VerticalDistanceControl(pDX, IDC_GC_ORIGIN, m_originEdit);
  DDX_VerticalDistanceControl(pDX, IDC_GC_INTERVAL, m_intervalEdit);
  DDX_Check(pDX, IDC_GC_REAL_TIME, m_realTimeUpdates);
  if (pDX->m_bSaveAndValidate) {
    m_tolerance = m_toleranceEdit.m_value;
    m_step = m_stepEdit.m_value;
    m_origin = m_originEdit.m_value;
    m_interval = m_intervalEdit.m_value;
  }
}

BOOL CGridColorationDlg::OnInitDialog()
{
  // The edits need their units before the base call, because that call already fills the controls
  // through DoDataExchange.
  m_toleranceEdit.SetUnits(m_pUnits);
  m_stepEdit.SetUnits(m_pUnits);
  m_originEdit.SetUnits(m_pUnits);
  m_intervalEdit.SetUnits(m_pUnits);
  CPropertyPage::OnInitDialog();

  // The swatches stand over the template's hidden owner-drawn buttons.
  if (m_step != GEO_UNSET && m_pUnits)
    m_bandLabels =
        BandLabels(m_step, *m_pUnits, &CQuantityUnits::FormatVDistance, m_pUnits->VDistPrecision());
  HFONT font = static_cast<HFONT>(GetFont() ? GetFont()->GetSafeHandle() : nullptr);
  for (std::size_t i = 0; i < kSwatchIds.size(); ++i) {
    const COLORREF face = *SwatchColor(kSwatchIds[i]);
    // Swatches left from an earlier window of this page are replaced rather than leaked.
    delete m_swatches[i];
    m_swatches[i] = new VU21BitmapButton(this, kSwatchIds[i], SwatchLabel(kSwatchIds[i]), face, kDefaultColor,
                                         kDefaultColor, font, _complementarycolor(face), 1, false);
  }

  FillModeCombo();
  SelectMode(m_displayMode);
  ::SetDlgItemTextW(m_hWnd, IDC_GC_BEST_FIT, velmora::ResourceString(IDS_GC_BEST_FIT));
  // Best fit stays disabled until ExchangeGrid loads a grid with cells while this window exists.
  m_minElevation = kUnsetElevation;
  m_maxElevation = kUnsetElevation;
  // These are the values that later edits are measured against in Changed.
  m_lastOrigin = m_origin;
  m_lastInterval = m_interval;
  m_lastTolerance = m_tolerance;
  m_lastStep = m_step;

  UpdateModeControls();
  m_realTimeCheck.ShowWindow(SW_HIDE);
  ShowValues();
  return TRUE;
}

// Leaves out the dozer entry unless m_dozerProductivity is set, so this flag must be set before
// the page is initialised.
void CGridColorationDlg::FillModeCombo()
{
  m_modeCombo.ResetContent();
  for (const ModeItem& item : kModes) {
    if (item.mode == geogrid_DozerProductivity && !m_dozerProductivity)
      continue;
    const int index = m_modeCombo.AddString(velmora::ResourceString(item.text));
    m_modeCombo.SetItemData(index, static_cast<DWORD_PTR>(item.mode));
  }
}

void CGridColorationDlg::SelectMode(int mode)
{
  if (!m_modeCombo.m_hWnd)
    return;
  // A mode that is not in the list clears the selection; SelectedMode then returns -1.
  int selected = -1;
  for (int i = 0; i < m_modeCombo.GetCount(); ++i)
    if (static_cast<int>(m_modeCombo.GetItemData(i)) == mode)
      selected = i;
  m_modeCombo.SetCurSel(selected);
}

// Without a window the stored mode is the answer. With one, the combo box decides, and -1 means
// that no entry is selected.
int CGridColorationDlg::SelectedMode() const
{
  if (!m_modeCombo.m_hWnd)
    return m_displayMode;
  const int selected = m_modeCombo.GetCurSel();
  return selected < 0 ? -1 : static_cast<int>(m_modeCombo.GetItemData(selected));
}

// Enables the fields that the selected mode uses: the tolerance for three colours, origin and
// interval for the two multi-colour modes, the step for the pass difference. The other modes use
// none of them. m_enableAll overrides the mode, but best fit still needs known elevations. Each
// call ends by notifying the parent.
void CGridColorationDlg::UpdateModeControls()
{
  if (!m_hWnd)
    return;
  const bool elevationsSet = m_minElevation != kUnsetElevation && m_maxElevation != kUnsetElevation;
  const int m = SelectedMode();
  const bool tolerance = m_enableAll || m == geogrid_TriColorDifferences;
  const bool scale = m_enableAll || m == geogrid_MultiColorDifferences || m == geogrid_MultiColorElevations;
  const bool bestFit = elevationsSet && scale;
  const bool step = m_enableAll || m == geogrid_PreviousPassHeightDiff;
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_GC_TOLERANCE), tolerance);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_GC_ORIGIN), scale);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_GC_INTERVAL), scale);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_GC_BEST_FIT), bestFit);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_GC_STEP), step);
  NotifyParent();
}

void CGridColorationDlg::NotifyParent()
{
  // Counts every notification, even when there is no window to send one from.
  ++m_notifications;
  if (m_hWnd)
    if (HWND parent = ::GetParent(m_hWnd))
      ::SendMessageW(parent, kChangedMessage, 0, 0);
}

void CGridColorationDlg::OnModeChanged()
{
  UpdateModeControls();
}

void CGridColorationDlg::RedrawSwatch(UINT id, const CString& label)
{
  VU21BitmapButton* swatch = Swatch(id);
  const COLORREF* color = SwatchColor(id);
  // Nothing is drawn before the buttons exist, so callers need not check that first.
  if (!swatch || !color || !swatch->m_hWnd)
    return;
  HFONT font = static_cast<HFONT>(GetFont() ? GetFont()->GetSafeHandle() : nullptr);
  swatch->Update(label, *color, kDefaultColor, kDefaultColor, font, _complementarycolor(*color), TRUE);
}

// Covers swatches 0 to 6, whose labels come from resources and do not depend on the step.
void CGridColorationDlg::RedrawFixedSwatches()
{
  for (int i = 0; i < kFirstBandSwatch; ++i)
    RedrawSwatch(kSwatchIds[static_cast<std::size_t>(i)],
                 SwatchLabel(kSwatchIds[static_cast<std::size_t>(i)]));
}

void CGridColorationDlg::RedrawBandSwatches()
{
  for (int i = kFirstBandSwatch; i < kSwatchCount; ++i)
    RedrawSwatch(kSwatchIds[static_cast<std::size_t>(i)],
                 SwatchLabel(kSwatchIds[static_cast<std::size_t>(i)]));
}

// Passes the member itself to the picker, so the new colour is in place before the parent hears of
// it. The swatch is redrawn after a cancel too.
void CGridColorationDlg::OnSwatch(UINT id)
{
  COLORREF* color = SwatchColor(id);
  if (!color)
    return;
  if (PickColor(*color))
    NotifyParent();
  RedrawSwatch(id, SwatchLabel(id));
}

// Writes `color` only after OK; false means that it is unchanged.
bool CGridColorationDlg::PickColor(COLORREF& color)
{
  VU21ColorDlg picker(color, false, false, false, this);
  if (picker.DoModal() != IDOK)
    return false;
  color = picker.GetColor();
  return true;
}

// Notifies on each edit without reading the value; m_tolerance follows at the next UpdateData or
// ReadControls.
void CGridColorationDlg::OnToleranceChanged()
{
  if (!m_showing)
    NotifyParent();
}

// Serves both typing and loss of focus. The comparison is with the last exchanged origin, which is
// not moved here, so every edit that still differs from it notifies again.
void CGridColorationDlg::OnOriginChanged()
{
  if (!m_originEdit.m_hWnd || m_showing)
    return;
  // Reads all the fields of the page, not just this one.
  UpdateData(TRUE);
  if (Changed(m_origin, m_lastOrigin))
    NotifyParent();
}

void CGridColorationDlg::OnIntervalChanged()
{
  if (!m_intervalEdit.m_hWnd || m_showing)
    return;
  UpdateData(TRUE);
  if (Changed(m_interval, m_lastInterval))
    NotifyParent();
}

// Keeps the band labels in step with the typing and redraws only the four band swatches, as the
// other labels do not depend on the step.
void CGridColorationDlg::OnStepChanged()
{
  if (!m_stepEdit.m_hWnd || m_showing)
    return;
  UpdateData(TRUE);
  // An emptied step leaves the band labels as they were.
  if (m_step == GEO_UNSET || !m_pUnits)
    return;
  m_bandLabels = BandLabels(m_step, *m_pUnits, &CQuantityUnits::FormatLength, m_pUnits->LengthPrecision());
  RedrawBandSwatches();
  if (Changed(m_step, m_lastStep))
    NotifyParent();
}

// Only repeats the check for a change; the labels were already renewed while the step was typed.
void CGridColorationDlg::OnStepKillFocus()
{
  if (!m_stepEdit.m_hWnd || m_showing)
    return;
  UpdateData(TRUE);
  if (Changed(m_step, m_lastStep))
    NotifyParent();
}

void CGridColorationDlg::OnBestFit()
{
  if (m_minElevation == kUnsetElevation || m_maxElevation == kUnsetElevation)
    return;
  // Takes in what is typed in the other fields first, since ShowValues below writes all the
  // members back to the controls.
  UpdateData(TRUE);
  m_origin = m_minElevation;
  // Divides the height range into ten intervals: 100 to 150 gives origin 100 and interval 5.
  // Widening to double first keeps the subtraction out of float precision.
  m_interval = (static_cast<double>(m_maxElevation) - m_minElevation) / 10.0;
  ShowValues();
}

// Without a window the members already hold the values. A combo box with no selection leaves the
// stored mode as it was.
void CGridColorationDlg::ReadControls()
{
  if (!m_hWnd)
    return;
  UpdateData(TRUE);
  const int mode = SelectedMode();
  if (mode >= 0)
    m_displayMode = mode;
}

void CGridColorationDlg::ShowValues()
{
  if (!m_hWnd)
    return;
  // Setting an edit's text raises its change event at once. Without the flag a handler would read
  // the half-filled page back into the members.
  m_showing = true;
  UpdateData(FALSE);
  m_showing = false;
}

// Only the step and the tolerance must have a value; an unset origin or interval passes.
bool CGridColorationDlg::Validate()
{
  ReadControls();
  if (m_step == GEO_UNSET || m_tolerance == GEO_UNSET) {
    velmora::dialogs::RefuseNullValue();
    return false;
  }
  return true;
}

void CGridColorationDlg::OnOK()
{
  if (!Validate())
    return;
  CPropertyPage::OnOK();
}

BOOL CGridColorationDlg::OnApply()
{
  // Returning FALSE tells the property sheet that the page refused, so the sheet stays open.
  if (!Validate())
    return FALSE;
  return CPropertyPage::OnApply();
}

// Saves what was typed when the user turns to another page, but does not validate; an emptied
// field is refused only at OK or Apply.
BOOL CGridColorationDlg::OnKillActive()
{
  ReadControls();
  return TRUE;
}

// The swatches are children of this window and go before the base handling. Nulling the pointers
// keeps the destructor and a later OnInitDialog from deleting them twice.
void CGridColorationDlg::OnDestroy()
{
  for (VU21BitmapButton*& swatch : m_swatches) {
    delete swatch;
    swatch = nullptr;
  }
  CPropertyPage::OnDestroy();
}

// With `save` set the page is written to the grid, otherwise the grid is loaded into the page. It
// also works without a window: a save then stores the members as they are, and a load fills them
// for OnInitDialog to show later.
void CGridColorationDlg::ExchangeGrid(CGeoZGrid* grid, CQuantityUnits* units, bool isCurrentGrid, bool save)
{
  if (!grid)
    return;
  if (save) {
    ReadControls();
    StoreValues(*grid);
    // The stored values become the new reference, so an edit counts as a change only if it differs
    // from them.
    m_lastOrigin = m_origin;
    m_lastInterval = m_interval;
    m_lastTolerance = m_tolerance;
    m_lastStep = m_step;
    return;
  }

  // Null units keep the current unit system.
  if (units) {
    m_pUnits = units;
    m_toleranceEdit.SetUnits(units);
    m_stepEdit.SetUnits(units);
    m_originEdit.SetUnits(units);
    m_intervalEdit.SetUnits(units);
  }
  LoadValues(*grid);
  m_lastTolerance = m_tolerance;
  m_lastStep = m_step;
  m_lastOrigin = m_origin;
  m_lastInterval = m_interval;
  // Must come before the redraw, which takes its texts from these labels. An unset step leaves the
  // earlier labels.
  if (m_step != GEO_UNSET && m_pUnits)
    m_bandLabels =
        BandLabels(m_step, *m_pUnits, &CQuantityUnits::FormatVDistance, m_pUnits->VDistPrecision());
  if (!m_hWnd)
    return;
  RedrawFixedSwatches();
  RedrawBandSwatches();
  ShowValues();
  SelectMode(m_displayMode);
  // Elevations are asked for only when the grid has data; they feed the best fit.
  if (grid->DataCount() != 0) {
    m_minElevation = static_cast<float>(grid->MinElevation());
    m_maxElevation = static_cast<float>(grid->MaxElevation());
  } else {
    // A grid without cells has nothing to fit: no elevations of an earlier grid stay behind.
    m_minElevation = kUnsetElevation;
    m_maxElevation = kUnsetElevation;
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_GC_BEST_FIT), FALSE);
  }
  // The grid keeps no real-time flag of its own: the box starts clear.
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_GC_REAL_TIME), isCurrentGrid);
  m_realTimeUpdates = 0;
  m_realTimeCheck.SetCheck(BST_UNCHECKED);
  // Comes last because it reads both the mode selected in the combo box and the elevations set
  // above. It also means that a load notifies the parent.
  UpdateModeControls();
}
