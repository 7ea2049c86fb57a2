#include "velmora/dialogs/GridSurfacesTab.h"

#include "pemrin/QuantityUnits.h"
#include "project/QJ3File.h"
#include "tessam/GeoZGrid.h"
#include "velmora/StringManager.h"
#include "velmora/dialogs/NullValueRefusal.h"
#include "velmora/resources/GridPropertiesResource.h"
#include "zentha/GeoTypes.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The layer list of the page offers "<no layer>".
constexpr std::uint16_t kLayerListFlags = layercombo_NoLayer;
// Characters of an extent text.
constexpr int kExtentChars = 65;
// Decimals of the smallest cell size in its refusal.
constexpr int kMinimumIntervalDecimals = 4;

constexpr UINT kGeometryEdits[] = {IDC_GS_ORIGIN_X, IDC_GS_ORIGIN_Y,    IDC_GS_ORIENTATION,
                                   IDC_GS_INTERVAL, IDC_GS_DIMENSION_X, IDC_GS_DIMENSION_Y};

// Room for a cell size typed in another foot than the one it is shown in.
constexpr double kIntervalSlack = 1e-9;

// The smallest cell size taken: the minimum, or the minimum as its refusal shows it when the
// rounding to the shown decimals put that a hair below (0.02 m shows as 0.0656 ft), so that the
// minimum typed as shown is taken.
double TakenMinimumInterval(const CQuantityUnits& units)
{
  const double minimum = CGridSurfacesTab::kMinimumInterval;
  return std::min(minimum, units.HDistanceAsEdited(minimum, kMinimumIntervalDecimals)) - kIntervalSlack;
}

} // namespace

BEGIN_MESSAGE_MAP(CGridSurfacesTab, CDialog)
ON_EN_KILLFOCUS(IDC_GS_DIMENSION_X, &CGridSurfacesTab::OnDimensionXKillFocus)
ON_EN_KILLFOCUS(IDC_GS_DIMENSION_Y, &CGridSurfacesTab::OnDimensionYKillFocus)
ON_EN_KILLFOCUS(IDC_GS_INTERVAL, &CGridSurfacesTab::OnIntervalKillFocus)
END_MESSAGE_MAP()

CGridSurfacesTab::CGridSurfacesTab() : CDialog(IDD_GRID_SURFACES_TAB)
{
  m_originX.m_value = m_originY.m_value = m_interval.m_value = GEO_UNSET;
  m_orientation.m_value = GEO_UNSET;
  m_dimensionX.m_value = m_dimensionY.m_value = 0;
}

CGridSurfacesTab::~CGridSurfacesTab() = default;

CQuantityUnits& CGridSurfacesTab::Units() const
{
  return m_pUnits ? *m_pUnits : *CQuantityUnits::Instance();
}

void CGridSurfacesTab::DoDataExchange(CDataExchange* pDX)
{
  CDialog::DoDataExchange(pDX);
  DDX_DescriptionControl(pDX, IDC_GS_NAME, m_name);
  DDX_LayerControl(pDX, IDC_GS_LAYER, m_layer);
  DDX_Control(pDX, IDC_GS_VISIBLE, m_visibility);
  DDX_HorizontalDistanceControl(pDX, IDC_GS_ORIGIN_X, m_originX);
  DDX_HorizontalDistanceControl(pDX, IDC_GS_ORIGIN_Y, m_originY);
  DDX_BearingControl(pDX, IDC_GS_ORIENTATION, m_orientation);
  DDX_HorizontalDistanceControl(pDX, IDC_GS_INTERVAL, m_interval);
  DDX_IntegerControl(pDX, IDC_GS_DIMENSION_X, m_dimensionX);
  DDX_IntegerControl(pDX, IDC_GS_DIMENSION_Y, m_dimensionY);
}

