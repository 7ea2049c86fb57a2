/*
 * Shows the picked task's regions on a plan of the project. OnInitDialog puts the plan window
 * where the placeholder control was, and OnSetActive reloads project and regions and works out
 * centre and scale. These are kept in members that the zoom buttons change and ApplyView hands to
 * the plan, on each timer tick and after each zoom.
 */
#include "rigvane/site/SiteTaskMapDlg.h"

#include "pemrin/BitmapButton.h"
#include "pemrin/QuantityUnits.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/site/SiteMachineClient.h"
#include "rigvane/site/SiteTaskMainDlg.h"

#include <algorithm>

namespace {

// The project's polylines (the kinds of GetVisibleExtents).
constexpr std::uint32_t kPolylineExtents = 64;
constexpr std::uint16_t kNoSurface = 0xFFFF;

// Written as a negated comparison so that equal bounds and NaN count as empty too; FittingScale
// then never divides by a zero span.
bool Empty(double low, double high)
{
  return !(high > low);
}

} // namespace

BEGIN_MESSAGE_MAP(CSiteTaskMapDlg, VU21TabDialog)
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_TIMER()
ON_BN_CLICKED(CSiteTaskMapDlg::kZoomIn, &CSiteTaskMapDlg::OnZoomIn)
ON_BN_CLICKED(CSiteTaskMapDlg::kZoomOut, &CSiteTaskMapDlg::OnZoomOut)
END_MESSAGE_MAP()

CSiteTaskMapDlg::CSiteTaskMapDlg(CSiteTaskMainDlg& dialog) : VU21TabDialog(IDD, &dialog), m_dialog(dialog) {}

CSiteTaskMapDlg::~CSiteTaskMapDlg() = default;

BOOL CSiteTaskMapDlg::OnInitDialog()
{
  VU21TabDialog::OnInitDialog();
  CRect place(0, 0, 0, 0);
  if (CWnd* placeholder = GetDlgItem(kPlan)) {
    // The rectangle must be read before the placeholder is destroyed, and turned from screen into
    // client coordinates, which a child window is created with. The plan then takes over the freed
    // control id.
    placeholder->GetWindowRect(&place);
    ScreenToClient(&place);
    placeholder->DestroyWindow();
  }
  // A disabled child window gets no mouse or keyboard input of its own.
  m_plan.Create(nullptr, L"", WS_CHILD | WS_VISIBLE | WS_DISABLED, place, this, kPlan);
  m_plan.SetContext(CQuantityUnits::Instance(), this, 0);
  m_zoomIn = std::make_unique<VU21BitmapButton>(this, kZoomIn, L"ZOOMIN", L"ZOOMIN", false);
  m_zoomOut = std::make_unique<VU21BitmapButton>(this, kZoomOut, L"ZOOMOUT", L"ZOOMOUT", false);
  m_plan.AddButton(m_zoomIn.get());
  m_plan.AddButton(m_zoomOut.get());
  return TRUE;
}

int CSiteTaskMapDlg::OnSetActive()
{
  // The view is not applied in this method; the first tick does that through ApplyView, once
  // centre and scale are set.
  SetTimer(kViewTimer, kViewPeriodMs, nullptr);
  if (CQJ3File* site = m_dialog.Site())
    m_project = *site;
  m_planRegions.clear();
  SPlaneExtents extents;
  m_project.GetVisibleExtents(extents, kPolylineExtents);
  if (CSiteMachineClient* client = m_dialog.Client();
      client && client->MachineTaskRegions(m_dialog.PickedTask(), m_regions) > 0) {
    // Regions replace the polylines' extents and do not widen them, so the map fits the task and
    // not the whole project. Without regions the polylines' extents stay.
    extents = SPlaneExtents{};
    for (CSiteTaskRegion& region : m_regions) {
      m_planRegions.emplace_back(region, kRegionLineWidth, region.m_lineColor);
      extents.minNorth = std::min(extents.minNorth, region.MinNorthing());
      extents.maxNorth = std::max(extents.maxNorth, region.MaxNorthing());
      extents.minEast = std::min(extents.minEast, region.MinEasting());
      extents.maxEast = std::max(extents.maxEast, region.MaxEasting());
    }
  }
  m_centreNorth = (extents.minNorth + extents.maxNorth) / 2;
  m_centreEast = (extents.minEast + extents.maxEast) / 2;
  m_plan.SetProject(&m_project, kNoSurface);
  m_plan.SetRegions(m_planRegions);
  // Computed afresh on each activation, so an earlier zoom is dropped when the page is shown
  // again.
  m_scale = FittingScale(extents);
  return 1;
}

// Gives pixels per project unit, taking the smaller of the two axes so that both fit. For a window
// 400 wide and 300 high and extents of 200 east by 100 north, the axes give 2 and 3, and the
// result is kMargin times 2.
double CSiteTaskMapDlg::FittingScale(const SPlaneExtents& extents) const
{
  CRect window(0, 0, 0, 0);
  if (m_plan.m_hWnd)
    m_plan.GetClientRect(&window);
  const double north = Empty(extents.minNorth, extents.maxNorth)
                           ? kEmptyExtentScale
                           : window.Height() / (extents.maxNorth - extents.minNorth);
  const double east = Empty(extents.minEast, extents.maxEast) ? kEmptyExtentScale
                                                               : window.Width() / (extents.maxEast - extents.minEast);
  return kMargin * std::min(north, east);
}

int CSiteTaskMapDlg::OnKillActive()
{
  KillTimer(kViewTimer);
  return 1;
}

void CSiteTaskMapDlg::ApplyView()
{
  if (m_plan.m_hWnd)
    m_plan.SetView(m_centreEast, m_centreNorth, kRotation, m_scale, kDrawFlags);
}

void CSiteTaskMapDlg::OnTimer(UINT_PTR id)
{
  if (id == kViewTimer)
    ApplyView();
  else
    VU21TabDialog::OnTimer(id);
}

// Zooming in multiplies and zooming out divides by the same step, so one of each restores the
// scale apart from rounding. The view is applied at once, without waiting for the timer.
void CSiteTaskMapDlg::OnZoomIn()
{
  m_scale *= kZoomStep;
  ApplyView();
}

void CSiteTaskMapDlg::OnZoomOut()
{
  m_scale /= kZoomStep;
  ApplyView();
}

void CSiteTaskMapDlg::OnPaint()
{
  // Constructing the paint context validates the window's update region; without it Windows would
  // keep sending WM_PAINT.
  CPaintDC dc(this);
}

void CSiteTaskMapDlg::OnDestroy()
{
  // The plan was given plain pointers to the buttons, so it has to drop them before they are
  // deleted.
  m_plan.RemoveAllButtons();
  m_zoomIn.reset();
  m_zoomOut.reset();
  if (m_plan.m_hWnd)
    m_plan.DestroyWindow();
  VU21TabDialog::OnDestroy();
}
