/*
 * Wraps one surface of whichever kind a file turns out to hold (TIN, plane, road, cut/fill TIN or
 * grid) behind one interface. The wrapper owns its child: Set takes it over, Reset deletes it, and
 * Copy makes a new one of the same class. Calls that depend on the kind ask Type(), which reads it
 * from the child, and then cast the child to that class. Read finds the kind from the file, builds
 * the child and hands it to Set. Colours are held here and passed on to children that have a
 * matching one. With a registry key, the constructor reopens the last file and the destructor
 * stores its path.
 */
#include "tessam/GeoSurface.h"

#include "platform/base/CodePage.h"
#include "platform/base/Registry.h"
#include "tessam/DesignFileBytes.h"
#include "tessam/GeoCutFillTIN.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/GeoSurfaceIterator.h"
#include "tessam/GeoTIN.h"
#include "tessam/GeoZGrid.h"
#include "tessam/ProgressBar.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadIterator.h"

#include <cstring>
#include <vector>

namespace {

constexpr wchar_t kLastUsed[] = L"Last used";
constexpr unsigned kLastUsedUnits = CGeoSurface::kLastUsedBytes / 2; // 261, terminator included
// Tolerance under which two points count as one when an outline is entered into a TIN.
constexpr double kUniqueTolerance = 1e-8;
constexpr double kRoadTinTolerance = 0.005;
constexpr double kDummyMargin = 10.0;
constexpr double kSmallestGridInterval = 0.001;

// The error pointer is optional throughout, so a null one is simply passed over.
void SetError(geosurf_Error* error, geosurf_Error value)
{
  if (error)
    *error = value;
}

// The "Last used" value holds 261 UTF-16 units (a character beyond the basic plane takes two);
// a longer path would be stored cut off and name another file, so it is not stored at all (the
// value is emptied).
std::vector<BYTE> LastUsedValue(const CString& path)
{
  std::vector<BYTE> bytes(CGeoSurface::kLastUsedBytes, 0);
  const std::u16string units = platform::ToUtf16(path);
  // One unit is kept for the terminator: 260 units fit, 261 do not. The array starts out zeroed,
  // which supplies the terminator and the padding.
  if (units.size() >= kLastUsedUnits)
    return bytes;
  for (std::size_t i = 0; i < units.size(); ++i)
    designfile::PutU16(bytes.data() + 2 * i, static_cast<std::uint16_t>(units[i]));
  return bytes;
}

CString LastUsedPath(const BYTE* bytes, DWORD size)
{
  // size counts bytes while the text is measured in UTF-16 units, hence the halving; an odd last
  // byte is ignored.
  return designfile::GetText(bytes, size / 2, size / 2);
}

} // namespace

// Tries the header reader of each kind in turn, and the first that accepts the file decides the
// type. name and description may be null and are written only on success; on failure type is
// geosurf_None.
int geosurf_GetNameAndType(const wchar_t* path, CString* name, CString* description, geosurf_SurfaceType& type)
{
  type = geosurf_None;
  if (!path)
    return 0;
  CString n, d;
  wchar_t nameBuffer[33] = {}, descriptionBuffer[65] = {};
  if (geotin_GetInternalName(path, n, d)) {
    type = geosurf_TIN;
  } else if (geoplane_GetInternalName(path, nameBuffer, descriptionBuffer)) {
    type = geosurf_Plane;
    n = nameBuffer;
    d = descriptionBuffer;
  } else if (georoad_GetInternalName(path, nameBuffer, descriptionBuffer)) {
    type = geosurf_Road;
    n = nameBuffer;
    d = descriptionBuffer;
  } else if (geocutfill_GetInternalName(path, n)) {
    // This header reader yields no description; Read leaves the one that the child loads for
    // itself.
    type = geosurf_CutFillTIN;
  } else if (geozgrid_GetInternalName(path, n, d)) {
    type = geosurf_Grid;
  } else {
    return 0;
  }
  if (name)
    *name = n;
  if (description)
    *description = d;
  return 1;
}

// ----- Construction, copies, ownership ----------------------------------------------------------

CGeoSurface::CGeoSurface()
{
  // Reset deletes whatever m_child holds, so the member must already be null when a constructor
  // body starts.
  Reset();
}

