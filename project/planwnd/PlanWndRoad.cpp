// Roads in the plan window: the window's own copy of the road with the feature chosen for
// display added to its templates, the road caches, the selection of the road in view, and the
// drawing of feature lines, section lines, station points and key points.
#include "project/planwnd/PlanWndB.h"

#include "pemrin/QuantityUnits.h"
#include "tessam/GeoQuadTree.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadGeometryCache.h"
#include "tessam/road/GeoTemplate.h"
#include "tessam/road/GeoTemplateApplication.h"
#include "zentha/DrawingHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const wchar_t kCentreLine[] = L"CL###";
const wchar_t kFakeFeature[] = L"Fake_feature";
const wchar_t kFakeTemplate[] = L"Fake_template";

// The element starts zeroed, so a short name is padded with zeros; a name longer than 32
// characters is cut.
rd3def_TemplateElement Element(const wchar_t* name, geotemp_ElementType type, double h, double v)
{
  rd3def_TemplateElement e{};
  for (int i = 0; name[i] && i < 32; ++i)
    e.name[i] = static_cast<char16_t>(name[i]);
  e.type = static_cast<std::uint16_t>(type);
  e.flags = 0;
  e.params[0] = h;
  e.params[1] = v;
  return e;
}

// Labels of the key points by type: horizontal 0 .. 10, vertical 11 .. 13.
const wchar_t* const kKeyPointLabels[] = {L"POB %s", L"PC %s",  L"PT %s",  L"TS %s", L"TT %s",
                                          L"ST %s",  L"SS %s",  L"CC %s",  L"SC %s", L"CS %s",
                                          L"END %s", L"PVI %s", L"PVC %s", L"PVT %s"};

} // namespace

// Recognises by name the display feature that AddFakeRoadFeature puts into the templates.
bool CPlanWndB::FakeRoadFeature(const CString& name)
{
  return name == kFakeFeature;
}

// Only stores the choice; it reaches the road's templates at the next SetRoadData. A null name
// means no feature. The centre line overrides the caller's side with 2, for which the offset is
// added instead of subtracted.
void CPlanWndB::SetRoadFeature(int side, const wchar_t* name, double offset)
{
  ::EnterCriticalSection(&m_RenderLock);
  m_RoadFeatureName = name ? name : L"";
  m_RoadFeatureOffset = offset;
  m_RoadFeatureSide = m_RoadFeatureName == kCentreLine ? 2 : side;
  ::LeaveCriticalSection(&m_RenderLock);
}

// The order matters: the sections cache is reset before the road it was built from is overwritten,
// and the display feature is added before the caches are rebuilt so that they contain it. The
// render lock covers the whole exchange. A null road empties the window's copy, and a road without
// horizontal elements gets no caches.
void CPlanWndB::SetRoadData(CGeoRoad* road)
{
  ::EnterCriticalSection(&m_RenderLock);
  DestroyRoadCache();
  if (road)
    *m_pRoad = *road;
  else
    m_pRoad->Reset();
  if (m_pRoad->NumberHorizontalElements() > 0) {
    if (!m_RoadFeatureName.IsEmpty())
      AddFakeRoadFeature();
    BuildRoadCache();
    const geo_nee& start = m_pRoad->HorzElementStartCoords(0);
    m_DefaultCenter = geo_nee{start.north, start.east, 0};
    m_DefaultZoom = 4;
  }
  ::LeaveCriticalSection(&m_RenderLock);
}

void CPlanWndB::AddFakeRoadFeature()
{
  CGeoRoad& road = *m_pRoad;
  if (road.NumberHorizontalElements() == 0)
    return;
  // A road with only a horizontal alignment gets a level profile at elevation 0 over its whole
  // length.
  if (road.NumberVerticalElements() == 0) {
    road.AddVertical(0, road.StartStationHorizontal(), 0, 0, nullptr);
    road.AddVertical(0, road.EndStationHorizontal(), 0, 0, nullptr);
  }
  // Without templates in use there is nothing to hang the feature on, so a nearly zero-width one
  // is applied at both ends of the road.
  if (road.NumberTemplates() == 0 || road.NumberTemplateApplications() == 0) {
    CGeoTemplate flat;
    flat.SetName(kFakeTemplate);
    flat.AddElement(Element(L"", geotemp_HVDist, 0.01, 0));
    road.AddTemplate(&flat);
    road.AddTemplateApplication(CString(kFakeTemplate), road.Min3DCLStationing(), 3);
    road.AddTemplateApplication(CString(kFakeTemplate), road.Max3DCLStationing(), 3);
  }
  for (int i = 0; i < road.NumberTemplates(); ++i) {
    CGeoTemplate t;
    if (!road.GetNthTemplate(i, &t))
      continue;
    // These zeros are the centre line's own offsets, as it is not looked up in the template.
    double h = 0, v = 0;
    if (m_RoadFeatureName != kCentreLine)
      t.FeatureOffsets(m_RoadFeatureName, h, v, nullptr);
    // On side 2 a feature at 3.5 with offset 0.5 lands at 4.0, on the other side at 3.0.
    const double shifted = m_RoadFeatureSide == 2 ? h + m_RoadFeatureOffset : h - m_RoadFeatureOffset;
    t.AddElement(Element(kFakeFeature, geotemp_NamedFeature, shifted, v));
    road.SetNthTemplate(i, &t);
  }
  // A later copy of the same road must not shift the feature again.
  m_RoadFeatureName = kFakeFeature;
  m_RoadFeatureOffset = 0;
}

