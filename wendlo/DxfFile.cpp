/*
 * Turns the code and value groups of a DXF drawing into layers and entities with coordinates in
 * metres. A caller either pulls entities itself, with the short Open, StartLoad, LoadNextEntity
 * and then GetEntity, or uses the long Open and StartLoading, where a thread runs Load to collect
 * points and faces and reports through callbacks. Both ways move the same group reader and share
 * the one pending group 0 name, so an object serves one of them at a time. The end of the file
 * travels as FGETS_EXCEPTION, thrown by ReadGroup.
 */
#include "wendlo/DxfFile.h"

#include "orbisk/ieObjects/IEAutoCADUtils.h"
#include "pemrin/QuantityUnits.h"
#include "platform/base/CodePage.h"
#include "platform/base/Sync.h"
#include "platform/base/Thread.h"
#include "platform/farthen/DxfGroupReader.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <cstdlib>
#include <cwchar>
#include <new>

namespace {

// The entity map: entity names (upper case only) and their types.
const struct {
  const char* name;
  int type;
} kEntities[] = {
    {"LINE", DXF_ENTITY_LINE},         {"POINT", DXF_ENTITY_POINT},   {"TEXT", DXF_ENTITY_TEXT},
    {"SEQEND", DXF_ENTITY_SEQEND},     {"POLYLINE", DXF_ENTITY_POLYLINE}, {"VERTEX", DXF_ENTITY_VERTEX},
    {"3DFACE", DXF_ENTITY_3DFACE},     {"ENDSEC", DXF_ENTITY_ENDSEC},
};

// The comparison is exact, so "line" gives DXF_ENTITY_NONE, which SeekEntity takes as an entity to
// skip.
int EntityTypeOf(std::string_view name)
{
  for (const auto& e : kEntities)
    if (name == e.name)
      return e.type;
  return DXF_ENTITY_NONE;
}

bool EqualNoCase(std::string_view a, const wchar_t* b)
{
  // The cast to unsigned char keeps bytes above 127 from reaching towupper as negative values.
  std::size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::towupper(static_cast<unsigned char>(a[i])) != std::towupper(b[i]))
      return false;
  // Both strings must end together; otherwise a mere prefix would count as equal.
  return i == a.size() && !b[i];
}

// A number value of a group: the binary value, or the text read as the C library reads it.
double Real(const farthen::DxfGroup& g)
{
  if (g.kind == farthen::DxfValueKind::Real)
    return g.real;
  if (g.kind == farthen::DxfValueKind::Integer)
    return static_cast<double>(g.integer);
  double d = 0.0;
  // Text that does not parse as a number counts as 0.0 and does not stop the reading.
  return farthen::DxfParseReal(g.text, d) ? d : 0.0;
}

// Real values lose their fraction, so 7.9 gives 7; those not finite or from 2e9 up in magnitude
// give 0, as does unreadable text.
int Integer(const farthen::DxfGroup& g)
{
  long long i = 0;
  if (g.kind == farthen::DxfValueKind::Integer)
    i = g.integer;
  else if (g.kind == farthen::DxfValueKind::Real)
    i = std::isfinite(g.real) && std::fabs(g.real) < 2e9 ? static_cast<long long>(g.real) : 0;
  else if (!farthen::DxfParseInteger(g.text, i))
    return 0;
  // The lower bound is -2147483647 and not the smallest int, so that std::abs on the result, as
  // the colour code uses it, cannot overflow.
  return i > 2147483647LL ? 2147483647 : i < -2147483647LL ? -2147483647 : static_cast<int>(i);
}

CString TextOf(const farthen::DxfGroup& g)
{
  return platform::FromUtf8(farthen::DxfTrim(g.text));
}

const CIEAutoCADUtils& Palette()
{
  static const CIEAutoCADUtils utils;
  return utils;
}

} // namespace

// The groups of one entity, as the readers need them.
struct CDxfFile::Entity {
  CString layer;
  bool hasColour = false;
  int colour = 0;
  // The first index is the corner (last digit of the code), the second the axis. Codes missing in
  // the file leave 0.
  double value[4][3] = {}; // codes 10-13, 20-23, 30-33
  double height = 0.0;     // 40
  double rotation = 0.0;   // 50, degrees
  int flags = 0;           // 70
  CString text;            // 1
};

