// The project object's life (construction, Reset, deep copy, destruction with the remembered
// file), its records and the plain accessors.
#include "project/QJ3File.h"

#include "project/LastUsed.h"
#include "project/QJ3FileInternal.h"
#include "tessam/GeoQuadTree.h"
#include "zentha/Allocators.h"
#include "zentha/Conversions.h"
#include "zentha/EpochTime.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <functional>
#include <new>

namespace {

constexpr std::uint16_t kDefaultSymbol[16] = {0, 0, 0, 0, 0, 0, 0, 0x0380, 0x0380, 0x0380, 0, 0, 0, 0, 0, 0};

// Null gives null, so a failed allocation is reported by an exception and cannot be confused with
// it. The copy includes the terminator: "12" takes 3 characters. The block belongs to the caller
// and goes back through HeapFree.
wchar_t* HeapCopy(const wchar_t* text)
{
  if (!text)
    return nullptr;
  const std::size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
  auto* copy = static_cast<wchar_t*>(qelv_lib::tlSharedMemoryHeap::Alloc(bytes));
  if (!copy)
    throw std::bad_alloc();
  std::memcpy(copy, text, bytes);
  return copy;
}

// The segments are copied as raw bytes, so textlabel_Segment must stay trivially copyable. A count
// of 0 gives null even when a pointer is passed.
textlabel_Segment* HeapCopy(const textlabel_Segment* segments, std::size_t count)
{
  if (!segments || count == 0)
    return nullptr;
  auto* copy = static_cast<textlabel_Segment*>(qelv_lib::tlSharedMemoryHeap::Alloc(count * sizeof(textlabel_Segment)));
  if (!copy)
    throw std::bad_alloc();
  std::memcpy(copy, segments, count * sizeof(textlabel_Segment));
  return copy;
}

void HeapFree(void* p)
{
  if (p)
    qelv_lib::tlSharedMemoryHeap::Free(p);
}

} // namespace