// Reopens the surface whose path is stored under the key. A failure at any step, from the key to
// the file, leaves an empty surface and is not reported.
CGeoSurface::CGeoSurface(const CString& registryKey) : m_regKey(registryKey)
{
  Reset();
  if (m_regKey.IsEmpty())
    return;
  HKEY key = nullptr;
  // Creates the key when it is missing, because WriteLastUsed only opens an existing one. An
  // ordinary user may be refused these rights in the machine-wide hive, and the surface then
  // starts empty.
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, m_regKey, 0, nullptr, 0, KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY,
                      nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  BYTE bytes[kLastUsedBytes] = {};
  DWORD size = sizeof bytes;
  DWORD type = 0;
  const bool found = RegQueryValueExW(key, kLastUsed, nullptr, &type, bytes, &size) == ERROR_SUCCESS;
  RegCloseKey(key);
  if (!found || size > sizeof bytes)
    return;
  const CString path = LastUsedPath(bytes, size);
  // An emptied value means that no path was stored. Reset leaves m_regKey alone, so a surface
  // loaded later is still recorded by the destructor.
  if (!path.IsEmpty() && !Read(path, nullptr))
    Reset();
}

// Takes ownership of child, which must come from new and be of the class that type names.
CGeoSurface::CGeoSurface(CGeoSurfaceImpl* child, geosurf_SurfaceType type)
{
  Reset();
  Set(child, type);
}

CGeoSurface::CGeoSurface(const CGeoSurface& other)
{
  Reset();
  Copy(other);
}

CGeoSurface& CGeoSurface::operator=(const CGeoSurface& other)
{
  Copy(other);
  return *this;
}

CGeoSurface::~CGeoSurface()
{
  // Must come before Reset, which deletes the child holding the path. A surface that is empty at
  // the end leaves the stored value as it was.
  if (!m_regKey.IsEmpty() && m_child)
    WriteLastUsed();
  Reset();
}

void CGeoSurface::WriteLastUsed() const
{
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, m_regKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
    return;
  // m_child is used without a test here; the destructor makes that test before the call.
  const std::vector<BYTE> bytes = LastUsedValue(m_child->FilePath());
  RegSetValueExW(key, kLastUsed, 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size()));
  RegCloseKey(key);
}

// Assigns the fields directly, since the colour setters would also write into the child. The
// registry key goes along, so a copy stores its own path in the same value, and the last one
// destroyed with a child decides what is reopened.
void CGeoSurface::CopySettings(const CGeoSurface& other)
{
  m_visible = other.m_visible;
  m_planColor = other.m_planColor;
  m_profileColor = other.m_profileColor;
  m_contourColor = other.m_contourColor;
  m_perimeterColor = other.m_perimeterColor;
  m_regKey = other.m_regKey;
}

void CGeoSurface::Copy(const CGeoSurface& source)
{
  // Without this test Reset would delete the very child that is to be copied.
  if (&source == this)
    return;
  // Reset has to precede CopySettings, because it puts visibility and colours back to their
  // defaults.
  Reset();
  CopySettings(source);
  CGeoSurfaceImpl* from = source.m_child;
  if (!from)
    return;
  CGeoSurfaceImpl* copy = nullptr;
  // The copy is made through the child's own class, so the derived data comes along. A new kind of
  // surface needs a case here, or its copies end up without a child.
  switch (from->GetSurfaceType()) {
  case geosurf_TIN:
    copy = new CGeoTIN(*static_cast<CGeoTIN*>(from));
    break;
  case geosurf_Plane:
    copy = new CGeoPlane(*static_cast<CGeoPlane*>(from));
    break;
  case geosurf_Road: {
    auto* road = new CGeoRoad;
    *road = *static_cast<CGeoRoad*>(from);
    copy = road;
    break;
  }
  case geosurf_CutFillTIN:
    copy = new CGeoCutFillTIN(*static_cast<CGeoCutFillTIN*>(from));
    break;
  case geosurf_Grid: {
    auto* grid = new CGeoZGrid;
    *grid = *static_cast<CGeoZGrid*>(from);
    copy = grid;
    break;
  }
  default:
    break;
  }
  if (copy) {
    copy->SetName(from->Name());
    copy->SetDescription(from->Description());
    copy->SetFilePath(from->FilePath());
  }
  // Assigned directly and not through Set, which would replace the copied colours with those of
  // the child.
  m_child = copy;
}