CDxfFile::CDxfFile() = default;

CDxfFile::~CDxfFile()
{
  // Waits for a running background reading (without raising its stop flag), then frees.
  if (m_thread) {
    WaitForSingleObject(m_thread, INFINITE);
    CloseHandle(m_thread);
    m_thread = nullptr;
  }
  CloseFile();
  FreeArrays();
  m_layers.clear();
}

int CDxfFile::Open(const wchar_t* path, CQuantityUnits* units, dxffile_Error* error, CountCallback count,
                   ErrorCallback onError, EndCallback onEnd, void* user)
{
  // Joins a thread still loading before the callbacks and units it uses are replaced.
  Close();
  m_countCallback = count;
  m_errorCallback = onError;
  m_endCallback = onEnd;
  m_user = user;
  m_units = units;
  m_path = path ? path : L"";
  if (!Reopen()) {
    if (error)
      *error = dxffile_OpenFailed;
    return 0;
  }
  return 1;
}

int CDxfFile::Open(const wchar_t* path, CQuantityUnits* units, dxffile_Error* error)
{
  Close();
  m_units = units;
  m_path = path ? path : L"";
  if (!Reopen()) {
    if (error)
      *error = dxffile_OpenFailed;
    return 0;
  }
  m_layers.clear();
  try {
    ReadLayerTable();
  } catch (const FGETS_EXCEPTION&) {
    // Layers completed before the end of the file stay in m_layers; the entry being read is lost.
    Reopen(); // a drawing that ends inside its tables is read again from its start
  }
  return 1;
}

// Serves as the rewind too: a new reader starts at the first group of m_path. The pending name
// belongs to the old position and is dropped. After a failure m_file is null, so ReadGroup throws
// and SeekTo returns 0.
bool CDxfFile::Reopen()
{
  m_file = std::make_unique<farthen::DxfGroupReader>();
  m_hasPending = false;
  if (!m_file->Open(m_path.GetString())) {
    m_file.reset();
    return false;
  }
  return true;
}

void CDxfFile::CloseFile()
{
  m_file.reset();
  m_hasPending = false;
}

void CDxfFile::FreeArrays()
{
  // Swapping with an empty vector gives the memory back, which clear() would not. Pointers from
  // Points() and Triangles() end here.
  std::vector<geo_nee>().swap(m_points);
  std::vector<geo_nee>().swap(m_triangles);
  m_nPoints = 0;
  m_nTriangles = 0;
}

void CDxfFile::Close()
{
  // The loading thread writes the arrays: it is stopped and joined before they are freed.
  if (m_thread) {
    // Load tests the flag between entities only, so the wait lasts until the current step is done.
    // Callbacks run on that thread and must not call Close, which would wait for itself.
    m_stop.store(true);
    WaitForSingleObject(m_thread, INFINITE);
    CloseHandle(m_thread);
    m_thread = nullptr;
  }
  CloseFile();
  FreeArrays();
}

void CDxfFile::ReadGroup(farthen::DxfGroup& group)
{
  if (!m_file || m_file->Next(group) != farthen::DxfNext::Group)
    throw FGETS_EXCEPTION();
}

int CDxfFile::SeekTo(const wchar_t* section)
{
  if (!m_file)
    return 0;
  farthen::DxfGroup g;
  bool afterSection = false;
  if (m_hasPending) {
    // ReadEntityGroups may already have taken the "0 SECTION" from the reader, so the next group
    // can be the section's name.
    afterSection = m_pending == "SECTION";
    m_hasPending = false;
  }
  while (m_file->Next(g) == farthen::DxfNext::Group) {
    if (afterSection && g.code == 2 && EqualNoCase(farthen::DxfTrim(g.text), section))
      return 1;
    // The name must follow "0 SECTION" directly; any other group in between resets the flag.
    afterSection = g.code == 0 && farthen::DxfTrim(g.text) == "SECTION";
  }
  Reopen();
  return 0;
}