namespace qjfile_detail {

// `chars` does not count the terminator, so the field needs room for chars + 1 characters: with 20
// and a text of 25 characters, 20 are copied and the zero goes to field[20]. Null empties the
// field. What lies behind the terminator is not cleared.
void CopyField(wchar_t* field, std::size_t chars, const wchar_t* text)
{
  std::size_t n = 0;
  if (text)
    while (n < chars && text[n])
      ++n;
  std::wmemcpy(field, text ? text : L"", n);
  field[n] = 0;
}

FILETIME FileTimeFromJava(std::uint64_t ms)
{
  // 0 stands for the present moment, so the very start of 1970 cannot be expressed through this
  // function.
  if (ms == 0) {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return now;
  }
  // A FILETIME counts steps of 100 nanoseconds, 10000 to the millisecond: an `ms` of 5 lies 50000
  // steps after kEpochFileTime. The low 32 bits of the sum go to the first member, the rest to the
  // second.
  const std::uint64_t ticks = kEpochFileTime + ms * 10000u;
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

bool JavaFromFileTime(const FILETIME& ft, std::uint64_t& ms)
{
  const std::uint64_t ticks = (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  // An earlier time would make the unsigned difference wrap to a huge number, so it is refused and
  // `ms` stays as it was.
  if (ticks < kEpochFileTime)
    return false;
  ms = (ticks - kEpochFileTime) / 10000u;
  return true;
}

std::uint64_t NowJava()
{
  return _currentjavatime();
}

} // namespace qjfile_detail

using namespace qjfile_detail;

// --- Records ---

qjfile_Point::qjfile_Point(const qjfile_Point& other)
    : description(other.description), format(other.format), colorIndex(other.colorIndex), codes(other.codes),
      nez(other.nez), created(other.created), flags(other.flags), listIndex(other.listIndex), cut(other.cut)
{
  // The name is a block the point owns through a raw pointer, so it needs a copy of its own; with
  // a shared pointer both destructors would free it.
  name = HeapCopy(other.name);
}

qjfile_Point::qjfile_Point(qjfile_Point&& other) noexcept
    : name(other.name), description(other.description), format(other.format), colorIndex(other.colorIndex),
      codes(std::move(other.codes)), nez(other.nez), created(other.created), flags(other.flags),
      listIndex(other.listIndex), cut(other.cut)
{
  // The source gives up the block, as its destructor would otherwise free the name now held here.
  // A member added to the record must be carried through this constructor, the copy constructor
  // and the move assignment.
  other.name = nullptr;
}

qjfile_Point& qjfile_Point::operator=(const qjfile_Point& other)
{
  if (this != &other) {
    // The copy is finished before anything of this point is given up, so a failed allocation
    // leaves the point unchanged.
    qjfile_Point copy(other);
    *this = std::move(copy);
  }
  return *this;
}

qjfile_Point& qjfile_Point::operator=(qjfile_Point&& other) noexcept
{
  // Without this test a point moved to itself would free its own name and end up without one.
  if (this != &other) {
    HeapFree(name);
    name = other.name;
    other.name = nullptr;
    description = other.description;
    format = other.format;
    codes = std::move(other.codes);
    nez = other.nez;
    created = other.created;
    flags = other.flags;
    listIndex = other.listIndex;
    cut = other.cut;
    colorIndex = other.colorIndex;
  }
  return *this;
}

qjfile_Point::~qjfile_Point()
{
  HeapFree(name);
}

bool qjfile_Point::SetName(const wchar_t* text)
{
  // An empty name is stored as null, the same as no name.
  if (!text || !*text) {
    HeapFree(name);
    name = nullptr;
    return true;
  }
  wchar_t* copy = nullptr;
  try {
    // The new copy is made before the old name is freed. That way a failure keeps the old name,
    // and `text` may point into the very name being replaced.
    copy = HeapCopy(text);
  } catch (const std::bad_alloc&) {
    return false;
  }
  HeapFree(name);
  name = copy;
  return true;
}

qjfile_Label::qjfile_Label(const qjfile_Label& other)
    : rotation(other.rotation), height(other.height), anchor(other.anchor), clip(other.clip), inView(other.inView),
      segmentCount(other.segmentCount), flags(other.flags), colorIndex(other.colorIndex)
{
  text = HeapCopy(other.text);
  try {
    // If this allocation fails, the destructor does not run for the half-built label, so the text
    // already copied has to be freed here before the exception goes on.
    segments = HeapCopy(other.segments, other.segmentCount);
  } catch (...) {
    HeapFree(text);
    throw;
  }
}

qjfile_Label::qjfile_Label(qjfile_Label&& other) noexcept
    : rotation(other.rotation), height(other.height), anchor(other.anchor), clip(other.clip), inView(other.inView),
      text(other.text), segments(other.segments), segmentCount(other.segmentCount), flags(other.flags),
      colorIndex(other.colorIndex)
{
  other.text = nullptr;
  other.segments = nullptr;
  other.segmentCount = 0;
}

qjfile_Label& qjfile_Label::operator=(const qjfile_Label& other)
{
  if (this != &other) {
    qjfile_Label copy(other);
    *this = std::move(copy);
  }
  return *this;
}

qjfile_Label& qjfile_Label::operator=(qjfile_Label&& other) noexcept
{
  if (this != &other) {
    // The label's own blocks are freed before their pointers are overwritten, else they would be
    // lost. The self test above matters because Release would empty the source as well.
    Release();
    rotation = other.rotation;
    height = other.height;
    anchor = other.anchor;
    clip = other.clip;
    inView = other.inView;
    text = other.text;
    segments = other.segments;
    segmentCount = other.segmentCount;
    flags = other.flags;
    colorIndex = other.colorIndex;
    other.text = nullptr;
    other.segments = nullptr;
    other.segmentCount = 0;
  }
  return *this;
}

qjfile_Label::~qjfile_Label()
{
  Release();
}

void qjfile_Label::Release()
{
  HeapFree(text);
  HeapFree(segments);
  text = nullptr;
  segments = nullptr;
  segmentCount = 0;
}

qjfile_Layer::qjfile_Layer() : nextPtName(L"1")
{
  std::copy(std::begin(kDefaultSymbol), std::end(kDefaultSymbol), symbol);
}

qjfile_Layer::~qjfile_Layer() = default;

bool CQJ3HolePattern::IsVisible() const
{
  // Without a project there is no layer to ask, so the pattern's own flag decides alone.
  if (!m_project)
    return (m_flags & qjfile_Visible) != 0;
  return m_project->IsVisibleOnLayer(m_flags, m_layer);
}

// --- Lifecycle ---

CQJ3File::CQJ3File()
{
  // The order matters: Reset takes the lock and clears the sorted list, so both must exist before
  // it is called.
  InitializeCriticalSection(&m_lock);
  m_sortedList = std::make_unique<CPointList>(ListName, ListDescription, ListLayerName, ListFlags, ListTime, ListNEZ,
                                              ListSetIndex, ListExtCode, this, ptlist_InsertionOrder);
  std::memcpy(m_signature, "Halvex QJ3", 11);
  Reset();
}

void CQJ3File::SetSignature(const char* signature)
{
  std::memset(m_signature, 0, sizeof m_signature);
  // A signature too long for the field is cut. One byte less than the size is copied, so a zero
  // from the memset remains as the terminator.
  std::strncpy(m_signature, signature, sizeof m_signature - 1);
}

CQJ3File::CQJ3File(const CString& registryKey) : CQJ3File()
{
  // The key has to be set before LoadLastUsed, which looks up the path under it. The delegated
  // constructor has already left an empty project, and it stays empty when no path is remembered.
  m_regKey = registryKey;
  LoadLastUsed();
}

CQJ3File::~CQJ3File()
{
  RememberLastUsed();
  Reset();
  {
    Lock lock(*this);
    // A selection that outlives the project must not keep a pointer to it. Both members can refer
    // to the same object, which then needs only one visit.
    if (m_pointSelection)
      m_pointSelection->m_project = nullptr;
    if (m_labelSelection && m_labelSelection != m_pointSelection)
      m_labelSelection->m_project = nullptr;
    m_pointSelection = m_labelSelection = nullptr;
  }
  m_plineIndex.reset();
  m_sortedList.reset();
  // The block above ends its Lock before this line, since a critical section must not be deleted
  // while it is held.
  DeleteCriticalSection(&m_lock);
}

void CQJ3File::LoadLastUsed()
{
  const CString path = designfile::ReadLastUsed(m_regKey);
  qjfile_Error error = qjfile_NoError;
  // A read that breaks off may leave some records behind, so the project is emptied again. An
  // empty path skips the read.
  if (!path.IsEmpty() && !Read(path.GetString(), &error, nullptr))
    Reset();
}

void CQJ3File::RememberLastUsed()
{
  designfile::WriteLastUsed(m_regKey, m_filePath, designfile::LongPath::Cut);
}

void CQJ3File::Reset()
{
  // The connection setter called near the end takes this lock a second time; that works because a
  // critical section may be entered again by the thread that holds it.
  Lock lock(*this);
  m_plineIndex = std::make_unique<CPolyLineQTree>(this);
  m_lengthsPending.store(false, std::memory_order_release);
  InvalidateRegisteredSelections();
  m_sortedList->RemoveAll(); // first, while the listed points still exist
  m_layers.clear();          // points, labels and their texts, and both layer indexes go with the records
  m_defaultLayer = 0;
  m_selection.clear();
  for (auto& set : m_sets)
    set.clear();
  m_tables.clear();
  // Table 0 holds the point descriptions and exists even in an empty project. For tables that do
  // not exist, TableText answers with an empty text.
  m_tables.resize(1);
  m_quickCodes.clear();
  DeleteSurfaces();
  m_profiles.clear();
  m_headerValue = 0.0;
  m_currentTinId = m_currentAlignmentId = m_currentPlaneId = m_currentSurfaceId = m_currentGridId =
      m_currentGroundId = m_currentPatternId = qjfile_None16;
  m_patterns.clear();
  m_stations.clear();
  m_transformation.Reset();
  m_regions.clear();
  m_restricted.clear();
  std::memset(m_connections, 0, sizeof m_connections);
  // All four records get the same defaults. The calls also empty the site id, which the setter
  // stores for the whole project.
  for (int i = 0; i < 4; ++i)
    SetTarvelloConnectionParams(L"", L"", L"", L"", 21211, 30, i);
  // This must stay last: SetTarvelloConnectionParams above marks the project as modified.
  m_modified = 0;
}

CQJ3File& CQJ3File::operator=(CQJ3File& source)
{
  if (&source == this)
    return *this;
  // Both locks in one order whichever way round two files are copied, so two threads copying
  // them in opposite directions cannot deadlock.
  const bool thisFirst = std::less<const CQJ3File*>()(this, &source);
  Lock first(thisFirst ? *this : source);
  Lock second(thisFirst ? source : *this);
  CQJ3File::Reset(); // a subclass's reset would add its fixed content before the copied one
  // m_regKey is not among the copied members, so this project goes on remembering its last file
  // under its own key.
  m_name = source.m_name;
  m_description = source.m_description;
  m_filePath = source.m_filePath;
  m_headerValue = source.m_headerValue;
  m_tables = source.m_tables;
  m_quickCodes = source.m_quickCodes;
  m_palette = source.m_palette;
  // Each layer is built anew and filled member by member, so a member added to qjfile_Layer must
  // be added here too, or the copy lacks it without any error.
  for (const auto& from : source.m_layers) {
    auto layer = std::make_unique<qjfile_Layer>();
    qjfile_Layer& to = *layer;
    std::wmemcpy(to.name, from->name, 65);
    std::wmemcpy(to.secondText, from->secondText, 65);
    to.lastPtName = from->lastPtName;
    to.nextPtName = from->nextPtName;
    std::wmemcpy(to.ptDescriptor, from->ptDescriptor, 65);
    to.colorIndex = from->colorIndex;
    to.state = from->state;
    std::copy(std::begin(from->symbol), std::end(from->symbol), to.symbol);
    to.originEast = from->originEast;
    to.originNorth = from->originNorth;
    to.points = from->points;
    to.plines = from->plines;
    to.labels = from->labels;
    to.maxEast = from->maxEast;
    to.maxNorth = from->maxNorth;
    to.minEast = from->minEast;
    to.minNorth = from->minNorth;
    to.plineLength = from->plineLength;
    to.plineSlopeLength = from->plineSlopeLength;
    to.drilledDepth = from->drilledDepth;
    to.avoidanceProximity = from->avoidanceProximity;
    if (from->pointIndex) {
      // The index is created for the new layer and then given the source's content; taking over
      // the source's index itself would tie this layer to the source's records.
      to.pointIndex = MakePointIndex(to);
      *to.pointIndex = *from->pointIndex;
    }
    if (from->labelIndex) {
      to.labelIndex = MakeLabelIndex(to);
      *to.labelIndex = *from->labelIndex;
    }
    m_layers.push_back(std::move(layer));
  }
  m_transformation = source.m_transformation;
  m_almanac = source.m_almanac;
  // Pending work stays pending: the copy files and counts its own records, which are the source's.
  *m_plineIndex = *source.m_plineIndex;
  m_lengthsPending.store(source.m_lengthsPending.load(std::memory_order_acquire), std::memory_order_release);
  CopySurfacesFrom(source);
  m_profiles = source.m_profiles;
  m_patterns = source.m_patterns;
  // The copied patterns have to be pointed at this project, because IsVisible asks the project it
  // holds about the layer.
  for (auto& pattern : m_patterns)
    pattern.SetProject(this);
  m_selection = source.m_selection;
  for (int i = 0; i < 3; ++i)
    m_sets[i] = source.m_sets[i];
  m_stations = source.m_stations;
  m_regions = source.m_regions;
  m_restricted = source.m_restricted;
  m_defaultLayer = source.m_defaultLayer;
  // The sorted list is not copied but rebuilt from this project's own points, so the layers must
  // be complete by now.
  RebuildSortedPointList(1);
  m_currentTinId = source.m_currentTinId;
  m_currentAlignmentId = source.m_currentAlignmentId;
  m_currentPlaneId = source.m_currentPlaneId;
  m_currentSurfaceId = source.m_currentSurfaceId;
  m_currentGridId = source.m_currentGridId;
  m_currentGroundId = source.m_currentGroundId;
  m_currentPatternId = source.m_currentPatternId;
  std::memcpy(m_connections, source.m_connections, sizeof m_connections);
  m_comment = source.m_comment;
  m_tarvelloId = source.m_tarvelloId;
  m_ownerId = source.m_ownerId;
  return *this;
}

// --- Object accessors ---

void CQJ3File::SetName(const CString& name)
{
  m_name = name;
  m_modified = 1;
}

void CQJ3File::SetDescription(const CString& description)
{
  m_description = description;
  m_modified = 1;
}

void CQJ3File::SetRegKey(const CString& key)
{
  m_regKey = key;
  m_modified = 1;
}

void CQJ3File::ResetFilePath()
{
  m_filePath.Empty();
  m_modified = 1;
}

void CQJ3File::SetFilePath(const CString& path)
{
  // Unlike ResetFilePath, setting a path does not mark the project as modified.
  m_filePath = path;
}

void CQJ3File::SetTarvelloId(const wchar_t* id)
{
  Lock lock(*this);
  m_tarvelloId = id ? id : L"";
  m_modified = 1;
}

void CQJ3File::SetOwnerId(const wchar_t* id)
{
  Lock lock(*this);
  m_ownerId = id ? id : L"";
  m_modified = 1;
}

void CQJ3File::SetComment(const CString& comment)
{
  Lock lock(*this);
  m_comment = comment;
  m_modified = 1;
}

bool CQJ3File::GetTarvelloConnectionParams(CString& siteId, CString& first, CString& second, CString& server,
                                           std::int32_t& port, std::int32_t& interval, int record)
{
  if (record < 0 || record > 3)
    return false;
  Lock lock(*this);
  const qj3def_TarvelloConnection& c = m_connections[record];
  siteId = m_tarvelloId;
  first = c.firstText;
  second = c.secondText;
  server = c.serverAddress;
  port = c.port;
  interval = c.interval;
  return true;
}

bool CQJ3File::SetTarvelloConnectionParams(const wchar_t* siteId, const wchar_t* first, const wchar_t* second,
                                           const wchar_t* server, std::int32_t port, std::int32_t interval,
                                           int record)
{
  if (record < 0 || record > 3)
    return false;
  Lock lock(*this);
  qj3def_TarvelloConnection& c = m_connections[record];
  // Clearing the whole record first leaves nothing of a longer earlier text behind the new
  // terminators, as CopyField does not clear the rest of a field.
  std::memset(&c, 0, sizeof c);
  CopyField(c.firstText, 20, first);
  CopyField(c.secondText, 256, second);
  CopyField(c.serverAddress, 260, server);
  c.port = port;
  c.interval = interval;
  // The site id belongs to the project and not to the record, so a call for any of the four
  // records replaces it.
  m_tarvelloId = siteId ? siteId : L"";
  m_modified = 1;
  return true;
}

void CQJ3File::CopyTarvelloConnectionParams(CQJ3File* source)
{
  if (!source)
    return;
  Lock lock(*this);
  for (int i = 0; i < 4; ++i) {
    CString site, first, second, server;
    std::int32_t port = 0, interval = 0;
    source->GetTarvelloConnectionParams(site, first, second, server, port, interval, i);
    SetTarvelloConnectionParams(site.GetString(), first.GetString(), second.GetString(), server.GetString(), port,
                                interval, i);
  }
  m_modified = 1;
}

void CQJ3File::SetAlmanac(const gps_Almanac& almanac)
{
  Lock lock(*this);
  m_almanac = almanac;
  m_modified = 1;
}

// --- Layer accessors ---

std::uint16_t CQJ3File::NumberOfVisibleLayers() const
{
  std::uint16_t n = 0;
  for (const auto& layer : m_layers)
    if (layer->state & qjfile_LayerVisible)
      ++n;
  return n;
}

std::uint16_t CQJ3File::NamedLayerIndex(const wchar_t* name) const
{
  Lock lock(*this);
  // The first match wins and case matters. The comparison covers as many characters as CopyField
  // stores, so a name that was cut when it was set is still found by its full text. Null is looked
  // up as the empty name.
  for (std::size_t i = 0; i < m_layers.size(); ++i)
    if (std::wcsncmp(m_layers[i]->name, name ? name : L"", qjfile_LayerTextChars) == 0)
      return static_cast<std::uint16_t>(i);
  return qjfile_None16;
}

const wchar_t* CQJ3File::LayerName(std::uint16_t layer) const
{
  // The pointer leads into the layer record and lasts no longer than the layer. A missing layer
  // gives null here, which ListLayerName tests for, whereas LastPtName, NextPtName and
  // LastPtDescriptor give an empty text.
  return layer < m_layers.size() ? m_layers[layer]->name : nullptr;
}

const wchar_t* CQJ3File::LayerSecondText(std::uint16_t layer) const
{
  return layer < m_layers.size() ? m_layers[layer]->secondText : nullptr;
}

void CQJ3File::SetLayerName(std::uint16_t layer, const CString& name)
{
  Lock lock(*this);
  if (layer >= m_layers.size())
    return;
  CopyField(m_layers[layer]->name, qjfile_LayerTextChars, name.GetString());
  m_modified = 1;
}

std::uint16_t CQJ3File::LayerState(std::uint16_t layer) const
{
  // A missing layer has state 0, so the flag tests below report it as neither visible nor meant
  // for avoidance.
  return layer < m_layers.size() ? m_layers[layer]->state : 0;
}

void CQJ3File::SetLayerState(std::uint16_t layer, std::uint16_t state)
{
  if (layer >= m_layers.size())
    return;
  m_layers[layer]->state = state;
  m_modified = 1;
}

int CQJ3File::LayerIsVisible(std::uint16_t layer) const
{
  return (LayerState(layer) & qjfile_LayerVisible) ? 1 : 0;
}

int CQJ3File::LayerForAvoidance(std::uint16_t layer) const
{
  return (LayerState(layer) & qjfile_LayerAvoidance) ? 1 : 0;
}

int CQJ3File::LayerFor3DAvoidance(std::uint16_t layer) const
{
  return (LayerState(layer) & qjfile_Layer3DAvoidance) ? 1 : 0;
}

void CQJ3File::SetLayerForAvoidance(std::uint16_t layer, int avoidance, int threeD)
{
  Lock lock(*this);
  if (layer >= m_layers.size())
    return;
  std::uint16_t& state = m_layers[layer]->state;
  // The 3D flag is set only together with avoidance: avoidance 1 with threeD 0 clears a 3D flag
  // set earlier, and avoidance 0 clears both even if threeD is 1. The other bits of the state
  // stay.
  if (avoidance) {
    state |= qjfile_LayerAvoidance;
    if (threeD)
      state |= qjfile_Layer3DAvoidance;
    else
      state &= static_cast<std::uint16_t>(~qjfile_Layer3DAvoidance);
  } else {
    state &= static_cast<std::uint16_t>(~(qjfile_LayerAvoidance | qjfile_Layer3DAvoidance));
  }
  m_modified = 1;
}

double CQJ3File::LayerAvoidanceProximity(std::uint16_t layer) const
{
  return layer < m_layers.size() ? m_layers[layer]->avoidanceProximity : 0.0;
}

void CQJ3File::SetLayerAvoidanceProximity(std::uint16_t layer, double distance)
{
  Lock lock(*this);
  if (layer >= m_layers.size())
    return;
  m_layers[layer]->avoidanceProximity = distance;
  m_modified = 1;
}

std::uint8_t CQJ3File::LayerColorIdx(std::uint16_t layer) const
{
  return layer < m_layers.size() ? m_layers[layer]->colorIndex : 0;
}

void CQJ3File::SetLayerColor(std::uint16_t layer, std::uint8_t colorIndex)
{
  Lock lock(*this);
  if (layer >= m_layers.size())
    return;
  m_layers[layer]->colorIndex = colorIndex;
  m_modified = 1;
}

COLORREF CQJ3File::LayerColor(std::uint16_t layer) const
{
  return layer < m_layers.size() ? m_palette[m_layers[layer]->colorIndex] : 0;
}

void CQJ3File::SetSymbol(std::uint16_t layer, const std::uint16_t rows[16])
{
  Lock lock(*this);
  std::copy(rows, rows + 16, m_layers[layer]->symbol);
  m_modified = 1;
}

int CQJ3File::SymbolPixel(std::uint16_t layer, int row, int column) const
{
  // Column 0 is the lowest bit of the row: for a row of 0x0380, column 7 gives 1 and column 6
  // gives 0. Columns 16 to 31 lie beyond the 16 bits and give 0.
  return (m_layers[layer]->symbol[row] >> (column % 32)) & 1;
}

const wchar_t* CQJ3File::LastPtName(std::uint16_t layer) const
{
  return layer < m_layers.size() ? m_layers[layer]->lastPtName.GetString() : L"";
}

const wchar_t* CQJ3File::NextPtName(std::uint16_t layer) const
{
  return layer < m_layers.size() ? m_layers[layer]->nextPtName.GetString() : L"";
}

const wchar_t* CQJ3File::LastPtDescriptor(std::uint16_t layer) const
{
  return layer < m_layers.size() ? m_layers[layer]->ptDescriptor : L"";
}

void CQJ3File::SetNextPtName(std::uint16_t layer, const wchar_t* name)
{
  Lock lock(*this);
  if (layer >= m_layers.size())
    return;
  m_layers[layer]->nextPtName = name ? name : L"";
  m_modified = 1;
}

void CQJ3File::SetPtDescriptor(std::uint16_t layer, const CString& descriptor)
{
  Lock lock(*this);
  if (layer >= m_layers.size())
    return;
  CopyField(m_layers[layer]->ptDescriptor, qjfile_LayerTextChars, descriptor.GetString());
  m_modified = 1;
}

double CQJ3File::TotalDrilledDepth(std::uint16_t layer) const
{
  return layer < m_layers.size() ? m_layers[layer]->drilledDepth : 0.0;
}

double CQJ3File::LayerPLineLength(std::uint16_t layer, bool slope) const
{
  if (layer >= m_layers.size())
    return 0.0;
  // The stored totals may be out of date while work on them is pending, so this call has to come
  // before either is read.
  EnsureLengthTotals();
  return slope ? m_layers[layer]->plineSlopeLength : m_layers[layer]->plineLength;
}

// --- Point, polyline, label and region accessors ---

CString CQJ3File::PointDescription(std::uint16_t layer, std::uint32_t point) const
{
  // A point holds only a position in a text table: table 0 has the descriptions, table 1 the
  // formats, and the tables from 2 on the extended codes, one table per column.
  return TableText(0, Pt(layer, point).description);
}

CString CQJ3File::PointExtendedCodeFormat(std::uint16_t layer, std::uint32_t point) const
{
  return TableText(1, Pt(layer, point).format);
}

CString CQJ3File::PointExtendedCode(std::uint16_t layer, std::uint32_t point, std::uint16_t column) const
{
  const qjfile_Point& p = Pt(layer, point);
  // A point may hold fewer codes than the column asked for, and the answer is then empty. Column 0
  // is read from table 2.
  if (column >= p.codes.size())
    return CString();
  return TableText(static_cast<std::uint16_t>(column + 2), p.codes[column]);
}

CStringArray& CQJ3File::PointExtendedCodes(std::uint16_t layer, std::uint32_t point, CStringArray& out) const
{
  // The array is emptied first, so afterwards an index in it is the column of the code.
  out.RemoveAll();
  const qjfile_Point& p = Pt(layer, point);
  for (std::size_t c = 0; c < p.codes.size(); ++c)
    out.Add(TableText(static_cast<std::uint16_t>(c + 2), p.codes[c]));
  return out;
}

CString CQJ3File::LastPtExtendedCode(std::uint16_t column) const
{
  const std::size_t table = static_cast<std::size_t>(column) + 2;
  if (table >= m_tables.size() || m_tables[table].texts.empty())
    return CString();
  return m_tables[table].last;
}

const CString& CQJ3File::TableText(std::uint16_t table, std::uint16_t position) const
{
  // The result is a reference, so a missing text needs an object that outlives the call; one
  // shared empty string serves. Other results refer into the table and should not be kept across
  // changes to it.
  static const CString empty;
  if (table >= m_tables.size() || position >= m_tables[table].texts.size())
    return empty;
  return m_tables[table].texts[position];
}

bool CQJ3File::PointIsSelected(std::uint16_t layer, std::uint32_t point, qjfile_eSelectionSet set) const
{
  // Each set has its own bit in the point's flags, so a point can be in several sets at once. A
  // value outside the four sets counts as not selected.
  const std::uint32_t flags = Pt(layer, point).flags;
  switch (set) {
  case qjfile_MainSelection:
    return (flags & qjfile_PtSelected) != 0;
  case qjfile_SelectionSet0:
    return (flags & qjfile_PtSet0) != 0;
  case qjfile_SelectionSet1:
    return (flags & qjfile_PtSet1) != 0;
  case qjfile_SelectionSet2:
    return (flags & qjfile_PtSet2) != 0;
  }
  return false;
}

void CQJ3File::PointSetColorIdx(std::uint16_t layer, std::uint32_t point, std::uint8_t colorIndex)
{
  Lock lock(*this); // the plan window reads the flags while it draws
  qjfile_Point& p = Pt(layer, point);
  p.colorIndex = colorIndex;
  // The index takes effect only with this flag; without it PointColor uses the layer's colour,
  // whatever index is stored.
  p.flags |= qjfile_PtColorSet;
}

void CQJ3File::PointClearColor(std::uint16_t layer, std::uint32_t point)
{
  Lock lock(*this);
  // Only the flag is dropped. The old index stays in the record, but PointColor no longer looks at
  // it.
  Pt(layer, point).flags &= ~qjfile_PtColorSet;
}

COLORREF CQJ3File::PointColor(std::uint16_t layer, std::uint32_t point) const
{
  const qjfile_Point& p = Pt(layer, point);
  return (p.flags & qjfile_PtColorSet) ? m_palette[p.colorIndex] : LayerColor(layer);
}

void CQJ3File::SetPLineInView(std::uint16_t layer, std::uint16_t pline, int inView)
{
  PL(layer, pline).inView.Set(inView ? 1 : 0);
}

void CQJ3File::PLineSetColorIdx(std::uint16_t layer, std::uint16_t pline, std::uint8_t colorIndex)
{
  Lock lock(*this);
  PL(layer, pline).colorIndex = colorIndex;
  PL(layer, pline).flags |= qjfile_PLColorSet;
}

void CQJ3File::PLineClearColor(std::uint16_t layer, std::uint16_t pline)
{
  Lock lock(*this);
  PL(layer, pline).flags &= static_cast<std::uint16_t>(~qjfile_PLColorSet);
}

COLORREF CQJ3File::PLineColor(std::uint16_t layer, std::uint16_t pline) const
{
  const qjfile_PLine& p = PL(layer, pline);
  return (p.flags & qjfile_PLColorSet) ? m_palette[p.colorIndex] : LayerColor(layer);
}

void CQJ3File::SetPLineSegInView(std::uint16_t layer, std::uint16_t pline, std::uint16_t vertex, int inView)
{
  PL(layer, pline).vertices[vertex].segInView.Set(inView ? 1 : 0);
}

int CQJ3File::GetPLineVertex(std::uint16_t layer, std::uint16_t pline, std::uint16_t vertex,
                             qjfile_PLVertex& out) const
{
  // The polyline is tested before its vertices are counted, since PL needs an existing one. When 0
  // is returned, `out` is unchanged.
  if (!HasPLine(layer, pline) || vertex >= PL(layer, pline).vertices.size())
    return 0;
  out = PL(layer, pline).vertices[vertex];
  return 1;
}

void CQJ3File::LabelSetColorIdx(std::uint16_t layer, std::uint16_t label, std::uint8_t colorIndex)
{
  Lock lock(*this);
  Lb(layer, label).colorIndex = colorIndex;
  Lb(layer, label).flags |= qjfile_LbColorSet;
}

void CQJ3File::LabelClearColor(std::uint16_t layer, std::uint16_t label)
{
  Lock lock(*this);
  Lb(layer, label).flags &= static_cast<std::uint16_t>(~qjfile_LbColorSet);
}

COLORREF CQJ3File::LabelColor(std::uint16_t layer, std::uint16_t label) const
{
  const qjfile_Label& l = Lb(layer, label);
  return (l.flags & qjfile_LbColorSet) ? m_palette[l.colorIndex] : LayerColor(layer);
}

void CQJ3File::RegionSetColorIdx(std::uint16_t region, std::uint8_t colorIndex)
{
  Lock lock(*this);
  m_regions[region].colorIndex = colorIndex;
  m_regions[region].flags |= qjfile_RegionColorSet;
}

void CQJ3File::RegionClearColor(std::uint16_t region)
{
  Lock lock(*this);
  m_regions[region].flags &= ~qjfile_RegionColorSet;
}

COLORREF CQJ3File::RegionColor(std::uint16_t region) const
{
  const CQJ3Region& r = m_regions[region];
  // The region's own colour comes first, then white for a region without a valid layer, then the
  // layer's colour. The layer test must precede LayerColor, which would answer 0, black, for a
  // missing layer.
  if (r.flags & qjfile_RegionColorSet)
    return m_palette[r.colorIndex];
  if (r.layer == qjfile_None16 || r.layer >= m_layers.size())
    return 0xFFFFFF;
  return LayerColor(r.layer);
}

int CQJ3File::RegionIsVisible(std::uint16_t region) const
{
  return IsVisibleOnLayer(m_regions[region].state, m_regions[region].layer) ? 1 : 0;
}

void CQJ3File::RestrictSurface(int surfaceType)
{
  if (!IsSurfaceRestricted(surfaceType))
    m_restricted.push_back(surfaceType);
}

bool CQJ3File::IsSurfaceRestricted(int surfaceType) const
{
  return std::find(m_restricted.begin(), m_restricted.end(), surfaceType) != m_restricted.end();
}

CGeoQuadTree* CQJ3File::PointIndex(std::uint16_t layer) const
{
  return layer < m_layers.size() ? FiledPointIndex(*m_layers[layer]) : nullptr;
}

CGeoQuadTree* CQJ3File::LabelIndex(std::uint16_t layer) const
{
  // The layer keeps ownership. Null means either a missing layer or one without a label index.
  return layer < m_layers.size() ? m_layers[layer]->labelIndex.get() : nullptr;
}

// --- Sorted-list callbacks ---

CString CQJ3File::ListName(std::uint16_t layer, std::uint32_t point, void* file)
{
  // The sorted list was given this project's pointer when it was constructed and hands it back as
  // `file`, so these static functions can reach the project's records.
  return static_cast<CQJ3File*>(file)->PointName(layer, point);
}

CString CQJ3File::ListDescription(std::uint16_t layer, std::uint32_t point, void* file)
{
  return static_cast<CQJ3File*>(file)->PointDescription(layer, point);
}

CString CQJ3File::ListLayerName(std::uint16_t layer, std::uint32_t, void* file)
{
  const wchar_t* name = static_cast<CQJ3File*>(file)->LayerName(layer);
  return name ? CString(name) : CString();
}

std::uint32_t CQJ3File::ListFlags(std::uint16_t layer, std::uint32_t point, void* file)
{
  return static_cast<CQJ3File*>(file)->PointFlags(layer, point);
}

FILETIME CQJ3File::ListTime(std::uint16_t layer, std::uint32_t point, void* file)
{
  return static_cast<CQJ3File*>(file)->PointCreationTime(layer, point);
}

geo_nee CQJ3File::ListNEZ(std::uint16_t layer, std::uint32_t point, void* file)
{
  return static_cast<CQJ3File*>(file)->PointNEZ(layer, point);
}

void CQJ3File::ListSetIndex(std::uint16_t layer, std::uint32_t point, std::int32_t position, void* file)
{
  // The list reports where it has put a point, and the point stores that position, so its place
  // can be read without a search.
  static_cast<CQJ3File*>(file)->Pt(layer, point).listIndex = position;
}

CString CQJ3File::ListExtCode(std::uint16_t layer, std::uint32_t point, std::uint16_t column, void* file)
{
  return static_cast<CQJ3File*>(file)->PointExtendedCode(layer, point, column);
}