// Returns to the empty state with default display settings; pointers to the child are dead
// afterwards. It also works when there is no child.
void CGeoSurface::Reset()
{
  if (m_child) {
    if (m_child->GetSurfaceType() != geosurf_CutFillTIN)
      m_child->Reset();
    m_child->ResetName();
    m_child->ResetDescription();
    m_child->ResetFilePath();
    delete m_child;
    m_child = nullptr;
  }
  m_visible = 1;
  m_planColor = m_profileColor = m_contourColor = m_perimeterColor = kDefaultColor;
}

// Takes over the child without deleting one held before; Read and the constructor empty the
// surface first. The wrapper then adopts the colours of a TIN or plane, while other kinds leave
// the present colours in place. type selects the cast, so it must match the child's class.
void CGeoSurface::Set(CGeoSurfaceImpl* child, geosurf_SurfaceType type)
{
  // Has to be stored before the colour setters run, because they look up the kind and forward
  // through m_child.
  m_child = child;
  if (!child)
    return;
  if (type == geosurf_TIN) {
    auto* tin = static_cast<CGeoTIN*>(child);
    const std::uint32_t triangle = tin->TriangleColor(), contour = tin->ContourColor(),
                        segment = tin->SegmentColor();
    SetPlanColor(triangle);
    SetProfileColor(triangle);
    SetContourColor(contour);
    SetPerimeterColor(segment);
  } else if (type == geosurf_Plane) {
    auto* plane = static_cast<CGeoPlane*>(child);
    const std::uint32_t grid = plane->GridColor(), perimeter = plane->PerimeterColor();
    SetPlanColor(grid);
    SetProfileColor(grid);
    // The plane's grid colour serves as contour colour too; SetContourColor keeps it in the
    // wrapper and does not send it to the plane.
    SetContourColor(grid);
    SetPerimeterColor(perimeter);
  }
}

// ----- Forwarding ----------------------------------------------------------------------------------

geosurf_SurfaceType CGeoSurface::Type() const
{
  // The child's own answer counts, not the type once given to Set. Without a child the result is
  // geosurf_None, which steers the switches below away from the null pointer.
  return m_child ? static_cast<geosurf_SurfaceType>(m_child->GetSurfaceType()) : geosurf_None;
}

CString CGeoSurface::Name() const { return m_child ? m_child->Name() : m_empty; }
CString CGeoSurface::Description() const { return m_child ? m_child->Description() : m_empty; }
CString CGeoSurface::FilePath() const { return m_child ? m_child->FilePath() : m_empty; }

void CGeoSurface::SetName(const CString& name)
{
  if (m_child)
    m_child->SetName(name);
}

void CGeoSurface::SetDescription(const CString& description)
{
  if (m_child)
    m_child->SetDescription(description);
}

void CGeoSurface::SetFilePath(const CString& path)
{
  if (m_child)
    m_child->SetFilePath(path);
}

void CGeoSurface::ResetName()
{
  if (m_child)
    m_child->ResetName();
}

void CGeoSurface::ResetDescription()
{
  if (m_child)
    m_child->ResetDescription();
}

void CGeoSurface::ResetFilePath()
{
  if (m_child)
    m_child->ResetFilePath();
}

void CGeoSurface::GridTransform(CGeo7PTrans& transformation)
{
  if (m_child)
    m_child->GridTransform(transformation);
}

CString CGeoSurface::FileExtension() const { return m_child ? m_child->GetFileExtension() : CString(L""); }
int CGeoSurface::IsAUsefulSurface() const { return m_child && m_child->IsAUsefulSurface() ? 1 : 0; }

// Has to name the same kinds as the isolation methods further down, which do nothing or return
// false for all others.
bool CGeoSurface::CanBeIsolated() const
{
  const geosurf_SurfaceType type = Type();
  return type == geosurf_TIN || type == geosurf_Road;
}

