// The project's surfaces: the TIN, plane, alignment and grid arrays with one entry per object,
// their ids and the current surfaces chosen by id.
#include "project/QJ3File.h"

#include "project/QJ3FileInternal.h"
#include "project/QJ3Surface.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoTIN.h"
#include "tessam/GeoZGrid.h"
#include "tessam/road/GeoRoad.h"

#include <algorithm>
#include <new>

using namespace qjfile_detail;

namespace {

// Names exactly the kinds for which ArrayOf returns an array. SetSurface depends on this
// agreement, because ReplaceOfKind dereferences the result of ArrayOf without a test.
bool HasArray(int kind)
{
  return kind == geosurf_TIN || kind == geosurf_Plane || kind == geosurf_Road || kind == geosurf_Grid;
}

// Compares pointers, not contents, so an equal copy of an object is not found. The first match
// wins.
std::uint16_t PositionIn(const std::vector<CGeoSurfaceImpl*>& array, const CGeoSurfaceImpl* object)
{
  const auto it = std::find(array.begin(), array.end(), object);
  return it == array.end() ? qjfile_None16 : static_cast<std::uint16_t>(it - array.begin());
}

// Builds an empty T and assigns the source to it. The cast is unchecked, so the source must really
// be a T; CopyOfKind picks T from the kind it is given. If the object cannot be allocated the
// result is null.
template <class T> CGeoSurfaceImpl* CopyAs(CGeoSurfaceImpl& source)
{
  auto* copy = new (std::nothrow) T();
  if (copy)
    *copy = static_cast<T&>(source);
  return copy;
}

// A new object of the kind holding a copy of `source`; null for other kinds or without memory.
CGeoSurfaceImpl* CopyOfKind(int kind, CGeoSurfaceImpl& source)
{
  switch (kind) {
  case geosurf_TIN: return CopyAs<CGeoTIN>(source);
  case geosurf_Plane: return CopyAs<CGeoPlane>(source);
  case geosurf_Road: return CopyAs<CGeoRoad>(source);
  case geosurf_Grid: return CopyAs<CGeoZGrid>(source);
  default: return nullptr;
  }
}

} // namespace

// An entry outside any project has no layers to ask, so only its own visible flag counts there.
bool CQJ3Surface::isSurfaceVisible() const
{
  if (!m_project)
    return (m_flags & qjfile_Visible) != 0;
  return m_project->IsVisibleOnLayer(m_flags, m_layer);
}

// The plain visible flag wins whatever the layer's state. With only the visible-with-layer flag,
// the layer must exist and be switched on, so a layer index past the end means hidden.
bool CQJ3File::IsVisibleOnLayer(std::uint16_t flags, std::uint16_t layer) const
{
  if (flags & qjfile_Visible)
    return true;
  return (flags & qjfile_VisibleWithLayer) && layer < m_layers.size() &&
         (m_layers[layer]->state & qjfile_LayerVisible) != 0;
}

// Shares the switch of the const overload. Casting const away is valid because this overload runs
// only on a non-const project, whose arrays are themselves non-const.
std::vector<CGeoSurfaceImpl*>* CQJ3File::ArrayOf(int kind)
{
  return const_cast<std::vector<CGeoSurfaceImpl*>*>(static_cast<const CQJ3File*>(this)->ArrayOf(kind));
}

// A kind without an array gives null, which callers treat in two ways: adding and removing refuse
// it, while NumberOfSurfaces takes it to mean all entries.
const std::vector<CGeoSurfaceImpl*>* CQJ3File::ArrayOf(int kind) const
{
  switch (kind) {
  case geosurf_TIN: return &m_tins;
  case geosurf_Plane: return &m_planes;
  case geosurf_Road: return &m_alignments;
  case geosurf_Grid: return &m_grids;
  default: return nullptr;
  }
}

