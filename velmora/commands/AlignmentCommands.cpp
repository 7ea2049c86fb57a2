/*
 * Tests whether alignment commands apply, converts view options to and from flag bits, and builds
 * TINs, polylines and new alignments from project data. Much of it turns on the project's current
 * alignment, where index 0xFFFF means none. A new TIN or alignment is completed on its own before
 * the project receives it, and the point cuts are recalculated after that. Template editing works
 * on copies, with the road and the library written back separately.
 */
#include "velmora/commands/AlignmentCommands.h"

#include "velmora/commands/CommandSupport.h"

#include "project/PLineChain.h"
#include "project/QJ3File.h"
#include "project/QJ3Surface.h"
#include "tessam/GeoArc.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoPoint.h"
#include "tessam/GeoTIN.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadGeometryCache.h"
#include "tessam/road/GeoRoadIterator.h"
#include "tessam/road/GeoTemplate.h"

namespace velmora::commands {

namespace {

// Plan-view bits of the options.
constexpr std::uint32_t kPlanFeatureLines = 0x400;
// Two bits carry one option: either one being set reads as on, and writing sets or clears both.
constexpr std::uint32_t kPlanStationLines = 0x800 | 0x4000;
constexpr std::uint32_t kPlanHorizontalTransitions = 0x1000;
constexpr std::uint32_t kPlanVerticalTransitions = 0x2000;
constexpr std::uint32_t kPlanTransitions = 0x8000;
// Profile-view bits.
constexpr std::uint32_t kProfileVerticalTransitions = 0x2000;
constexpr std::uint32_t kProfileTransitionLabels = 0x10000;
constexpr std::uint32_t kProfileTangentLines = 0x20000;

void SetBits(std::uint32_t& word, std::uint32_t bits, bool on)
{
  word = on ? (word | bits) : (word & ~bits);
}

// The position counts among the roads only, so it is first turned into an index into the project's
// surfaces.
CQJ3Surface* AlignmentEntry(const CQJ3File& project, std::uint16_t position)
{
  return project.Surface(project.ChildSurfaceIndex(geosurf_Road, position));
}

bool HasHorizontalElements(CGeoRoad* road)
{
  return road && road->NumberHorizontalElements() != 0;
}

bool IsVisibleWithCenterline(const CQJ3File& project, std::uint16_t position)
{
  const CQJ3Surface* entry = AlignmentEntry(project, position);
  return HasHorizontalElements(project.Alignment(position)) && entry && entry->isSurfaceVisible();
}

// A copy of the road, named as it is unless a name is given.
std::unique_ptr<CGeoRoad> CopyOf(CGeoRoad& road)
{
  auto copy = std::make_unique<CGeoRoad>();
  *copy = road;
  return copy;
}

// One polyline per plan line taken, at elevation 0 without bulges.
int AddLines(CQJ3File& project, CGeoRoad& road, bool centerlineOnly, std::uint16_t layer, double separation)
{
  CGeoRoadGeometryCache cache;
  cache.Set(&road, separation);
  const std::vector<CGeoRoad2DLine>& lines = cache.Lines();
  // The centre line is taken to be the first cached line. The min covers an empty cache: 0 lines
  // give 0, 7 lines give 1.
  const std::size_t taken = centerlineOnly ? std::min<std::size_t>(lines.size(), 1) : lines.size();
  int added = 0;
  for (std::size_t i = 0; i < taken; ++i) {
    const std::uint16_t pline = project.CreateNewPLine(layer, 0, 0, 0);
    // 0xFFFF means that no polyline was created. The loop ends there, and those already added stay
    // in the project and in the count.
    if (pline == 0xFFFF)
      break;
    for (const CGeoClipPt& v : lines[i].vertices)
      project.AddPLineVertex(layer, pline, geo_nee{v.north, v.east, 0.0}, 0.0);
    ++added;
  }
  return added;
}

} // namespace

bool HasCurrentAlignment(const CQJ3File& project)
{
  return project.CurrentAlignmentIndex() != 0xFFFF;
}

bool CurrentAlignmentHasCenterline(const CQJ3File& project)
{
  return HasCurrentAlignment(project) && HasHorizontalElements(project.CurrentAlignment());
}

bool CurrentAlignmentVisibleWithCenterline(const CQJ3File& project)
{
  return HasCurrentAlignment(project) && IsVisibleWithCenterline(project, project.CurrentAlignmentIndex());
}

bool CanGenerateTinFromAlignment(const CQJ3File& project)
{
  CGeoRoad* road = project.CurrentAlignment();
  return HasCurrentAlignment(project) && road && road->NumberHorizontalElements() > 0 &&
         road->NumberTemplateApplications() > 0 && road->NumberTemplates() > 0 &&
         road->NumberVerticalElements() > 0;
}

AlignmentViewOptions ReadAlignmentViewOptions(std::uint32_t planFlags, std::uint32_t profileFlags,
                                              double stationInterval, double profileScale)
{
  AlignmentViewOptions o;
  o.featureLines = (planFlags & kPlanFeatureLines) != 0;
  o.stationLines = (planFlags & kPlanStationLines) != 0;
  o.horizontalTransitions = (planFlags & kPlanHorizontalTransitions) != 0;
  o.verticalTransitionsPlan = (planFlags & kPlanVerticalTransitions) != 0;
  o.verticalTransitionsProfile = (profileFlags & kProfileVerticalTransitions) != 0;
  o.verticalTransitionLabels = (profileFlags & kProfileTransitionLabels) != 0;
  o.tangentLines = (profileFlags & kProfileTangentLines) != 0;
  o.stationInterval = stationInterval;
  // Rounds to the nearest whole number by adding a half and truncating: 2.4 becomes 2 and 2.5
  // becomes 3. A scale of 0.3 gives 0, which IsValidExaggeration turns down.
  o.exaggeration = static_cast<int>(profileScale + 0.5);
  return o;
}

// Only the switches reach the words; the station interval and exaggeration have no bits here.
// 0x2000 is used in both words, so the two arguments must not be exchanged.
void WriteAlignmentViewOptions(const AlignmentViewOptions& o, std::uint32_t& planFlags, std::uint32_t& profileFlags)
{
  SetBits(planFlags, kPlanFeatureLines, o.featureLines);
  SetBits(planFlags, kPlanStationLines, o.stationLines);
  SetBits(planFlags, kPlanHorizontalTransitions, o.horizontalTransitions);
  SetBits(planFlags, kPlanVerticalTransitions, o.verticalTransitionsPlan);
  // Has to follow the two transition writes, because it tests the bits they have just set or
  // cleared. With only the horizontal transitions on, 0x1000 is set and 0x2000 clear, so 0x8000
  // goes on; with both off it is cleared.
  SetBits(planFlags, kPlanTransitions, (planFlags & (kPlanHorizontalTransitions | kPlanVerticalTransitions)) != 0);
  SetBits(profileFlags, kProfileVerticalTransitions, o.verticalTransitionsProfile);
  SetBits(profileFlags, kProfileTransitionLabels, o.verticalTransitionLabels);
  SetBits(profileFlags, kProfileTangentLines, o.tangentLines);
}

bool IsValidExaggeration(int exaggeration)
{
  return exaggeration >= 1 && exaggeration <= 100;
}

void SetStationIntervalOfAll(CQJ3File& project, double interval)
{
  for (std::uint16_t i = 0; i < project.NumberOfAlignments(); ++i)
    if (CGeoRoad* road = project.Alignment(i))
      road->SetStationInterval(interval);
}

// The null test also covers a project without a current alignment. The caller owns the copy, and
// edits to it reach the project's road through ApplyEditedAlignment.
std::unique_ptr<CGeoRoad> CopyCurrentAlignmentForTemplates(CQJ3File& project)
{
  CGeoRoad* road = project.CurrentAlignment();
  if (!road || road->NumberVerticalElements() == 0)
    return nullptr;
  return CopyOf(*road);
}

void CopyTemplateLibrary(const CQJ3File& project, CGeoRoad& scratch)
{
  for (int i = 0; i < project.NumberOfProfiles(); ++i) {
    CGeoTemplate t;
    if (project.GetNthProfile(i, t))
      scratch.AddTemplate(&t);
  }
}

void ApplyEditedAlignment(CQJ3File& project, CGeoRoad& edited)
{
  const std::uint16_t current = project.CurrentAlignmentIndex();
  CGeoRoad* road = project.CurrentAlignment();
  if (!road)
    return;
  // No alignment is current while the road's content is overwritten, and the saved index goes back
  // afterwards. The early return comes before this line, so it leaves the index alone.
  project.SetCurrentAlignmentIndex(0xFFFF);
  *road = edited;
  project.SetCurrentAlignmentIndex(current);
}

void ReplaceTemplateLibrary(CQJ3File& project, CGeoRoad& scratch)
{
  // The old library goes first, since the loop only adds. The scratch road must therefore already
  // hold every template to be kept, which CopyTemplateLibrary can provide before editing.
  project.DeleteNthProfile(-1);
  for (int i = 0; i < scratch.NumberTemplates(); ++i) {
    CGeoTemplate t;
    if (scratch.GetNthTemplate(i, &t))
      project.AddProfile(t);
  }
}

bool ReverseAlignmentStationing(CQJ3File& project)
{
  CGeoRoad* road = project.CurrentAlignment();
  if (!road)
    return false;
  road->ReverseHorizontal();
  return true;
}

bool AddTinFromCurrentAlignment(CQJ3File& project, const AlignmentTinSettings& settings,
                                geotin_ProgressCallback progress, void* data)
{
  CGeoRoad* road = project.CurrentAlignment();
  if (!road)
    return false;
  auto tin = std::make_unique<CGeoTIN>();
  CGeoRoadIterator it(road);
  bool generated = true;
  // Regular mode uses only the sampling interval; the other mode uses the stations and the chord
  // separation. The fixed-interval call sets no result here, so the triangle count below is what
  // rejects an empty outcome.
  if (settings.regularInterval)
    it.GenerateTinFixedInterval(tin.get(), settings.samplingInterval, progress, data);
  else
    generated = it.GenerateTin(tin.get(), settings.startStation, settings.endStation,
                               settings.chordSeparation, progress, data);
  // Stations that leave nothing of the road to sample give no surface: no empty TIN takes the
  // current one's place.
  if (!generated || tin->NumberOfTriangles() == 0)
    return false;
  tin->SetName(road->Name());
  if (!AddCurrentTin(project, tin.release()))
    return false;
  project.RecalcPointSurfaceCuts(nullptr);
  return true;
}

int PolylinesFromAlignments(CQJ3File& project, AlignmentLines which, std::uint16_t layer, double separation)
{
  const bool centerlineOnly = which == AlignmentLines::CurrentCenterline || which == AlignmentLines::VisibleCenterlines;
  // A hidden current alignment still gives lines; visibility counts only for the two Visible
  // choices.
  if (which == AlignmentLines::CurrentCenterline || which == AlignmentLines::CurrentFeatures) {
    CGeoRoad* road = project.CurrentAlignment();
    return road ? AddLines(project, *road, centerlineOnly, layer, separation) : 0;
  }
  int added = 0;
  for (std::uint16_t i = 0; i < project.NumberOfAlignments(); ++i)
    if (IsVisibleWithCenterline(project, i))
      added += AddLines(project, *project.Alignment(i), centerlineOnly, layer, separation);
  return added;
}

// Collects the selected polylines as entries, joins them into a chain, then walks it to lay down
// horizontal and vertical elements together. The project is not changed until the road is
// complete.
AlignmentConversion ConvertSelectedPolylinesToAlignment(CQJ3File& project, const CString& name, double tolerance,
                                                        double stationInterval)
{
  const CQJ3SelectionSet* selection = project.Selection(qjfile_MainSelection);
  std::vector<qj3_pline_entry> chain;
  for (INT_PTR i = 0; selection && i < selection->plines.GetSize(); ++i) {
    qj3_pline_entry entry;
    // A selection entry that names no polyline with vertices has no ends to chain: left out.
    if (qjfile_chain::MakeEntry(project, selection->plineLayers[i], selection->plines[i], entry))
      chain.push_back(entry);
  }
  if (chain.empty())
    return AlignmentConversion::NothingSelected;
  if (!qjfile_chain::ChainEntries(chain, tolerance))
    return AlignmentConversion::NotContiguous;

  auto road = std::make_unique<CGeoRoad>();
  road->SetName(name);
  const qj3_pline_entry& first = chain.front();
  road->SetPOBInfo(0.0, first.start.north, first.start.east, stationInterval, false);
  // The running station, shared by both callbacks. Each vertical point is placed before its
  // segment's length is added: segments of 30 and 20 in one polyline give points at 0 and 30, and
  // the closing callback adds one at 50.
  double s = 0.0;
  georoad_Error error{};
  qjfile_chain::WalkChain(
      project, chain,
      [&](const qjfile_chain::Segment& seg) {
        const qj3_pline_entry& x = *seg.entry;
        const CGeoPoint P(seg.from), Q(seg.to);
        // A bulge of 0 marks a straight segment. Bulge data is looked up by the vertex it is
        // stored under, not by the order of the walk.
        if (project.PLineBulge(x.layer, x.pline, seg.storedVertex) != 0.0) {
          // Walked backwards, an arc turns the other way.
          int direction = project.PLineBulgeDirection(x.layer, x.pline, seg.storedVertex);
          // P and Q already follow the walk, so only the turning direction is swapped; radius and
          // angle are the same both ways.
          if (x.reversed)
            direction = direction == 0 ? 1 : 0;
          CGeoArc arc;
          arc.Set(P, Q, project.PLineBulgeRadius(x.layer, x.pline, seg.storedVertex),
                  project.PLineBulgeAngle(x.layer, x.pline, seg.storedVertex), direction);
          road->AddHorizontal(georoad_HorzArc, &arc);
          road->AddVertical(georoad_VertPoint, s, seg.from.elev, 0.0, &error);
          s += arc.GridArcLength();
        } else {
          CGeoLine line;
          line.Set(P, Q);
          road->AddHorizontal(georoad_HorzLine, &line);
          road->AddVertical(georoad_VertPoint, s, seg.from.elev, 0.0, &error);
          s += line.GridHDistance();
        }
      },
      [&](const qj3_pline_entry&, const geo_nee& end, bool hadPair) {
        // The segment callback records only the start of a segment, so a polyline's last vertex
        // gets its point here. A polyline that gave no segment adds nothing.
        if (hadPair)
          road->AddVertical(georoad_VertPoint, s, end.elev, 0.0, &error);
      });
  road->RebuildGeometryCache();
  if (!AddCurrentAlignment(project, road.release()))
    return AlignmentConversion::NothingSelected;
  project.RecalcPointSurfaceCuts(nullptr);
  return AlignmentConversion::Added;
}

bool ExportCurrentAlignmentRD3(CQJ3File& project, const wchar_t* path, const CString& title, georoad_Error* error)
{
  CGeoRoad* road = project.CurrentAlignment();
  if (!road)
    return false;
  // The title goes onto a copy, so exporting under another name does not rename the project's own
  // alignment.
  std::unique_ptr<CGeoRoad> copy = CopyOf(*road);
  copy->SetName(title);
  return copy->Write(path, error) != 0;
}

} // namespace velmora::commands