// A cut/fill TIN has no case here or in IsModified: the flag is dropped, and it reports as
// unmodified.
void CGeoSurface::SetModifiedFlag(int modified)
{
  switch (Type()) {
  case geosurf_TIN: static_cast<CGeoTIN*>(m_child)->SetModifiedFlag(modified); break;
  case geosurf_Plane: static_cast<CGeoPlane*>(m_child)->SetModifiedFlag(modified); break;
  case geosurf_Road: static_cast<CGeoRoad*>(m_child)->SetModifiedFlag(modified); break;
  case geosurf_Grid: static_cast<CGeoZGrid*>(m_child)->SetModifiedFlag(modified); break;
  default: break;
  }
}

int CGeoSurface::IsModified() const
{
  switch (Type()) {
  case geosurf_TIN: return static_cast<CGeoTIN*>(m_child)->IsModified();
  case geosurf_Plane: return static_cast<CGeoPlane*>(m_child)->IsModified();
  case geosurf_Road: return static_cast<CGeoRoad*>(m_child)->IsModified();
  case geosurf_Grid: return static_cast<CGeoZGrid*>(m_child)->IsModified();
  default: return 0;
  }
}

void CGeoSurface::ClearSelection()
{
  if (Type() == geosurf_TIN)
    static_cast<CGeoTIN*>(m_child)->ClearSelection();
}

bool CGeoSurface::IsolateSurfaceRegion(geo_nee& seed, double maxDeflection, double extensionDistance,
                                       double radius, double extensionGrade)
{
  switch (Type()) {
  case geosurf_TIN:
    return static_cast<CGeoTIN*>(m_child)->IsolateSurfaceRegion(seed, maxDeflection, extensionDistance, radius,
                                                                extensionGrade);
  case geosurf_Road:
    return static_cast<CGeoRoad*>(m_child)->IsolateSurfaceRegion(seed, maxDeflection, extensionDistance, radius,
                                                                 extensionGrade);
  default: return false;
  }
}

void CGeoSurface::StopSurfaceIsolation()
{
  if (Type() == geosurf_TIN)
    static_cast<CGeoTIN*>(m_child)->StopSurfaceIsolation();
  else if (Type() == geosurf_Road)
    static_cast<CGeoRoad*>(m_child)->StopSurfaceIsolation();
}

bool CGeoSurface::SurfaceIsIsolated() const
{
  if (Type() == geosurf_TIN)
    return static_cast<CGeoTIN*>(m_child)->SurfaceIsIsolated();
  if (Type() == geosurf_Road)
    return static_cast<CGeoRoad*>(m_child)->SurfaceIsIsolated();
  return false;
}

void CGeoSurface::DrawSurface(CWnd*, std::uint32_t, double, geosurf_DrawCallback, void*, double) const {}

// ----- Colours -------------------------------------------------------------------------------------

namespace {

// The colour a TIN fills its triangles with and a plane its grid with.
void SetFillColor(CGeoSurfaceImpl* child, geosurf_SurfaceType type, std::uint32_t color)
{
  // An empty surface arrives here as geosurf_None, so the null child is not dereferenced.
  if (type == geosurf_TIN)
    static_cast<CGeoTIN*>(child)->SetTriangleColor(color);
  else if (type == geosurf_Plane)
    static_cast<CGeoPlane*>(child)->SetGridColor(color);
}

} // namespace

// Plan and profile colour are separate values here but share the one fill colour of the child, so
// whichever setter ran last decides what the child holds.
void CGeoSurface::SetPlanColor(std::uint32_t color)
{
  m_planColor = color;
  SetFillColor(m_child, Type(), color);
}

void CGeoSurface::SetProfileColor(std::uint32_t color)
{
  m_profileColor = color;
  SetFillColor(m_child, Type(), color);
}

// Only a TIN receives the colour; for the other kinds it lives in this object alone.
void CGeoSurface::SetContourColor(std::uint32_t color)
{
  m_contourColor = color;
  if (Type() == geosurf_TIN)
    static_cast<CGeoTIN*>(m_child)->SetContourColor(color);
}

// A TIN keeps this as its segment colour, a plane as its perimeter colour.
void CGeoSurface::SetPerimeterColor(std::uint32_t color)
{
  m_perimeterColor = color;
  if (Type() == geosurf_TIN)
    static_cast<CGeoTIN*>(m_child)->SetSegmentColor(color);
  else if (Type() == geosurf_Plane)
    static_cast<CGeoPlane*>(m_child)->SetPerimeterColor(color);
}

