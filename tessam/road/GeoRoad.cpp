// The road's data model: element records, construction, reset, assignment, plain accessors,
// points of interest and feature lines.
#include "tessam/road/GeoRoad.h"

#include "tessam/GeoArc.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/GeoTIN.h"
#include "tessam/road/GeoRoadGeometryCache.h"
#include "tessam/road/GeoSpiral.h"
#include "zentha/Allocators.h"

#include <new>
#include <utility>

namespace {

// Element objects live in the process-wide shared heap.
template <class T, class... Args> T* heapNew(Args&&... args)
{
  // Memory comes raw from the shared heap and the constructor runs in place on it, so the object
  // must go back through heapDelete with the same T; a plain delete would hand it to the wrong
  // heap. A failed allocation gives null, which callers must test.
  void* memory = qelv_lib::tlSharedMemoryHeap::Alloc(sizeof(T));
  if (!memory)
    return nullptr;
  return new (memory) T(std::forward<Args>(args)...);
}

// The void pointer carries no type, so T must be the type the object was built with; the records
// keep that in their type field. Null is accepted, which lets an emptied record be released again.
template <class T> void heapDelete(void* p)
{
  if (!p)
    return;
  static_cast<T*>(p)->~T();
  qelv_lib::tlSharedMemoryHeap::Free(p);
}

} // namespace

const wchar_t* const CGeoRoad::kZeroTemplateName = L"zErO_tEmPlAtE_zErO";

// --- Horizontal records ---

HorzElementRecord::HorzElementRecord(HorzElementRecord&& other) noexcept
    : type(other.type), element(std::exchange(other.element, nullptr)), startStation(other.startStation),
      startCoords(other.startCoords), startAzimuth(other.startAzimuth)
{
}

// Takes over the other record's element instead of copying it. The source keeps its type but is
// left with a null element, so its own destructor frees nothing.
HorzElementRecord& HorzElementRecord::operator=(HorzElementRecord&& other) noexcept
{
  // Without this test a self-move would release the element and then store the null left behind.
  if (this != &other) {
    // Must come before type is overwritten: Release picks the destructor by the old type, and the
    // old element was built as that type.
    Release();
    type = other.type;
    element = std::exchange(other.element, nullptr);
    startStation = other.startStation;
    startCoords = other.startCoords;
    startAzimuth = other.startAzimuth;
  }
  return *this;
}

HorzElementRecord::~HorzElementRecord()
{
  Release();
}

// The element pointer is cleared but type stays as it was, so a record with a non-null type may
// hold no element. Calling this twice is harmless because the second call finds null.
void HorzElementRecord::Release()
{
  switch (type) {
  case georoad_HorzLine:
    heapDelete<CGeoLine>(element);
    break;
  case georoad_HorzArc:
    heapDelete<CGeoArc>(element);
    break;
  case georoad_HorzEntrySpiral:
    heapDelete<CGeoEntrySpiral>(element);
    break;
  case georoad_HorzExitSpiral:
    heapDelete<CGeoExitSpiral>(element);
    break;
  default:
    break;
  }
  element = nullptr;
}

// Stores a deep copy of source, which must really be an object of newType since the cast is
// unchecked. The caller keeps ownership of source. An unknown type or a failed allocation returns
// false and leaves the record as it was.
bool HorzElementRecord::Assign(int newType, void* source)
{
  void* copy = nullptr;
  switch (newType) {
  case georoad_HorzLine:
    copy = heapNew<CGeoLine>(*static_cast<CGeoLine*>(source));
    break;
  case georoad_HorzArc:
    copy = heapNew<CGeoArc>(*static_cast<CGeoArc*>(source));
    break;
  case georoad_HorzEntrySpiral:
    copy = heapNew<CGeoEntrySpiral>(*static_cast<CGeoEntrySpiral*>(source));
    break;
  case georoad_HorzExitSpiral:
    copy = heapNew<CGeoExitSpiral>(*static_cast<CGeoExitSpiral*>(source));
    break;
  default:
    return false;
  }
  if (!copy)
    return false;
  // The old element goes only after the copy exists, so source may even be this record's own
  // element.
  Release();
  type = newType;
  element = copy;
  return true;
}

// --- Vertical records ---

VertElementRecord::VertElementRecord(VertElementRecord&& other) noexcept
{
  *this = std::move(other);
}

