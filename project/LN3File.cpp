/*
 * Holds linework in a fixed table of layer slots and edits the polylines and labels inside them,
 * addressed by layer, polyline and vertex index. An arc reaches a polyline as a raw bulge on the
 * vertex it starts from, and becomes a radius, angle and direction only when the following vertex
 * or the closing of the polyline supplies the chord. Adding vertices widens the layer's extents in
 * place, while removing them forces a full rescan. Indexes are positions in vectors, so deleting
 * or purging renumbers whatever comes after.
 */
#include "project/LN3File.h"

#include "project/LastUsed.h"
#include "zentha/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

namespace {

// Copies at most `limit` characters of `text` into a field of limit + 1 and terminates it.
template <std::size_t N> void CopyText(wchar_t (&field)[N], const wchar_t* text)
{
  // Zeroing the whole field supplies the terminator whatever the text's length, and leaves an
  // empty string for a null text. The loop stops at N - 1, so a 65-character field takes 64
  // characters and keeps its last zero.
  std::fill(std::begin(field), std::end(field), L'\0');
  if (text)
    for (std::size_t i = 0; i + 1 < N && text[i]; ++i)
      field[i] = text[i];
}

} // namespace

const CWordArray& lnfile_Selection::operator[](int list) const
{
  switch (list) {
  case 0:
    return plineLayers;
  case 1:
    return plines;
  case 2:
    return vertexLayers;
  case 3:
    return vertexPlines;
  // List 4 and any number outside 0 to 4 end up here, so a bad index yields the vertex list rather
  // than an error.
  default:
    return vertices;
  }
}

void lnfile_Selection::RemoveAll()
{
  plineLayers.RemoveAll();
  plines.RemoveAll();
  vertexLayers.RemoveAll();
  vertexPlines.RemoveAll();
  vertices.RemoveAll();
}

// --- Construction ---

CLN3File::CLN3File() : m_layers(lnfile_MaxLayers)
{
  InitializeCriticalSection(&m_lock);
}

// Delegating to the default constructor comes first, so the layer slots and the lock exist before
// LoadLastUsed reads a file into them.
CLN3File::CLN3File(const wchar_t* registryKey) : CLN3File()
{
  m_regKey = registryKey ? CString(registryKey) : CString();
  LoadLastUsed();
}

CLN3File::~CLN3File()
{
  designfile::WriteLastUsed(m_regKey, m_filePath, designfile::LongPath::Cut);
  Reset();
  DeleteCriticalSection(&m_lock);
}

void CLN3File::LoadLastUsed()
{
  const CString path = designfile::ReadLastUsed(m_regKey);
  lnfile_Error error = lnfile_eNoError;
  // A failed read may already have filled some layers; Reset drops them so the object starts
  // empty.
  if (!path.IsEmpty() && !Read(path.GetString(), &error))
    Reset();
}

// Clears every slot, not just those in use, which frees their vectors and restores the inverted
// start extents. Name, path, registry key and palette stay as they are.
void CLN3File::Reset()
{
  for (Layer& layer : m_layers)
    layer = Layer();
  m_numberOfLayers = 0;
  m_selection.RemoveAll();
  m_modified = 0;
}

CLN3File& CLN3File::operator=(const CLN3File& other)
{
  // Without this test, assigning an object to itself would let Reset wipe the data about to be
  // copied.
  if (&other == this)
    return *this;
  Lock mine(*this);
  Lock theirs(other);
  Reset();
  m_name = other.m_name;
  m_filePath = other.m_filePath;
  m_numberOfLayers = other.m_numberOfLayers;
  for (std::uint16_t l = 0; l < m_numberOfLayers; ++l)
    m_layers[l] = other.m_layers[l];
  m_selection.plineLayers.Copy(other.m_selection.plineLayers);
  m_selection.plines.Copy(other.m_selection.plines);
  // Must follow Reset, which clears the flag. The registry key is not copied, so the target goes
  // on using its own.
  m_modified = 1;
  return *this;
}