// ----- Extents -------------------------------------------------------------------------------------

namespace {

enum class Extent { MinE, MinN, MaxE, MaxN, MinZ, MaxZ };

// Decides in one place which extents each kind can answer; the public getters differ only in the
// value they ask for. GEO_UNSET means that the kind offers no such extent or that there is no
// child, so callers must test for it before they calculate.
double ExtentOf(CGeoSurfaceImpl* child, geosurf_SurfaceType type, Extent which)
{
  switch (type) {
  case geosurf_TIN:
  // A cut/fill TIN derives from the TIN class, so one cast serves both.
  case geosurf_CutFillTIN: {
    auto* t = static_cast<CGeoTIN*>(child);
    switch (which) {
    case Extent::MinE: return t->MinEasting();
    case Extent::MinN: return t->MinNorthing();
    case Extent::MaxE: return t->MaxEasting();
    case Extent::MaxN: return t->MaxNorthing();
    case Extent::MinZ: return t->MinElevation();
    case Extent::MaxZ: return t->MaxElevation();
    }
    break;
  }
  case geosurf_Plane:
    // A plane gives its one elevation as both minimum and maximum, and it has no plan extents
    // here.
    if (which == Extent::MinZ || which == Extent::MaxZ)
      return static_cast<CGeoPlane*>(child)->Elevation();
    break;
  case geosurf_Road: {
    auto* r = static_cast<CGeoRoad*>(child);
    switch (which) {
    case Extent::MinE: return r->MinEasting();
    case Extent::MinN: return r->MinNorthing();
    case Extent::MaxE: return r->MaxEasting();
    case Extent::MaxN: return r->MaxNorthing();
    case Extent::MinZ: return r->MinElevation();
    case Extent::MaxZ: return r->MaxElevation();
    }
    break;
  }
  case geosurf_Grid: {
    auto* g = static_cast<CGeoZGrid*>(child);
    switch (which) {
    case Extent::MinE: return g->MinEasting();
    case Extent::MinN: return g->MinNorthing();
    // Elevations are asked for only from a useful grid. The maximum easting and northing fall to
    // the default and come back as GEO_UNSET, which makes CreateGridSurface stop.
    case Extent::MinZ: return g->IsAUsefulSurface() ? g->MinElevation() : GEO_UNSET;
    case Extent::MaxZ: return g->IsAUsefulSurface() ? g->MaxElevation() : GEO_UNSET;
    default: break;
    }
    break;
  }
  default:
    break;
  }
  return GEO_UNSET;
}

} // namespace

double CGeoSurface::MinEasting() const { return ExtentOf(m_child, Type(), Extent::MinE); }
double CGeoSurface::MinNorthing() const { return ExtentOf(m_child, Type(), Extent::MinN); }
double CGeoSurface::MaxEasting() const { return ExtentOf(m_child, Type(), Extent::MaxE); }
double CGeoSurface::MaxNorthing() const { return ExtentOf(m_child, Type(), Extent::MaxN); }
double CGeoSurface::MinElevation() const { return ExtentOf(m_child, Type(), Extent::MinZ); }
double CGeoSurface::MaxElevation() const { return ExtentOf(m_child, Type(), Extent::MaxZ); }

// ----- Files ---------------------------------------------------------------------------------------