// The sections are set up from the window's own road, so this has to run again after that road is
// replaced.
void CPlanWndB::BuildRoadCache()
{
  m_pRoad->RebuildGeometryCache();
  m_RoadSectionsCache->Set(m_pRoad.get(), m_pRoad->StationInterval());
}

void CPlanWndB::DestroyRoadCache()
{
  if (m_RoadSectionsCache)
    m_RoadSectionsCache->Reset();
}

// Finds the ground rectangle around the window and refreshes the edges, sections and stations
// inside it. RenderRoad draws from these selections, so this must run earlier in the frame.
void CPlanWndB::UpdateAlignmentSelection(bool& changed)
{
  changed = false;
  geo_nee corners[4];
  RenderThreadWindowToWorld(0, 0, corners[0]);
  RenderThreadWindowToWorld(m_Width, 0, corners[1]);
  RenderThreadWindowToWorld(0, m_Height, corners[2]);
  RenderThreadWindowToWorld(m_Width, m_Height, corners[3]);
  // All four corners are compared because in a turned view any of them can be the extreme one. The
  // order is north, west, south, east.
  double box[4] = {corners[0].north, corners[0].east, corners[0].north, corners[0].east};
  for (const geo_nee& c : corners) {
    box[0] = std::max(box[0], c.north);
    box[1] = std::min(box[1], c.east);
    box[2] = std::min(box[2], c.north);
    box[3] = std::max(box[3], c.east);
  }
  // An exact comparison: the slightest move or zoom reports a change. The queries below run either
  // way.
  if (!std::equal(box, box + 4, m_AlignmentQueryWindow)) {
    std::copy(box, box + 4, m_AlignmentQueryWindow);
    changed = true;
  }
  const yaqt::CRect window(box[1], box[0], box[3], box[2]);
  const double resolution = PixelsToMeters(1);
  // The geometry cache belongs to the road, so it is fetched and used under the road's lock.
  m_pRoad->Lock();
  if (CGeoRoadGeometryCache* cache = m_pRoad->GeometryCache())
    cache->UpdateFeatureSelection(m_RoadEdgeSelection, window, resolution, changed);
  m_RoadSectionsCache->UpdateSectionSelection(m_RoadSectionSelection, window, resolution, changed);
  m_RoadSectionsCache->UpdateStationSelection(m_StationSelection.get(), window, changed);
  m_pRoad->Unlock();
}

void CPlanWndB::RenderRoadFeatures(CGeoRoadGeometryCache* cache)
{
  if (!cache)
    return;
  const std::uint64_t layers = m_Layers;
  const COLORREF comp = _complementarycolor(m_MapBkColor);
  // Arrow spacing (50 pixels) and arrowhead size (6 pixels) are turned into metres, which keeps
  // them constant on screen at every zoom.
  const double u = PixelsToMeters(50), m = PixelsToMeters(6);
  // The distance from the start of the current edge to the next arrow, carried from edge to edge.
  double d = u / 2;
  for (CGeoRoadEdge* e : m_RoadEdgeSelection.Items()) {
    const CGeoRoad2DLine& line = *e->road();
    if (line.name.IsEmpty())
      continue;
    const geo_nee a{e->start().north, e->start().east, 0};
    const geo_nee b{e->end().north, e->end().east, 0};
    if (FakeRoadFeature(line.name)) {
      if (line.side != m_RoadFeatureSide)
        continue;
      SetLineColor(comp);
      DrawWorldLine(a, b, 3, 1);
      if (layers & planwnd_LayerFeatureArrows) {
        const double dn = b.north - a.north, de = b.east - a.east;
        const double length = std::hypot(dn, de);
        // An edge of no length has no direction, and dividing by it would spoil the unit vectors.
        if (length > 0) {
          const double un = dn / length, ue = de / length; // along
          const double sn = -ue, se = un;                  // to one side
          SetLineColor(comp);
          for (; d < length; d += u) {
            // The two strokes start one arrowhead size behind the tip and the same distance to
            // either side, so each meets the line at 45 degrees.
            const geo_nee tip{a.north + un * d, a.east + ue * d, 0};
            const geo_nee back{a.north + un * (d - m), a.east + ue * (d - m), 0};
            DrawWorldLine(geo_nee{back.north + sn * m, back.east + se * m, 0}, tip, 1, 1);
            DrawWorldLine(geo_nee{back.north - sn * m, back.east - se * m, 0}, tip, 1, 1);
          }
        }
        // Keeps the spacing even across edges. With u = 10 and d = 5, an edge of 12 gets an arrow
        // at 5 and leaves d = 15 - 12 = 3, so the next arrow comes 7 + 3 = 10 after it.
        d -= length;
      }
      continue;
    }
    const bool centre = line.name == kCentreLine;
    if (centre ? !(layers & planwnd_LayerRoadCenterline) : !(layers & planwnd_LayerRoadFeatures))
      continue;
    SetLineColor(centre ? m_RoadColors[0] : m_RoadColors[1]);
    DrawWorldLine(a, b, 1, 1);
  }
}