// The position counts within the TIN array, not within m_surfaces. The cast relies on AddTin and
// SetTin being typed and on callers of AddSurface passing a kind that matches the object.
CGeoTIN* CQJ3File::Tin(std::uint16_t position) const
{
  return position < m_tins.size() ? static_cast<CGeoTIN*>(m_tins[position]) : nullptr;
}

CGeoPlane* CQJ3File::Plane(std::uint16_t position) const
{
  return position < m_planes.size() ? static_cast<CGeoPlane*>(m_planes[position]) : nullptr;
}

CGeoRoad* CQJ3File::Alignment(std::uint16_t position) const
{
  return position < m_alignments.size() ? static_cast<CGeoRoad*>(m_alignments[position]) : nullptr;
}

CGeoZGrid* CQJ3File::Grid(std::uint16_t position) const
{
  return position < m_grids.size() ? static_cast<CGeoZGrid*>(m_grids[position]) : nullptr;
}

// Returns a reference so that ReplaceOfKind and SetCurrentSurfaceIndex can write through it. Kinds
// without an array share the general current surface id.
std::uint16_t& CQJ3File::CurrentIdOf(int kind)
{
  switch (kind) {
  case geosurf_TIN: return m_currentTinId;
  case geosurf_Plane: return m_currentPlaneId;
  case geosurf_Road: return m_currentAlignmentId;
  case geosurf_Grid: return m_currentGridId;
  default: return m_currentSurfaceId;
  }
}

// --- Adding, replacing, removing ---

std::uint16_t CQJ3File::DrawUnusedSurfaceId(std::uint16_t given) const
{
  // Hands UnusedId the wanted id, the number of entries and a test that tells whether an entry
  // already carries a given id.
  return UnusedId(given, m_surfaces.size(), [this](std::uint16_t id) { return EntryWithId(id) != nullptr; });
}

// Only builds the entry; the caller must put it into m_surfaces and the object into the array of
// its kind.
CQJ3Surface* CQJ3File::NewEntry(geosurf_SurfaceType kind, CGeoSurfaceImpl* object, std::uint16_t layer,
                                std::uint16_t flags, std::uint64_t creationTime, std::uint16_t id) const
{
  auto* entry = new CQJ3Surface(this, object, kind);
  entry->SetLayer(layer);
  entry->SetFlags(flags);
  // A creation time of 0 means none was given, and the entry is then stamped with the present
  // time.
  entry->SetCreationTime(creationTime ? creationTime : NowJava());
  entry->SetId(id);
  entry->SetSurfaceVisible(IsVisibleOnLayer(flags, layer) ? 1 : 0);
  return entry;
}

// Appends the object to its kind's array and a matching entry to m_surfaces. On 1 the project owns
// the object and will delete it; on 0 nothing was stored and the object stays with the caller. The
// object must not already be in the project, since every array slot is deleted on its own. The
// last two parameters are ignored.
int CQJ3File::AddSurface(geosurf_SurfaceType kind, CGeoSurfaceImpl* object, std::uint16_t layer, std::uint16_t flags,
                         std::uint64_t creationTime, std::uint16_t id, const wchar_t*, int)
{
  Lock lock(*this);
  std::vector<CGeoSurfaceImpl*>* array = ArrayOf(kind);
  if (!array || !object)
    return 0;
  array->push_back(object);
  // The entry always goes to the end, which CopySurfacesFrom and AddSurfaceCopy rely on when they
  // reach for m_surfaces.back().
  m_surfaces.push_back(NewEntry(kind, object, layer, flags, creationTime, DrawUnusedSurfaceId(id)));
  m_modified = 1;
  return 1;
}

// Fixing the kind here ties the static type to the array, which is what makes the cast in Tin()
// valid. The three methods below do the same for their kinds.
int CQJ3File::AddTin(CGeoTIN* tin, std::uint16_t layer, std::uint16_t flags, std::uint64_t creationTime,
                     std::uint16_t id, const wchar_t* text)
{
  return AddSurface(geosurf_TIN, tin, layer, flags, creationTime, id, text);
}