// --- Layers ---

std::uint16_t CLN3File::NumberOfVisibleLayers() const
{
  std::uint16_t n = 0;
  for (std::uint16_t l = 0; l < m_numberOfLayers; ++l)
    if (m_layers[l].state & lnfile_LayerVisible)
      ++n;
  return n;
}

void CLN3File::SetLayerName(std::uint16_t l, const wchar_t* name)
{
  CopyText(m_layers[l].name, name);
}

// Compares at most 64 characters, the length CopyText keeps. A 70-character name therefore still
// finds the layer that was created with it and stored cut. The comparison is case-sensitive, the
// lowest matching index wins, and a null name gives lnfile_None.
std::uint16_t CLN3File::NamedLayerIndex(const wchar_t* name) const
{
  Lock lock(*this);
  for (std::uint16_t l = 0; l < m_numberOfLayers; ++l)
    if (name && std::wcsncmp(m_layers[l].name, name, lnfile_LayerNameChars) == 0)
      return l;
  return lnfile_None;
}

bool CLN3File::IsLayerNameUnique(const wchar_t* name, std::uint16_t& index) const
{
  for (std::uint16_t l = 0; l < m_numberOfLayers; ++l)
    if (name && std::wcscmp(m_layers[l].name, name) == 0) {
      index = l;
      return false;
    }
  // For a new name the index is the slot CreateNewLayer would fill next; with 400 layers in use it
  // lies past the last slot.
  index = m_numberOfLayers;
  return true;
}

std::uint16_t CLN3File::CreateNewLayer(const wchar_t* name, std::uint8_t colorIndex)
{
  Lock lock(*this);
  if (m_numberOfLayers >= lnfile_MaxLayers)
    return lnfile_None;
  Layer& layer = m_layers[m_numberOfLayers];
  layer = Layer();
  CopyText(layer.name, name);
  layer.colorIndex = colorIndex;
  layer.state = lnfile_LayerVisible;
  m_modified = 1;
  // The count rises only after the slot is filled. With 3 layers present, slot 3 is filled, 3 is
  // returned and the count becomes 4.
  return m_numberOfLayers++;
}

void CLN3File::DeleteLayer(std::uint16_t l)
{
  if (l >= m_numberOfLayers)
    return;
  // The selection lists hold layer indexes, which the shift below would leave pointing at other
  // layers.
  ClearSelection();
  Lock lock(*this);
  // Later layers move down one slot and the vacated last slot is blanked, so the table keeps its
  // size. Deleting layer 2 of 5 moves 3 and 4 into 2 and 3, then clears slot 4.
  std::move(m_layers.begin() + l + 1, m_layers.begin() + m_numberOfLayers, m_layers.begin() + l);
  m_layers[--m_numberOfLayers] = Layer();
  m_modified = 1;
}

// Without polylines the stored extents may be the inverted start values, so the four extent
// getters return GEO_UNSET instead.
double CLN3File::MinEasting(std::uint16_t l) const
{
  return m_layers[l].plines.empty() ? GEO_UNSET : m_layers[l].minEast;
}

double CLN3File::MaxEasting(std::uint16_t l) const
{
  return m_layers[l].plines.empty() ? GEO_UNSET : m_layers[l].maxEast;
}

double CLN3File::MinNorthing(std::uint16_t l) const
{
  return m_layers[l].plines.empty() ? GEO_UNSET : m_layers[l].minNorth;
}

double CLN3File::MaxNorthing(std::uint16_t l) const
{
  return m_layers[l].plines.empty() ? GEO_UNSET : m_layers[l].maxNorth;
}

// Extents can only grow here; after a vertex is removed, RecomputeExtents has to rebuild them.
void CLN3File::Widen(Layer& layer, const geo_nee& p)
{
  layer.maxEast = std::max(layer.maxEast, p.east);
  layer.maxNorth = std::max(layer.maxNorth, p.north);
  layer.minEast = std::min(layer.minEast, p.east);
  layer.minNorth = std::min(layer.minNorth, p.north);
}