int CGeoSurface::Read(const wchar_t* path, geosurf_Error* error)
{
  CString name, description;
  geosurf_SurfaceType type = geosurf_None;
  // The file is identified before anything changes, so an unrecognised one leaves the present
  // surface in place. Once Reset below has run, a failed read leaves the surface empty.
  if (!geosurf_GetNameAndType(path, &name, &description, type)) {
    SetError(error, geosurf_ReadError);
    return 0;
  }
  Reset();
  int ok = 0;
  CGeoSurfaceImpl* child = nullptr;
  switch (type) {
  case geosurf_TIN: {
    auto* tin = new CGeoTIN;
    child = tin;
    // The reader puts its code straight into the caller's geosurf_Error, so the two enumerations
    // have to agree in size and numbering.
    ok = tin->Read(path, reinterpret_cast<geotin_Error*>(error));
    break;
  }
  case geosurf_Plane: {
    auto* plane = new CGeoPlane;
    child = plane;
    ok = plane->Read(path, reinterpret_cast<geoplane_Error*>(error));
    break;
  }
  case geosurf_Road: {
    auto* road = new CGeoRoad;
    child = road;
    // Preset, so that a read that fails without setting a code still reports one.
    georoad_Error roadError = georoad_ErrorOpen;
    ok = road->Read(path, &roadError);
    if (!ok)
      SetError(error, static_cast<geosurf_Error>(roadError));
    break;
  }
  case geosurf_CutFillTIN: {
    auto* cutFill = new CGeoCutFillTIN;
    child = cutFill;
    ok = cutFill->Read(path, reinterpret_cast<geotin_Error*>(error));
    break;
  }
  case geosurf_Grid: {
    auto* grid = new CGeoZGrid;
    child = grid;
    ok = grid->Read(path) ? 1 : 0;
    if (!ok) // the grid reader keeps no error code: say the file could not be read
      SetError(error, geosurf_ReadError);
    break;
  }
  default:
    break;
  }
  if (!ok) {
    // The child has not been handed to Set yet, so nothing else would delete it.
    delete child;
    return 0;
  }
  // From here on the surface owns the child. Set must come before the name, description and path,
  // which are forwarded through m_child.
  Set(child, type);
  SetName(name);
  // A cut/fill TIN keeps the description its own reader set; every other kind takes the header's
  // (a grid's header carries one too, so it is not lost).
  if (type != geosurf_CutFillTIN)
    SetDescription(description);
  // This is also the path that the destructor stores under the registry key.
  SetFilePath(path);
  return 1;
}

// Writes in the format of the child's kind. On success the surface adopts the path, so the new
// file becomes the one recorded as last used; after a failure the old path stays. An empty surface
// returns 0 and leaves error untouched.
int CGeoSurface::Write(const wchar_t* path, geosurf_Error* error)
{
  int ok = 0;
  switch (Type()) {
  case geosurf_Plane:
    ok = static_cast<CGeoPlane*>(m_child)->Write(path, reinterpret_cast<geoplane_Error*>(error));
    break;
  case geosurf_Road: {
    georoad_Error roadError = georoad_ErrorCreate;
    ok = static_cast<CGeoRoad*>(m_child)->Write(path, &roadError);
    if (!ok)
      SetError(error, static_cast<geosurf_Error>(roadError));
    break;
  }
  case geosurf_Grid:
    ok = static_cast<CGeoZGrid*>(m_child)->Write(path, 1024) ? 1 : 0;
    if (!ok)
      SetError(error, geosurf_CreateError);
    break;
  case geosurf_TIN:
  case geosurf_CutFillTIN:
    // The TIN writer writes the object's own signature: a cut/fill TIN stays a CF3 file.
    ok = static_cast<CGeoTIN*>(m_child)->Write(path, reinterpret_cast<geotin_Error*>(error));
    break;
  default:
    return 0;
  }
  if (ok)
    m_child->SetFilePath(path);
  return ok;
}

// ----- Conversions ---------------------------------------------------------------------------------

bool CGeoSurface::ConvertRoadToTin(CGeoRoad* road, CGeoTIN* tin)
{
  if (!road || !tin)
    return false;
  // Works with a fixed tolerance and without progress display; SetRoadAsTIN takes both from its
  // caller.
  CGeoRoadIterator iterator(road);
  return iterator.GenerateTin(tin, GEO_UNSET, GEO_UNSET, kRoadTinTolerance, nullptr, nullptr);
}

