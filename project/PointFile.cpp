/*
 * Holds survey points in layers, together with the structures that must agree with them: a spatial
 * index per layer, one list of the visible points and the current selection. Points are addressed
 * by layer number and position, so operations that shift either one renumber or rebuild whatever
 * stores them. New points pass through AppendPoint, which stores, files, lists and selects them in
 * that order. Deleting a point only flags it; PurgeDeletedPoints removes it later and remaps the
 * selection. The index is built on first use, and the list reads points through static callbacks
 * that receive the CPointFile as their void pointer.
 */
#include "project/PointFile.h"

#include "platform/base/CodePage.h"
#include "platform/base/Registry.h"
#include "project/LastUsed.h"
#include "project/PointFileLayer.h"
#include "tessam/GeoPoint.h"
#include "zentha/Allocators.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <cwctype>

namespace {

constexpr std::size_t kTextChars = 64;      // names and descriptions of layers
constexpr std::size_t kPointGrowth = 1000;
// Milliseconds from 1601 (the FILETIME epoch) to 1970.
constexpr std::uint64_t kEpochFileTime = 116444736000000000ull;

// Limits text to the given number of characters. Stored names and searched names both go through
// it, so an over-long name still matches its stored form.
CString Cut(const CString& text, int chars)
{
  return text.GetLength() > chars ? text.Left(chars) : text;
}

FILETIME Now()
{
  FILETIME ft{};
  GetSystemTimeAsFileTime(&ft);
  return ft;
}

// Converts milliseconds since 1970 to a FILETIME, which counts 100-nanosecond ticks since 1601,
// hence the factor 10000: 1 ms gives 116444736000010000. Zero means that no time was supplied and
// yields the current time. The 64-bit sum is then split into its low and high halves.
FILETIME FromJavaTime(std::uint64_t ms)
{
  if (ms == 0)
    return Now();
  const std::uint64_t ticks = kEpochFileTime + ms * 10000u;
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// Adds one to a run of decimal digits, keeping at least its width ("009" -> "010", "99" -> "100").
std::wstring IncrementDigits(const std::wstring& digits)
{
  std::wstring out = digits;
  // The carry runs from the last digit to the left: in "199" both nines become 0 and the 1 becomes
  // 2, which ends the loop with "200".
  for (std::size_t i = out.size(); i-- > 0;) {
    if (out[i] != L'9') {
      ++out[i];
      return out;
    }
    out[i] = L'0';
  }
  // Reached when every digit was a 9 and is now 0, so the number grows by one place.
  return L"1" + out;
}

// Accepts the ten ASCII digits only. IncrementDigits relies on this, because it steps the
// character code and compares with '9'.
bool IsDigit(wchar_t c)
{
  return c >= L'0' && c <= L'9';
}

bool IsLetter(wchar_t c)
{
  return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

} // namespace

// --- Point names ---

CString& CPointFile::IncrementPtName(CString& name)
{
  std::wstring text(name.GetString());
  if (text.empty())
    return name;
  // The first run of digits is raised, wherever it stands, and the text around it is kept: "A09-7"
  // becomes "A10-7". This differs from CPointName::operator++, which counts at the end of the
  // name.
  const auto first = std::find_if(text.begin(), text.end(), IsDigit);
  if (first != text.end()) {
    const auto end = std::find_if_not(first, text.end(), IsDigit);
    const std::wstring run(first, end);
    text = std::wstring(text.begin(), first) + IncrementDigits(run) + std::wstring(end, text.end());
  } else {
    // Without digits the last ASCII letter moves on by one character code, so "PTA-" becomes
    // "PTB-". A name with neither digits nor letters stays as it is.
    for (std::size_t i = text.size(); i-- > 0;)
      if (IsLetter(text[i])) {
        ++text[i];
        break;
      }
  }
  name = CString(text.c_str());
  return name;
}

// Counts up the digits at the end of the name, after dropping trailing white space. Leading zeros
// of that number are not kept: "P009 " becomes "P10". A name without a number at its end gets one,
// so "P" becomes "P1"; a blank name becomes empty.
CPointName& CPointName::operator++()
{
  std::wstring text(GetString());
  while (!text.empty() && std::iswspace(static_cast<wint_t>(text.back())))
    text.pop_back();
  if (text.empty()) {
    CString::operator=(CString());
    return *this;
  }
  std::size_t start = text.size();
  while (start > 0 && IsDigit(text[start - 1]))
    --start;
  std::wstring digits = text.substr(start);
  // For a run of zeros only, the search finds nothing and returns the largest size value; the
  // minimum limits the erase to the whole run. "P000" thus continues from "0" and becomes "P1".
  digits.erase(0, std::min(digits.find_first_not_of(L'0'), digits.size()));
  const std::wstring next = IncrementDigits(digits.empty() ? L"0" : digits);
  CString::operator=(CString((text.substr(0, start) + next).c_str()));
  return *this;
}

// --- Points ---

bool ptfile_Point::SetName(const wchar_t* text)
{
  // Null and empty text both mean "no name" and are stored as a null pointer, so readers must test
  // the pointer before using it.
  if (!text || !*text) {
    if (name)
      qelv_lib::tlSharedMemoryHeap::Free(name);
    name = nullptr;
    return true;
  }
  const std::size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
  auto* copy = static_cast<wchar_t*>(qelv_lib::tlSharedMemoryHeap::Alloc(bytes));
  if (!copy)
    return false;
  // The new block is filled before the old one is freed. A failed allocation therefore leaves the
  // old name in place, and the text may even point into the current name.
  std::memcpy(copy, text, bytes);
  if (name)
    qelv_lib::tlSharedMemoryHeap::Free(name);
  name = copy;
  return true;
}

// Each point owns its name block, so a copy needs a block of its own; sharing the pointer would
// free it twice. Failure is thrown because a constructor has no result, and CPointFile::operator=
// catches it while copying layers.
ptfile_Point::ptfile_Point(const ptfile_Point& other)
    : descriptionIndex(other.descriptionIndex), nez(other.nez), clip(other.clip), flags(other.flags),
      created(other.created), listIndex(other.listIndex), cut(other.cut), colorIndex(other.colorIndex)
{
  if (!SetName(other.name))
    throw std::bad_alloc();
}

// Takes over the name block and clears the source, whose destructor would otherwise free it. Being
// noexcept matters: std::vector then moves points when it grows instead of copying every name.
ptfile_Point::ptfile_Point(ptfile_Point&& other) noexcept
    : name(other.name), descriptionIndex(other.descriptionIndex), nez(other.nez), clip(other.clip),
      flags(other.flags), created(other.created), listIndex(other.listIndex), cut(other.cut),
      colorIndex(other.colorIndex)
{
  other.name = nullptr;
}

// The copy is complete before the target is touched, so an exception during the name allocation
// leaves the target unchanged.
ptfile_Point& ptfile_Point::operator=(const ptfile_Point& other)
{
  if (this != &other) {
    ptfile_Point copy(other);
    *this = std::move(copy);
  }
  return *this;
}

ptfile_Point& ptfile_Point::operator=(ptfile_Point&& other) noexcept
{
  // Without this test a self-move would free the name and then keep the dangling pointer.
  if (this != &other) {
    if (name)
      qelv_lib::tlSharedMemoryHeap::Free(name);
    name = other.name;
    other.name = nullptr;
    descriptionIndex = other.descriptionIndex;
    nez = other.nez;
    clip = other.clip;
    flags = other.flags;
    created = other.created;
    listIndex = other.listIndex;
    cut = other.cut;
    colorIndex = other.colorIndex;
  }
  return *this;
}

ptfile_Point::~ptfile_Point()
{
  if (name)
    qelv_lib::tlSharedMemoryHeap::Free(name);
}

// --- Object ---

CPointFile::CPointFile() : m_layers(ptfile_MaxLayers)
{
  // The layer vector has its full size from the start and is not grown here, so layer addresses
  // stay fixed. The spatial indexes depend on this, as they hold a pointer to their layer as
  // caller data.
  InitializeCriticalSection(&m_lock);
  InitialiseLists();
}

// The delegated constructor has set up the lock and the list before the body runs, which
// LoadLastUsed needs because both Read and Reset work on a complete object.
CPointFile::CPointFile(const wchar_t* regKey) : CPointFile()
{
  m_regKey = regKey ? CString(regKey) : CString();
  LoadLastUsed();
}

// Reset still uses the list and the layers, so it runs before the lock is deleted and before the
// members are destroyed.
CPointFile::~CPointFile()
{
  designfile::WriteLastUsed(m_regKey, m_filePath, designfile::LongPath::Forget);
  Reset();
  DeleteCriticalSection(&m_lock);
}

// The list gets this object's address for its callbacks, so it belongs to this instance.
// Assignment therefore refills the target's own list instead of copying the source's.
void CPointFile::InitialiseLists()
{
  m_sortedList = std::make_unique<CPointList>(ListName, ListDescription, ListLayerName, ListFlags, ListTime,
                                              ListNEZ, ListSetIndex, nullptr, this, ptlist_InsertionOrder);
}

void CPointFile::LoadLastUsed()
{
  const CString path = designfile::ReadLastUsed(m_regKey);
  ptfile_Error error = ptfile_NoError;
  // A read that fails may have filled some layers already; Reset drops them so that the object
  // starts empty.
  if (!path.IsEmpty() && !Read(path.GetString(), &error))
    Reset();
}

void CPointFile::Reset()
{
  // The list refers to points by layer and position, so it is emptied before the layers it refers
  // to.
  m_sortedList->RemoveAll();
  // Clears all slots, not just those in use. The failure path of operator= needs this, since it
  // can leave filled slots before the layer count is set.
  for (std::uint16_t i = 0; i < ptfile_MaxLayers; ++i)
    m_layers[i] = Layer();
  m_numberOfLayers = 0;
  m_defaultLayer = 0;
  m_selection = ptfile_Selection{};
  m_modified = 0;
}

// Replaces the layers, selection, name and file path; the registry key stays the target's own.
// Reset leaves the modified mark at 0 and nothing here raises it. If memory runs out, the target
// ends up without layers instead of with some of them.
CPointFile& CPointFile::operator=(const CPointFile& other)
{
  if (this == &other)
    return *this;
  Lock mine(*this);
  Lock theirs(const_cast<CPointFile&>(other));
  Reset();
  m_name = other.m_name;
  m_filePath = other.m_filePath;
  try {
    for (std::uint16_t i = 0; i < other.m_numberOfLayers; ++i) {
      const Layer& from = other.m_layers[i];
      Layer& to = m_layers[i];
      to.name = from.name;
      to.lastPtName = from.lastPtName;
      to.nextPtName = from.nextPtName;
      to.lastDescription = from.lastDescription;
      to.colorIndex = from.colorIndex;
      to.state = from.state;
      std::copy(std::begin(from.symbol), std::end(from.symbol), to.symbol);
      to.points = from.points;
      // The copied list positions belong to the other object's list and would address wrong
      // entries in this one. RebuildSortedPointList assigns new ones at the end.
      for (ptfile_Point& p : to.points)
        p.listIndex = ptlist_NotListed;
      to.descriptions = from.descriptions;
      if (from.index) {
        // The new tree is given the target layer as caller data, so its position callback reads
        // the copied points and not those of the source.
        to.index = std::make_unique<CGeoQuadTree>(64, IndexPosition, &to, nullptr);
        *to.index = *from.index;
      }
    }
    m_numberOfLayers = other.m_numberOfLayers;
    m_defaultLayer = other.m_defaultLayer;
    m_selection = other.m_selection;
  } catch (const std::bad_alloc&) {
    Reset();
    return *this;
  }
  RebuildSortedPointList();
  return *this;
}

// --- Access ---

const CPointFile::Layer* CPointFile::LayerAt(std::uint16_t layer) const
{
  // The limit is the number of layers in use, not the size of the vector: the slots behind it
  // exist but are empty and must not be handed out.
  return layer < m_numberOfLayers ? &m_layers[layer] : nullptr;
}

CPointFile::Layer* CPointFile::LayerAt(std::uint16_t layer)
{
  return layer < m_numberOfLayers ? &m_layers[layer] : nullptr;
}

// Returns null for an unknown layer or position, but does return points flagged as deleted. The
// pointer goes stale when points are appended to the layer or purged from it.
const ptfile_Point* CPointFile::PointAt(std::uint16_t layer, std::uint32_t point) const
{
  const Layer* l = LayerAt(layer);
  return l && point < l->points.size() ? &l->points[point] : nullptr;
}

ptfile_Point* CPointFile::PointAt(std::uint16_t layer, std::uint32_t point)
{
  Layer* l = LayerAt(layer);
  return l && point < l->points.size() ? &l->points[point] : nullptr;
}

// Callback through which a layer's spatial index looks up coordinates; the void pointer is the
// Layer given when the tree was made. It returns 0 for a position outside the layer and 1 when
// `out` was filled.
int CPointFile::IndexPosition(std::uint32_t index, geo_nee& out, void* layer)
{
  const auto* l = static_cast<const Layer*>(layer);
  if (!l || index >= l->points.size())
    return 0;
  out = l->points[index].nez;
  return 1;
}

// Creates an empty tree when there is none and does not file existing points. Callers must run
// FiledIndex first, as AppendPoint does, or the earlier points would be missing from the index.
bool CPointFile::EnsurePointIndex(Layer& layer)
{
  if (layer.index)
    return true;
  try {
    layer.index = std::make_unique<CGeoQuadTree>(64, IndexPosition, &layer, nullptr);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool CPointFile::RebuildPointIndex(Layer& layer)
{
  layer.index.reset(); // filed again on its first use
  return true;
}

// Builds the index on demand, even for const readers, which is why it takes the lock. The result
// is null when memory runs out, and also for a layer without points whose tree has not been made
// yet. Points flagged as deleted are filed as well.
CGeoQuadTree* CPointFile::FiledIndex(const Layer& layer) const
{
  Lock lock(const_cast<CPointFile&>(*this));
  if (!layer.index && !layer.points.empty()) {
    try {
      layer.index = std::make_unique<CGeoQuadTree>(64, IndexPosition, const_cast<Layer*>(&layer), nullptr);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    layer.index->AddPoints(0, static_cast<std::uint32_t>(layer.points.size()));
  }
  return layer.index.get();
}

// --- Sorted-list callbacks ---

CString CPointFile::ListName(std::uint16_t layer, std::uint32_t point, void* file)
{
  return static_cast<CPointFile*>(file)->PointName(layer, point);
}

CString CPointFile::ListDescription(std::uint16_t layer, std::uint32_t point, void* file)
{
  return static_cast<CPointFile*>(file)->PointDescription(layer, point);
}

CString CPointFile::ListLayerName(std::uint16_t layer, std::uint32_t, void* file)
{
  return static_cast<CPointFile*>(file)->LayerName(layer);
}

std::uint32_t CPointFile::ListFlags(std::uint16_t layer, std::uint32_t point, void* file)
{
  return static_cast<CPointFile*>(file)->PointFlags(layer, point);
}

FILETIME CPointFile::ListTime(std::uint16_t layer, std::uint32_t point, void* file)
{
  return static_cast<CPointFile*>(file)->PointCreationTime(layer, point);
}

geo_nee CPointFile::ListNEZ(std::uint16_t layer, std::uint32_t point, void* file)
{
  return static_cast<CPointFile*>(file)->PointNEZ(layer, point);
}

// The list reports a point's position back here. The stored value is what SetPoint and the delete
// methods pass to the list's Remove, so it has to follow every shift in the list.
void CPointFile::ListSetIndex(std::uint16_t layer, std::uint32_t point, std::int32_t position, void* file)
{
  if (ptfile_Point* p = static_cast<CPointFile*>(file)->PointAt(layer, point))
    p->listIndex = position;
}

// --- Layers ---

CString CPointFile::LayerName(std::uint16_t layer) const
{
  const Layer* l = LayerAt(layer);
  return l ? l->name : CString();
}

void CPointFile::SetLayerName(std::uint16_t layer, const CString& name)
{
  // The same limit of 64 characters applies in NamedLayerIndex; changing one without the other
  // would make long names impossible to find.
  if (Layer* l = LayerAt(layer))
    l->name = Cut(name, kTextChars);
}

std::uint16_t CPointFile::LayerState(std::uint16_t layer) const
{
  const Layer* l = LayerAt(layer);
  return l ? l->state : 0;
}

// Stores the bits only. A change of the visible bit reaches the sorted list when
// RebuildSortedPointList runs.
void CPointFile::SetLayerState(std::uint16_t layer, std::uint16_t state)
{
  if (Layer* l = LayerAt(layer))
    l->state = state;
}

std::uint8_t CPointFile::LayerColorIdx(std::uint16_t layer) const
{
  const Layer* l = LayerAt(layer);
  return l ? l->colorIndex : 0;
}

void CPointFile::SetLayerColor(std::uint16_t layer, std::uint8_t colorIndex)
{
  if (Layer* l = LayerAt(layer))
    l->colorIndex = colorIndex;
}

COLORREF CPointFile::LayerColor(std::uint16_t layer) const
{
  const Layer* l = LayerAt(layer);
  return l ? m_palette[l->colorIndex] : 0;
}

void CPointFile::SetNextPtName(std::uint16_t layer, const CString& name)
{
  if (Layer* l = LayerAt(layer))
    l->nextPtName = name;
}

CString CPointFile::LastPtName(std::uint16_t layer) const
{
  const Layer* l = LayerAt(layer);
  return l ? l->lastPtName : CString();
}

CString CPointFile::NextPtName(std::uint16_t layer) const
{
  const Layer* l = LayerAt(layer);
  return l ? l->nextPtName : CString();
}

CString CPointFile::LastPtDescriptor(std::uint16_t layer) const
{
  const Layer* l = LayerAt(layer);
  return l ? l->lastDescription : CString();
}

int CPointFile::SymbolPixel(std::uint16_t layer, int row, int column) const
{
  const Layer* l = LayerAt(layer);
  if (!l || row < 0 || row >= 16 || column < 0)
    return 0;
  // Column 0 is the lowest bit of a row: a row value of 5 sets columns 0 and 2.
  return (l->symbol[row] >> (column % 32)) & 1u;
}

// The array must hold 16 rows, since all of them are copied. An unknown layer or a null symbol
// changes nothing.
void CPointFile::SetSymbol(std::uint16_t layer, const std::uint16_t symbol[16])
{
  Lock lock(*this);
  Layer* l = LayerAt(layer);
  if (!l || !symbol)
    return;
  std::copy(symbol, symbol + 16, l->symbol);
  m_modified = 1;
}

std::uint16_t CPointFile::CreateNewLayer(const CString& name, std::uint8_t colorIndex, const wchar_t* nextPtName,
                                         const wchar_t* lastDescription, std::uint16_t state)
{
  if (m_numberOfLayers >= ptfile_MaxLayers)
    return ptfile_None16;
  Lock lock(*this);
  Layer& l = m_layers[m_numberOfLayers];
  // The slot is reset first, so nothing from an earlier use of it shows through.
  l = Layer();
  l.name = Cut(name, kTextChars);
  l.colorIndex = colorIndex;
  l.state = state;
  // A starting point name also sets the named bit in the state, whatever the caller passed. A null
  // or empty one leaves both alone.
  if (nextPtName && *nextPtName) {
    l.nextPtName = nextPtName;
    l.state |= ptfile_LayerNamed;
  }
  if (lastDescription)
    l.lastDescription = Cut(CString(lastDescription), kTextChars);
  m_modified = 1;
  // The old count is the new layer's number. Raising it last keeps LayerAt from handing out the
  // slot before it is filled.
  return m_numberOfLayers++;
}

// Returns the first layer with this name, so of several equal names the lowest number wins;
// ptfile_None16 means there is none.
std::uint16_t CPointFile::NamedLayerIndex(const CString& name)
{
  Lock lock(*this);
  const CString wanted = Cut(name, kTextChars);
  for (std::uint16_t i = 0; i < m_numberOfLayers; ++i)
    if (m_layers[i].name == wanted)
      return i;
  return ptfile_None16;
}

void CPointFile::DeleteLayer(std::uint16_t layer)
{
  Lock lock(*this);
  if (layer >= m_numberOfLayers)
    return;
  // Layers above the deleted one change their numbers, so selection entries and list entries would
  // point into the wrong layers. The selection is cleared while its numbers still fit, because
  // ClearSelection uses them to reach the points.
  ClearSelection();
  m_sortedList->RemoveAll();
  // Moves the later layers down by one: deleting layer 1 of four puts layer 2 into slot 1 and
  // layer 3 into slot 2. The tree moves along, but its caller data still names the old slot until
  // it is updated.
  for (std::uint16_t i = layer; i + 1 < m_numberOfLayers; ++i) {
    m_layers[i] = std::move(m_layers[i + 1]);
    if (m_layers[i].index)
      m_layers[i].index->UpdateCallerData(&m_layers[i]); // the index follows its layer
  }
  m_layers[--m_numberOfLayers] = Layer();
  if (m_defaultLayer == layer)
    m_defaultLayer = 0;
  RebuildSortedPointList();
  m_modified = 1;
}

// The four extent methods read the bounds from the spatial index, building it if necessary, and
// return GEO_UNSET when there is no index, as for an empty layer. Flagged points stay filed until
// a purge.
double CPointFile::MinEasting(std::uint16_t layer) const
{
  const Layer* l = LayerAt(layer);
  const CGeoQuadTree* index = l ? FiledIndex(*l) : nullptr;
  return index ? index->MinEasting() : GEO_UNSET;
}

double CPointFile::MaxEasting(std::uint16_t layer) const
{
  const Layer* l = LayerAt(layer);
  const CGeoQuadTree* index = l ? FiledIndex(*l) : nullptr;
  return index ? index->MaxEasting() : GEO_UNSET;
}

double CPointFile::MinNorthing(std::uint16_t layer) const
{
  const Layer* l = LayerAt(layer);
  const CGeoQuadTree* index = l ? FiledIndex(*l) : nullptr;
  return index ? index->MinNorthing() : GEO_UNSET;
}

double CPointFile::MaxNorthing(std::uint16_t layer) const
{
  const Layer* l = LayerAt(layer);
  const CGeoQuadTree* index = l ? FiledIndex(*l) : nullptr;
  return index ? index->MaxNorthing() : GEO_UNSET;
}

// With `all` set the result includes deleted points and is the upper limit for point positions.
// Without it the points are counted one by one, and the result must not be used as a loop limit,
// because deleted points keep their positions.
std::uint32_t CPointFile::NumberOfPoints(std::uint16_t layer, int all) const
{
  const Layer* l = LayerAt(layer);
  if (!l)
    return 0;
  if (all)
    return static_cast<std::uint32_t>(l->points.size());
  return static_cast<std::uint32_t>(std::count_if(l->points.begin(), l->points.end(), [](const ptfile_Point& p) {
    return !(p.flags & ptfile_Deleted);
  }));
}

// Includes points that are flagged as deleted but not yet purged.
std::uint32_t CPointFile::TotalNumberOfPoints() const
{
  std::uint64_t total = 0;
  for (std::uint16_t i = 0; i < m_numberOfLayers; ++i)
    total += m_layers[i].points.size();
  return static_cast<std::uint32_t>(total);
}

std::uint32_t CPointFile::NumberOfDescriptions(std::uint16_t layer) const
{
  const Layer* l = LayerAt(layer);
  return l ? static_cast<std::uint32_t>(l->descriptions.size()) : 0;
}

// --- Points ---

CString CPointFile::PointName(std::uint16_t layer, std::uint32_t point) const
{
  const ptfile_Point* p = PointAt(layer, point);
  return p && p->name ? CString(p->name) : CString();
}

CString CPointFile::PointDescription(std::uint16_t layer, std::uint32_t point) const
{
  const ptfile_Point* p = PointAt(layer, point);
  // A point holds only a position in its layer's description table. The value ptfile_None16 stands
  // for no description, and a position past the end of the table also reads as empty.
  if (!p || p->descriptionIndex == ptfile_None16)
    return CString();
  const Layer& l = m_layers[layer];
  return p->descriptionIndex < l.descriptions.size() ? l.descriptions[p->descriptionIndex] : CString();
}

// An unknown point reads as 0, 0, 0, which a caller can't tell from a real point at the origin.
geo_nee CPointFile::PointNEZ(std::uint16_t layer, std::uint32_t point) const
{
  const ptfile_Point* p = PointAt(layer, point);
  return p ? p->nez : geo_nee{0.0, 0.0, 0.0};
}

std::uint32_t CPointFile::PointFlags(std::uint16_t layer, std::uint32_t point) const
{
  const ptfile_Point* p = PointAt(layer, point);
  return p ? p->flags : 0;
}

// The pointer leads into the layer's point vector, so it must not be kept across calls that add or
// purge points.
geo_clip* CPointFile::PointClip(std::uint16_t layer, std::uint32_t point)
{
  ptfile_Point* p = PointAt(layer, point);
  return p ? &p->clip : nullptr;
}

FILETIME CPointFile::PointCreationTime(std::uint16_t layer, std::uint32_t point) const
{
  const ptfile_Point* p = PointAt(layer, point);
  return p ? p->created : FILETIME{};
}

std::int32_t CPointFile::PointListIndex(std::uint16_t layer, std::uint32_t point) const
{
  const ptfile_Point* p = PointAt(layer, point);
  return p ? p->listIndex : 0;
}

std::uint8_t CPointFile::PointColorIdx(std::uint16_t layer, std::uint32_t point) const
{
  const ptfile_Point* p = PointAt(layer, point);
  return p ? p->colorIndex : 0;
}

int CPointFile::PointIsColorSet(std::uint16_t layer, std::uint32_t point) const
{
  const ptfile_Point* p = PointAt(layer, point);
  return p && (p->flags & ptfile_OwnColor) ? 1 : 0;
}

void CPointFile::PointSetColorIdx(std::uint16_t layer, std::uint32_t point, std::uint8_t colorIndex)
{
  if (ptfile_Point* p = PointAt(layer, point)) {
    p->colorIndex = colorIndex;
    p->flags |= ptfile_OwnColor;
  }
}

// Only the flag is cleared. The colour index keeps its value but has no effect, as PointColor then
// uses the layer's colour.
void CPointFile::PointClearColor(std::uint16_t layer, std::uint32_t point)
{
  if (ptfile_Point* p = PointAt(layer, point))
    p->flags &= ~ptfile_OwnColor;
}

COLORREF CPointFile::PointColor(std::uint16_t layer, std::uint32_t point) const
{
  const ptfile_Point* p = PointAt(layer, point);
  if (!p)
    return 0;
  return p->flags & ptfile_OwnColor ? m_palette[p->colorIndex] : m_palette[m_layers[layer].colorIndex];
}

// Compares with the last entry only, so runs of equal descriptions share an entry without a search
// of the table. "Tree", "tree", "Kerb", "Tree" give 0, 0, 1, 2: case is ignored, the first
// spelling stays, and a repeat after another text gets a new entry.
std::uint16_t CPointFile::DescriptionIndexFor(Layer& layer, const CString& description)
{
  const CString text = Cut(description, kTextChars);
  if (layer.descriptions.empty() || layer.descriptions.back().CompareNoCase(text.GetString()) != 0) {
    // Indexes are 16-bit with 0xFFFF for none: a table that full takes no further entry.
    if (layer.descriptions.size() >= ptfile_None16)
      return ptfile_None16;
    layer.descriptions.push_back(text);
  }
  return static_cast<std::uint16_t>(layer.descriptions.size() - 1);
}

// Callers check the layer number and take the lock beforehand. A false result means that the point
// was not kept; AddPoint then restores the layer's descriptions.
bool CPointFile::AppendPoint(std::uint16_t layerIndex, ptfile_Point&& point)
{
  Layer& layer = m_layers[layerIndex];
  try {
    // Grown by half again at least (1000 points at first), so that filling a layer copies each
    // point a bounded number of times instead of once per 1000 points added.
    if (layer.points.size() == layer.points.capacity())
      layer.points.reserve(layer.points.size() + std::max(kPointGrowth, layer.points.size() / 2));
    // Filing must come before the point is stored. A tree built afterwards would already contain
    // the new point, and the AddPoints call below would file it a second time.
    FiledIndex(layer); // the points before this one first
    if (!EnsurePointIndex(layer))
      return false;
    layer.points.push_back(std::move(point));
  } catch (const std::bad_alloc&) {
    return false;
  }
  const auto index = static_cast<std::uint32_t>(layer.points.size() - 1);
  if (!layer.index->AddPoints(index, 1)) {
    // Points and index have to match, so a point that could not be filed is taken out again.
    layer.points.pop_back();
    return false;
  }
  ptfile_Point& added = layer.points.back();
  if ((layer.state & ptfile_LayerVisible) && !(added.flags & ptfile_Deleted))
    m_sortedList->AddPoint(layerIndex, index);
  // A point may arrive already flagged as selected, for which SelectPoint would do nothing. The
  // entry is therefore made here, with layer and position pushed as a pair.
  if (added.flags & ptfile_Selected) {
    m_selection.layers.push_back(layerIndex);
    m_selection.points.push_back(index);
  }
  m_modified = 1;
  return true;
}

int CPointFile::AddNEZ(const geo_nee& nez, std::uint16_t layer, std::uint32_t flags, std::uint8_t colorIndex)
{
  Lock lock(*this);
  if (!LayerAt(layer))
    return 0;
  ptfile_Point p;
  p.nez = nez;
  // The coordinates are given directly as grid values, so the flags for the other two kinds are
  // removed and the grid flag is set, whatever the caller passed.
  p.flags = (flags & ~(ptfile_HVD | ptfile_WGS)) | ptfile_Grid;
  p.colorIndex = colorIndex;
  p.created = Now();
  return AppendPoint(layer, std::move(p)) ? 1 : 0;
}

// Builds the point first and changes the layer's naming state only after AppendPoint has
// succeeded. A time of 0 stands for now.
int CPointFile::AddPoint(const CString& name, const CString& description, CGeoPoint& position, std::uint16_t layer,
                         std::uint32_t flags, std::uint64_t time, std::uint8_t colorIndex)
{
  Lock lock(*this);
  Layer* l = LayerAt(layer);
  if (!l)
    return 0;
  ptfile_Point p;
  if (!p.SetName(name.GetString()))
    return 0;
  p.created = FromJavaTime(time);
  // The position is read only when the flags declare grid coordinates; otherwise the point keeps
  // its initial ones.
  if (flags & ptfile_Grid)
    position.GetGrid(p.nez);
  // A point that has a name or a description says so, or the name would not be stored.
  p.flags = flags | (!name.IsEmpty() || !description.IsEmpty() ? ptfile_HasText : 0);
  p.colorIndex = colorIndex;
  // Remembered because the description is entered before the point is stored. If storing fails,
  // the table shrinks back to this size and the last description returns.
  const std::size_t descriptionsBefore = l->descriptions.size();
  const CString lastDescriptionBefore = l->lastDescription;
  try {
    if (!description.IsEmpty()) {
      p.descriptionIndex = DescriptionIndexFor(*l, description);
      l->lastDescription = Cut(description, kTextChars);
    } else {
      l->lastDescription.Empty();
    }
  } catch (const std::bad_alloc&) {
    return 0;
  }
  if (!AppendPoint(layer, std::move(p))) {
    l->descriptions.resize(descriptionsBefore);
    l->lastDescription = lastDescriptionBefore;
    return 0;
  }
  // The layer's next name follows the last named point: after "P7" it is "P8". Points without a
  // name leave the sequence where it was.
  if (!name.IsEmpty()) {
    l->lastPtName = name;
    l->nextPtName = name;
    IncrementPtName(l->nextPtName);
  }
  return 1;
}

int CPointFile::AddPoint(int name, const CString& description, CGeoPoint& position, std::uint16_t layer,
                         std::uint32_t flags, std::uint64_t time, std::uint8_t colorIndex)
{
  CString text;
  text.Format(L"%d", name);
  return AddPoint(text, description, position, layer, flags, time, colorIndex);
}

// Overwrites a point in place, so its position in the layer stays valid. Its creation time is
// kept. An empty name or description clears the old one, while the coordinates change only if the
// flags include grid.
int CPointFile::SetPoint(std::uint16_t layer, std::uint32_t point, const CString& name, const CString& description,
                         CGeoPoint& position, std::uint32_t flags, std::uint8_t colorIndex)
{
  Lock lock(*this);
  ptfile_Point* p = PointAt(layer, point);
  if (!p)
    return 0;
  Layer& l = m_layers[layer];
  if (!p->SetName(name.GetString()))
    return 0;
  if (!description.IsEmpty()) {
    // A text equal to the present one apart from case keeps its entry. Otherwise a new entry is
    // appended and the old one stays, since other points may still refer to it.
    const bool same = p->descriptionIndex < l.descriptions.size() &&
                      l.descriptions[p->descriptionIndex].CompareNoCase(Cut(description, kTextChars).GetString()) == 0;
    if (!same) {
      try {
        if (l.descriptions.size() < ptfile_None16) {
          l.descriptions.push_back(Cut(description, kTextChars));
          p->descriptionIndex = static_cast<std::uint16_t>(l.descriptions.size() - 1);
        } else {
          p->descriptionIndex = ptfile_None16;
        }
      } catch (const std::bad_alloc&) {
        return 0;
      }
    }
  } else {
    p->descriptionIndex = ptfile_None16;
  }
  l.lastDescription = Cut(description, kTextChars);
  bool moved = false;
  if (flags & ptfile_Grid) {
    geo_nee nez;
    position.GetGrid(nez);
    // Compares the bytes, not the numbers, so any change of representation counts as a move. At
    // worst that costs one more rebuild of the index.
    moved = std::memcmp(&nez, &p->nez, sizeof nez) != 0;
    p->nez = nez;
  }
  // Selection is taken from the point, not from the caller's flags: a bit changed here would no
  // longer agree with the entries in m_selection.
  const std::uint32_t selected = p->flags & ptfile_Selected;
  p->flags = ((flags & ~(ptfile_HasText | ptfile_Selected)) | selected) |
             (!name.IsEmpty() || !description.IsEmpty() ? ptfile_HasText : 0);
  p->colorIndex = colorIndex;
  // Taken out and entered again, because the values the list shows have changed and the new flags
  // may hide the point.
  if (p->listIndex != ptlist_NotListed)
    m_sortedList->Remove(p->listIndex);
  p = PointAt(layer, point);
  if ((l.state & ptfile_LayerVisible) && !(p->flags & ptfile_Deleted))
    m_sortedList->AddPoint(layer, point);
  // The layer's index places a point by where it was added: a moved point is placed again.
  if (moved)
    RebuildPointIndex(l);
  m_modified = 1;
  return 1;
}

int CPointFile::SetPoint(std::uint16_t layer, std::uint32_t point, int name, const CString& description,
                         CGeoPoint& position, std::uint32_t flags, std::uint8_t colorIndex)
{
  CString text;
  text.Format(L"%d", name);
  return SetPoint(layer, point, text, description, position, flags, colorIndex);
}

// Gives the point the layer's next name and then advances that name: with "P8" waiting, the point
// becomes "P8" and the layer goes on to "P9".
bool CPointFile::AssignNextPtName(std::uint16_t layer, ptfile_Point& point)
{
  Layer* l = LayerAt(layer);
  if (!l)
    return false;
  point.SetName(l->nextPtName.GetString());
  IncrementPtName(l->nextPtName);
  return true;
}

// The result is a position in the layer, or ptfile_None32 if the layer is unknown or has no index.
// Points flagged as deleted remain in the index until a purge.
std::uint32_t CPointFile::FindClosestPoint(std::uint16_t layer, const geo_nee& position, double distance,
                                           int (*filter)(std::uint32_t, void*), void* filterData, int option)
{
  Lock lock(*this);
  Layer* l = LayerAt(layer);
  CGeoQuadTree* index = l ? FiledIndex(*l) : nullptr;
  if (!index)
    return ptfile_None32;
  return index->FindClosest(position, distance, filter, filterData, option);
}

// Only flags the point, so the positions of the others stay valid for the selection, the list and
// the index. It leaves the selection and the list at once, while its storage is released by
// PurgeDeletedPoints.
void CPointFile::DeletePoint(std::uint16_t layer, std::uint32_t point)
{
  Lock lock(*this);
  ptfile_Point* p = PointAt(layer, point);
  if (!p)
    return;
  p->flags |= ptfile_Deleted;
  if (p->flags & ptfile_Selected)
    DeselectPoint(layer, point);
  if (p->listIndex != ptlist_NotListed)
    m_sortedList->Remove(p->listIndex);
}

void CPointFile::DeleteSelectedPoints()
{
  Lock lock(*this);
  // Flags the points directly instead of calling DeletePoint, which would erase selection entries
  // while this loop walks over them. The selection is dropped as a whole afterwards.
  for (std::size_t i = 0; i < m_selection.points.size(); ++i) {
    ptfile_Point* p = PointAt(m_selection.layers[i], m_selection.points[i]);
    if (!p)
      continue;
    p->flags = (p->flags & ~ptfile_Selected) | ptfile_Deleted;
    if (p->listIndex != ptlist_NotListed)
      m_sortedList->Remove(p->listIndex);
  }
  m_selection = ptfile_Selection{};
  m_modified = 1;
}

void CPointFile::PurgeDeletedPoints()
{
  Lock lock(*this);
  bool any = false;
  for (std::uint16_t i = 0; i < m_numberOfLayers && !any; ++i)
    any = std::any_of(m_layers[i].points.begin(), m_layers[i].points.end(),
                      [](const ptfile_Point& p) { return (p.flags & ptfile_Deleted) != 0; });
  // The positions held by the list are about to change, so it is emptied before any point moves
  // and filled again at the end.
  if (any)
    m_sortedList->RemoveAll();
  for (std::uint16_t i = 0; any && i < m_numberOfLayers; ++i) {
    Layer& l = m_layers[i];
    // New positions of the points that stay, so the selection can follow them.
    std::vector<std::uint32_t> moved(l.points.size(), ptfile_None32);
    std::uint32_t kept = 0;
    // Closes the gaps in one pass and keeps the order. With points 1 and 3 of five deleted,
    // `moved` becomes 0, none, 1, none, 2, and three points are kept.
    for (std::uint32_t k = 0; k < l.points.size(); ++k) {
      if (l.points[k].flags & ptfile_Deleted)
        continue;
      moved[k] = kept;
      if (kept != k)
        l.points[kept] = std::move(l.points[k]);
      ++kept;
    }
    // A layer without deleted points keeps its index and its selection entries.
    if (kept == l.points.size())
      continue;
    l.points.resize(kept);
    // The index knows points by position, so it is useless once they have moved.
    RebuildPointIndex(l);
    // Runs backwards so that erasing an entry does not shift those still to be visited. In the
    // example above, a selected point 4 becomes 2 and an entry for point 3 is removed.
    for (std::size_t s = m_selection.points.size(); s-- > 0;) {
      if (m_selection.layers[s] != i)
        continue;
      const std::uint32_t old = m_selection.points[s];
      if (old < moved.size() && moved[old] != ptfile_None32) {
        m_selection.points[s] = moved[old];
      } else {
        m_selection.layers.erase(m_selection.layers.begin() + static_cast<std::ptrdiff_t>(s));
        m_selection.points.erase(m_selection.points.begin() + static_cast<std::ptrdiff_t>(s));
      }
    }
    m_modified = 1;
  }
  // Any removal above has set the mark, so a list emptied here is always filled again.
  if (m_modified)
    RebuildSortedPointList();
}

void CPointFile::RebuildSortedPointList()
{
  m_sortedList->RemoveAll();
  // Room for every point of the visible layers at once, rather than grown while they are listed.
  std::size_t visible = 0;
  // Deleted points are counted too, so this is an upper limit for the reservation, not the final
  // length.
  for (std::uint16_t i = 0; i < m_numberOfLayers; ++i)
    if (m_layers[i].state & ptfile_LayerVisible)
      visible += m_layers[i].points.size();
  m_sortedList->Reserve(visible);
  // Every point gets a new list index, listed or not, so positions left from an earlier list or
  // from a copied object don't survive.
  for (std::uint16_t i = 0; i < m_numberOfLayers; ++i) {
    Layer& l = m_layers[i];
    const bool shown = (l.state & ptfile_LayerVisible) != 0;
    // A listed point takes its place in the list; every other one is marked unlisted.
    for (std::uint32_t k = 0; k < l.points.size(); ++k) {
      ptfile_Point& p = l.points[k];
      p.listIndex =
          shown && !(p.flags & ptfile_Deleted) ? m_sortedList->AddPointUntold(i, k) : ptlist_NotListed;
    }
  }
}

// --- Selection ---

void CPointFile::SelectPoint(std::uint16_t layer, std::uint32_t point)
{
  ptfile_Point* p = PointAt(layer, point);
  // Skipping points that are already selected keeps each one in the selection once. DeselectPoint
  // depends on that, as it stops at the first match.
  if (!p || (p->flags & ptfile_Selected))
    return;
  p->flags |= ptfile_Selected;
  m_selection.layers.push_back(layer);
  m_selection.points.push_back(point);
}

void CPointFile::DeselectPoint(std::uint16_t layer, std::uint32_t point)
{
  ptfile_Point* p = PointAt(layer, point);
  if (!p)
    return;
  p->flags &= ~ptfile_Selected;
  for (std::size_t i = 0; i < m_selection.points.size(); ++i)
    if (m_selection.layers[i] == layer && m_selection.points[i] == point) {
      // The two vectors run in parallel, entry for entry, so both lose the same place.
      m_selection.layers.erase(m_selection.layers.begin() + static_cast<std::ptrdiff_t>(i));
      m_selection.points.erase(m_selection.points.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
}

void CPointFile::ClearSelection()
{
  // Clears the flags through the stored positions, so it must run before layers or points are
  // renumbered. Entries that no longer lead to a point are passed over.
  for (std::size_t i = 0; i < m_selection.points.size(); ++i)
    if (ptfile_Point* p = PointAt(m_selection.layers[i], m_selection.points[i]))
      p->flags &= ~ptfile_Selected;
  m_selection = ptfile_Selection{};
}