int CQJ3File::AddPlane(CGeoPlane* plane, std::uint16_t layer, std::uint16_t flags, std::uint64_t creationTime,
                       std::uint16_t id, const wchar_t* text)
{
  return AddSurface(geosurf_Plane, plane, layer, flags, creationTime, id, text);
}

int CQJ3File::AddAlignment(CGeoRoad* road, std::uint16_t layer, std::uint16_t flags, std::uint64_t creationTime,
                           std::uint16_t id, const wchar_t* text)
{
  return AddSurface(geosurf_Road, road, layer, flags, creationTime, id, text);
}

int CQJ3File::AddGrid(CGeoZGrid* grid, std::uint16_t layer, std::uint16_t flags, std::uint64_t creationTime,
                      std::uint16_t id, const wchar_t* text)
{
  return AddSurface(geosurf_Grid, grid, layer, flags, creationTime, id, text);
}

// The new entry takes the old one's place (and its current id when it was current); the old
// entry goes and takes the old object with it.
int CQJ3File::ReplaceOfKind(geosurf_SurfaceType kind, std::uint16_t position, CGeoSurfaceImpl* object,
                            std::uint16_t layer, std::uint16_t flags, std::uint64_t creationTime, std::uint16_t id)
{
  Lock lock(*this);
  // The kind must be one that has an array, as the result is dereferenced untested. The typed
  // setters pass fixed kinds and SetSurface checks first.
  std::vector<CGeoSurfaceImpl*>& array = *ArrayOf(kind);
  // Putting an object in its own place is refused: the steps below delete the old object and would
  // leave the array pointing at freed memory.
  if (position >= array.size() || !object || object == array[position])
    return 0;
  // A nonzero id is taken as given; 0 draws an unused one. The old entry is still in m_surfaces at
  // this point, so its id counts as taken.
  CQJ3Surface* entry = NewEntry(kind, object, layer, flags, creationTime, id != 0 ? id : DrawUnusedSurfaceId(0));
  // Must be looked up before the array slot is overwritten, because ChildSurfaceIndex finds the
  // entry by the object pointer still held there.
  const std::uint16_t old = ChildSurfaceIndex(kind, position);
  if (old != qjfile_None16) {
    // The current surface is remembered by id, so it would be lost with the old entry unless the
    // new id is written in its place.
    std::uint16_t& current = CurrentIdOf(kind);
    if (m_surfaces[old]->Id() == current)
      current = entry->Id();
    delete m_surfaces[old];
    m_surfaces[old] = entry;
  } else {
    // An object without an entry has nothing else to delete it, so it is deleted directly, and the
    // new entry goes to the end of m_surfaces.
    delete array[position];
    m_surfaces.push_back(entry);
  }
  array[position] = object;
  m_modified = 1;
  return 1;
}

int CQJ3File::SetTin(std::uint16_t position, CGeoTIN* tin, std::uint16_t layer, std::uint16_t flags,
                     std::uint64_t creationTime, std::uint16_t id, const wchar_t*)
{
  return ReplaceOfKind(geosurf_TIN, position, tin, layer, flags, creationTime, id);
}

int CQJ3File::SetPlane(std::uint16_t position, CGeoPlane* plane, std::uint16_t layer, std::uint16_t flags,
                       std::uint64_t creationTime, std::uint16_t id, const wchar_t*)
{
  return ReplaceOfKind(geosurf_Plane, position, plane, layer, flags, creationTime, id);
}

int CQJ3File::SetAlignment(std::uint16_t position, CGeoRoad* road, std::uint16_t layer, std::uint16_t flags,
                           std::uint64_t creationTime, std::uint16_t id, const wchar_t*)
{
  return ReplaceOfKind(geosurf_Road, position, road, layer, flags, creationTime, id);
}

int CQJ3File::SetGrid(std::uint16_t position, CGeoZGrid* grid, std::uint16_t layer, std::uint16_t flags,
                      std::uint64_t creationTime, std::uint16_t id, const wchar_t*)
{
  return ReplaceOfKind(geosurf_Grid, position, grid, layer, flags, creationTime, id);
}