BOOL CGridSurfacesTab::OnInitDialog()
{
  CQuantityUnits* units = &Units();
  for (VU21Edit* edit : {static_cast<VU21Edit*>(&m_originX), static_cast<VU21Edit*>(&m_originY),
                         static_cast<VU21Edit*>(&m_orientation), static_cast<VU21Edit*>(&m_interval),
                         static_cast<VU21Edit*>(&m_dimensionX), static_cast<VU21Edit*>(&m_dimensionY)})
    edit->SetUnits(units);
  CDialog::OnInitDialog();
  m_layer.Initialise(m_pProject, m_initialLayer, kLayerListFlags);
  FillVisibility();
  return TRUE;
}

void CGridSurfacesTab::FillVisibility()
{
  m_visibility.ResetContent();
  const std::pair<const wchar_t*, std::uint16_t> entries[] = {
      {L"Yes", kVisible}, {L"No", kHidden}, {L"As per layer", kAsPerLayer}};
  for (const auto& [text, data] : entries) {
    const int at = m_visibility.AddString(text);
    m_visibility.SetItemData(at, data);
  }
}

void CGridSurfacesTab::SelectVisibility(std::uint16_t visibility)
{
  int chosen = 0;
  for (int i = 0; i < m_visibility.GetCount(); ++i)
    if (m_visibility.GetItemData(i) == visibility) {
      chosen = i;
      break;
    }
  m_visibility.SetCurSel(chosen);
}

std::uint16_t CGridSurfacesTab::SelectedVisibility() const
{
  const int at = m_visibility.GetCurSel();
  return at < 0 ? 0 : static_cast<std::uint16_t>(m_visibility.GetItemData(at));
}

CString CGridSurfacesTab::ExtentText(CQuantityUnits& units, int dimension, double interval)
{
  wchar_t text[kExtentChars] = {};
  units.FormatHDistance(dimension * interval, units.HDistPrecision(), text, kExtentChars);
  return CString(text);
}

int CGridSurfacesTab::RescaledDimension(double lastInterval, int dimension, double newInterval)
{
  // A count past the int range (a large grid given a tiny cell size) stays a count too large,
  // short of the empty edit's value, instead of a conversion that wraps it to a wrong one.
  const double count = std::trunc(lastInterval * dimension / newInterval);
  if (!(count < kEmptyInteger))
    return kEmptyInteger - 1;
  if (count < INT_MIN)
    return INT_MIN;
  return static_cast<int>(count);
}

void CGridSurfacesTab::ShowExtent(int id, int dimension)
{
  SetDlgItemText(id, ExtentText(Units(), dimension, m_interval.m_value));
}

void CGridSurfacesTab::EnableEdits(bool enable)
{
  for (UINT id : {UINT(IDC_GS_NAME), UINT(IDC_GS_LAYER), UINT(IDC_GS_VISIBLE)})
    if (CWnd* item = GetDlgItem(id))
      item->EnableWindow(enable);
  for (UINT id : kGeometryEdits)
    if (CWnd* item = GetDlgItem(id))
      item->EnableWindow(enable);
}

