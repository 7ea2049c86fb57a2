/*
 * Edits how a grid is coloured and previews the result in a legend. The members for mode, interval
 * and origin sit between the controls and the stored values: ReadControls and ShowValues move them
 * to and from the window, and the legend is always computed from the members. A colour picked in
 * the legend goes straight into the application's settings, while mode, interval and origin reach
 * the settings on OK. SetGrid copies the page and the settings' colour lists into the grid being
 * left, then loads the next one. Code that changes the members must show them before calling
 * UpdateModeControls, which begins by reading the controls back.
 */
#include "velmora/dialogs/GridSurfaceDisplayPropertiesDlg.h"

#include "pemrin/BitmapButton.h"
#include "pemrin/QuantityUnits.h"
#include "platform/mfc/CommonDialogs.h"
#include "tessam/GeoZGrid.h"
#include "velmora/AppSettings.h"
#include "velmora/SettingsRecords.h"
#include "velmora/StringManager.h"
#include "velmora/VelmoraApp.h"
#include "velmora/dialogs/NullValueRefusal.h"
#include "velmora/resources/GridPagesResource.h"
#include "zentha/DrawingHelpers.h"
#include "zentha/GeoTypes.h"

#include <algorithm>
#include <cmath>

// The position in this array is the legend entry, so the order matters. The message map catches
// clicks by the id range from the first to the last of these, which must therefore cover all the
// others.
const std::array<UINT, CGridSurfaceDisplayPropertiesDlg::kLegendEntries>
    CGridSurfaceDisplayPropertiesDlg::kLegendIds{
        IDC_GD_LEGEND_0,  IDC_GD_LEGEND_1,  IDC_GD_LEGEND_2, IDC_GD_LEGEND_3, IDC_GD_LEGEND_4,
        IDC_GD_LEGEND_5,  IDC_GD_LEGEND_6,  IDC_GD_LEGEND_7, IDC_GD_LEGEND_8, IDC_GD_LEGEND_9,
        IDC_GD_LEGEND_10, IDC_GD_LEGEND_11, IDC_GD_LEGEND_12};

namespace {

// Display mode values of the four mode indexes.
constexpr int kModeValues[4] = {geogrid_MultiColorDifferences, geogrid_MultiColorElevations,
                                geogrid_NumberOfPasses, geogrid_PreviousPassHeightDiff};
// These index kModeValues and are also the positions of the mode radio buttons that DDX_Radio
// reads, so the enum, the array and the radio group must keep the same order.
enum : int { kCutFill = 0, kElevations = 1, kPasses = 2, kPassVariation = 3 };

// Not a colour RGB() can produce, since that leaves the top byte 0.
constexpr COLORREF kDefaultColor = static_cast<COLORREF>(-1);

// A colour component computed in floating point: cut towards zero, limited to 0 to 255 (limited
// before the cut, so that no value out of an int's range is converted; not a number gives 0).
int Component(double v)
{
  if (std::isnan(v))
    return 0;
  return static_cast<int>(std::clamp(v, 0.0, 255.0));
}

int LegendEntryOf(UINT id)
{
  const auto& ids = CGridSurfaceDisplayPropertiesDlg::kLegendIds;
  const auto it = std::find(ids.begin(), ids.end(), id);
  return it == ids.end() ? -1 : static_cast<int>(it - ids.begin());
}

// Points into the application's own settings, so the page must not delete it. It is null when the
// application is of another class or has no settings, which is why each use of m_pSettings is
// guarded.
GridSurfaceSettings* ApplicationSettings()
{
  auto* app = dynamic_cast<CMyVelmoraApp*>(AfxGetApp());
  return app && app->Settings() ? &app->Settings()->gridSurface : nullptr;
}

} // namespace

BEGIN_MESSAGE_MAP(CGridSurfaceDisplayPropertiesDlg, VU21TabDialog)
ON_WM_DESTROY()
ON_BN_CLICKED(IDC_GD_MODE_CUT_FILL, &CGridSurfaceDisplayPropertiesDlg::OnModeClicked)
ON_BN_CLICKED(IDC_GD_MODE_ELEVATIONS, &CGridSurfaceDisplayPropertiesDlg::OnModeClicked)
ON_BN_CLICKED(IDC_GD_MODE_PASSES, &CGridSurfaceDisplayPropertiesDlg::OnModeClicked)
ON_BN_CLICKED(IDC_GD_MODE_PASS_VARIATION, &CGridSurfaceDisplayPropertiesDlg::OnModeClicked)
ON_CONTROL_RANGE(BN_CLICKED, IDC_GD_LEGEND_0, IDC_GD_LEGEND_12,
                 &CGridSurfaceDisplayPropertiesDlg::OnLegendClicked)