int CQJ3File::SetSurface(std::uint16_t position, geosurf_SurfaceType kind, CGeoSurfaceImpl* object,
                         std::uint16_t layer, std::uint16_t flags, std::uint64_t creationTime, std::uint16_t id,
                         const wchar_t*)
{
  // Turns away kinds without an array before ReplaceOfKind dereferences one.
  if (!HasArray(kind))
    return 0;
  return ReplaceOfKind(kind, position, object, layer, flags, creationTime, id);
}

// Removes an object by its position within its kind, together with its entry if it has one. Later
// positions in the array, and later entry indexes, drop by one; ids do not change. With TINs 0, 1
// and 2, removing 1 makes the old 2 the new 1.
int CQJ3File::RemoveOfKind(int kind, std::uint16_t position)
{
  Lock lock(*this);
  std::vector<CGeoSurfaceImpl*>* array = ArrayOf(kind);
  if (!array || position >= array->size())
    return 0;
  CGeoSurfaceImpl* object = (*array)[position];
  const std::uint16_t entry = ChildSurfaceIndex(kind, position);
  if (entry != qjfile_None16) {
    // Deleting an entry takes its object with it, so the object is detached first; otherwise the
    // delete below would free it a second time.
    m_surfaces[entry]->Set(nullptr, geosurf_None);
    delete m_surfaces[entry];
    m_surfaces.erase(m_surfaces.begin() + entry);
  }
  delete object;
  array->erase(array->begin() + position);
  m_modified = 1;
  return 1;
}

// Takes an index into m_surfaces, unlike RemoveOfKind, which takes a position within a kind. An
// entry without an object, or whose object is in no array, is refused and nothing changes.
int CQJ3File::RemoveSurface(std::uint16_t entry)
{
  Lock lock(*this);
  if (entry >= m_surfaces.size() || !m_surfaces[entry]->Child())
    return 0;
  CGeoSurfaceImpl* object = m_surfaces[entry]->Child();
  // The kind is asked of the object itself, not of the entry, and decides which array is searched.
  std::vector<CGeoSurfaceImpl*>* array = ArrayOf(object->GetSurfaceType());
  if (!array)
    return 0;
  const std::uint16_t position = PositionIn(*array, object);
  if (position == qjfile_None16)
    return 0;
  array->erase(array->begin() + position);
  delete object;
  m_surfaces[entry]->Set(nullptr, geosurf_None);
  delete m_surfaces[entry];
  m_surfaces.erase(m_surfaces.begin() + entry);
  m_modified = 1;
  return 1;
}

// Empties all surface containers. It takes no lock itself and leaves the modified flag and the
// current ids as they were.
void CQJ3File::DeleteSurfaces()
{
  for (CQJ3Surface* entry : m_surfaces) {
    // Detached so that each object is deleted once, in the loop over the arrays below. That loop
    // also reaches objects that have no entry.
    entry->Set(nullptr, geosurf_None);
    delete entry;
  }
  m_surfaces.clear();
  for (auto* array : {&m_tins, &m_planes, &m_alignments, &m_grids}) {
    for (CGeoSurfaceImpl* object : *array)
      delete object;
    array->clear();
  }
}