// The start values are inverted so that the first vertex sets all four limits: for an easting of
// 500, max(-1e308, 500) and min(1e308, 500) both give 500.
void CLN3File::ResetExtents(Layer& layer)
{
  layer.maxEast = layer.maxNorth = -1e308;
  layer.minEast = layer.minNorth = 1e308;
}

// Scans every vertex of the layer. Polylines merely flagged as deleted still count until they are
// purged, and an arc's bow beyond its end vertices does not.
void CLN3File::RecomputeExtents(std::uint16_t l)
{
  Layer& layer = m_layers[l];
  ResetExtents(layer);
  for (const PLine& pl : layer.plines)
    for (const lnfile_PLVertex& v : pl.vertices)
      Widen(layer, v.nez);
}

// --- Polyline accessors ---

std::uint16_t CLN3File::NumberOfUndeletedPLines(std::uint16_t l) const
{
  return Count(std::count_if(m_layers[l].plines.begin(), m_layers[l].plines.end(),
                             [](const PLine& p) { return !(p.flags & lnfile_PLDeleted); }));
}

std::uint16_t CLN3File::NumberOfSelectedPLines(std::uint16_t l) const
{
  return Count(std::count_if(m_layers[l].plines.begin(), m_layers[l].plines.end(),
                             [](const PLine& p) { return (p.flags & lnfile_PLSelected) != 0; }));
}

std::uint16_t CLN3File::TotalNumberOfPLines() const
{
  std::uint16_t n = 0;
  for (std::uint16_t l = 0; l < m_numberOfLayers; ++l)
    n = static_cast<std::uint16_t>(n + m_layers[l].plines.size());
  return n;
}

std::uint16_t CLN3File::TotalNumberOfLabels() const
{
  std::uint16_t n = 0;
  for (std::uint16_t l = 0; l < m_numberOfLayers; ++l)
    n = static_cast<std::uint16_t>(n + m_layers[l].labels.size());
  return n;
}

std::uint32_t CLN3File::TotalNumberOfVertices() const
{
  std::uint32_t n = 0;
  for (std::uint16_t l = 0; l < m_numberOfLayers; ++l)
    for (const PLine& p : m_layers[l].plines)
      n += static_cast<std::uint32_t>(p.vertices.size());
  return n;
}

// Only the empty polyline is caught; otherwise v must be below the vertex count.
std::uint16_t CLN3File::PLineBulgeFlags(std::uint16_t l, std::uint16_t p, std::uint16_t v) const
{
  return PL(l, p).vertices.empty() ? 0 : PL(l, p).vertices[v].flags;
}

double CLN3File::PLineBulgeAngle(std::uint16_t l, std::uint16_t p, std::uint16_t v) const
{
  if (!HasPLine(l, p) || v >= PL(l, p).vertices.size())
    return 0.0;
  return PL(l, p).vertices[v].angle;
}

double CLN3File::PLineBulgeRadius(std::uint16_t l, std::uint16_t p, std::uint16_t v) const
{
  if (!HasPLine(l, p) || v >= PL(l, p).vertices.size())
    return 0.0;
  return PL(l, p).vertices[v].radius;
}

int CLN3File::PLineBulgeDirection(std::uint16_t l, std::uint16_t p, std::uint16_t v) const
{
  return PL(l, p).vertices.empty() ? 0 : PL(l, p).vertices[v].direction;
}

// The radius tells the three states apart: 1e30 is straight, 0 is a pending bulge, anything else a
// finished arc. The exact comparison works because straight segments are given that very constant.
double CLN3File::SignedBulge(const lnfile_PLVertex& vertex)
{
  if (vertex.radius == lnfile_StraightRadius)
    return 0.0;
  if (vertex.radius == 0.0f)
    return vertex.angle; // still pending: the angle field holds the raw bulge
  // Undoes ResolveBulge. A quarter circle has angle pi/2, so b is tan(pi/8), about 0.414, and
  // direction 1 makes it -0.414.
  const double b = std::tan(vertex.angle / 4.0);
  return vertex.direction == 1 ? -b : b;
}