ON_EN_CHANGE(IDC_GD_INTERVAL, &CGridSurfaceDisplayPropertiesDlg::OnIntervalChanged)
ON_EN_CHANGE(IDC_GD_ORIGIN, &CGridSurfaceDisplayPropertiesDlg::OnOriginChanged)
ON_BN_CLICKED(IDC_GD_REAL_TIME, &CGridSurfaceDisplayPropertiesDlg::OnRealTimeClicked)
END_MESSAGE_MAP()

CGridSurfaceDisplayPropertiesDlg::CGridSurfaceDisplayPropertiesDlg(VU21GenericDlg* owner, CWnd* parent)
    : VU21TabDialog(IDD_GRID_DISPLAY_PROPERTIES, owner, parent), m_pSettings(ApplicationSettings()),
      m_pUnits(CQuantityUnits::Instance())
{
}

// Covers buttons that OnDestroy did not free; it leaves null pointers behind, so nothing is
// deleted twice.
CGridSurfaceDisplayPropertiesDlg::~CGridSurfaceDisplayPropertiesDlg()
{
  for (VU21BitmapButton*& button : m_legend) {
    delete button;
    button = nullptr;
  }
}

std::wstring CGridSurfaceDisplayPropertiesDlg::TabName()
{
  return std::wstring(static_cast<const wchar_t*>(velmora::ResourceString(IDS_GD_TAB_NAME)));
}

int CGridSurfaceDisplayPropertiesDlg::IndexOfMode(int mode)
{
  for (int i = 0; i < 4; ++i)
    if (kModeValues[i] == mode)
      return i;
  return 0;
}

int CGridSurfaceDisplayPropertiesDlg::ModeOfIndex(int index)
{
  // DDX_Radio stores -1 when no button is checked; that too becomes the cut/fill mode here.
  return index >= 0 && index < 4 ? kModeValues[index] : geogrid_MultiColorDifferences;
}

COLORREF CGridSurfaceDisplayPropertiesDlg::ScaleBandColor(double s)
{
  // Each band blends linearly between two colours by its own fraction, which runs from 0 to 1
  // across the band. The first and last bands have no outer limit: s = -0.5 pushes red and blue
  // past 255 and s = 1.5 pushes green below 0, and Component limits them to RGB(255, 0, 255) and
  // RGB(255, 0, 0).
  double r = 0.0, g = 0.0, b = 0.0;
  if (s <= 0.17) {
    // The factor is about 1 / 0.17, the width of this band.
    const double x = s * 5.88235;
    r = 148.0 - 73.0 * x;
    b = 211.0 - 81.0 * x;
  } else if (s <= 0.33) {
    const double y = (s - 0.17) / 0.16;
    r = 75.0 - 75.0 * y;
    b = 130.0 + 125.0 * y;
  } else if (s <= 0.5) {
    // Blue is what the whole green leaves.
    const double z = (s - 0.33) / 0.17;
    // Cut to a whole number before the subtraction so that green and blue add up to 255: z = 0.5
    // gives 127 and 128, where cutting both at the end would give 127 twice.
    g = Component(255.0 * z);
    b = std::max(0.0, 255.0 - g);
  } else if (s <= 0.67) {
    const double w = (s - 0.5) / 0.17;
    r = 255.0 * w;
    g = 255.0;
  } else if (s <= 0.84) {
    const double u = (s - 0.67) / 0.17;
    r = 255.0;
    g = 255.0 - 85.0 * u;
  } else {
    const double k = (s - 0.84) / 0.16;
    r = 255.0;
    g = 140.0 - 140.0 * k;
  }
  return RGB(Component(r), Component(g), Component(b));
}