// Copies the source's surfaces, all TINs first, then planes, alignments and grids, each with its
// entry's layer, flags, time, id and colours.
void CQJ3File::CopySurfacesFrom(const CQJ3File& source)
{
  // The copies are appended to whatever this project already holds. Entries come out grouped by
  // kind, so their order can differ from the source: a grid entry followed by a TIN entry is
  // copied as TIN, then grid.
  for (int kind : {geosurf_TIN, geosurf_Plane, geosurf_Road, geosurf_Grid}) {
    const std::vector<CGeoSurfaceImpl*>& array = *source.ArrayOf(kind);
    for (std::uint16_t i = 0; i < array.size(); ++i) {
      CGeoSurfaceImpl* copy = CopyOfKind(kind, *array[i]);
      // A surface that cannot be copied is left out, and later ones move up: if TIN 1 fails, the
      // source's TIN 2 becomes TIN 1 in an empty target.
      if (!copy)
        continue;
      const std::uint16_t e = source.ChildSurfaceIndex(kind, i);
      const CQJ3Surface* from = e == qjfile_None16 ? nullptr : source.m_surfaces[e];
      // An object without an entry gets defaults: no layer, visible with its layer, the present
      // time through 0, and a freshly drawn id through 0.
      AddSurface(static_cast<geosurf_SurfaceType>(kind), copy, from ? from->Layer() : qjfile_None16,
                 from ? from->Flags() : qjfile_VisibleWithLayer, from ? from->CreationTime() : 0,
                 from ? from->Id() : 0);
      if (from)
        CopyEntrySettings(*from, *m_surfaces.back());
    }
  }
}

// Carries over what AddSurface has no parameters for. The visible setting replaces the one
// NewEntry worked out from flags and layer.
void CQJ3File::CopyEntrySettings(const CQJ3Surface& from, CQJ3Surface& to)
{
  to.SetPlanColor(from.PlanColor());
  to.SetProfileColor(from.ProfileColor());
  to.SetContourColor(from.ContourColor());
  to.SetPerimeterColor(from.PerimeterColor());
  to.SetSurfaceVisible(from.SurfaceIsVisible());
}

// Copies one entry with its object into this project. The layer number is taken over as it stands,
// not matched by name.
int CQJ3File::AddSurfaceCopy(const CQJ3Surface& from)
{
  if (!from.Child())
    return 0;
  CGeoSurfaceImpl* copy = CopyOfKind(from.Type(), *from.Child());
  if (!copy)
    return 0;
  // Passing 0 draws a new id, so the copy can stand beside its original in the same project.
  const int added = AddSurface(from.Type(), copy, from.Layer(), from.Flags(), from.CreationTime(), 0);
  if (added)
    CopyEntrySettings(from, *m_surfaces.back());
  return added;
}

// --- Lookups ---

std::uint16_t CQJ3File::NumberOfSurfaces(int kind) const
{
  // A kind without an array counts all entries: with three TINs and one plane, geosurf_TIN gives 3
  // and geosurf_None gives 4.
  const std::vector<CGeoSurfaceImpl*>* array = ArrayOf(kind);
  return static_cast<std::uint16_t>(array ? array->size() : m_surfaces.size());
}

namespace {

// Ignores case and returns the first match. A null name is replaced before the compare, so
// CompareNoCase always gets a string.
std::uint16_t FindByName(const std::vector<CGeoSurfaceImpl*>& array, const wchar_t* name)
{
  for (std::size_t i = 0; i < array.size(); ++i)
    if (array[i]->Name().CompareNoCase(name ? name : L"") == 0)
      return static_cast<std::uint16_t>(i);
  return qjfile_None16;
}

} // namespace

// The result is a position within the kind's array, fit for Tin() and its siblings, not an index
// into m_surfaces.
std::uint16_t CQJ3File::FindTin(const wchar_t* name) const { return FindByName(m_tins, name); }
std::uint16_t CQJ3File::FindPlane(const wchar_t* name) const { return FindByName(m_planes, name); }
std::uint16_t CQJ3File::FindAlignment(const wchar_t* name) const { return FindByName(m_alignments, name); }
std::uint16_t CQJ3File::FindGrid(const wchar_t* name) const { return FindByName(m_grids, name); }

// The result is not a truth value: it is the index in m_surfaces of the first entry of that kind
// with the name, ignoring case, or qjfile_None16 when the name is free. A result of 0 therefore
// means that entry 0 has the name.
std::uint16_t CQJ3File::IsSurfaceNameUnique(const CString& name, int kind) const
{
  CString wanted = name;
  wanted.MakeLower();
  for (std::size_t i = 0; i < m_surfaces.size(); ++i) {
    CString own = m_surfaces[i]->Name();
    own.MakeLower();
    CGeoSurfaceImpl* object = m_surfaces[i]->Child();
    // An entry without an object counts as geosurf_None, so it cannot block a name for a real
    // kind.
    const int type = object ? object->GetSurfaceType() : geosurf_None;
    if (own == wanted && type == kind)
      return static_cast<std::uint16_t>(i);
  }
  return qjfile_None16;
}