double CLN3File::PLineBulge(std::uint16_t l, std::uint16_t p, std::uint16_t v) const
{
  return SignedBulge(PL(l, p).vertices[v]);
}

COLORREF CLN3File::PLineColor(std::uint16_t l, std::uint16_t p) const
{
  // The polyline's own index counts only while its colour bit is set; otherwise it follows later
  // changes of the layer's colour.
  return m_palette[PLineIsColorSet(l, p) ? PL(l, p).colorIndex : m_layers[l].colorIndex];
}

COLORREF CLN3File::LabelColor(std::uint16_t l, std::uint16_t i) const
{
  return m_palette[LabelIsColorSet(l, i) ? Lb(l, i).colorIndex : m_layers[l].colorIndex];
}

int CLN3File::PLineSegInView(std::uint16_t l, std::uint16_t p, std::uint16_t v) const
{
  return PL(l, p).vertices.empty() ? 0 : (PL(l, p).vertices[v].segInView.InView() ? 1 : 0);
}

void CLN3File::PLineSetColorIdx(std::uint16_t l, std::uint16_t p, std::uint8_t colorIndex)
{
  PL(l, p).colorIndex = colorIndex;
  PL(l, p).flags |= lnfile_PLColorSet;
}

void CLN3File::LabelSetColorIdx(std::uint16_t l, std::uint16_t i, std::uint8_t colorIndex)
{
  Lb(l, i).colorIndex = colorIndex;
  Lb(l, i).flags |= lnfile_LbColorSet;
}

void CLN3File::SetPLineInView(std::uint16_t l, std::uint16_t p, int on)
{
  PL(l, p).inView.Set(on ? 1 : 0);
}

void CLN3File::SetPLineSegInView(std::uint16_t l, std::uint16_t p, std::uint16_t v, int on)
{
  if (!HasPLine(l, p) || v >= PL(l, p).vertices.size())
    return;
  PL(l, p).vertices[v].segInView.Set(on ? 1 : 0);
}

// --- Polyline editing ---

std::uint16_t CLN3File::CreateNewPLine(std::uint16_t l, std::uint16_t flags, std::uint8_t colorIndex)
{
  Lock lock(*this);
  if (m_layers[l].plines.size() >= lnfile_MaxRecords16)
    return lnfile_None;
  PLine pl;
  pl.flags = flags;
  pl.colorIndex = colorIndex;
  m_layers[l].plines.push_back(std::move(pl));
  m_modified = 1;
  return Count(m_layers[l].plines.size() - 1);
}

void CLN3File::ResolveBulge(lnfile_PLVertex& vertex, const geo_nee& next)
{
  // Radius 0 with a nonzero angle marks a pending bulge; finished arcs and straight segments are
  // left untouched.
  if (vertex.radius != 0.0f || vertex.angle == 0.0)
    return;
  const float b = static_cast<float>(vertex.angle);
  // The bulge is the tangent of a quarter of the central angle, and the radius follows from the
  // chord. With bulge -1 and a chord of 10, the angle is 4 * atan(1) = pi, the direction 1 and the
  // radius 10 / (2 * sin(pi/2)) = 5.
  const float angle = 4.0f * std::atan(std::fabs(b));
  vertex.angle = angle;
  vertex.direction = b < 0.0f ? 1 : 0;
  vertex.radius = static_cast<float>(geo_horz_dist(vertex.nez, next)) / (2.0f * std::sin(angle / 2.0f));
}