// Turns the plane's perimeter into a TIN region. Each vertex takes its elevation from the plane,
// is added to the tin, and the collected point indices form the closed outline that is then
// triangulated. Both objects stay with the caller.
bool CGeoSurface::ConvertPlaneToTin(CGeoPlane* plane, CGeoTIN* tin)
{
  if (!plane || !tin)
    return false;
  CGeoPlaneIterator iterator;
  iterator.Set(plane);
  std::vector<std::uint32_t> outline;
  CGeoPolyLine& perimeter = plane->Perimeter();
  for (int i = 0; i < perimeter.GetSize(); ++i) {
    CGeoPoint p(perimeter[i].Northing(), perimeter[i].Easting(), 0.0);
    p.SetGridElevation(iterator.Elevation(p));
    // An index below NumberOfPoints means that the tin already has such a point, and the vertex is
    // passed over. A square closed by repeating its first corner has 5 vertices but yields 4
    // outline points. Points present before the call are passed over too, so the tin should start
    // out empty.
    if (tin->ClosestPointWithinTolerance(p, kUniqueTolerance, 1) < tin->NumberOfPoints())
      continue;
    geo_nee nee;
    p.GetGrid(nee);
    outline.push_back(tin->AddUniquePoint(nee, kUniqueTolerance));
  }
  if (outline.empty() || !tin->CreateRegion(static_cast<std::uint32_t>(outline.size()), outline.data()))
    return false;
  geotin_Error error = geotin_NoError;
  return tin->Triangulate(64, 0, 0, &error) != 0;
}

// On an early return the tin stays with the caller. After Set it belongs to this surface, and
// Reset will delete it.
void CGeoSurface::SetRoadAsTIN(CGeoRoad* road, CGeoTIN* tin, double tolerance, CProgressCtrl* progress)
{
  geo_SetBarRange(progress, 0, 100);
  if (tolerance < 0 || !road || !tin)
    return;
  CGeoRoadIterator iterator(road);
  iterator.GenerateTin(tin, GEO_UNSET, GEO_UNSET, tolerance, &geo_ProgressToBar, progress);
  geo_SetBarRange(progress, 100, 100);
  Set(tin, geosurf_TIN);
}

// Builds the road's TIN and then moves its border outward: region 0 is read as a polyline,
// inflated by kDummyMargin, and replaced by a region through the new points before the tin is
// triangulated again. The tin stays with the caller, and this surface does not change.
void CGeoSurface::CreateDummySurfaceAroundRoad(CGeoRoad* road, CGeoTIN* tin, double tolerance,
                                               CProgressCtrl* progress)
{
  if (!road || !tin)
    return;
  CGeoRoadIterator iterator(road);
  iterator.GenerateTin(tin, GEO_UNSET, GEO_UNSET, tolerance, &geo_ProgressToBar, progress);
  CGeoPolyLine outline;
  if (!tin->GetRegion(0, outline))
    return;
  outline.InflatePolygon(kDummyMargin, GEO_UNSET, nullptr, nullptr);
  // The old region can go only now, after its outline has been read and inflated.
  tin->DeleteNthRegion(0);
  std::vector<std::uint32_t> loop;
  for (int i = 0; i < outline.GetSize(); ++i) {
    geo_nee nee;
    outline[i].GetGrid(nee);
    loop.push_back(tin->AddUniquePoint(nee, kUniqueTolerance));
  }
  if (loop.empty() || !tin->CreateRegion(static_cast<std::uint32_t>(loop.size()), loop.data()))
    return;
  geotin_Error error = geotin_NoError;
  tin->Triangulate(0, 0, 0, &error);
}