COLORREF CGridSurfaceDisplayPropertiesDlg::ElevationScaleColor(double origin, double interval, double value)
{
  // Origin 100 and interval 1 put 100 at violet and 110 at red. With an interval of 0 the origin
  // itself is 0 / 0 and counts as 0, while a value above it becomes infinite and is limited to 1.
  double s = (value - origin) / (10.0 * interval);
  if (std::isnan(s))
    s = 0.0;
  return ScaleBandColor(std::clamp(s, 0.0, 1.0));
}

CString CGridSurfaceDisplayPropertiesDlg::LegendText(int entry) const
{
  CString text;
  // In this mode the entry number is the pass count itself, and the last entry, "12+", stands for
  // all higher counts.
  if (m_modeIndex == kPasses) {
    text.Format(entry == kLegendEntries - 1 ? L"%i+" : L"%i", entry);
    return text;
  }
  // Each entry covers one interval around its centre. Elevations count up from the origin at entry
  // 0; the two difference modes put their middle at entry 6, cut/fill on the origin and pass
  // variation on 0. Cut/fill with origin 100 and interval 0.5 gives entry 8 the centre 101 and the
  // range 100.75 to 101.25.
  double centre = 0.0;
  if (m_modeIndex == kElevations)
    centre = m_origin + entry * m_interval;
  else if (m_modeIndex == kPassVariation)
    centre = (entry - 6) * m_interval;
  else
    centre = m_origin + (entry - 6) * m_interval;
  const double h = m_interval / 2.0;
  // Without units both texts stay empty, but the range is still formatted.
  wchar_t low[64] = {}, high[64] = {};
  if (m_pUnits) {
    m_pUnits->FormatVDistance(centre - h, m_pUnits->VDistPrecision(), low, 64);
    m_pUnits->FormatVDistance(centre + h, m_pUnits->VDistPrecision(), high, 64);
  }
  text.Format(velmora::ResourceString(IDS_GD_RANGE), low, high);
  return text;
}

// Returns the address inside the settings rather than a copy, because OnLegendClicked writes the
// picked colour through it. The elevations mode has no list, as its colours are calculated.
COLORREF* CGridSurfaceDisplayPropertiesDlg::ModeListColor(int entry) const
{
  if (!m_pSettings)
    return nullptr;
  switch (m_modeIndex) {
  case kElevations:
    return nullptr;
  case kPasses:
    return &m_pSettings->PassColor(entry);
  case kPassVariation:
    return &m_pSettings->PassDeltaColor(entry);
  default:
    return &m_pSettings->CutFillColor(entry);
  }
}

COLORREF CGridSurfaceDisplayPropertiesDlg::LegendColor(int entry) const
{
  // The origin cancels out and leaves entry / 10 as the fraction, so with a positive interval
  // entries 10 to 12 are all red.
  if (m_modeIndex == kElevations)
    return ElevationScaleColor(m_origin, m_interval, m_origin + entry * m_interval);
  const COLORREF* color = ModeListColor(entry);
  return color ? *color : RGB(255, 255, 255);
}

VU21BitmapButton* CGridSurfaceDisplayPropertiesDlg::LegendButton(int entry) const
{
  return entry >= 0 && entry < kLegendEntries ? m_legend[static_cast<std::size_t>(entry)] : nullptr;
}

void CGridSurfaceDisplayPropertiesDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21TabDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_GD_REAL_TIME, m_realTimeCheck);
  // The edits carry their own values, so the members are copied into them before the exchange when
  // showing, and back out after it when reading.
  if (!pDX->m_bSaveAndValidate) {
    m_intervalEdit.m_value = m_interval;
    m_originEdit.m_value = m_origin;
  }
  DDX_Radio(pDX, IDC_GD_MODE_CUT_FILL, m_modeIndex);
  DDX_VerticalDistanceControl(pDX, IDC_GD_INTERVAL, m_intervalEdit);
  DDX_VerticalDistanceControl(pDX, IDC_GD_ORIGIN, m_originEdit);
  DDX_Check(pDX, IDC_GD_REAL_TIME, m_realTimeUpdates);
  if (pDX->m_bSaveAndValidate) {
    m_interval = m_intervalEdit.m_value;
    m_origin = m_originEdit.m_value;
  }
}

void CGridSurfaceDisplayPropertiesDlg::ReadControls()
{
  if (m_hWnd)
    UpdateData(TRUE);
}

