/*
 * Shows one grid in a child plan window that takes the place of a frame control in the dialog
 * template. ShowGrid hands the window the grid together with the static CellColor callback, then
 * centres the view on the grid and scales it to fit. CellColor keeps no state of its own: it reads
 * display mode, colour scale and band colours from the grid on each call. The plan window and the
 * linework store exist only from OnInitDialog on, and they are freed at two different stages of
 * the window's destruction.
 */
#include "velmora/dialogs/GridSurfaceDisplayPictureDlg.h"

#include "pemrin/QuantityUnits.h"
#include "project/LN3File.h"
#include "rigvane/views/PlanWnd.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/GeoZGrid.h"
#include "velmora/StringManager.h"
#include "velmora/dialogs/GridSurfaceDisplayPropertiesDlg.h"
#include "velmora/resources/GridPagesResource.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// The grid's band colours of pass 1 to pass 4.
constexpr int kGridPass = 3;
// The ratio an extent of 0 counts as.
constexpr double kEmptyExtentRatio = 100.0;
// The share of the tighter side that the grid fills; the rest stays as a margin around it.
constexpr double kFitShare = 0.6;

} // namespace

BEGIN_MESSAGE_MAP(CGridSurfaceDisplayPictureDlg, VU21TabDialog)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CGridSurfaceDisplayPictureDlg::CGridSurfaceDisplayPictureDlg(VU21GenericDlg* owner, CWnd* parent)
    : VU21TabDialog(IDD_GRID_DISPLAY_PICTURE, owner, parent), m_pUnits(CQuantityUnits::Instance())
{
}

CGridSurfaceDisplayPictureDlg::~CGridSurfaceDisplayPictureDlg() = default;

std::wstring CGridSurfaceDisplayPictureDlg::TabName()
{
  return std::wstring(static_cast<const wchar_t*>(velmora::ResourceString(IDS_GP_TAB_NAME)));
}

BOOL CGridSurfaceDisplayPictureDlg::OnInitDialog()
{
  VU21TabDialog::OnInitDialog();
  // The rectangle is read in screen coordinates and converted, because a child window is placed in
  // its parent's client coordinates. Without the frame m_planRect stays empty.
  if (HWND frame = ::GetDlgItem(m_hWnd, IDC_GP_PICTURE)) {
    RECT r{};
    ::GetWindowRect(frame, &r);
    m_planRect = r;
    ScreenToClient(&m_planRect);
    // The frame only marks the place: gone, it neither covers the plan window nor shares its id.
    ::DestroyWindow(frame);
  }
  m_plan = std::make_unique<CPlanWnd>();
  m_plan->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, m_planRect, this, IDC_GP_PICTURE);
  m_plan->SetMapBkColor(RGB(0, 0, 0));
  m_plan->SetContext(m_pUnits, this, 0);
  // Lines() returns null before this point and again after OnDestroy.
  m_lines = std::make_unique<CLN3File>();
  UpdateData(FALSE);
  return TRUE;
}

void CGridSurfaceDisplayPictureDlg::OnDestroy()
{
  // The grids dialog's linework goes with the page's window; the plan window object lives until
  // its own window is gone.
  if (m_plan && m_plan->m_hWnd)
    m_plan->SetLineData(nullptr);
  // Freed only after the plan window has been told to drop the linework; the other order could
  // leave it with a dangling pointer.
  m_lines.reset();
  VU21TabDialog::OnDestroy();
}

void CGridSurfaceDisplayPictureDlg::PostNcDestroy()
{
  // WM_NCDESTROY reaches the page after its child windows are destroyed, so the object no longer
  // has a window when it is freed.
  m_plan.reset();
  VU21TabDialog::PostNcDestroy();
}

double CGridSurfaceDisplayPictureDlg::FitScale(int widthPixels, int heightPixels, double eastExtent,
                                               double northExtent)
{
  // The smaller ratio wins, so that both sides fit: 400 x 300 pixels for an extent of 200 east and
  // 100 north give 2 and 3, hence a scale of 0.6 * 2 = 1.2. With both extents 0 the scale is 60.
  const double north = northExtent > 0.0 ? heightPixels / northExtent : kEmptyExtentRatio;
  const double east = eastExtent > 0.0 ? widthPixels / eastExtent : kEmptyExtentRatio;
  return kFitShare * std::min(north, east);
}