int CLN3File::AddPLineVertex(std::uint16_t l, std::uint16_t p, const geo_nee& position, double bulge)
{
  // A polyline's vertex count is 16 bits, in the file as here.
  if (!HasPLine(l, p) || PL(l, p).vertices.size() >= lnfile_MaxRecords16)
    return 0;
  Lock lock(*this);
  std::vector<lnfile_PLVertex>& vertices = PL(l, p).vertices;
  lnfile_PLVertex v;
  v.nez = position;
  // The bulge belongs to the segment leaving this vertex, whose end is not known yet, so it is
  // parked in the angle field with radius 0. A zero bulge keeps the straight defaults.
  if (bulge != 0.0) {
    v.angle = static_cast<float>(bulge);
    v.radius = 0.0f;
  }
  // Growing may move the vertices, so pointers obtained earlier from PLineVertex or PLineClip do
  // not survive adding one.
  if (vertices.size() == vertices.capacity())
    vertices.reserve(vertices.size() + 10);
  vertices.push_back(v);
  // The new position is the end of the previous vertex's segment, which completes that vertex's
  // pending arc.
  if (vertices.size() > 1)
    ResolveBulge(vertices[vertices.size() - 2], position);
  Widen(m_layers[l], position);
  return 1;
}

void CLN3File::ClosePLine(std::uint16_t l, std::uint16_t p)
{
  PLine& pl = PL(l, p);
  pl.flags |= lnfile_PLClosed;
  // Closing adds a segment from the last vertex back to the first, so a bulge still pending on the
  // last vertex finally gets its chord.
  if (!pl.vertices.empty())
    ResolveBulge(pl.vertices.back(), pl.vertices.front().nez);
}

void CLN3File::UnclosePLine(std::uint16_t l, std::uint16_t p)
{
  if (!HasPLine(l, p) || !(PL(l, p).flags & lnfile_PLClosed))
    return;
  Lock lock(*this);
  PLine& pl = PL(l, p);
  pl.flags &= ~lnfile_PLClosed;
  // Once open, no segment starts at the last vertex, so the closing arc is discarded and closing
  // again gives a straight segment.
  if (!pl.vertices.empty()) {
    lnfile_PLVertex& last = pl.vertices.back();
    last.radius = lnfile_StraightRadius;
    last.angle = 0.0;
    last.direction = 1;
  }
  RecomputeExtents(l);
  m_modified = 1;
}

void CLN3File::SetPLine(std::uint16_t l, std::uint16_t p, const std::vector<lnfile_PLineVertex>& vertices,
                        std::uint16_t flags, std::uint8_t colorIndex)
{
  // Fewer than two points leave the existing polyline unchanged.
  if (!HasPLine(l, p) || vertices.size() < 2)
    return;
  {
    Lock lock(*this);
    PLine& pl = PL(l, p);
    pl.vertices.clear();
    pl.flags &= ~lnfile_PLClosed;
    // Of the flags passed in, only the colour bit is used. Without it the polyline keeps the
    // colour it had.
    if (flags & lnfile_PLColorSet) {
      pl.flags |= lnfile_PLColorSet;
      pl.colorIndex = colorIndex;
    }
  }
  std::size_t n = vertices.size();
  // A repeated first point at the end means closed. It is dropped and replaced by the closed flag:
  // a square given as 5 points becomes 4 vertices, and vertex 3 carries the segment back to vertex
  // 0.
  const bool closes = nee_equal(vertices.front().nez, vertices.back().nez) != 0;
  if (closes)
    --n;
  for (std::size_t i = 0; i < n; ++i) {
    const lnfile_PLineVertex& v = vertices[i];
    // AddPLineVertex expects a raw signed bulge, so the angle is converted back: pi with direction
    // 1 gives -1. Angle 0 gives 0 or -0, both equal to 0.0, and stays straight.
    const double b = std::tan(double(v.angle) / 4.0);
    AddPLineVertex(l, p, v.nez, v.direction == 1 ? -b : b);
  }
  if (closes)
    ClosePLine(l, p);
  m_modified = 1;
}

void CLN3File::DeletePLine(std::uint16_t l, std::uint16_t p)
{
  if (!HasPLine(l, p))
    return;
  Lock lock(*this);
  // Polylines after p move down by one, so an index above p now names its successor.
  m_layers[l].plines.erase(m_layers[l].plines.begin() + p);
  RecomputeExtents(l);
  m_modified = 1;
}

