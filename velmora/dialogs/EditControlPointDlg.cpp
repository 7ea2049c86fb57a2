/*
 * Edits one calibration point that the opener supplies through m_pPoint. The position can come
 * from grid values or from WGS84 values, and the point's flags record which. OnInitDialog picks
 * what to show from those flags and the working transform, the typing handlers switch them, and
 * OnOK reads them to decide which position is required and stored. m_filling separates text the
 * program writes from text the user types.
 */
#include "velmora/dialogs/EditControlPointDlg.h"

#include "morvath/StdTransform.h"
#include "pemrin/QuantityUnits.h"
#include "velmora/dialogs/ControlPointsSheet.h"
#include "velmora/dialogs/NullValueRefusal.h"
#include "velmora/resources/ControlPointsResource.h"
#include "zentha/GeoTypes.h"

#include <cwchar>
#include <initializer_list>
#include <iterator>

namespace velmora {

BEGIN_MESSAGE_MAP(CEditControlPointDlg, CDialog)
ON_EN_CHANGE(IDC_CP_GRID_FIRST, &CEditControlPointDlg::OnGridTyped)
ON_EN_CHANGE(IDC_CP_GRID_SECOND, &CEditControlPointDlg::OnGridTyped)
ON_EN_CHANGE(IDC_CP_GRID_ELEVATION, &CEditControlPointDlg::OnGridTyped)
ON_EN_CHANGE(IDC_CP_LATITUDE, &CEditControlPointDlg::OnWgs84Typed)
ON_EN_CHANGE(IDC_CP_LONGITUDE, &CEditControlPointDlg::OnWgs84Typed)
ON_EN_CHANGE(IDC_CP_HEIGHT, &CEditControlPointDlg::OnWgs84Typed)
END_MESSAGE_MAP()

CEditControlPointDlg::CEditControlPointDlg()
    : CDialog(IDD_CP_EDIT_CONTROL_POINT), m_pTransform(ControlPointsWorkingTransform()),
      m_pUnits(CQuantityUnits::Instance())
{
  // Unset until OnInitDialog finds values, so the grid fields stay empty when no grid position can
  // be worked out.
  m_local.SetGrid(GEO_UNSET, GEO_UNSET, GEO_UNSET);
  m_grid.SetGrid(GEO_UNSET, GEO_UNSET, GEO_UNSET);
}

CEditControlPointDlg::~CEditControlPointDlg() = default;

void CEditControlPointDlg::DoDataExchange(CDataExchange* pDX)
{
  CDialog::DoDataExchange(pDX);
  DDX_NameControl(pDX, IDC_CP_NAME, m_name);
  DDX_DescriptionControl(pDX, IDC_CP_DESCRIPTION, m_description);
  DDX_Control(pDX, IDC_CP_LOCAL_FIRST_LABEL, m_localFirstLabel);
  DDX_Control(pDX, IDC_CP_LOCAL_SECOND_LABEL, m_localSecondLabel);
  DDX_Control(pDX, IDC_CP_LOCAL_ELEVATION_LABEL, m_localElevationLabel);
  DDX_Control(pDX, IDC_CP_GRID_FIRST_LABEL, m_gridFirstLabel);
  DDX_Control(pDX, IDC_CP_GRID_SECOND_LABEL, m_gridSecondLabel);
  DDX_Control(pDX, IDC_CP_GRID_ELEVATION_LABEL, m_gridElevationLabel);
  // The edits first: the entry controls then take their values into the points.
  DDX_HorizontalDistanceControl(pDX, IDC_CP_LOCAL_FIRST, m_localFirst);
  DDX_HorizontalDistanceControl(pDX, IDC_CP_LOCAL_SECOND, m_localSecond);
  DDX_VerticalDistanceControl(pDX, IDC_CP_LOCAL_ELEVATION, m_localElevation);
  DDX_CoordinateControl(pDX, IDC_CP_LOCAL_ENTRY, m_localEntry);
  DDX_Check(pDX, IDC_CP_USE_HORIZONTAL, m_useHorizontal);
  DDX_Check(pDX, IDC_CP_USE_VERTICAL, m_useVertical);
  DDX_HorizontalDistanceControl(pDX, IDC_CP_H_RESIDUAL, m_hResidual);
  DDX_VerticalDistanceControl(pDX, IDC_CP_V_RESIDUAL, m_vResidual);
  DDX_LatitudeControl(pDX, IDC_CP_LATITUDE, m_latitude);
  DDX_LongitudeControl(pDX, IDC_CP_LONGITUDE, m_longitude);
  DDX_VerticalDistanceControl(pDX, IDC_CP_HEIGHT, m_height);
  DDX_HorizontalDistanceControl(pDX, IDC_CP_GRID_FIRST, m_gridFirst);
  DDX_HorizontalDistanceControl(pDX, IDC_CP_GRID_SECOND, m_gridSecond);
  DDX_VerticalDistanceControl(pDX, IDC_CP_GRID_ELEVATION, m_gridElevation);
  DDX_CoordinateControl(pDX, IDC_CP_GRID_ENTRY, m_gridEntry);
}

void CEditControlPointDlg::Show()
{
  // Writing text into an edit sends the same change notification as typing. Without this guard,
  // merely showing a point would mark it as entered by hand.
  m_filling = true;
  UpdateData(FALSE);
  m_filling = false;
}

BOOL CEditControlPointDlg::OnInitDialog()
{
  for (VU21Edit* edit : std::initializer_list<VU21Edit*>{&m_name, &m_description, &m_localFirst, &m_localSecond,
                                                         &m_localElevation, &m_hResidual, &m_vResidual, &m_latitude,
                                                         &m_longitude, &m_height, &m_gridFirst, &m_gridSecond,
                                                         &m_gridElevation})
    edit->SetUnits(m_pUnits);
  // The first exchange happens inside the base call and writes to the edits too, so the guard is
  // raised before it. It stays up until Show lowers it at the end.
  m_filling = true;
  CDialog::OnInitDialog();
  morvath_CalibrationPoint& p = *m_pPoint;
  m_local.SetGrid(p.local);
  m_localEntry.Initialise(&m_local, &m_localFirst, &m_localSecond, &m_localElevation, &m_localFirstLabel,
                          &m_localSecondLabel, &m_localElevationLabel, m_pUnits, false, 0, coordedit_Words);
  // Decides which of the two groups of position fields can be edited.
  const bool projection = m_pTransform && m_pTransform->IsProjectionUsed();
  // A point entered from grid values shows those; another its WGS84 position in grid terms.
  if (projection && (p.flags & CALPT_HAS_PROJECTED)) {
    m_grid.SetGrid(p.projected);
  } else if (projection) {
    const double wgs84[3] = {p.wgs84.lat, p.wgs84.lon, p.wgs84.height};
    double grid[3] = {};
    // The conversion needs all three values, so a position lacking only its height is not
    // converted.
    const bool known = p.wgs84.lat != GEO_UNSET && p.wgs84.lon != GEO_UNSET && p.wgs84.height != GEO_UNSET;
    if (known && m_pTransform->WGS_BLh_to_Grid(wgs84, grid))
      m_grid.SetGrid(grid[0], grid[1], grid[2]);
  }
  const int projectionIds[] = {IDC_CP_GRID_FIRST_LABEL, IDC_CP_GRID_SECOND_LABEL, IDC_CP_GRID_ELEVATION_LABEL,
                               IDC_CP_GRID_FIRST,       IDC_CP_GRID_SECOND,       IDC_CP_GRID_ELEVATION};
  const int wgs84Ids[] = {IDC_CP_LATITUDE_LABEL, IDC_CP_LONGITUDE_LABEL, IDC_CP_HEIGHT_LABEL,
                          IDC_CP_LATITUDE,       IDC_CP_LONGITUDE,       IDC_CP_HEIGHT};
  // Disables the group not in use: the WGS84 fields with a projection, the grid fields without
  // one. Both arrays must have the same length, since otherwise the conditional would yield a
  // pointer and the loop would not compile.
  for (int id : projection ? wgs84Ids : projectionIds)
    if (CWnd* control = GetDlgItem(id))
      control->EnableWindow(FALSE);
  m_gridEntry.Initialise(&m_grid, &m_gridFirst, &m_gridSecond, &m_gridElevation, &m_gridFirstLabel,
                         &m_gridSecondLabel, &m_gridElevationLabel, m_pUnits, false, 0, coordedit_Words);
  m_name.SetValue(p.name);
  m_description.SetValue(p.description);
  m_latitude.m_value = p.wgs84.lat;
  m_longitude.m_value = p.wgs84.lon;
  m_height.m_value = p.wgs84.height;
  m_useHorizontal = (p.flags & CALPT_HORIZONTAL) ? TRUE : FALSE;
  m_useVertical = (p.flags & CALPT_VERTICAL) ? TRUE : FALSE;
  m_hResidual.m_value = p.hResidual;
  m_vResidual.m_value = p.vResidual;
  // A second exchange is needed because the values above were assigned after the base call had
  // done the first.
  Show();
  return TRUE;
}

void CEditControlPointDlg::OnGridTyped()
{
  if (m_filling || !m_pPoint)
    return;
  // Makes the grid values the point's source and drops the WGS84 and alternate marks. Horizontal
  // plus WGS84, for instance, becomes horizontal plus entered plus projected; the use bits are
  // left alone.
  m_pPoint->flags = (m_pPoint->flags & ~(CALPT_ALTERNATE | CALPT_HAS_WGS84)) | CALPT_ENTERED | CALPT_HAS_PROJECTED;
}

void CEditControlPointDlg::OnWgs84Typed()
{
  if (m_filling || !m_pPoint)
    return;
  // The counterpart of OnGridTyped: with the projected mark gone, OnOK takes the WGS84 branch.
  m_pPoint->flags = (m_pPoint->flags & ~(CALPT_ALTERNATE | CALPT_HAS_PROJECTED)) | CALPT_ENTERED | CALPT_HAS_WGS84;
}

void CEditControlPointDlg::OnOK()
{
  if (!UpdateData(TRUE))
    return;
  // Read only after UpdateData, which lets the entry controls bring m_local and m_grid up to date.
  const geo_nee local = m_local.Grid();
  const bool wgs84Missing =
      m_latitude.m_value == GEO_UNSET || m_longitude.m_value == GEO_UNSET || m_height.m_value == GEO_UNSET;
  // A point entered from grid values is placed from those, and its WGS84 position is not asked.
  const bool fromGrid =
      m_pTransform && m_pTransform->IsProjectionUsed() && (m_pPoint->flags & CALPT_HAS_PROJECTED);
  const geo_nee grid = m_grid.Grid();
  // Grid values are required per use: with only horizontal checked, an empty elevation passes.
  // From WGS84 all three values are required as soon as either use is checked, and with neither
  // checked no position is required.
  const bool placeMissing = fromGrid
                                ? (m_useHorizontal && (grid.east == GEO_UNSET || grid.north == GEO_UNSET)) ||
                                      (m_useVertical && grid.elev == GEO_UNSET)
                                : (m_useHorizontal || m_useVertical) && wgs84Missing;
  const CString name(m_name.Value());
  // All checks come before the first write below, so a refused OK stores none of the typed values.
  if (name.IsEmpty() || (m_useHorizontal && (local.east == GEO_UNSET || local.north == GEO_UNSET)) ||
      (m_useVertical && local.elev == GEO_UNSET) || placeMissing) {
    velmora::dialogs::RefuseNullValue();
    return;
  }
  morvath_CalibrationPoint& p = *m_pPoint;
  // wcsncpy adds no terminator when the text fills the count, so the last element is set to 0 by
  // hand. Longer text is cut to one character less than the array.
  std::wcsncpy(p.name, name.GetString(), std::size(p.name) - 1);
  p.name[std::size(p.name) - 1] = 0;
  std::wcsncpy(p.description, m_description.Value(), std::size(p.description) - 1);
  p.description[std::size(p.description) - 1] = 0;
  // Replaces only the two use bits; the source marks set by the typing handlers are kept.
  p.flags = (p.flags & ~(CALPT_HORIZONTAL | CALPT_VERTICAL)) | (m_useHorizontal ? CALPT_HORIZONTAL : 0u) |
            (m_useVertical ? CALPT_VERTICAL : 0u);
  p.local = local;
  // For a point placed from grid values this may store unset coordinates, which were not required
  // above.
  p.wgs84 = geo_llh{m_latitude.m_value, m_longitude.m_value, m_height.m_value};
  // A point entered from grid values is calibrated from them.
  if (fromGrid)
    p.projected = grid;
  // Closes directly because CDialog::OnOK would run the data exchange a second time.
  EndDialog(IDOK);
}

} // namespace velmora