void CGridSurfaceDisplayPropertiesDlg::ShowValues()
{
  if (!m_hWnd)
    return;
  // Filling the edits sends EN_CHANGE at once. Without this flag the change handlers would read
  // the controls back while only some of them hold the new values, and overwrite the members.
  m_showing = true;
  UpdateData(FALSE);
  m_showing = false;
}

BOOL CGridSurfaceDisplayPropertiesDlg::OnInitDialog()
{
  // Set before the base class runs, because its OnInitDialog does the first data exchange and that
  // already formats the distances.
  m_intervalEdit.SetUnits(m_pUnits);
  m_originEdit.SetUnits(m_pUnits);
  // The legend's colour buttons stand over the template's hidden owner-drawn buttons.
  HFONT font = static_cast<HFONT>(GetFont() ? GetFont()->GetSafeHandle() : nullptr);
  for (std::size_t i = 0; i < m_legend.size(); ++i) {
    // Frees a button left from an earlier opening; on the first one the pointer is null and the
    // delete does nothing.
    delete m_legend[i];
    m_legend[i] = new VU21BitmapButton(this, kLegendIds[i], L"", RGB(255, 255, 255), kDefaultColor,
                                       kDefaultColor, font, RGB(0, 0, 0), 1, false);
  }
  VU21TabDialog::OnInitDialog();
  if (m_pSettings) {
    m_interval = m_pSettings->colorInterval;
    m_origin = m_pSettings->colorOffset;
    m_modeIndex = IndexOfMode(m_pSettings->gridType);
  }
  // Needed before UpdateModeControls, which reads the controls first and would otherwise replace
  // the values just loaded with what the window held before.
  ShowValues();
  UpdateModeControls();
  m_minElevation = kUnsetElevation;
  m_maxElevation = kUnsetElevation;
  for (VU21BitmapButton* button : m_legend)
    if (button)
      button->ShowWindow(SW_SHOW);
  ShowValues();
  return TRUE;
}

void CGridSurfaceDisplayPropertiesDlg::UpdateModeControls()
{
  if (!m_hWnd)
    return;
  // Fetches the radio button just clicked into m_modeIndex, on which the visibility below depends.
  ReadControls();
  // Pass counts need no scale at all, and pass variation is centred on 0, so it needs an interval
  // but no origin.
  const bool interval = m_modeIndex != kPasses;
  const bool origin = m_modeIndex != kPasses && m_modeIndex != kPassVariation;
  for (const auto& [id, shown] :
       {std::pair{IDC_GD_INTERVAL, interval}, std::pair{IDC_GD_INTERVAL_LABEL, interval},
        std::pair{IDC_GD_ORIGIN, origin}, std::pair{IDC_GD_ORIGIN_LABEL, origin}})
    ::ShowWindow(::GetDlgItem(m_hWnd, id), shown ? SW_SHOW : SW_HIDE);
  RefreshLegend();
}

void CGridSurfaceDisplayPropertiesDlg::RefreshLegend()
{
  for (int i = 0; i < kLegendEntries; ++i)
    RefreshEntry(i);
}

void CGridSurfaceDisplayPropertiesDlg::RefreshEntry(int entry)
{
  VU21BitmapButton* button = LegendButton(entry);
  // Before the page is opened there are no buttons, so SetGrid can refresh the legend at that
  // stage without effect.
  if (!button || !button->m_hWnd)
    return;
  const COLORREF face = LegendColor(entry);
  HFONT font = static_cast<HFONT>(GetFont() ? GetFont()->GetSafeHandle() : nullptr);
  button->Update(LegendText(entry), face, kDefaultColor, kDefaultColor, font, _complementarycolor(face),
                 TRUE);
}

void CGridSurfaceDisplayPropertiesDlg::OnModeClicked()
{
  UpdateModeControls();
}

bool CGridSurfaceDisplayPropertiesDlg::PickColor(COLORREF& color)
{
  // The dialog opens on the colour passed in, and the argument changes only when the user
  // confirms.
  CColorDialog picker(color, CC_ANYCOLOR | CC_RGBINIT, this);
  if (picker.DoModal() != IDOK)
    return false;
  color = picker.GetColor();
  return true;
}