VertElementRecord& VertElementRecord::operator=(VertElementRecord&& other) noexcept
{
  if (this != &other) {
    Release();
    type = other.type;
    element = std::exchange(other.element, nullptr);
    pviStation = other.pviStation;
    pviElevation = other.pviElevation;
    startStation = other.startStation;
    endStation = other.endStation;
    startElevation = other.startElevation;
    endElevation = other.endElevation;
    gradeIn = other.gradeIn;
    gradeOut = other.gradeOut;
    coefA = other.coefA;
    coefB = other.coefB;
    coefC = other.coefC;
  }
  return *this;
}

VertElementRecord::~VertElementRecord()
{
  Release();
}

// The vertical counterpart of the horizontal release: type selects the destructor, and a null
// element is skipped.
void VertElementRecord::Release()
{
  switch (type) {
  case georoad_VertPoint:
    heapDelete<CGeoVertPoint>(element);
    break;
  case georoad_VertSymParabola:
    heapDelete<CGeoVertSymParabola>(element);
    break;
  case georoad_VertCircular:
    heapDelete<CGeoVertCircular>(element);
    break;
  default:
    break;
  }
  element = nullptr;
}

// Builds a new element from its defining values; length is ignored for a point. Only type and
// element change here, so the stations, grades and coefficients in the record still belong to the
// previous element until the caller sets them. On false nothing has changed.
bool VertElementRecord::Make(int newType, double station, double elevation, double length)
{
  void* value = nullptr;
  switch (newType) {
  case georoad_VertPoint:
    value = heapNew<CGeoVertPoint>(station, elevation);
    break;
  case georoad_VertSymParabola:
    value = heapNew<CGeoVertSymParabola>(station, elevation, length);
    break;
  case georoad_VertCircular:
    value = heapNew<CGeoVertCircular>(station, elevation, length);
    break;
  default:
    return false;
  }
  if (!value)
    return false;
  Release();
  type = newType;
  element = value;
  return true;
}

// Rebuilds the element from the other's defining values, then copies the derived fields that Make
// leaves alone. The other record must hold an element; one of no known type makes this return
// false with this record untouched.
bool VertElementRecord::CopyFrom(const VertElementRecord& other)
{
  if (!Make(other.type, other.DefiningStation(), other.DefiningElevation(), other.CurveLength()))
    return false;
  pviStation = other.pviStation;
  pviElevation = other.pviElevation;
  startStation = other.startStation;
  endStation = other.endStation;
  startElevation = other.startElevation;
  endElevation = other.endElevation;
  gradeIn = other.gradeIn;
  gradeOut = other.gradeOut;
  coefA = other.coefA;
  coefB = other.coefB;
  coefC = other.coefC;
  return true;
}

// Together with DefiningElevation and CurveLength this yields the arguments Make needs to build an
// equal element. For a curve the station is that of the PVI, not of the curve's start. The element
// must not be null when type names one of the three kinds.
double VertElementRecord::DefiningStation() const
{
  switch (type) {
  case georoad_VertPoint:
    return static_cast<const CGeoVertPoint*>(element)->Station();
  case georoad_VertSymParabola:
    return static_cast<const CGeoVertSymParabola*>(element)->StationPVI();
  case georoad_VertCircular:
    return static_cast<const CGeoVertCircular*>(element)->StationPVI();
  default:
    return GEO_UNSET;
  }
}

double VertElementRecord::DefiningElevation() const
{
  switch (type) {
  case georoad_VertPoint:
    return static_cast<const CGeoVertPoint*>(element)->Elevation();
  case georoad_VertSymParabola:
    return static_cast<const CGeoVertSymParabola*>(element)->ElevationPVI();
  case georoad_VertCircular:
    return static_cast<const CGeoVertCircular*>(element)->ElevationPVI();
  default:
    return GEO_UNSET;
  }
}

// A point has no curve, so it gives 0.0 rather than GEO_UNSET, and Make disregards the value.
double VertElementRecord::CurveLength() const
{
  switch (type) {
  case georoad_VertSymParabola:
    return static_cast<const CGeoVertSymParabola*>(element)->CurveLength();
  case georoad_VertCircular:
    return static_cast<const CGeoVertCircular*>(element)->CurveLength();
  default:
    return 0.0;
  }
}

// --- The road ---

CGeoRoad::CGeoRoad() : geometryCache(std::make_unique<CGeoRoadGeometryCache>())
{
  // Reset touches neither name nor description, so they are initialised separately. Reset also
  // uses the geometry cache, which is why the cache is created in the initialiser list.
  ResetName();
  ResetDescription();
  Reset();
}