void CLN3File::DeletePLineVertex(std::uint16_t l, std::uint16_t p, std::uint16_t v)
{
  if (!HasPLine(l, p) || v >= PL(l, p).vertices.size())
    return;
  Lock lock(*this);
  PL(l, p).vertices.erase(PL(l, p).vertices.begin() + v);
  RecomputeExtents(l);
  m_modified = 1;
}

std::uint16_t CLN3File::ReversePLine(std::uint16_t l, std::uint16_t p)
{
  if (!HasPLine(l, p) || PL(l, p).vertices.size() < 2)
    return 0;
  Lock lock(*this);
  // Selection entries name vertices by index, and after the reversal those indexes would mean the
  // mirrored vertices.
  DeselectPLine(l, p);
  std::vector<lnfile_PLVertex>& old = PL(l, p).vertices;
  for (std::uint16_t v = 0; v < old.size(); ++v)
    DeselectVertex(l, p, v);
  const std::size_t n = old.size();
  std::vector<lnfile_PLVertex> reversed(old.rbegin(), old.rend());
  // reversed[j] is old vertex n - 1 - j; the arc from old i to old i + 1 now starts at the vertex
  // that was old i + 1, i.e. reversed[n - 2 - i], and runs the other way.
  for (std::size_t j = 0; j + 1 < n; ++j) {
    // With 4 vertices, reversed[0] is old vertex 3 and takes the arc of old vertex 2, which joined
    // the same two points. Radius and angle are unchanged; only the direction flips, because the
    // curve is now travelled backwards.
    lnfile_PLVertex& to = reversed[j];
    const lnfile_PLVertex& from = old[n - 2 - j];
    if (from.radius != lnfile_StraightRadius && SignedBulge(from) != 0.0) {
      to.radius = from.radius;
      to.angle = from.angle;
      to.direction = from.direction != 1 ? 1 : 0;
    } else {
      to.radius = lnfile_StraightRadius;
      to.angle = 0.0;
      to.direction = 1;
    }
  }
  // The old first vertex ends the polyline. Open, its segment is unused and straight; closed, it
  // takes the closing arc (old last vertex to old first), which now runs the other way.
  lnfile_PLVertex& last = reversed[n - 1];
  const lnfile_PLVertex& closing = old[n - 1];
  if ((PL(l, p).flags & lnfile_PLClosed) && closing.radius != lnfile_StraightRadius && SignedBulge(closing) != 0.0) {
    last.radius = closing.radius;
    last.angle = closing.angle;
    last.direction = closing.direction != 1 ? 1 : 0;
  } else {
    last.radius = lnfile_StraightRadius;
    last.angle = 0.0;
    last.direction = 1;
  }
  // Swapped in last because both steps above still read the old vertices.
  old = std::move(reversed);
  m_modified = 1;
  return Count(m_layers[l].plines.size() - 1);
}

bool CLN3File::AppendCopy(const PLine& source, std::uint16_t target)
{
  // Tested before anything is widened, so a full layer keeps its extents unchanged.
  if (m_layers[target].plines.size() >= lnfile_MaxRecords16)
    return false;
  PLine copy;
  copy.vertices = source.vertices;
  for (lnfile_PLVertex& v : copy.vertices) {
    v.clip = geo_clip();
    Widen(m_layers[target], v.nez);
  }
  // Only the closed bit and an own colour carry over, so a copy of a selected or deleted polyline
  // is neither.
  copy.flags = source.flags & lnfile_PLClosed;
  if (source.flags & lnfile_PLColorSet) {
    copy.flags |= lnfile_PLColorSet;
    copy.colorIndex = source.colorIndex;
  }
  // The source may live in this same vector, which can reallocate here; the copy is complete by
  // now and the source is not read again.
  m_layers[target].plines.push_back(std::move(copy));
  return true;
}