// Draws the selection made by UpdateAlignmentSelection, not the cache passed in.
void CPlanWndB::RenderRoadSections(CGeoRoadSectionsCache*)
{
  SetLineColor(m_RoadColors[2]);
  for (CGeoRoadEdge* e : m_RoadSectionSelection.Items())
    DrawWorldLine(geo_nee{e->start().north, e->start().east, 0}, geo_nee{e->end().north, e->end().east, 0}, 1,
                  1);
}

// A negative firstCode labels points with the bare station. Otherwise the code picks the label
// pattern, and firstCode..lastCode must stay within kKeyPointLabels because that test is what
// guards the index. A code outside the range leaves the label empty, so only the dot appears.
void CPlanWndB::RenderRoadPoints(const std::vector<RoadKeyPoint>& points, int firstCode, int lastCode)
{
  const bool labels = (m_Layers & planwnd_LayerRoadPointLabels) != 0;
  const COLORREF comp = _complementarycolor(m_MapBkColor);
  CQuantityUnits* units = Units();
  for (const RoadKeyPoint& p : points) {
    geo_clip at;
    at.code = planwnd_ClipUnset;
    if (TransformAndClipPoint(geo_nee{p.point.north, p.point.east, 0}, at) != 1)
      continue;
    DrawDot(at.x, at.y);
    if (!labels)
      continue;
    wchar_t station[64] = {};
    units->FormatStationing(p.station, units->HDistPrecision(), station, 64);
    CString label;
    if (firstCode < 0)
      label = station;
    else if (p.code >= firstCode && p.code <= lastCode)
      label.Format(kKeyPointLabels[p.code], station);
    DrawLabel(label, at.x + 3, at.y + 3, at.x + 100, at.y + 20, comp);
  }
}

void CPlanWndB::RenderRoadStationPoints(CGeoRoadSectionsCache* cache)
{
  if (cache)
    RenderRoadPoints(cache->StationPoints(), -1, -1);
}

void CPlanWndB::RenderRoadHorizontalTransitionPoints(CGeoRoadGeometryCache* cache)
{
  if (cache)
    RenderRoadPoints(cache->HorizontalKeyPoints(), 0, 10);
}

void CPlanWndB::RenderRoadVerticalPoints(CGeoRoadGeometryCache* cache)
{
  if (cache)
    RenderRoadPoints(cache->VerticalKeyPoints(), 11, 13);
}

// Regions are drawn from here so that they cover the road's lines but lie under its points;
// RenderRegions tests its own layer bit. The lock is held from fetching the geometry cache until
// its last use.
void CPlanWndB::RenderRoad()
{
  const std::uint64_t layers = m_Layers;
  if (layers & planwnd_LayerRoadSections)
    RenderRoadSections(m_RoadSectionsCache.get());
  m_pRoad->Lock();
  CGeoRoadGeometryCache* cache = m_pRoad->GeometryCache();
  if (layers & (planwnd_LayerRoadFeatures | planwnd_LayerRoadCenterline))
    RenderRoadFeatures(cache);
  RenderRegions();
  if (layers & planwnd_LayerStationPoints)
    RenderRoadStationPoints(m_RoadSectionsCache.get());
  if (layers & planwnd_LayerTransitionPoints)
    RenderRoadHorizontalTransitionPoints(cache);
  if (layers & planwnd_LayerVerticalPoints)
    RenderRoadVerticalPoints(cache);
  m_pRoad->Unlock();
}