void CDxfFile::ReadLayerTable()
{
  if (!SeekTo(L"TABLES"))
    return;
  farthen::DxfGroup g;
  // To the layer table: a "2 LAYER" among the groups of a "0 TABLE".
  bool inTable = false;
  // A group 0 sets or clears inTable, so a "2 LAYER" inside an entry of another table is not
  // mistaken for the layer table. Reaching ENDSEC first leaves the drawing without layers.
  for (;;) {
    ReadGroup(g);
    const std::string_view value = farthen::DxfTrim(g.text);
    if (g.code == 0 && value == "ENDSEC")
      return;
    if (inTable && g.code == 2 && value == "LAYER")
      break;
    if (g.code == 0)
      inTable = value == "TABLE";
  }
  // Skips the table's own groups up to its first entry or its end.
  do
    ReadGroup(g);
  while (g.code != 0);
  // Each "0 LAYER" entry up to "0 ENDTAB".
  while (farthen::DxfTrim(g.text) == "LAYER") {
    dxf_layer layer;
    // Colour 7 stands when the entry has no group 62.
    int number = 7;
    for (;;) {
      ReadGroup(g);
      if (g.code == 0)
        break;
      if (g.code == 2)
        layer.name = TextOf(g);
      else if (g.code == 62)
        number = Integer(g);
    }
    // A negative number marks a layer that is off; its colour is the absolute value.
    layer.on = number > 0 ? 1 : 0;
    // For example, -3 gives a layer that is off with colour 3; 0 also counts as off and takes
    // colour 7.
    const int index = std::abs(number);
    layer.colour = Palette().Convert256ToRGB(index >= 1 && index <= 255 ? index : 7);
    m_layers.push_back(layer);
  }
}

int CDxfFile::StartLoad(dxffile_Error* /*error*/, int /*flag*/)
{
  SeekTo(L"ENTITIES");
  return 1;
}

// The pending name is tried first, because its group 0 has already left the reader and the entity
// would be missed. If it is not in the map, the loop passes over its groups, as their codes are
// not 0.
int CDxfFile::SeekEntity()
{
  farthen::DxfGroup g;
  if (m_hasPending) {
    m_hasPending = false;
    const int type = EntityTypeOf(m_pending);
    if (type != DXF_ENTITY_NONE)
      return type;
  }
  for (;;) {
    ReadGroup(g);
    if (g.code != 0)
      continue;
    const int type = EntityTypeOf(farthen::DxfTrim(g.text));
    if (type != DXF_ENTITY_NONE)
      return type;
  }
}

void CDxfFile::ReadEntityGroups(Entity& entity)
{
  farthen::DxfGroup g;
  for (;;) {
    ReadGroup(g);
    if (g.code == 0) {
      // A group cannot be put back, so the name of the next entity is kept for SeekEntity or
      // SeekTo.
      m_pending = std::string(farthen::DxfTrim(g.text));
      m_hasPending = true;
      return;
    }
    // Codes 10 to 33 with a last digit of 0 to 3 are coordinates: 21 goes to value[1][1], the Y of
    // the second corner, while 14 is ignored. A repeated code overwrites the earlier value.
    const int code = g.code;
    if (code == 8)
      entity.layer = TextOf(g);
    else if (code == 62) {
      entity.hasColour = true;
      entity.colour = Integer(g);
    } else if (code >= 10 && code <= 33 && code % 10 <= 3)
      entity.value[code % 10][code / 10 - 1] = Real(g);
    else if (code == 40)
      entity.height = Real(g);
    else if (code == 50)
      entity.rotation = Real(g);
    else if (code == 70)
      entity.flags = Integer(g);
    else if (code == 1)
      entity.text = TextOf(g);
  }
}

// Without a units object the drawing's numbers are taken as metres. Plan distances and heights are
// converted by separate calls.
double CDxfFile::East(double x) const
{
  return m_units ? m_units->HDistanceToMetres(x) : x;
}

double CDxfFile::North(double y) const
{
  return m_units ? m_units->HDistanceToMetres(y) : y;
}