bool CGridSurfacesTab::ExchangeGrid(std::uint16_t& layer, std::uint16_t& visibility, CGeoZGrid* grid,
                                    bool save)
{
  if (!grid) {
    m_name.SetValue(L"");
    m_orientation.m_value = m_originX.m_value = m_originY.m_value = m_interval.m_value = GEO_UNSET;
    m_dimensionX.m_value = m_dimensionY.m_value = 0;
    SetDlgItemText(IDC_GS_EXTENT_X, L"");
    SetDlgItemText(IDC_GS_EXTENT_Y, L"");
    // Shown first: showing the layer box enables it again.
    UpdateData(FALSE);
    EnableEdits(false);
    return true;
  }
  if (!save) {
    m_name.SetValue(grid->Name());
    m_layer.Initialise(m_pProject, layer, kLayerListFlags);
    SelectVisibility(visibility);
    m_orientation.m_value = grid->Orientation();
    m_interval.m_value = grid->Interval();
    m_originX.m_value = grid->OriginX();
    m_originY.m_value = grid->OriginY();
    m_dimensionX.m_value = grid->DimensionX();
    m_dimensionY.m_value = grid->DimensionY();
    m_lastOriginX = m_originX.m_value;
    m_lastOriginY = m_originY.m_value;
    m_lastOrientation = m_orientation.m_value;
    m_lastInterval = m_interval.m_value;
    ShowExtent(IDC_GS_EXTENT_X, m_dimensionX.m_value);
    ShowExtent(IDC_GS_EXTENT_Y, m_dimensionY.m_value);
    UpdateData(FALSE);
    return true;
  }

  UpdateData(TRUE);
  grid->SetName(CString(m_name.Value()));
  layer = m_layer.GetCurLayer();
  visibility = SelectedVisibility();
  if (m_orientation.m_value == GEO_UNSET || m_originX.m_value == GEO_UNSET ||
      m_originY.m_value == GEO_UNSET || m_interval.m_value == GEO_UNSET ||
      m_dimensionX.m_value == kEmptyInteger || m_dimensionY.m_value == kEmptyInteger) {
    velmora::dialogs::RefuseNullValue();
    return false;
  }
  const bool changed = std::fabs(m_orientation.m_value - grid->Orientation()) > kOrientationTolerance ||
                       m_originX.m_value != grid->OriginX() || m_originY.m_value != grid->OriginY() ||
                       m_interval.m_value != grid->Interval() || m_dimensionX.m_value != grid->DimensionX() ||
                       m_dimensionY.m_value != grid->DimensionY();
  if (changed) {
    if (grid->DataCount() != 0 && AfxMessageBox(velmora::ResourceString(IDS_GS_CONFIRM_DATA_REMOVAL),
                                                MB_OKCANCEL | MB_ICONERROR) != IDOK)
      return false;
    // Redefining the grid empties it; the colour scale is the user's and stays.
    const double colorInterval = grid->ColorInterval();
    const double colorOffset = grid->ColorOffset();
    grid->SetGrid(m_originX.m_value, m_originY.m_value, m_orientation.m_value, m_interval.m_value,
                  m_dimensionX.m_value, m_dimensionY.m_value, 1.0, 0.0);
    grid->SetColorInterval(colorInterval);
    grid->SetColorOffset(colorOffset);
  }
  m_lastOriginX = m_originX.m_value;
  m_lastOriginY = m_originY.m_value;
  m_lastOrientation = m_orientation.m_value;
  m_lastInterval = m_interval.m_value;
  return true;
}

void CGridSurfacesTab::Refuse(UINT stringId, int focusId)
{
  AfxMessageBox(velmora::ResourceString(stringId), MB_OK | MB_ICONEXCLAMATION);
  if (CWnd* item = GetDlgItem(focusId))
    item->SetFocus();
}

void CGridSurfacesTab::RefuseTooMany(int focusId)
{
  CString text;
  text.Format(velmora::ResourceString(IDS_GS_DIMENSION_TOO_LARGE), static_cast<int>(GD3_MAX_DIMENSION));
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
  if (CWnd* item = GetDlgItem(focusId))
    item->SetFocus();
}