std::uint16_t CLN3File::CopyPLine(std::uint16_t l, std::uint16_t p, std::uint16_t target)
{
  // Accepting lnfile_None lets a failed CreateNewLayer result be passed straight in. Any other
  // target must be a valid slot.
  if (!HasPLine(l, p) || target == lnfile_None)
    return lnfile_None;
  Lock lock(*this);
  if (!AppendCopy(PL(l, p), target))
    return lnfile_None;
  m_modified = 1;
  return Count(m_layers[target].plines.size() - 1);
}

void CLN3File::PurgeDeletedPLines()
{
  Lock lock(*this);
  for (std::uint16_t l = 0; l < m_numberOfLayers; ++l) {
    std::vector<PLine>& plines = m_layers[l].plines;
    const auto end = std::remove_if(plines.begin(), plines.end(),
                                    [](const PLine& p) { return (p.flags & lnfile_PLDeleted) != 0; });
    // Layers with nothing to purge skip the rescan and do not mark the file as modified.
    if (end == plines.end())
      continue;
    plines.erase(end, plines.end());
    RecomputeExtents(l);
    m_modified = 1;
  }
}

double CLN3File::SegmentLength(const lnfile_PLVertex& from, const lnfile_PLVertex& to)
{
  // The angle decides, not the radius: a straight vertex has angle 0 but a radius of 1e30.
  if (from.angle != 0.0)
    return geo_arc_angle_to_length(from.angle, from.radius);
  return geo_horz_dist(from.nez, to.nez);
}

double CLN3File::PLineLength(std::uint16_t l, std::uint16_t p) const
{
  if (!HasPLine(l, p))
    return 0.0;
  const PLine& pl = PL(l, p);
  const std::size_t n = pl.vertices.size();
  // Four vertices make 3 segments when open and 4 when closed, the modulo below leading the last
  // one back to vertex 0. The test on n keeps an empty open polyline from wrapping n - 1 to a huge
  // count.
  const std::size_t segments = (pl.flags & lnfile_PLClosed) ? n : (n ? n - 1 : 0);
  double length = 0.0;
  for (std::size_t i = 0; i < segments; ++i)
    length += SegmentLength(pl.vertices[i], pl.vertices[(i + 1) % n]);
  return length;
}

double CLN3File::PLineVLength(std::uint16_t l, std::uint16_t p, std::uint16_t v) const
{
  if (!HasPLine(l, p) || v >= PL(l, p).vertices.size())
    return 0.0;
  const std::vector<lnfile_PLVertex>& vs = PL(l, p).vertices;
  // For the last vertex this measures back to the first, whether or not the polyline is closed.
  return SegmentLength(vs[v], vs[(v + 1u) % vs.size()]);
}

// --- Labels ---

void CLN3File::MakeLabelStrokes(Label& label)
{
  const CTextLabelSegments strokes(label.text, label.anchor, label.height, label.rotation);
  label.segments.assign(strokes.Segments(), strokes.Segments() + strokes.SegmentCount());
}

// Text past 32 characters is cut, and the strokes are built from the cut text. Labels do not widen
// the layer's extents, which cover polyline vertices only.
std::uint16_t CLN3File::AddLabel(std::uint16_t l, const wchar_t* text, const geo_nee& anchor, double rotation,
                                 double height, std::uint16_t flags, std::uint8_t colorIndex)
{
  if (l >= m_numberOfLayers)
    return lnfile_None;
  Lock lock(*this);
  if (m_layers[l].labels.size() >= lnfile_MaxRecords16)
    return lnfile_None;
  Label label;
  CopyText(label.text, text);
  label.anchor = anchor;
  label.rotation = static_cast<float>(rotation);
  label.height = static_cast<float>(height);
  label.flags = flags;
  label.colorIndex = colorIndex;
  label.inView.Set(255);
  MakeLabelStrokes(label);
  m_layers[l].labels.push_back(std::move(label));
  return Count(m_layers[l].labels.size() - 1);
}