void CGridSurfaceDisplayPropertiesDlg::OnLegendClicked(UINT id)
{
  const int entry = LegendEntryOf(id);
  // Elevation colours follow from the scale, so a click on them has nothing to change.
  if (entry < 0 || m_modeIndex == kElevations)
    return;
  COLORREF* target = ModeListColor(entry);
  if (!target)
    return;
  COLORREF color = *target;
  if (!PickColor(color))
    return;
  *target = color;
  RefreshEntry(entry);
}

void CGridSurfaceDisplayPropertiesDlg::OnIntervalChanged()
{
  // Also skips notifications that arrive before the edit control is attached to its window.
  if (m_showing || !m_intervalEdit.m_hWnd)
    return;
  ReadControls();
  // A value being typed and still empty leaves the legend as it was.
  if (m_interval != GEO_UNSET)
    RefreshLegend();
}

void CGridSurfaceDisplayPropertiesDlg::OnOriginChanged()
{
  if (m_showing || !m_originEdit.m_hWnd)
    return;
  ReadControls();
  if (m_origin != GEO_UNSET)
    RefreshLegend();
}

void CGridSurfaceDisplayPropertiesDlg::OnRealTimeClicked()
{
  // Keeps m_realTimeUpdates in step with the box, so it is current before OK is pressed.
  ReadControls();
}

void CGridSurfaceDisplayPropertiesDlg::SetGrid(CGeoZGrid* leave, CGeoZGrid* show, bool showAsCurrent)
{
  // The grid being left must be written first, as the members are overwritten with the next grid's
  // values further down.
  if (leave) {
    ReadControls();
    if (m_pSettings) {
      // All three lists are copied, not just the one of the current mode, so colours changed under
      // another mode go along.
      leave->CutFillColors().assign(m_pSettings->cutFillColors.begin(), m_pSettings->cutFillColors.end());
      leave->PassColors().assign(m_pSettings->passColors.begin(), m_pSettings->passColors.end());
      leave->PassDifferenceColors().assign(m_pSettings->passDeltaColors.begin(),
                                           m_pSettings->passDeltaColors.end());
    }
    leave->SetColorOffset(m_origin);
    leave->SetColorInterval(m_interval);
    leave->SetType(static_cast<geogrid_GridType>(ModeOfIndex(m_modeIndex)));
  }
  // With no grid to show, the page keeps its present values.
  if (!show)
    return;
  m_modeIndex = IndexOfMode(show->GetType());
  m_interval = show->ColorInterval();
  m_origin = show->ColorOffset();
  RefreshLegend();
  ShowValues();
  UpdateModeControls();
  // A grid without data has no elevation range, so both limits go back to the unset mark.
  if (show->DataCount() != 0) {
    m_minElevation = static_cast<float>(show->MinElevation());
    m_maxElevation = static_cast<float>(show->MaxElevation());
  } else {
    m_minElevation = kUnsetElevation;
    m_maxElevation = kUnsetElevation;
  }
  // The grid keeps no real-time flag of its own: the box starts clear.
  m_realTimeUpdates = 0;
  if (m_hWnd)
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_GD_REAL_TIME), showAsCurrent);
  // Shown a second time because the real-time flag was cleared after the first; this clears the
  // box on screen.
  ShowValues();
}

void CGridSurfaceDisplayPropertiesDlg::OnOK()
{
  ReadControls();
  // An interval of 0 is accepted; a negative one is refused with the same message as an empty
  // edit. Nothing has been stored yet at this point.
  if (m_origin == GEO_UNSET || m_interval == GEO_UNSET || m_interval < 0.0) {
    velmora::dialogs::RefuseNullValue();
    return;
  }
  if (m_pSettings) {
    m_pSettings->colorOffset = m_origin;
    m_pSettings->colorInterval = m_interval;
    m_pSettings->gridType = ModeOfIndex(m_modeIndex);
  }
  // Asked only when the box is ticked. Any answer but OK returns before the base class's OnOK.
  if (m_realTimeUpdates && AfxMessageBox(velmora::ResourceString(IDS_GD_REAL_TIME_QUESTION),
                                         MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
    return;
  VU21TabDialog::OnOK();
}

void CGridSurfaceDisplayPropertiesDlg::OnDestroy()
{
  // Setting each pointer to null lets the destructor or a later OnInitDialog go over the array
  // again.
  for (VU21BitmapButton*& button : m_legend) {
    delete button;
    button = nullptr;
  }
  VU21TabDialog::OnDestroy();
}