// Answers like IsSurfaceNameUnique, but compares the names of the objects and returns a position
// in m_alignments. Alignments without an entry are therefore searched too.
std::uint16_t CQJ3File::IsAlignmentNameUnique(const CString& name) const
{
  CString wanted = name;
  wanted.MakeLower();
  for (std::size_t i = 0; i < m_alignments.size(); ++i) {
    CString own = m_alignments[i]->Name();
    own.MakeLower();
    if (own == wanted)
      return static_cast<std::uint16_t>(i);
  }
  return qjfile_None16;
}

// The index is not checked, so the caller must pass a valid entry.
int CQJ3File::SurfaceIsVisible(std::uint16_t entry) const
{
  const CQJ3Surface& e = *m_surfaces[entry];
  return IsVisibleOnLayer(e.Flags(), e.Layer()) ? 1 : 0;
}

std::uint16_t CQJ3File::NumberOfVisibleAlignments() const
{
  std::uint16_t count = 0;
  for (std::uint16_t i = 0; i < m_alignments.size(); ++i) {
    const std::uint16_t e = ChildSurfaceIndex(geosurf_Road, i);
    // An alignment without an entry has no flags or layer to judge by and is not counted.
    if (e != qjfile_None16 && SurfaceIsVisible(e))
      ++count;
  }
  return count;
}

// Replaces the contents of `out`, keeping the order of m_surfaces. With both filters on, an entry
// must pass both. The pointers still belong to the project and are valid only until their entry is
// removed or replaced.
void CQJ3File::GetSurfaces(std::vector<CGeoSurface*>& out, bool visibleOnly, bool usefulOnly) const
{
  out.clear();
  for (CQJ3Surface* entry : m_surfaces) {
    if (visibleOnly && !entry->isSurfaceVisible())
      continue;
    if (usefulOnly && !entry->IsAUsefulSurface())
      continue;
    out.push_back(entry);
  }
}

std::uint32_t CQJ3File::NumberOfSelectedTriIndices() const
{
  std::uint32_t count = 0;
  for (CGeoSurfaceImpl* tin : m_tins)
    count += static_cast<std::uint32_t>(static_cast<CGeoTIN*>(tin)->SelectedTriangles().size());
  return count;
}

// --- Ids and current surfaces ---

CQJ3Surface* CQJ3File::EntryWithId(std::uint16_t id) const
{
  // The first match is returned. DrawUnusedSurfaceId reads null as proof that an id is free.
  for (CQJ3Surface* entry : m_surfaces)
    if (entry->Id() == id)
      return entry;
  return nullptr;
}

// The result has two meanings: a position within the kind's array if the object is there,
// otherwise an index into m_surfaces. With a TIN of id 5 and then a plane of id 9, id 9 gives 0
// for geosurf_Plane but 1 for geosurf_None, and also 1 for geosurf_TIN. Use PositionOfIdInKind
// where that fallback would mislead.
std::uint16_t CQJ3File::MapSurfaceIdToIndex(int kind, std::uint16_t id) const
{
  std::uint16_t entry = qjfile_None16;
  // The loop does not stop at a match, so the last entry with the id counts, where EntryWithId
  // returns the first.
  for (std::size_t i = 0; i < m_surfaces.size(); ++i)
    if (m_surfaces[i]->Id() == id)
      entry = static_cast<std::uint16_t>(i);
  if (entry == qjfile_None16)
    return qjfile_None16;
  const std::vector<CGeoSurfaceImpl*>* array = ArrayOf(kind);
  if (array && !array->empty()) {
    const std::uint16_t position = PositionIn(*array, m_surfaces[entry]->Child());
    if (position != qjfile_None16)
      return position;
  }
  return entry;
}