bool CGridSurfacesTab::Validate()
{
  UpdateData(TRUE);
  if (CString(m_name.Value()).IsEmpty()) {
    // The message box takes the focus from the page's edits: their handlers stay quiet.
    m_ready = false;
    AfxMessageBox(velmora::ResourceString(IDS_GS_NAME_EMPTY), MB_OK | MB_ICONEXCLAMATION);
    m_ready = true;
    if (CWnd* item = GetDlgItem(IDC_GS_NAME))
      item->SetFocus();
    return false;
  }
  if (m_dimensionX.m_value <= 0) {
    Refuse(IDS_GS_DIMENSION_NOT_POSITIVE, IDC_GS_DIMENSION_X);
    return false;
  }
  // A grid refuses more cells along a side than its files number, and the refused redefinition
  // leaves it empty and without geometry. An empty edit is refused on saving, as a null value.
  if (m_dimensionX.m_value > GD3_MAX_DIMENSION && m_dimensionX.m_value != kEmptyInteger) {
    RefuseTooMany(IDC_GS_DIMENSION_X);
    return false;
  }
  if (m_dimensionY.m_value <= 0) {
    Refuse(IDS_GS_DIMENSION_NOT_POSITIVE, IDC_GS_DIMENSION_Y);
    return false;
  }
  if (m_dimensionY.m_value > GD3_MAX_DIMENSION && m_dimensionY.m_value != kEmptyInteger) {
    RefuseTooMany(IDC_GS_DIMENSION_Y);
    return false;
  }
  // An unset interval (2e-308) is below the minimum too.
  if (m_interval.m_value < TakenMinimumInterval(Units())) {
    wchar_t minimum[kExtentChars] = {};
    Units().FormatHDistance(kMinimumInterval, kMinimumIntervalDecimals, minimum, kExtentChars);
    CString text;
    text.Format(velmora::ResourceString(IDS_GS_INTERVAL_TOO_SMALL), minimum);
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    if (CWnd* item = GetDlgItem(IDC_GS_INTERVAL))
      item->SetFocus();
    return false;
  }
  return true;
}

void CGridSurfacesTab::ReadControl(int id)
{
  CDataExchange dx(this, TRUE);
  switch (id) {
  case IDC_GS_DIMENSION_X:
    DDX_IntegerControl(&dx, id, m_dimensionX);
    break;
  case IDC_GS_DIMENSION_Y:
    DDX_IntegerControl(&dx, id, m_dimensionY);
    break;
  case IDC_GS_INTERVAL:
    DDX_HorizontalDistanceControl(&dx, id, m_interval);
    break;
  default:
    break;
  }
}

void CGridSurfacesTab::OnDimensionXKillFocus()
{
  if (!m_ready)
    return;
  ReadControl(IDC_GS_DIMENSION_X);
  ShowExtent(IDC_GS_EXTENT_X, m_dimensionX.m_value);
}

void CGridSurfacesTab::OnDimensionYKillFocus()
{
  if (!m_ready)
    return;
  ReadControl(IDC_GS_DIMENSION_Y);
  ShowExtent(IDC_GS_EXTENT_Y, m_dimensionY.m_value);
}

void CGridSurfacesTab::OnIntervalKillFocus()
{
  if (!m_ready)
    return;
  ReadControl(IDC_GS_INTERVAL);
  const double interval = m_interval.m_value;
  if (std::fabs(interval - m_lastInterval) < kIgnoredInterval)
    return;
  if (interval < kIgnoredInterval) {
    m_interval.m_value = m_lastInterval;
    m_interval.Refresh();
    return;
  }
  // Empty dimension edits (INT_MAX) have nothing to keep.
  if (m_dimensionX.m_value != kEmptyInteger)
    m_dimensionX.m_value = RescaledDimension(m_lastInterval, m_dimensionX.m_value, interval);
  if (m_dimensionY.m_value != kEmptyInteger)
    m_dimensionY.m_value = RescaledDimension(m_lastInterval, m_dimensionY.m_value, interval);
  m_dimensionX.Refresh();
  m_dimensionY.Refresh();
  ShowExtent(IDC_GS_EXTENT_X, m_dimensionX.m_value);
  ShowExtent(IDC_GS_EXTENT_Y, m_dimensionY.m_value);
  m_lastInterval = interval;
}

void CGridSurfacesTab::OnOK()
{
  // Enter leaves the focus in its edit, so what leaving that edit does (a new cell size rescales
  // the cell counts) is done first, as a click on the host's OK has it done.
  const HWND focus = ::GetFocus();
  if (focus && focus == ::GetDlgItem(m_hWnd, IDC_GS_INTERVAL))
    OnIntervalKillFocus();
  // Enter in the page is the host's OK.
  if (CWnd* host = GetParent())
    host->PostMessage(WM_COMMAND, IDOK, 0);
}

void CGridSurfacesTab::OnCancel()
{
  m_ready = false;
  if (CWnd* host = GetParent())
    host->PostMessage(WM_COMMAND, IDCANCEL, 0);
}
