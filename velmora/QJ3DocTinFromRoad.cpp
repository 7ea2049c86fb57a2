// The project document's TIN-from-road command, which samples the current 3D road into a new
// current TIN, and the TIN options sheet with its triangulation page.
#include "velmora/QJ3Doc.h"

#include "platform/mfc/PropertySheet.h"
#include "platform/mfc/WaitCursor.h"
#include "project/QJ3File.h"
#include "tessam/ProgressBar.h"
#include "velmora/ProgressBar.h"
#include "velmora/StringManager.h"
#include "velmora/commands/AlignmentCommands.h"
#include "velmora/VelmoraApp.h"
#include "velmora/dialogs/PlanViewOptionsDlg.h"
#include "velmora/dialogs/TINFromRoadDlg.h"
#include "velmora/dialogs/TINTriangulationDlg.h"
#include "velmora/resources/TinFromRoadResource.h"
#include "velmora/resources/VelmoraResource.h"
#include "zentha/GeoTypes.h"

namespace {

// The view update after TIN data or TIN options changed.
constexpr LPARAM kTinsChanged = 0x10000;

} // namespace

// Runs in three stages: the dialog is filled from the document's two sampling values, the answers
// go into an AlignmentTinSettings, and AddTinFromCurrentAlignment does the sampling. Cancelling
// the dialog changes nothing.
void CQJ3Doc::OnGenerateTinFromAlignment()
{
  // The same test that enables the command in OnUpdateGenerateTinFromAlignment, repeated so that
  // the handler does not depend on the menu state.
  if (!velmora::commands::CanGenerateTinFromAlignment(*m_pQJ3File))
    return;
  CTINFromRoadDlg dialog(m_pUnits, AfxGetMainWnd());
  dialog.m_interval.m_value = m_dPtSamplingInterval;
  dialog.m_separation.m_value = m_dMaxChordSeparation;
  if (dialog.DoModal() != IDOK)
    return;
  // Kept before the sampling runs, so the next dialog opens with these values even if no TIN could
  // be made.
  m_dPtSamplingInterval = dialog.m_interval.m_value;
  m_dMaxChordSeparation = dialog.m_separation.m_value;

  velmora::commands::AlignmentTinSettings settings;
  // Method 0 is the regular interval; any other choice gives false. Both distances are passed on
  // in either case.
  settings.regularInterval = dialog.m_method == 0;
  settings.samplingInterval = m_dPtSamplingInterval;
  settings.chordSeparation = m_dMaxChordSeparation;
  // The whole road unless two stations were asked for; an empty end station stays unset and
  // the sampling then runs to the road's end.
  settings.startStation = dialog.m_extents == 1 ? dialog.m_startStation.m_value : GEO_UNSET;
  settings.endStation = dialog.m_extents == 1 ? dialog.m_endStation.m_value : GEO_UNSET;

  CProgressBar bar(velmora::ResourceString(IDS_CONVERTING_ALIGNMENT_TO_TIN), 50, 100);
  CWaitCursor wait;
  // On failure the method ends here, with no view update and no undo step.
  if (!velmora::commands::AddTinFromCurrentAlignment(*m_pQJ3File, settings, &geo_ProgressToBar,
                                                     static_cast<CProgressCtrl*>(&bar))) {
    AfxMessageBox(velmora::ResourceString(IDS_TIN_REGENERATE_FAILED), MB_ICONEXCLAMATION);
    return;
  }
  UpdateAsBuiltDesignSurface();
  UpdateAllViews(nullptr, kTinsChanged);
  // Must come after the TIN is added: PushUndoState writes the whole project to a snapshot as it
  // stands at that moment, and Redo reads that snapshot back.
  PushUndoState(IDS_UNDO_TIN_GENERATION, IDS_REDO_TIN_GENERATION);
}