CGeoRoad::~CGeoRoad()
{
  // The isolated region is held by a raw pointer, and Reset is what deletes it.
  Reset();
}

// The caller owns the road and must be ready for null when there is no memory for the object.
CGeoRoad* georoad_CreateGeoRoad()
{
  return new (std::nothrow) CGeoRoad();
}

void CGeoRoad::ReleaseHorizontal()
{
  horzElements.clear();
}

void CGeoRoad::ReleaseVertical()
{
  vertElements.clear();
}

void CGeoRoad::Reset()
{
  AutoLock lock(*this);
  ReleaseHorizontal();
  ReleaseVertical();
  templates.clear();
  templateIndex.clear();
  templateApps.clear();
  leftApps.clear();
  rightApps.clear();
  // The cached geometry describes the elements just removed, so it has to be emptied with them.
  geometryCache->Reset();
  endStationHorz = 0.0;
  startStationHorz = 0.0;
  startAzimuthHorz = GEO_UNSET;
  stationInterval = 15.24;
  startPtHorz.SetGrid(0.0, 0.0, 0.0);
  endPtHorz.SetGrid(0.0, 0.0, 0.0);
  endAzimuthHorz = GEO_UNSET;
  startStationVert = GEO_UNSET;
  endStationVert = GEO_UNSET;
  delete isolatedRegion;
  // Reset runs again on reuse and in the destructor; a pointer left standing would be deleted
  // twice.
  isolatedRegion = nullptr;
  modified = 0;
}

void CGeoRoad::operator=(const CGeoRoad& other)
{
  if (this == &other)
    return;
  // Clears the old alignment, templates and region first, as the steps below add to the lists. It
  // also leaves isolatedRegion null, the state the copy keeps if the other road has no region or
  // its allocation fails.
  Reset();
  AutoLock lock(*this);
  SetName(other.m_name);
  SetDescription(other.m_description);
  SetFilePath(other.m_filePath);
  CGeoPoint start = other.startPtHorz;
  SetPOBInfo(other.startStationHorz, start.Northing(), start.Easting(), other.stationInterval, false);
  for (const HorzElementRecord& record : other.horzElements)
    AddHorizontal(record.type, record.element);
  // The curve length is passed as twice the distance from curve start to PVI: a PVI at 500 with
  // the start at 450 gives 2 x 50 = 100.
  for (const VertElementRecord& record : other.vertElements)
    AddVertical(record.type, record.pviStation, record.pviElevation,
                2 * (record.pviStation - record.startStation), nullptr);
  templates = other.templates;
  templateIndex = other.templateIndex;
  templateApps = other.templateApps;
  leftApps = other.leftApps;
  rightApps = other.rightApps;
  // The copy's edge index is rebuilt over the copy's own lines.
  *geometryCache = *other.geometryCache;
  if (other.isolatedRegion) {
    isolatedRegion = new (std::nothrow) CGeoTIN();
    if (isolatedRegion)
      *isolatedRegion = *other.isolatedRegion;
  }
  // Set last, because the Reset above cleared the flag.
  modified = 1;
}

void CGeoRoad::SetStationInterval(double interval)
{
  // Intervals have a floor of 0.1: 0.05, zero and negative values all become 0.1, and so does NaN,
  // since its comparison is false.
  stationInterval = interval > 0.1 ? interval : 0.1;
  modified = 1;
}

// This and the five limits below are read from the geometry cache, not computed from the elements,
// so they are only as current as the cache.
double CGeoRoad::MaxNorthing() const
{
  return geometryCache->MaxNorthing();
}

double CGeoRoad::MaxEasting() const
{
  return geometryCache->MaxEasting();
}

double CGeoRoad::MaxElevation() const
{
  return geometryCache->MaxElevation();
}

double CGeoRoad::MinNorthing() const
{
  return geometryCache->MinNorthing();
}

double CGeoRoad::MinEasting() const
{
  return geometryCache->MinEasting();
}

double CGeoRoad::MinElevation() const
{
  return geometryCache->MinElevation();
}

void CGeoRoad::RebuildGeometryCache()
{
  // The cache is given this road to read from, so the lock is held for the whole rebuild.
  AutoLock lock(*this);
  geometryCache->Set(this, 0.005);
}