double CDxfFile::Elevation(double z) const
{
  return m_units ? m_units->VDistanceToMetres(z) : z;
}

DWORD CDxfFile::ColourOf(int number, const CString& layer) const
{
  // By layer (256), by block (0) and no colour number take the layer's colour; negative numbers
  // count by their absolute value.
  const int index = std::abs(number);
  if (index >= 1 && index <= 255)
    return Palette().Convert256ToRGB(index);
  // A layer name missing from the table falls back to colour 7.
  const int found = LayerIndexByName(layer.GetString());
  return found >= 0 ? m_layers[static_cast<std::size_t>(found)].colour : Palette().Convert256ToRGB(7);
}

int CDxfFile::LoadNextEntity()
{
  const int type = SeekEntity();
  m_entityType = type;
  m_record = {};
  if (type == DXF_ENTITY_ENDSEC)
    return 0;
  Entity e;
  // The groups of a SEQEND are left in the reader, where the next SeekEntity skips them; its layer
  // name is therefore empty.
  if (type != DXF_ENTITY_SEQEND)
    ReadEntityGroups(e);
  // geo_nee takes northing first, so Y (index 1) comes before X (index 0).
  const auto nee = [this, &e](int corner) {
    return geo_nee{North(e.value[corner][1]), East(e.value[corner][0]), Elevation(e.value[corner][2])};
  };
  switch (type) {
  case DXF_ENTITY_LINE:
    m_record.line.start = nee(0);
    m_record.line.end = nee(1);
    break;
  case DXF_ENTITY_POINT:
    m_record.point.point = nee(0);
    break;
  case DXF_ENTITY_VERTEX:
    m_record.vertex.point = nee(0);
    break;
  case DXF_ENTITY_3DFACE:
    // The record has three corners; the fourth, from codes 13, 23 and 33, is not copied.
    for (int i = 0; i < 3; ++i)
      m_record.face.corner[i] = nee(i);
    break;
  case DXF_ENTITY_TEXT: {
    m_record.text.point = nee(0);
    m_record.text.height = static_cast<float>(Elevation(e.height));
    m_record.text.rotation = static_cast<float>(e.rotation * M_PI / 180.0);
    // At most 64 characters are copied, which leaves the last of the 65 places for the terminator.
    const int length = std::min(e.text.GetLength(), kTextChars);
    std::wmemcpy(m_record.text.text, e.text.GetString(), static_cast<std::size_t>(length));
    m_record.text.text[length] = 0;
    break;
  }
  case DXF_ENTITY_POLYLINE:
    // Kept past the VERTEX entities, whose own flags stay in e, until the SEQEND needs them.
    m_polylineFlags = e.flags;
    break;
  case DXF_ENTITY_SEQEND:
    // Bit 1 marks a closed polyline: flags 9 give SEQEND_CLOSED, flags 8 a plain SEQEND.
    if (m_polylineFlags & 1)
      m_entityType = DXF_ENTITY_SEQEND_CLOSED;
    break;
  default:
    break;
  }
  m_entityLayer = e.layer;
  m_entityColour = ColourOf(e.hasColour ? e.colour : 256, e.layer);
  return 1;
}

int CDxfFile::GetEntity(int type, void* record, CString* layer, DWORD* colour) const
{
  // After a closed polyline the type to ask for is DXF_ENTITY_SEQEND_CLOSED; DXF_ENTITY_SEQEND
  // gives 0.
  if (type != m_entityType)
    return 0;
  if (record) {
    switch (type) {
    case DXF_ENTITY_LINE:
      *static_cast<dxf_line*>(record) = m_record.line;
      break;
    case DXF_ENTITY_POINT:
      *static_cast<dxf_point*>(record) = m_record.point;
      break;
    case DXF_ENTITY_VERTEX:
      *static_cast<dxf_vertex*>(record) = m_record.vertex;
      break;
    case DXF_ENTITY_3DFACE:
      *static_cast<dxf_3dface*>(record) = m_record.face;
      break;
    case DXF_ENTITY_TEXT:
      *static_cast<dxf_text*>(record) = m_record.text;
      break;
    // Types such as POLYLINE have no record: the buffer stays untouched, yet layer and colour are
    // still delivered.
    default:
      break;
    }
  }
  if (layer)
    *layer = m_entityLayer;
  if (colour)
    *colour = m_entityColour;
  return 1;
}