// Samples this surface at the centre of each cell and fills the caller's grid, which is not
// attached to this object. TINs, cut/fill TINs and roads have the plan extents needed to get past
// the test below.
void CGeoSurface::CreateGridSurface(CGeoZGrid* grid, double interval, CProgressCtrl* progress)
{
  geo_SetBarRange(progress, 0, 100);
  // The negated comparison turns away NaN as well as zero and negative intervals, which would
  // spoil the divisions below.
  if (!grid || !IsAUsefulSurface() || !(interval >= kSmallestGridInterval))
    return;
  const double minE = MinEasting(), minN = MinNorthing(), maxE = MaxEasting(), maxN = MaxNorthing();
  if (minE == GEO_UNSET || minN == GEO_UNSET || maxE == GEO_UNSET || maxN == GEO_UNSET)
    return; // planes and grids have no maximum extents: nothing to lay a grid over
  // Rounds to the nearest whole cell: at interval 10 a width of 104 gives 10 columns and 106 gives
  // 11. The grid can therefore end up to half an interval short of the extent or beyond it.
  const int columns = static_cast<int>((maxE - minE) / interval + 0.5);
  const int rows = static_cast<int>((maxN - minN) / interval + 0.5);
  if (!grid->SetGrid(minE, minN, 0.0, interval, columns, rows, 1.0, 0.0))
    return;
  CGeoSurfaceIterator iterator;
  iterator.Set(this);
  // Multiplied as double, because the product of two int dimensions could overflow.
  const double cells = double(grid->DimensionX()) * grid->DimensionY();
  double done = 0;
  for (int c = 0; c < grid->DimensionX(); ++c) {
    for (int r = 0; r < grid->DimensionY(); ++r) {
      CGeoPoint centre(grid->GridCellCentreNorthing(c, r), grid->GridCellCentreEasting(c, r), 0.0);
      const double z = iterator.Elevation(centre);
      // Where the surface has no elevation, the cell keeps what SetGrid gave it.
      if (z != GEO_UNSET) {
        const float value = static_cast<float>(z);
        grid->SetValue(c, r, &value, nullptr, nullptr, nullptr, nullptr);
      }
      ++done;
      geo_ShowBarPos(progress, static_cast<int>(100.0 * done / cells));
    }
  }
  geo_SetBarRange(progress, 100, 100);
}

void CGeoSurface::DefaultPositionOnSurface(CGeoPoint& point, CGeoSurfaceIterator* iterator)
{
  // The origin remains the answer for an empty surface, a cut/fill TIN, or a child with nothing
  // useful in it.
  point.SetGrid(0.0, 0.0, 0.0);
  switch (Type()) {
  case geosurf_TIN: {
    auto* tin = static_cast<CGeoTIN*>(m_child);
    if (!tin->IsAUsefulSurface())
      break;
    point.SetGrid((tin->MinNorthing() + tin->MaxNorthing()) / 2, (tin->MinEasting() + tin->MaxEasting()) / 2,
                  (tin->MinElevation() + tin->MaxElevation()) / 2);
    // The centre of the extents can fall into a hole or outside a concave border. It is accepted
    // only if the iterator finds an elevation there; without an iterator the triangle search below
    // always runs.
    if (iterator && iterator->FastElevation(point) != GEO_UNSET)
      break;
    for (std::uint32_t t = 0; t < tin->NumberOfTriangles(); ++t) {
      const std::uint32_t* p = tin->NthTriangle(t)->point;
      const std::uint32_t n = tin->NumberOfPoints();
      // Skips triangles that refer to points outside the list and those whose corners are all the
      // same point. If no triangle is usable, the centre of the extents set above remains.
      if (p[0] >= n || p[1] >= n || p[2] >= n || (p[0] == p[1] && p[1] == p[2]))
        continue;
      const geo_nee &a = tin->NthPoint(p[0])->nee, &b = tin->NthPoint(p[1])->nee, &c = tin->NthPoint(p[2])->nee;
      // The mean of the corners lies inside the triangle and in its plane, so it is a true surface
      // point. Corners at (0, 0), (30, 0) and (0, 60) give (10, 20).
      point.SetGrid((a.north + b.north + c.north) / 3, (a.east + b.east + c.east) / 3,
                    (a.elev + b.elev + c.elev) / 3);
      break;
    }
    break;
  }
  case geosurf_Plane: {
    auto* plane = static_cast<CGeoPlane*>(m_child);
    if (plane->IsAUsefulSurface())
      point.SetGrid(plane->PointOnSurface());
    break;
  }
  case geosurf_Road: {
    auto* road = static_cast<CGeoRoad*>(m_child);
    // Uses the start of the horizontal alignment; a road without elements leaves the origin in
    // place.
    if (road->NumberHorizontalElements() > 0)
      point = road->StartPtHorizontal();
    break;
  }
  case geosurf_Grid: {
    auto* grid = static_cast<CGeoZGrid*>(m_child);
    // Only the plan position is worked out for a grid; the elevation is a plain 0 and not a value
    // read from the cells.
    if (grid->IsAUsefulSurface())
      point.SetGrid((grid->MinNorthing() + grid->MaxNorthing()) / 2, (grid->MinEasting() + grid->MaxEasting()) / 2,
                    0.0);
    break;
  }
  default:
    break;
  }
}
