/*
 * Keeps a project's sections (planes) and cut/fill plots (TINs) as working copies beside the
 * surfaces that the base project file stores. Read copies the stored surfaces into the two lists,
 * and Write puts the lists back through StoreDesign before the base class writes the file. The
 * survey grid holds stored plane 0 and TIN 0 is no plot, so StoreDesign pairs list entry k with
 * stored position k + 1. One current index, -1 for none, serves both lists. The hinge methods work
 * on section perimeters, where a vertex elevation can be a mark instead of a height.
 */
#include "project/AG3File.h"

#include "platform/mfc/AfxExceptions.h"
#include "project/QJ3FileFormat.h"
#include "project/QJ3Surface.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/GeoTIN.h"
#include "zentha/ColorPalette.h"

#include <algorithm>

namespace {

constexpr char kSignature[] = "Halvex AG3";

// The layers of a new project: name and colour (COLORREF 0x00BBGGRR).
struct FixedLayer {
  const wchar_t* name;
  COLORREF color;
};
constexpr FixedLayer kLayers[] = {
    {L"Topo points", 0xFFFFFF},     {L"Topo perimeter", 0xFF00FF}, {L"Topo breaklines", 0x00FFFF},
    {L"Landmarks", 0xFFFF00},       {L"Section lines", 0x0000FF},
};
// A diagonal cross, the point symbol of every fixed layer.
constexpr std::uint16_t kCross[16] = {0,      0,      0,      0,      0x1010, 0x0820, 0x0440, 0x0280,
                                      0x0100, 0x0280, 0x0440, 0x0820, 0x1010, 0,      0,      0};
// The index of "Topo breaklines" in kLayers, whose order Reset follows when it creates the layers;
// the two must change together.
constexpr std::uint16_t kBreakLineLayer = 2;
constexpr std::uint16_t kNoLayer = 0xFFFF;
constexpr std::uint16_t kStoredCopyFlags = 256;
constexpr double kBenchMarkElevation = 30.480091440182882;

// GetHingeLines matches perimeter vertices that still carry a mark as elevation against line ends
// that carry plane heights, so this test must leave elevation out.
bool SamePoint(CGeoPoint a, CGeoPoint b)
{
  return a.Is2DGridEqual(b, CAG3File::kSamePointTolerance) != 0;
}

bool IsSectionLinePoint(CGeoPoint p)
{
  const double z = p.Elevation();
  return z == CAG3File::kSectionLineElevation || z == CAG3File::kHingeElevation;
}

morvath_CalibrationPoint UnsetCalibrationPoint(const wchar_t* name)
{
  morvath_CalibrationPoint p{};
  std::wcsncpy(p.name, name, 32);
  p.wgs84 = geo_llh{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  p.local = p.alternate = p.projected = geo_nee{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  p.hResidual = p.vResidual = GEO_UNSET;
  return p;
}

} // namespace

CAG3File::CAG3File()
{
  CAG3File::Reset();
}

CAG3File::~CAG3File() = default;

// Leaves m_currentSection alone, so callers set it as well; an old index over an empty list makes
// CurrentSection throw.
void CAG3File::ClearDesign()
{
  m_plots.clear();
  m_sections.clear();
}

void CAG3File::Reset()
{
  StartAtomicQuery();
  CQJ3File::Reset();
  ClearDesign();
  // Added straight after the base reset to take plane position 0, which Read and StoreDesign keep
  // apart from the sections.
  auto grid = std::make_unique<CGeoPlane>();
  grid->SetSlopingPlane(geo_nee{0.0, 0.0, 0.0}, 0.0, 0.0, 0.0);
  grid->SetGridInterval(15.24, GEO_UNSET);
  // The survey grid gets a surface entry like every other plane, so the file keeps it.
  AddPlane(grid.release(), kNoLayer, kStoredCopyFlags, 0, 0);
  m_currentSection = -1;
  m_headerFlag = 0;
  SetSignature(kSignature);
  const qelv_util::ColorPalette palette;
  for (const FixedLayer& l : kLayers) {
    const std::uint16_t layer = CreateNewLayer(CString(l.name), palette.FindClosestColor(l.color), L"1", L"");
    SetSymbol(layer, kCross);
  }
  morvath_Error error{};
  // The accessors address calibration points by position: 0 is the reference station, 1 the bench
  // mark. An empty point is added first so that SetReferenceStationAPC has a point 0 to replace.
  const morvath_CalibrationPoint first = UnsetCalibrationPoint(L"");
  Transformation().AddPoint(&first, &error);
  SetReferenceStationAPC(geo_llh{GEO_UNSET, GEO_UNSET, GEO_UNSET});
  morvath_CalibrationPoint bench = UnsetCalibrationPoint(L"BM1");
  bench.local = geo_nee{0.0, 0.0, kBenchMarkElevation};
  Transformation().AddPoint(&bench, &error);
  // Comes after SetReferenceStationAPC, which sets the flag; otherwise a new project would count
  // as changed.
  SetModifiedFlag(0);
  EndAtomicQuery();
}

int CAG3File::Read(const wchar_t* path, qjfile_Error* error)
{
  qj3def_FileHeader header;
  {
    // The header is decoded first, in a scope that ends this InputFile before the base class reads
    // the path again. A wrong signature returns here with the current project untouched.
    designfile::InputFile file(path);
    if (!path || !file.IsOpen() || !qj3def_DecodeHeader(file.Source(), kSignature, header)) {
      if (error)
        *error = qjfile_ReadError;
      return 0;
    }
  }
  StartAtomicQuery();
  const int result = CQJ3File::Read(path, error, nullptr);
  m_headerFlag = static_cast<int>(header.prefix.flags & kHeaderFlag);
  ClearDesign();
  // A file with grids gets no plots, and by the same test StoreDesign leaves its stored TINs
  // alone.
  if (NumberOfGrids() == 0)
    for (std::uint16_t t = 1; t < NumberOfTins(); ++t) {
      auto plot = std::make_unique<CGeoCutFillTIN>();
      *plot = *Tin(t);
      m_plots.push_back(std::move(plot));
    }
  // Files up to 1.05 have no survey grid: all their planes are sections.
  const bool withGrid = !(header.prefix.majorVersion <= 1 && header.prefix.minorVersion <= 5);
  for (std::uint16_t k = withGrid ? 1 : 0; k < NumberOfPlanes(); ++k)
    m_sections.push_back(std::make_unique<CGeoPlane>(*Plane(k)));
  // The current plane's position less one; no current plane (or the survey grid) is no section,
  // nor is a current id that names a surface of another kind.
  const std::uint16_t current = CurrentPlaneIndex();
  // Plane 3 gives section 2; plane 0, the survey grid, gives -1.
  m_currentSection = current == qjfile_None16 ? -1 : static_cast<int>(current) - 1;
  for (std::uint16_t layer = 0; layer < std::min<std::uint16_t>(5, NumberOfLayers()); ++layer)
    if (!*NextPtName(layer))
      SetNextPtName(layer, L"1");
  EndAtomicQuery();
  return result;
}

int CAG3File::Write(const wchar_t* path, qjfile_Error* error)
{
  if (!path || !*path) {
    if (error)
      *error = qjfile_CreateError;
    return 0;
  }
  StartAtomicQuery();
  // Changes the stored surfaces in memory, and they stay changed if the write below fails.
  StoreDesign();
  // The flag goes into the header the writer builds, so it is in place before the file replaces
  // the earlier one.
  SetWrittenHeaderFlags(m_headerFlag ? kHeaderFlag : 0);
  const int result = CQJ3File::Write(path, error);
  SetWrittenHeaderFlags(0);
  EndAtomicQuery();
  return result;
}

// Each copy takes the place of the TIN or plane that stood at its position, keeping that entry's id
// and creation time, so saving an unchanged project writes the same file again.
void CAG3File::StoreDesign()
{
  // `position` counts surfaces of one kind, while `entry` indexes all surfaces. New entries are
  // appended, so callers must go through positions in ascending order.
  auto store = [this](geosurf_SurfaceType kind, std::uint16_t position, CGeoSurfaceImpl* copy) {
    const std::uint16_t entry = ChildSurfaceIndex(kind, position);
    if (entry == qjfile_None16) {
      AddSurface(kind, copy, kNoLayer, kStoredCopyFlags, 0, 0);
      return;
    }
    const CQJ3Surface* old = Surface(entry);
    SetSurface(position, kind, copy, kNoLayer, kStoredCopyFlags, old->CreationTime(), old->Id());
  };
  if (NumberOfGrids() == 0) {
    for (std::size_t k = 0; k < m_plots.size(); ++k)
      store(geosurf_TIN, static_cast<std::uint16_t>(k + 1), new CGeoCutFillTIN(*m_plots[k]));
    // Surplus entries go from the end, so the remaining positions don't move, and TIN 0 stays:
    // with one plot and four TINs, TIN 3 is removed, then TIN 2.
    while (NumberOfTins() > m_plots.size() + 1)
      RemoveTin(static_cast<std::uint16_t>(NumberOfTins() - 1));
  }
  for (std::size_t k = 0; k < m_sections.size(); ++k)
    store(geosurf_Plane, static_cast<std::uint16_t>(k + 1), new CGeoPlane(*m_sections[k]));
  while (NumberOfPlanes() > m_sections.size() + 1)
    RemovePlane(static_cast<std::uint16_t>(NumberOfPlanes() - 1));
  // The plane after the survey grid's position for the current section (the survey grid for none).
  if (m_currentSection < static_cast<int>(NumberOfPlanes()))
    SetCurrentPlaneIndex(static_cast<std::uint16_t>(m_currentSection + 1));
}

CAG3File& CAG3File::operator=(CAG3File& other)
{
  // Without this test ClearDesign would empty the source before it is copied.
  if (&other == this)
    return *this;
  StartAtomicQuery();
  CQJ3File::operator=(other);
  ClearDesign();
  other.StartAtomicQuery();
  for (const auto& plot : other.m_plots)
    m_plots.push_back(std::make_unique<CGeoCutFillTIN>(*plot));
  for (const auto& section : other.m_sections)
    m_sections.push_back(std::make_unique<CGeoPlane>(*section));
  m_currentSection = other.m_currentSection;
  m_headerFlag = other.m_headerFlag;
  other.EndAtomicQuery();
  EndAtomicQuery();
  return *this;
}

void CAG3File::RemoveAllSectionsAndPlots()
{
  ClearDesign();
  m_currentSection = -1;
  SetModifiedFlag(1);
}

// The entry of a design list at the current section (taken as 16 bits: 0xFFFF is none).
template <class T> static T* AtSection(std::vector<std::unique_ptr<T>>& list, int current)
{
  // -1 becomes 0xFFFF, the none value. A position past the end of the list throws instead of
  // returning null, so callers can tell the two apart.
  const auto index = static_cast<std::uint16_t>(current);
  if (index == 0xFFFF)
    return nullptr;
  if (index >= list.size())
    AfxThrowInvalidArgException();
  return list[index].get();
}

CGeoPlane* CAG3File::CurrentSection()
{
  return AtSection(m_sections, m_currentSection);
}

// The index belongs to the sections as well, so this throws when the current section lies past the
// last plot.
CGeoCutFillTIN* CAG3File::CurrentCutFillPlot()
{
  return AtSection(m_plots, m_currentSection);
}

const geo_llh* CAG3File::ReferenceStationAPC()
{
  const morvath_CalibrationPoint* p = Transformation().NthPoint(0);
  return p ? &p->wgs84 : nullptr;
}

int CAG3File::SetReferenceStationAPC(const geo_llh& llh)
{
  morvath_CalibrationPoint p = UnsetCalibrationPoint(L"BASE");
  p.wgs84 = llh;
  // A complete position is marked valid, so the file stores it (the writer stores the triple its
  // flags name); an incomplete one keeps no flags.
  if (llh.lat != GEO_UNSET && llh.lon != GEO_UNSET && llh.height != GEO_UNSET)
    p.flags = CALPT_HAS_WGS84;
  morvath_Error error{};
  const int result = Transformation().SetNthPoint(0, &p, &error);
  SetModifiedFlag(1);
  return result;
}

const morvath_CalibrationPoint* CAG3File::MasterBenchMark()
{
  return Transformation().NumberOfPoints() < 2 ? nullptr : Transformation().NthPoint(1);
}

int CAG3File::SetMasterBenchMark(const morvath_CalibrationPoint& point, morvath_Error* error)
{
  return Transformation().SetNthPoint(1, &point, error);
}

// --- Hinges ---

int CAG3File::PolygonHingeCount(const CGeoPolyLine& polygon)
{
  int count = 0;
  for (int k = 0; k < polygon.GetSize(); ++k)
    if (CGeoPoint(polygon.GetAt(k)).Elevation() == kHingeElevation)
      ++count;
  return count;
}

int CAG3File::SectionHingeCount(int i)
{
  if (i < 0 || static_cast<std::size_t>(i) >= m_sections.size())
    AfxThrowInvalidArgException();
  return PolygonHingeCount(m_sections[static_cast<std::size_t>(i)]->Perimeter());
}

// A marked vertex stands for the edge to the next vertex, and the modulo closes the polygon: with
// four vertices, a mark on vertex 3 gives the edge from 3 to 0. The points keep their mark as
// elevation until GetHingeLines replaces it.
std::vector<CAG3File::HingeEdge> CAG3File::HingeEdges(CGeoPlane& section)
{
  const CGeoPolyLine& perimeter = section.Perimeter();
  const int n = perimeter.GetSize();
  std::vector<HingeEdge> edges;
  for (int k = 0; k < n; ++k) {
    CGeoPoint from = perimeter.GetAt(k);
    if (from.Elevation() == kHingeElevation)
      edges.push_back({from, perimeter.GetAt((k + 1) % n)});
  }
  return edges;
}

// Returns the lowest-numbered other section that has at least one hinge and some vertex at
// `point`; that vertex needn't be the marked one. -1 covers both no match and a bad index.
int CAG3File::GetHingedNeighbor(int i, CGeoPoint& point)
{
  if (i < 0 || static_cast<std::size_t>(i) >= m_sections.size())
    return -1;
  for (std::size_t j = 0; j < m_sections.size(); ++j) {
    if (static_cast<int>(j) == i)
      continue;
    const CGeoPolyLine& perimeter = m_sections[j]->Perimeter();
    if (PolygonHingeCount(perimeter) == 0)
      continue;
    for (int k = 0; k < perimeter.GetSize(); ++k)
      if (SamePoint(perimeter.GetAt(k), point))
        return static_cast<int>(j);
  }
  return -1;
}

// Follows hinges outward, breadth first. `result` is both the answer and the queue, with `next`
// the entry to visit next. If 0 is hinged to 1 and 1 to 2, starting at 0 finds 1, then 2. The
// starting section is left out, and an index out of range returns without clearing `result`.
void CAG3File::GetHingedNeighborSections(int i, std::vector<std::int32_t>& result)
{
  if (i < 0 || static_cast<std::size_t>(i) >= m_sections.size())
    return;
  result.clear();
  // Neighbouring polygons may run along a shared edge in opposite directions, so both orders
  // match.
  auto shared = [](const std::vector<HingeEdge>& a, const std::vector<HingeEdge>& b) {
    for (const HingeEdge& p : a)
      for (const HingeEdge& q : b)
        if ((SamePoint(p.from, q.from) && SamePoint(p.to, q.to)) || (SamePoint(p.from, q.to) && SamePoint(p.to, q.from)))
          return true;
    return false;
  };
  std::size_t next = 0;
  for (int c = i;;) {
    const std::vector<HingeEdge> own = HingeEdges(*m_sections[static_cast<std::size_t>(c)]);
    for (std::size_t a = 0; a < m_sections.size(); ++a) {
      const auto index = static_cast<std::int32_t>(a);
      if (index == c || index == i || std::find(result.begin(), result.end(), index) != result.end())
        continue;
      if (shared(own, HingeEdges(*m_sections[a])))
        result.push_back(index);
    }
    if (next >= result.size())
      break;
    c = result[next++];
  }
}

int CAG3File::GetHingeLines(const std::vector<std::int32_t>& sections, geocutfill_HingeLines& lines, int highFirst)
{
  lines.clear();
  auto isEnd = [](const CGeoPoint& p, const geocutfill_HingeLine& line) {
    return SamePoint(p, line.start) || SamePoint(p, line.end);
  };
  for (const std::int32_t s : sections) {
    if (s < 0 || static_cast<std::size_t>(s) >= m_sections.size())
      continue;
    CGeoPlane& section = *m_sections[static_cast<std::size_t>(s)];
    CGeoPlaneIterator plane;
    plane.Set(&section);
    for (HingeEdge edge : HingeEdges(section)) {
      // A shared edge turns up once for each of its sections; only the first is kept, so plane1 is
      // the section listed earlier.
      if (std::any_of(lines.begin(), lines.end(), [&](const geocutfill_HingeLine& line) {
            return isEnd(edge.from, line) && isEnd(edge.to, line);
          }))
        continue;
      // The mark gives way to the plane's height at that point; this has to come before the high
      // end is chosen below.
      edge.from.SetGridElevation(plane.Elevation(edge.from));
      edge.to.SetGridElevation(plane.Elevation(edge.to));
      if (highFirst && edge.to.Elevation() > edge.from.Elevation())
        std::swap(edge.from, edge.to);
      geocutfill_HingeLine line;
      line.start = edge.from;
      line.end = edge.to;
      line.plane1 = s;
      // Looked up at the start point only, after any swap, and -1 when no other hinged section has
      // a vertex there.
      line.plane2 = GetHingedNeighbor(s, edge.from);
      lines.push_back(line);
    }
  }
  return static_cast<int>(lines.size());
}

void CAG3File::PrintAllHingePoints()
{
  for (const auto& section : m_sections)
    HingeEdges(*section);
}

int CAG3File::BreakLineSectionLineIntersect()
{
  CGeoPlane* section = CurrentSection();
  if (!section || NumberOfLayers() <= kBreakLineLayer)
    return 0;
  const CGeoPolyLine& perimeter = section->Perimeter();
  const int n = perimeter.GetSize();
  int added = 0;
  for (int k = 0; k < n; ++k) {
    const CGeoPoint p = perimeter.GetAt(k), q = perimeter.GetAt((k + 1) % n);
    if (!IsSectionLinePoint(p) || !IsSectionLinePoint(q))
      continue;
    CGeoLine edge(p, q);
    for (std::uint16_t j = 0; j < NumberOfPLines(kBreakLineLayer, 1); ++j) {
      const std::uint16_t count = PLineVCount(kBreakLineLayer, j);
      if (count < 2)
        continue;
      // The new list is built aside while the old polyline is read by index; SetPLine comes after
      // the loop, as replacing the polyline earlier would shift the vertices under `v`.
      qjfile_VertexList vertices;
      auto append = [&vertices](const geo_nee& nez) {
        qjfile_PLVertex v;
        v.nez = nez;
        vertices.push_back(v);
      };
      for (std::uint16_t v = 0; v + 1 < count; ++v) {
        const CGeoPoint a(PLineNEZ(kBreakLineLayer, j, v)), b(PLineNEZ(kBreakLineLayer, j, v + 1));
        append(PLineNEZ(kBreakLineLayer, j, v));
        CGeoLine segment(a, b);
        double station = 0.0;
        CGeoPoint crossing;
        const std::uint16_t bits = segment.Intersection(edge, station, crossing, 1e-6);
        if (!(bits & CGeoLine::kCross))
          continue;
        // A crossing on a segment end already has a vertex. Lines split by an earlier edge come
        // round again, so without this test a corner shared by two edges could be inserted twice.
        if ((bits & CGeoLine::kTouch) && (SamePoint(crossing, a) || SamePoint(crossing, b)))
          continue;
        geo_nee at;
        crossing.GetGrid(at);
        AddNEZ(at, kBreakLineLayer, 17, 0, 6);
        append(at);
        ++added;
      }
      // The loop appends segment starts, so the last vertex is added here. Three vertices with one
      // crossing in the second segment give P0, P1, crossing, P2: four, so the polyline is
      // replaced.
      append(PLineNEZ(kBreakLineLayer, j, static_cast<std::uint16_t>(count - 1)));
      if (vertices.size() > count)
        SetPLine(kBreakLineLayer, j, vertices);
    }
  }
  return added;
}

void CAG3File::TransformAll(CGeo7PTrans& transformation, CProgressCtrl* progress)
{
  StartAtomicQuery();
  TransformLayerPointsAndLines(transformation, progress);
  // Covers the stored copies of the plots too, since StoreDesign doesn't refresh them when the
  // project has grids.
  for (std::uint16_t t = 0; t < NumberOfTins(); ++t)
    Tin(t)->GridTransform(transformation);
  for (auto& plot : m_plots)
    plot->GridTransform(transformation);
  for (auto& section : m_sections)
    section->GridTransform(transformation);
  // The other planes are the stored copies of the sections.
  if (CGeoPlane* grid = SurveyGrid())
    grid->GridTransform(transformation);
  TransformControlPoints(transformation);
  SetModifiedFlag(1);
  EndAtomicQuery();
}

// Needs no loaded project: it passes the path on with the signature that Read checks.
int agfile_GetInternalName(const wchar_t* path, wchar_t* name)
{
  return qj3def_ReadInternalName(path, kSignature, name);
}
