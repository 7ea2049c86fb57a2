/*
 * Shows a document's project in a plan window that fills the view, and prints through that same
 * window object. The constructor makes the object and OnCreate its window. After that every resize
 * and document update goes through ShowProject, which hands over the project, picks the surface
 * and fits the view to the extents again, so no earlier position or scale is kept.
 */
#include "velmora/InterimPlanView.h"

#include "platform/mfc/Print.h"
#include "project/QJ3File.h"
#include "project/QJ3Surface.h"
#include "project/planwnd/QJ3WndB.h"
#include "tessam/GeoTIN.h"
#include "velmora/QJ3Doc.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_DYNCREATE(CInterimPlanFrame, CMDIChildWndEx)
IMPLEMENT_DYNCREATE(CInterimPlanView, CView)

BEGIN_MESSAGE_MAP(CInterimPlanView, CView)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_COMMAND(ID_FILE_PRINT, &CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, &CView::OnFilePrintPreview)
END_MESSAGE_MAP()

namespace {

constexpr std::uint64_t kShownLayers = planwnd_LayerTINEdges | planwnd_LayerLinework | planwnd_LayerLabels |
                                       planwnd_LayerPoints | planwnd_LayerControlPoints | planwnd_LayerPlane |
                                       planwnd_LayerRoadFeatures;

// Grows the box by an extent given as minimum and maximum (empty extents are skipped).
void Grow(double& minE, double& minN, double& maxE, double& maxN, double e0, double n0, double e1, double n1)
{
  // The negated comparisons skip a NaN bound as well as an extent whose minimum lies above its
  // maximum.
  if (!(e0 <= e1) || !(n0 <= n1) || std::fabs(e0) > 1e15 || std::fabs(n1) > 1e15)
    return;
  minE = std::min(minE, e0);
  minN = std::min(minN, n0);
  maxE = std::max(maxE, e1);
  maxN = std::max(maxN, n1);
}

} // namespace

CInterimPlanView::CInterimPlanView() : m_plan(std::make_unique<CQJ3WndB>()) {}

CInterimPlanView::~CInterimPlanView() = default;

// Returns the index of the current surface's entry, failing that the entry whose child is the
// current TIN, and 0xFFFF when neither is found.
std::uint16_t CInterimPlanView::ShownSurface(const CQJ3File& project)
{
  const std::vector<CQJ3Surface*>& entries = project.Surfaces();
  const CQJ3Surface* current = project.CurrentSurface();
  CGeoTIN* tin = project.CurrentTin();
  for (size_t i = 0; i < entries.size(); ++i)
    if (current && entries[i] == current)
      return static_cast<std::uint16_t>(i);
  for (size_t i = 0; i < entries.size(); ++i)
    if (tin && entries[i]->Child() == tin)
      return static_cast<std::uint16_t>(i);
  return 0xFFFF;
}

int CInterimPlanView::OnCreate(LPCREATESTRUCT lpcs)
{
  if (CView::OnCreate(lpcs) == -1)
    return -1;
  CQJ3Doc* doc = dynamic_cast<CQJ3Doc*>(GetDocument());
  m_plan->SetContext(doc ? doc->Units() : nullptr, this, 1);
  CRect client;
  GetClientRect(&client);
  // Returning -1 makes the framework abandon the creation of the view.
  if (!m_plan->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, client, this, 1))
    return -1;
  return 0;
}

void CInterimPlanView::OnSize(UINT type, int cx, int cy)
{
  CView::OnSize(type, cx, cy);
  // Sizes can arrive before the plan window exists, and as zero when the frame is minimised;
  // neither can be fitted.
  if (m_plan->GetSafeHwnd() && cx > 0 && cy > 0) {
    m_plan->MoveWindow(0, 0, cx, cy);
    ShowProject();
  }
}

BOOL CInterimPlanView::OnEraseBkgnd(CDC*)
{
  return TRUE; // the plan window covers the whole view
}

void CInterimPlanView::OnDraw(CDC*) {}

void CInterimPlanView::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
  if (pDC && pInfo)
    m_plan->PaintPicture(pDC->m_hDC, pInfo->m_rectDraw);
}

void CInterimPlanView::OnInitialUpdate()
{
  CView::OnInitialUpdate(); // updates the view
}

void CInterimPlanView::OnUpdate(CView*, LPARAM, CObject*)
{
  ShowProject();
}

void CInterimPlanView::ShowProject()
{
  CQJ3Doc* doc = dynamic_cast<CQJ3Doc*>(GetDocument());
  if (!doc || !m_plan->GetSafeHwnd())
    return;
  CQJ3File& project = doc->ProjectFile();
  m_plan->SetProject(&project, ShownSurface(project));
  // The box starts inverted so that the first accepted extent replaces it; minE <= maxE then tells
  // whether anything was found.
  double minE = 1e300, minN = 1e300, maxE = -1e300, maxN = -1e300;
  Grow(minE, minN, maxE, maxN, project.MinEasting(qjfile_AllLayers), project.MinNorthing(qjfile_AllLayers),
       project.MaxEasting(qjfile_AllLayers), project.MaxNorthing(qjfile_AllLayers));
  if (minE <= maxE)
    WidenByPolylineArcs(project, minE, minN, maxE, maxN);
  if (CGeoTIN* tin = project.CurrentTin(); tin && tin->NumberOfPoints() > 0)
    Grow(minE, minN, maxE, maxN, tin->MinEasting(), tin->MinNorthing(), tin->MaxEasting(), tin->MaxNorthing());
  CRect client;
  GetClientRect(&client);
  double east = 0, north = 0, scale = 1;
  if (minE <= maxE && client.Width() > 0 && client.Height() > 0) {
    east = (minE + maxE) / 2;
    north = (minN + maxN) / 2;
    // The lower limit keeps a single point, or points in one line, from dividing by zero.
    const double width = std::max(maxE - minE, 1e-3), height = std::max(maxN - minN, 1e-3);
    // The tighter direction decides and keeps a tenth free: 400 by 200 units in an 800 by 600
    // client give min(2, 3) * 0.9 = 1.8, so the width takes 720 pixels.
    scale = 0.9 * std::min(client.Width() / width, client.Height() / height);
  }
  // Without any extent this centres on 0, 0 at scale 1.
  m_plan->SetView(east, north, 0, scale, kShownLayers);
}