// Returns only positions within the kind, with no fallback to an entry index. An entry that has
// the id but an object of another kind is passed over and the search goes on.
std::uint16_t CQJ3File::PositionOfIdInKind(int kind, std::uint16_t id) const
{
  const std::vector<CGeoSurfaceImpl*>* array = ArrayOf(kind);
  if (!array)
    return qjfile_None16;
  for (const CQJ3Surface* entry : m_surfaces)
    if (entry->Id() == id) {
      const std::uint16_t position = PositionIn(*array, entry->Child());
      if (position != qjfile_None16)
        return position;
    }
  return qjfile_None16;
}

CQJ3Surface* CQJ3File::CurrentGround() const
{
  // Without a usable ground position ChildSurfaceIndex gives qjfile_None16, which becomes null
  // here.
  const std::uint16_t entry = ChildSurfaceIndex(geosurf_TIN, CurrentGroundIndex());
  return entry == qjfile_None16 ? nullptr : m_surfaces[entry];
}

// Goes from a position within a kind to the index of its entry by comparing object pointers. With
// entries plane, TIN, TIN, TIN position 1 gives 2. Each call scans the entries, so a loop over a
// kind costs objects times entries.
std::uint16_t CQJ3File::ChildSurfaceIndex(int kind, std::uint16_t position) const
{
  const std::vector<CGeoSurfaceImpl*>* array = ArrayOf(kind);
  if (!array || position >= array->size())
    return qjfile_None16;
  for (std::size_t i = 0; i < m_surfaces.size(); ++i)
    if (m_surfaces[i]->Child() == (*array)[position])
      return static_cast<std::uint16_t>(i);
  return qjfile_None16;
}

std::uint16_t CQJ3File::CurrentSurfaceIndex(int kind) const
{
  switch (kind) {
  case geosurf_TIN: return CurrentTinIndex();
  case geosurf_Plane: return CurrentPlaneIndex();
  case geosurf_Road: return CurrentAlignmentIndex();
  case geosurf_Grid: return CurrentGridIndex();
  // Such a kind has no array, so the mapping yields an index into m_surfaces.
  default: return MapSurfaceIdToIndex(kind, m_currentSurfaceId);
  }
}

namespace {

// Choosing the surface that is already current does not mark the project as modified.
void SetId(std::uint16_t& current, std::uint16_t id, int& modified)
{
  if (id != current) {
    current = id;
    modified = 1;
  }
}

} // namespace

// For a kind with an array the position counts within that array, otherwise within m_surfaces. The
// id is stored rather than the position, so the choice survives the removal of other surfaces. A
// position that names nothing leaves the current surface as it was; qjfile_None16 clears it.
void CQJ3File::SetCurrentSurfaceIndex(std::uint16_t position, int kind)
{
  Lock lock(*this);
  std::uint16_t& current = CurrentIdOf(kind);
  if (position == qjfile_None16) {
    SetId(current, qjfile_None16, m_modified);
  } else if (HasArray(kind)) {
    const std::uint16_t entry = ChildSurfaceIndex(kind, position);
    if (entry != qjfile_None16)
      SetId(current, m_surfaces[entry]->Id(), m_modified);
  } else if (position < m_surfaces.size()) {
    SetId(current, m_surfaces[position]->Id(), m_modified);
  }
}

// The ground is chosen among the TINs but has its own id, so changing it does not touch the
// current TIN.
void CQJ3File::SetCurrentGroundIndex(std::uint16_t position)
{
  Lock lock(*this);
  if (position == qjfile_None16) {
    SetId(m_currentGroundId, qjfile_None16, m_modified);
    return;
  }
  const std::uint16_t entry = ChildSurfaceIndex(geosurf_TIN, position);
  if (entry != qjfile_None16)
    SetId(m_currentGroundId, m_surfaces[entry]->Id(), m_modified);
}