namespace {

// The TIN display switches of the plan draw flags.
constexpr std::uint32_t kTinOptionsContours = 0x100000;
constexpr std::uint32_t kTinOptionsEdges = 0x200000;
constexpr std::uint32_t kTinOptionsElevations = 0x800000;
constexpr std::uint32_t kTinOptionsColours = 0x1000000;
constexpr std::uint32_t kTinOptionsBoundaries = 0x2000000;

// The counterpart of TinOptionsPlanFlags. Each masked bit is turned into 1 or 0 for its switch:
// flags of 0x300000 switch edges and contours on and leave the other three off.
void FillTinOptionsPlanPage(CPlanViewOptionsDlg& page, std::uint32_t flags, double contourInterval)
{
  page.m_showEdges = (flags & kTinOptionsEdges) ? 1 : 0;
  page.m_showBoundaries = (flags & kTinOptionsBoundaries) ? 1 : 0;
  page.m_showContours = (flags & kTinOptionsContours) ? 1 : 0;
  page.m_showElevations = (flags & kTinOptionsElevations) ? 1 : 0;
  page.m_useColours = (flags & kTinOptionsColours) ? 1 : 0;
  page.m_contourInterval.m_value = contourInterval;
}

// The flags with the page's five switches written over their bits; every other bit stays.
std::uint32_t TinOptionsPlanFlags(const CPlanViewOptionsDlg& page, std::uint32_t flags)
{
  // Works on the by-value parameter, so the caller's flags change only when the result is
  // assigned. With 0x300400, edges off and only contours on, the result is 0x100400: bit 0x400,
  // which the road options keep in the same plan flags, survives.
  const auto set = [&flags](std::uint32_t bit, int on) { flags = on ? flags | bit : flags & ~bit; };
  set(kTinOptionsEdges, page.m_showEdges);
  set(kTinOptionsBoundaries, page.m_showBoundaries);
  set(kTinOptionsContours, page.m_showContours);
  set(kTinOptionsElevations, page.m_showElevations);
  set(kTinOptionsColours, page.m_useColours);
  return flags;
}

} // namespace

void CQJ3Doc::OnUpdateGenerateTinFromAlignment(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(velmora::commands::CanGenerateTinFromAlignment(*m_pQJ3File));
}

// Edits display switches and triangulation settings together. Only fields of the document change,
// not the project that the snapshots hold, so no undo step is pushed.
void CQJ3Doc::OnTinOptions()
{
  CPropertySheet sheet(velmora::ResourceString(IDS_TIN_OPTIONS), AfxGetMainWnd());
  // The values are copied back only after OK, so an Apply button would have nothing to act on.
  sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
  sheet.m_psh.dwFlags &= ~PSH_HASHELP;
  auto* app = dynamic_cast<CMyVelmoraApp*>(AfxGetApp());
  // Without a CMyVelmoraApp object the page is given null units.
  CPlanViewOptionsDlg plan(app ? app->Units() : nullptr, m_pQJ3File->CurrentTin());
  FillTinOptionsPlanPage(plan, m_nPlanDrawFlags, m_dContourInterval);
  CTINTriangulationDlg triangulation;
  triangulation.m_flags = m_nTinFlags;
  triangulation.m_minAngle.m_value = m_dTinMinAngle;
  triangulation.m_maxArea.m_value = m_dTinMaxArea;
  sheet.AddPage(&plan);
  sheet.AddPage(&triangulation);
  if (sheet.DoModal() != IDOK)
    return;
  m_nPlanDrawFlags = TinOptionsPlanFlags(plan, m_nPlanDrawFlags);
  m_dContourInterval = plan.m_contourInterval.m_value;
  // The new triangulation settings do not rebuild the current TIN here; OnTinRegenerate passes
  // them to Triangulate when it next runs.
  m_nTinFlags = triangulation.m_flags;
  m_dTinMinAngle = triangulation.m_minAngle.m_value;
  m_dTinMaxArea = triangulation.m_maxArea.m_value;
  UpdateAllViews(nullptr, kTinsChanged);
}

// The plan page of OnTinOptions on its own: the triangulation flags, minimum angle and maximum
// area stay as they are.
void CQJ3Doc::OnTinDisplayOptions()
{
  CPropertySheet sheet(velmora::ResourceString(IDS_TIN_OPTIONS), AfxGetMainWnd());
  sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
  sheet.m_psh.dwFlags &= ~PSH_HASHELP;
  auto* app = dynamic_cast<CMyVelmoraApp*>(AfxGetApp());
  CPlanViewOptionsDlg plan(app ? app->Units() : nullptr, m_pQJ3File->CurrentTin());
  FillTinOptionsPlanPage(plan, m_nPlanDrawFlags, m_dContourInterval);
  sheet.AddPage(&plan);
  if (sheet.DoModal() != IDOK)
    return;
  // The current flags go in as the base, so bits that the page does not show are carried over.
  m_nPlanDrawFlags = TinOptionsPlanFlags(plan, m_nPlanDrawFlags);
  m_dContourInterval = plan.m_contourInterval.m_value;
  UpdateAllViews(nullptr, kTinsChanged);
}