int CDxfFile::GetNthLayer(int n, CString* name, int* on, DWORD* colour) const
{
  if (n < 0 || n >= NumberOfLayers())
    return 0;
  const dxf_layer& layer = m_layers[static_cast<std::size_t>(n)];
  if (name)
    *name = layer.name;
  if (on)
    *on = layer.on;
  if (colour)
    *colour = layer.colour;
  return 1;
}

int CDxfFile::LayerIndexByName(const wchar_t* name) const
{
  if (!name)
    return -1;
  // With duplicate names the first layer in file order wins.
  for (std::size_t i = 0; i < m_layers.size(); ++i)
    if (m_layers[i].name.CompareNoCase(name) == 0)
      return static_cast<int>(i);
  return -1;
}

int CDxfFile::StartLoading()
{
  // The handle stays set after the thread has ended, so a second load needs another Open first.
  if (m_thread || !m_file)
    return 0;
  // Must come before the thread starts, or Load could see the old flag and report dxffile_Stopped.
  m_stop.store(false);
  m_thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &CDxfFile::LoadingThread, this, 0, nullptr));
  if (!m_thread) {
    m_stop.store(true);
    return 0;
  }
  return 1;
}

void CDxfFile::StopLoading()
{
  m_stop.store(true);
  Close();
}

unsigned CDxfFile::LoadingThread(void* self)
{
  static_cast<CDxfFile*>(self)->Load();
  return 0;
}

// Runs on the loading thread, as do the callbacks. The arrays are freed before it returns, after
// success too, so a receiver has to copy the points and faces while the end callback runs.
void CDxfFile::Load()
{
  const auto report = [this](dxffile_Error error) {
    m_lastError = error;
    if (m_errorCallback)
      m_errorCallback(error, m_user);
  };
  bool ended = false;
  try {
    if (!SeekTo(L"ENTITIES"))
      throw FGETS_EXCEPTION();
    while (!m_stop.load()) {
      const int type = SeekEntity();
      if (type == DXF_ENTITY_ENDSEC) {
        if (m_endCallback)
          m_endCallback(m_user);
        ended = true;
        break;
      }
      if (type != DXF_ENTITY_POINT && type != DXF_ENTITY_3DFACE)
        continue;
      Entity e;
      ReadEntityGroups(e);
      const auto nee = [this, &e](int corner) {
        return geo_nee{North(e.value[corner][1]), East(e.value[corner][0]), Elevation(e.value[corner][2])};
      };
      std::vector<geo_nee>& array = type == DXF_ENTITY_POINT ? m_points : m_triangles;
      int& count = type == DXF_ENTITY_POINT ? m_nPoints : m_nTriangles;
      const std::size_t per = type == DXF_ENTITY_POINT ? 1 : 3;
      // Room is made in steps, so the appends below do not reallocate: at 500 faces it reserves
      // (500 + 500) * 3 = 3000 corners.
      if (count % kGrowth == 0) {
        try {
          array.reserve((static_cast<std::size_t>(count) + kGrowth) * per);
        } catch (const std::bad_alloc&) {
          report(dxffile_OutOfMemory);
          CloseFile();
          FreeArrays();
          return;
        }
      }
      for (std::size_t i = 0; i < per; ++i)
        array.push_back(nee(static_cast<int>(i)));
      // Counts faces, not corners, and only after the data is in the array; the callback gets the
      // count of the kind just added.
      ++count;
      if (m_countCallback)
        m_countCallback(count, m_user);
    }
    if (!ended)
      report(dxffile_Stopped);
  } catch (const FGETS_EXCEPTION&) {
    // Also reached when the ENTITIES section is missing or the file ends before its ENDSEC.
    report(dxffile_ReadFailed);
  }
  CloseFile();
  FreeArrays();
}
