// The project document's road options: the road plan and road profile view option pages on one
// sheet ("Pivot options" with the plan page alone for a mine project).
#include "velmora/QJ3Doc.h"

#include "platform/mfc/PropertySheet.h"
#include "project/QJ3File.h"
#include "tessam/road/GeoRoad.h"
#include "velmora/StringManager.h"
#include "velmora/dialogs/RoadViewOptionsDlgs.h"
#include "velmora/resources/CutFillOptionsResource.h"
#include "velmora/resources/SurfaceListsResource.h"
#include "zentha/GeoTypes.h"

#include <climits>
#include <cmath>
#include <cstdint>

namespace {

constexpr LPARAM kRoadOptionsHint = 0x8000;

// The road bits of the plan draw flags.
constexpr std::uint32_t kRoadFeatureLines = 0x400;
constexpr std::uint32_t kRoadStationLines = 0x800 | 0x4000;
constexpr std::uint32_t kRoadTransitions = 0x1000;
constexpr std::uint32_t kRoadVerticalTransitions = 0x2000;
constexpr std::uint32_t kRoadAnyTransitions = 0x8000;
// The bits of the profile draw flags.
constexpr std::uint32_t kProfileTransitions = 0x2000;
constexpr std::uint32_t kProfileTransitionLabels = 0x10000;
constexpr std::uint32_t kProfileTangents = 0x20000;

void SetRoadOptionBits(std::uint32_t& flags, std::uint32_t bits, int on)
{
  flags = on ? flags | bits : flags & ~bits;
}

} // namespace

std::uint32_t CQJ3Doc::RoadPlanFlagsFromPage(std::uint32_t flags, int featureLines, int transitions, int stationLines,
                                             int verticalTransitions)
{
  SetRoadOptionBits(flags, kRoadFeatureLines, featureLines);
  SetRoadOptionBits(flags, kRoadStationLines, stationLines);
  SetRoadOptionBits(flags, kRoadTransitions, transitions);
  SetRoadOptionBits(flags, kRoadVerticalTransitions, verticalTransitions);
  SetRoadOptionBits(flags, kRoadAnyTransitions, (flags & (kRoadTransitions | kRoadVerticalTransitions)) != 0);
  return flags;
}

void CQJ3Doc::OnAlignmentOptions()
{
  const bool mine = m_strFileType.CompareNoCase(L"MS3") == 0;
  CPropertySheet sheet(velmora::ResourceString(mine ? IDS_PIVOT_OPTIONS : IDS_ROAD_OPTIONS), AfxGetMainWnd());
  sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
  sheet.m_psh.dwFlags &= ~PSH_HASHELP;
  CRoadPlanViewOptionsDlg plan(m_pUnits);
  plan.m_showFeatureLines = (m_nPlanDrawFlags & kRoadFeatureLines) ? 1 : 0;
  plan.m_showTransitions = (m_nPlanDrawFlags & kRoadTransitions) ? 1 : 0;
  plan.m_showStationLines = (m_nPlanDrawFlags & 0x800) ? 1 : 0;
  plan.m_showVerticalTransitions = (m_nPlanDrawFlags & kRoadVerticalTransitions) ? 1 : 0;
  plan.m_stationInterval.m_value = m_dStationInterval;
  CRoadProfileViewOptionsDlg profile;
  profile.m_showTransitions = (m_nProfileDrawFlags & kProfileTransitions) ? 1 : 0;
  profile.m_showTransitionLabels = (m_nProfileDrawFlags & kProfileTransitionLabels) ? 1 : 0;
  profile.m_showTangents = (m_nProfileDrawFlags & kProfileTangents) ? 1 : 0;
  // The factor to the nearest whole number; one beyond the integer range shows as empty.
  const double scale = std::floor(m_dProfileDrawScale + 0.5);
  profile.m_exaggeration.m_value =
      std::isfinite(scale) && scale > -2147483647.0 && scale < 2147483647.0 ? static_cast<int>(scale) : INT_MAX;
  sheet.AddPage(&plan);
  if (!mine)
    sheet.AddPage(&profile);
  if (sheet.DoModal() != IDOK)
    return;
  m_nPlanDrawFlags = RoadPlanFlagsFromPage(m_nPlanDrawFlags, plan.m_showFeatureLines, plan.m_showTransitions,
                                           plan.m_showStationLines, plan.m_showVerticalTransitions);
  // An emptied interval keeps the one the project had. The alignments' interval is saved with
  // the project: a change to it is an undo step that marks the project modified.
  bool alignmentsChanged = false;
  if (plan.m_stationInterval.m_value != GEO_UNSET && std::isfinite(plan.m_stationInterval.m_value)) {
    m_dStationInterval = plan.m_stationInterval.m_value;
    for (std::uint16_t i = 0; i < m_pQJ3File->NumberOfAlignments(); ++i)
      if (CGeoRoad* road = m_pQJ3File->Alignment(i)) {
        const double before = road->StationInterval();
        road->SetStationInterval(m_dStationInterval);
        alignmentsChanged = alignmentsChanged || road->StationInterval() != before;
      }
  }
  if (!mine) {
    SetRoadOptionBits(m_nProfileDrawFlags, kProfileTransitions, profile.m_showTransitions);
    SetRoadOptionBits(m_nProfileDrawFlags, kProfileTransitionLabels, profile.m_showTransitionLabels);
    SetRoadOptionBits(m_nProfileDrawFlags, kProfileTangents, profile.m_showTangents);
    m_dProfileDrawScale = profile.m_exaggeration.m_value;
  }
  UpdateAllViews(nullptr, kRoadOptionsHint);
  if (alignmentsChanged)
    PushUndoState(IDS_SL_UNDO_EDIT_ALIGNMENTS, IDS_SL_REDO_EDIT_ALIGNMENTS);
}