// An index past the end gives georoad_HorzNone. A negative int passed here turns into a huge
// unsigned value and is refused the same way.
georoad_HorzElementType CGeoRoad::NthHorizontalType(unsigned n)
{
  AutoLock lock(*this);
  if (n >= horzElements.size())
    return georoad_HorzNone;
  return static_cast<georoad_HorzElementType>(horzElements[n].type);
}

georoad_VertElementType CGeoRoad::NthVerticalType(unsigned n)
{
  AutoLock lock(*this);
  if (n >= vertElements.size())
    return georoad_VertNone;
  return static_cast<georoad_VertElementType>(vertElements[n].type);
}

// --- Points of interest ---

bool CGeoRoad::AddPOI(int type, double station, double value1, double value2)
{
  pois.push_back(RoadPOI{type, station, value1, value2});
  return true;
}

bool CGeoRoad::InsertPOI(int n, int type, double station, double value1, double value2)
{
  // Only the place of an existing entry is accepted: with three entries n may be 0 to 2, and 3 is
  // refused. Appending is AddPOI's task. Entries from n on move up by one, so indexes held by a
  // caller shift.
  if (n < 0 || n >= NumberPOIs())
    return false;
  pois.insert(pois.begin() + n, RoadPOI{type, station, value1, value2});
  return true;
}

bool CGeoRoad::GetNthPOI(int n, int& type, double& station, double& value1, double& value2) const
{
  // On a bad index the output arguments keep whatever the caller had in them.
  if (n < 0 || n >= NumberPOIs())
    return false;
  const RoadPOI& p = pois[static_cast<std::size_t>(n)];
  type = p.type;
  station = p.station;
  value1 = p.value1;
  value2 = p.value2;
  return true;
}

bool CGeoRoad::SetNthPOI(int n, int type, double station, double value1, double value2)
{
  if (n < 0 || n >= NumberPOIs())
    return false;
  pois[static_cast<std::size_t>(n)] = RoadPOI{type, station, value1, value2};
  return true;
}

bool CGeoRoad::DeleteNthPOI(int n)
{
  if (n < 0 || n >= NumberPOIs())
    return false;
  // Later entries move down by one; a loop that deletes while counting upward would skip the entry
  // after each deletion.
  pois.erase(pois.begin() + n);
  return true;
}

int CGeoRoad::NthPOIType(int n) const
{
  return n < 0 || n >= NumberPOIs() ? georoad_POINone : pois[static_cast<std::size_t>(n)].type;
}

double CGeoRoad::NthPOIStation(int n) const
{
  return n < 0 || n >= NumberPOIs() ? GEO_UNSET : pois[static_cast<std::size_t>(n)].station;
}

// --- Feature lines ---

int CGeoRoad::AddFeatureLine(const CString& name, CGeoPolyLine& polyline)
{
  AutoLock lock(*this);
  RoadFeatureLine feature;
  feature.line.colour = 0xFFFFFF;
  feature.line.flags1 = 0;
  feature.line.flags2 = 1;
  feature.line.name = name;
  feature.line.featureIndex = 0;
  feature.line.side = 0;
  for (int i = 0; i < polyline.GetSize(); ++i) {
    geo_nee g;
    polyline[i].GetGrid(g);
    if (feature.line.vertices.size() == feature.line.vertices.capacity())
      feature.elevations.reserve(feature.elevations.capacity() + 100);
    // Position and elevation go into separate lists that GetNthFeatureLine pairs by index, so the
    // two must grow in step.
    feature.line.Append(g);
    feature.elevations.push_back(g.elev);
  }
  featureLines.push_back(std::move(feature));
  return 1;
}

int CGeoRoad::GetNthFeatureLine(int n, CString& name, CGeoPolyLine& polyline)
{
  AutoLock lock(*this);
  if (n < 0 || n >= NumberFeatureLines())
    return 0;
  const RoadFeatureLine& feature = featureLines[static_cast<std::size_t>(n)];
  name = feature.line.name;
  // The caller's polyline is emptied only once the index is known to be good; on a return of 0
  // both outputs are unchanged.
  polyline.Reset();
  for (std::size_t i = 0; i < feature.line.vertices.size(); ++i) {
    const CGeoClipPt& v = feature.line.vertices[i];
    // A vertex without a matching elevation still comes out, with GEO_UNSET as its height: five
    // vertices and three elevations leave points 3 and 4 unset.
    const double elevation = i < feature.elevations.size() ? feature.elevations[i] : GEO_UNSET;
    polyline.Add(CGeoPoint(v.north, v.east, elevation));
  }
  return 1;
}