void CGridSurfaceDisplayPictureDlg::ShowGrid(CGeoZGrid* grid, CWnd* page, bool readOnly)
{
  if (readOnly) {
    if (m_hWnd)
      UpdateData(TRUE);
    return;
  }
  // The cast comes first so that rows times columns is computed in double and cannot overflow an
  // int.
  const double area =
      grid ? static_cast<double>(grid->NRows()) * grid->NCols() * grid->Interval() * grid->IntervalY() : 0.0;
  if (!grid && m_plan) {
    // No grid to show: the one drawn so far may have been deleted by the grids dialog, so the
    // plan window lets go of it rather than draw freed memory.
    m_plan->SetAsBuiltData(nullptr, nullptr, nullptr);
    m_shown = nullptr;
  }
  if (grid && area > 0.0 && m_plan) {
    m_plan->SetAsBuiltData(grid, &CGridSurfaceDisplayPictureDlg::CellColor,
                           page ? static_cast<void*>(page) : this);
    m_shown = grid;
    CGeoPolyLine& boundary = grid->GetPerimeter();
    double eastExtent = 0.0, northExtent = 0.0;
    // The perimeter's bounding box is preferred; a grid without perimeter points falls back to its
    // own limits. Northings 100 to 300 give centre 200 and extent 200.
    if (boundary.GetCount() > 0) {
      const double minNorth = boundary.MinNorthing(), maxNorth = boundary.MaxNorthing();
      const double minEast = boundary.MinEasting(), maxEast = boundary.MaxEasting();
      m_centreNorth = (minNorth + maxNorth) / 2.0;
      m_centreEast = (minEast + maxEast) / 2.0;
      northExtent = maxNorth - minNorth;
      eastExtent = maxEast - minEast;
    } else {
      m_centreNorth = (grid->MinNorthing() + grid->MaxNorthing()) / 2.0;
      m_centreEast = (grid->MinEasting() + grid->MaxEasting()) / 2.0;
      northExtent = grid->MaxNorthing() - grid->MinNorthing();
      eastExtent = grid->MaxEasting() - grid->MinEasting();
    }
    int width = m_planRect.Width(), height = m_planRect.Height();
    // The window's present client area replaces the size measured at opening, so the fit follows
    // the window as it is now.
    if (m_plan->m_hWnd) {
      RECT client{};
      ::GetClientRect(m_plan->m_hWnd, &client);
      width = client.right - client.left;
      height = client.bottom - client.top;
    }
    m_scale = FitScale(width, height, eastExtent, northExtent);
    m_plan->SetView(m_centreEast, m_centreNorth, 0.0, m_scale, kViewLayers);
  }
  if (m_hWnd)
    UpdateData(FALSE);
}

COLORREF CGridSurfaceDisplayPictureDlg::CellColor(CGeoZGrid* grid, int column, int row, void*)
{
  if (!grid || column < 0 || row < 0 || column >= grid->NCols() || row >= grid->NRows())
    return kNotDrawn;
  // FLT_MAX marks a missing elevation or height change, and 0 passes a cell never passed; the
  // cases below test for these values.
  float elevation = FLT_MAX, change = FLT_MAX;
  std::uint32_t passes = 0;
  grid->GetValue(column, row, &elevation, nullptr, &passes, nullptr, &change);
  switch (grid->GetType()) {
  case geogrid_MultiColorDifferences: {
    if (elevation == FLT_MAX)
      return kNotDrawn;
    // Ten intervals either side of the offset span -1 to 1, and the shift by 0.5 puts the offset
    // itself in the middle of the scale, at green. With offset 100 and interval 0.5, elevation 102
    // gives t = 0.4, so fraction 0.9 and RGB(255, 87, 0).
    double t = (elevation - grid->ColorOffset()) / (10.0 * grid->ColorInterval());
    // An interval of 0 puts the value at the origin's colour rather than nowhere.
    t = std::isnan(t) ? 0.0 : std::clamp(t, -1.0, 1.0);
    return CGridSurfaceDisplayPropertiesDlg::ScaleBandColor(t + 0.5);
  }
  case geogrid_NumberOfPasses:
    if (passes == 0)
      return kNotDrawn;
    // Four or more passes share one colour: 1 pass reads index 3, 6 passes read 3 + 4 - 1 = 6. The
    // grid's band colours must therefore reach at least index 6.
    return grid->BandColors()[kGridPass + std::min<std::uint32_t>(passes, 4u) - 1];
  case geogrid_PreviousPassHeightDiff:
    return change == FLT_MAX ? kNotDrawn : RGB(255, 255, 255);
  default:
    return kNotDrawn;
  }
}
