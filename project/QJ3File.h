// The design project in memory: layers holding points, polylines and text labels; the
// dictionaries of point descriptions and extended codes; drill patterns, cross-section profiles,
// regions and quick codes; the site calibration, the almanac, laser transmitter stations and
// the site-connection records. Everything is addressed by position: a layer by its place in the
// layer table, a point by (layer, place in the layer's point table), a polyline, label or vertex
// likewise. Points, polylines and labels are deleted in two stages (a deleted flag, then a purge),
// so positions stay valid until a purge.
//
// Derived views kept in step with the records: each layer's point and label quadtrees, the sorted
// point list (the points of the visible layers), the polyline segment index, each layer's
// polyline extents and length totals, and the modified flag.
//
// Locking: one recursive lock guards the model. Changing operations take it; most plain getters
// do not, and a caller on another thread brackets its queries with StartAtomicQuery and
// EndAtomicQuery. An operation between two projects takes the destination's lock first.
//
// Surfaces: every TIN, plane, alignment and grid sits in the array of its kind and has one entry
// (CQJ3Surface) giving it an id, a layer and visibility flags; the project owns both. The current
// TIN, plane, alignment, grid, surface, ground and drill pattern are remembered by id.
#pragma once

#include "morvath/StdTransform.h"
#include "platform/base/Collections.h"
#include "platform/base/String.h"
#include "platform/base/Sync.h"
#include "platform/base/WinTime.h"
#include "project/Almanac.h"
#include "project/DrillPattern.h"
#include "project/GeoClip.h"
#include "project/PointList.h"
#include "project/PolyLineQTree.h"
#include "project/SorvikTransmitterParams.h"
#include "project/TextLabelSegments.h"
#include "tessam/GeoSurfaceImpl.h"
#include "tessam/road/GeoTemplate.h"
#include "zentha/ColorPalette.h"
#include "zentha/GeoTypes.h"
#include "zentha/tlVector.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CGeoArc;
class CGeoPoint;
class CGeoPolyLine;
class CGeoQuadTree;
class CGeoQuadTreeSelection;
class CGeoRoad;
class CGeoTIN;
class CGeoPlane;
class CGeoSurface;
class CGeoZGrid;
class CGeo7PTrans;
class CQJ3Surface;
class CProgressCtrl;
class CPointFile;
class CLN3File;
class CProject;
class CGeoSurfaceImpl;
class IProgressStatus;
namespace designfile {
class ByteSource;
} // namespace designfile
namespace qjfile_format {
class Writer;
class Reader;
} // namespace qjfile_format

// Error code of Read and Write, set only on failure.
enum qjfile_Error : std::int32_t {
  qjfile_NoError = 0,
  qjfile_ReadError = 1,
  qjfile_CreateError = 2,
  qjfile_OutOfMemory = 3,
  qjfile_Cancelled = 5,
};

// One of the project's four selection sets.
enum qjfile_eSelectionSet : std::uint16_t {
  qjfile_SelectionSet0 = 0,
  qjfile_SelectionSet1 = 1,
  qjfile_SelectionSet2 = 2,
  qjfile_MainSelection = 0xFFFF,
};

inline constexpr std::uint16_t qjfile_None16 = 0xFFFF;
inline constexpr std::uint16_t qjfile_AllLayers = 0xFFFE;
// Layers are numbered in 16 bits below the two values above: a project holds at most 0xFFFE
// layers, numbered 0 to 0xFFFD. Creating one beyond is refused and a file's further layer records
// are left out, as a layer's polylines beyond its 16-bit numbers are.
inline constexpr std::size_t qjfile_MaxLayers = qjfile_AllLayers;

// Import flags of CQJ3File::ImportData.
inline constexpr std::uint32_t qjfile_ImportCalibration = 0x00000001;
inline constexpr std::uint32_t qjfile_ImportPoints = 0x00000002;
inline constexpr std::uint32_t qjfile_ImportLinework = 0x00000004;
inline constexpr std::uint32_t qjfile_ImportStations = 0x00000010;
inline constexpr std::uint32_t qjfile_ImportSurfaces = 0x00000020;
inline constexpr std::uint32_t qjfile_ImportSiteConnection = 0x00000040;
inline constexpr std::uint32_t qjfile_ImportMakeCurrent = 0x00008000;
inline constexpr std::uint32_t qjfile_ImportReplaceCalibration = 0x00010000;
inline constexpr std::uint32_t qjfile_ImportReplaceLayerPoints = 0x00020000;
inline constexpr std::uint32_t qjfile_ImportRemoveAllPoints = 0x00040000;
inline constexpr std::uint32_t qjfile_ImportReplaceLayerLinework = 0x00080000;
inline constexpr std::uint32_t qjfile_ImportRemoveAllLinework = 0x00100000;
inline constexpr std::uint32_t qjfile_ImportResetCalibration = 0x00200000;
inline constexpr std::uint32_t qjfile_ImportReplaceStations = 0x00400000;
inline constexpr std::uint32_t qjfile_ImportReplaceSurface = 0x00800000;
inline constexpr std::uint32_t qjfile_ImportRemoveNamedStations = 0x01000000;
inline constexpr std::uint32_t qjfile_None32 = 0xFFFFFFFF;
// Polylines, labels and vertices are numbered in 16 bits and 0xFFFF means "none": a layer holds
// at most 65,535 polylines and 65,535 labels, a polyline at most 65,535 vertices. Adding beyond
// that is refused rather than numbered over an existing record.
inline constexpr std::size_t qjfile_MaxRecords16 = 0xFFFF;
inline constexpr double qjfile_StraightRadius = 2e100;
inline constexpr double qjfile_EmptyMax = -1e308;
inline constexpr double qjfile_EmptyMin = 1e308;

// Point flags.
inline constexpr std::uint32_t qjfile_PtGrid = 0x1;
inline constexpr std::uint32_t qjfile_PtHVD = 0x2;
inline constexpr std::uint32_t qjfile_PtWGS = 0x4;
inline constexpr std::uint32_t qjfile_PtAttribute = 0x8;
inline constexpr std::uint32_t qjfile_PtNoCopy = 0x10;
inline constexpr std::uint32_t qjfile_PtDeleted = 0x20;
inline constexpr std::uint32_t qjfile_PtSelected = 0x40;
inline constexpr std::uint32_t qjfile_PtColorSet = 0x100;
inline constexpr std::uint32_t qjfile_PtExtendedCodes = 0x200;
inline constexpr std::uint32_t qjfile_PtExtendedFormat = 0x400;
inline constexpr std::uint32_t qjfile_PtEditor = 0x40000;
inline constexpr std::uint32_t qjfile_PtSet0 = 0x200000;
inline constexpr std::uint32_t qjfile_PtSet1 = 0x400000;
inline constexpr std::uint32_t qjfile_PtSet2 = 0x800000;

// Polyline flags.
inline constexpr std::uint16_t qjfile_PLClosed = 0x01;
inline constexpr std::uint16_t qjfile_PLDeleted = 0x02;
inline constexpr std::uint16_t qjfile_PLSelected = 0x08;
// Reserved for the in-view mark, which lives apart from the flags (qjfile_PLine::inView): a
// polyline's flags never carry it, and a save stores neither it nor the selected bit.
inline constexpr std::uint16_t qjfile_PLInView = 0x10;
inline constexpr std::uint16_t qjfile_PLColorSet = 0x20;

// Vertex flags.
inline constexpr std::uint16_t qjfile_VxSelected = 0x01;
inline constexpr std::uint16_t qjfile_VxMark2 = 0x02;
inline constexpr std::uint16_t qjfile_VxMark4 = 0x04;
inline constexpr std::uint16_t qjfile_VxMark8 = 0x08;
// Reserved for the segment's in-view mark, which lives apart (qjfile_PLVertex::segInView).
inline constexpr std::uint16_t qjfile_VxSegInView = 0x10;
inline constexpr std::uint16_t qjfile_VxSegSelected = 0x20;

// Label flags.
inline constexpr std::uint16_t qjfile_LbDeleted = 0x02;
inline constexpr std::uint16_t qjfile_LbSelected = 0x08;
inline constexpr std::uint16_t qjfile_LbColorSet = 0x20;

// Layer state bits.
inline constexpr std::uint16_t qjfile_LayerVisible = 0x0001;
inline constexpr std::uint16_t qjfile_LayerNamed = 0x0002;
inline constexpr std::uint16_t qjfile_LayerTinCut = 0x0020;
inline constexpr std::uint16_t qjfile_LayerAlignmentCut = 0x0040;
inline constexpr std::uint16_t qjfile_LayerPlaneCut = 0x0080;
inline constexpr std::uint16_t qjfile_LayerAvoidance = 0x0200;
inline constexpr std::uint16_t qjfile_Layer3DAvoidance = 0x2000;

// Visibility bits of regions and drill patterns.
inline constexpr std::uint16_t qjfile_Visible = 0x0100;
inline constexpr std::uint16_t qjfile_Hidden = 0x0200;
inline constexpr std::uint16_t qjfile_VisibleWithLayer = 0x0400;

struct qjfile_PLVertex {
  geo_nee nez{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  double bulge = 0.0;
  std::uint16_t flags = 0;
  geo_viewmark segInView; // the segment from this vertex, as the plan window last drew it
};
using qjfile_VertexList = qelv_lib::tlVector<qjfile_PLVertex>;

// A point's extended-code table numbers, one per code column. Most points have none, so the list
// takes one pointer of the point's record until its first code is added.
class qjfile_CodeList {
public:
  qjfile_CodeList() = default;
  qjfile_CodeList(const qjfile_CodeList& other)
      : m_codes(other.empty() ? nullptr : std::make_unique<std::vector<std::uint16_t>>(*other.m_codes))
  {
  }
  qjfile_CodeList(qjfile_CodeList&&) noexcept = default;
  qjfile_CodeList& operator=(const qjfile_CodeList& other)
  {
    if (this != &other)
      *this = qjfile_CodeList(other);
    return *this;
  }
  qjfile_CodeList& operator=(qjfile_CodeList&&) noexcept = default;

  std::size_t size() const { return m_codes ? m_codes->size() : 0; }
  bool empty() const { return size() == 0; }
  std::uint16_t operator[](std::size_t column) const { return (*m_codes)[column]; }
  void push_back(std::uint16_t code)
  {
    if (!m_codes)
      m_codes = std::make_unique<std::vector<std::uint16_t>>();
    m_codes->push_back(code);
  }
  void clear() { m_codes.reset(); }

private:
  std::unique_ptr<std::vector<std::uint16_t>> m_codes;
};

// A point. The name lives on the shared point-name heap (none when empty); copying a point copies
// its name.
struct qjfile_Point {
  qjfile_Point() = default;
  qjfile_Point(const qjfile_Point& other);
  qjfile_Point(qjfile_Point&& other) noexcept;
  qjfile_Point& operator=(const qjfile_Point& other);
  qjfile_Point& operator=(qjfile_Point&& other) noexcept;
  ~qjfile_Point();

  // Replaces the name; null or empty leaves none. False when the heap has no room.
  bool SetName(const wchar_t* text);
  const wchar_t* Name() const { return name ? name : L""; }

  wchar_t* name = nullptr;
  std::uint16_t description = qjfile_None16;
  std::uint16_t format = qjfile_None16;
  std::uint8_t colorIndex = 6; // beside the table numbers, where it takes no room of its own
  qjfile_CodeList codes;
  geo_nee nez{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  FILETIME created{};
  std::uint32_t flags = 0;
  std::int32_t listIndex = ptlist_NotListed;
  double cut = GEO_UNSET;
};
static_assert(sizeof(qjfile_Point) <= 72, "a million points read are a million records of this size");

struct qjfile_PLine {
  qjfile_VertexList vertices;
  std::uint16_t flags = 0;
  std::uint8_t colorIndex = 0;
  geo_viewmark inView; // set by the plan window's render, apart from the flags
  FILETIME created{};
};

// A text label. Its text and stroke segments live on the shared heap and are owned by the label;
// copying a label copies both.
struct qjfile_Label {
  qjfile_Label() = default;
  qjfile_Label(const qjfile_Label& other);
  qjfile_Label(qjfile_Label&& other) noexcept;
  qjfile_Label& operator=(const qjfile_Label& other);
  qjfile_Label& operator=(qjfile_Label&& other) noexcept;
  ~qjfile_Label();

  void Release();
  const wchar_t* Text() const { return text ? text : L""; }

  float rotation = 0.0f;
  float height = 0.0f;
  geo_nee anchor{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  geo_clip clip;
  geo_viewmark inView;
  wchar_t* text = nullptr;
  textlabel_Segment* segments = nullptr;
  std::uint16_t segmentCount = 0;
  std::uint16_t flags = 0;
  std::uint8_t colorIndex = 0;
};

inline constexpr std::size_t qjfile_LayerTextChars = 64;

struct qjfile_Layer {
  qjfile_Layer();
  qjfile_Layer(const qjfile_Layer&) = delete;
  qjfile_Layer& operator=(const qjfile_Layer&) = delete;
  ~qjfile_Layer();

  wchar_t name[65] = {};
  wchar_t secondText[65] = {};
  CString lastPtName;
  CString nextPtName;
  wchar_t ptDescriptor[65] = {};
  std::uint8_t colorIndex = 0;
  std::uint16_t state = 0;
  std::uint16_t symbol[16] = {};
  // Null while the layer has points means not filed yet: FiledPointIndex files every point on
  // first use, as filing them at once would.
  std::unique_ptr<CGeoQuadTree> pointIndex;
  double originEast = 0.0, originNorth = 0.0;
  std::vector<qjfile_Point> points;
  std::vector<qjfile_PLine> plines;
  std::vector<qjfile_Label> labels;
  std::unique_ptr<CGeoQuadTree> labelIndex;
  double maxEast = qjfile_EmptyMax, maxNorth = qjfile_EmptyMax;
  double minEast = qjfile_EmptyMin, minNorth = qjfile_EmptyMin;
  double plineLength = 0.0;
  double plineSlopeLength = 0.0;
  double drilledDepth = 0.0;
  double avoidanceProximity = 1.0;
};

// One of the four site-connection records, kept as stored in the file.
struct qj3def_TarvelloConnection {
  wchar_t firstText[21];
  wchar_t secondText[257];
  wchar_t serverAddress[261];
  std::int32_t port;
  std::int32_t interval;
};

// A drill pattern with its place in the project.
class CQJ3HolePattern : public CDrillPattern {
public:
  CQJ3HolePattern() = default;
  CQJ3HolePattern(const CDrillPattern& pattern, const CQJ3File* project, std::uint16_t layer, std::uint16_t flags,
                  std::uint64_t creationTime, std::uint16_t id)
      : CDrillPattern(pattern), m_layer(layer), m_flags(flags), m_creationTime(creationTime), m_id(id),
        m_project(project)
  {
  }
  CQJ3HolePattern(const CQJ3HolePattern& other) = default;
  CQJ3HolePattern& operator=(const CQJ3HolePattern& other) = default;

  std::uint16_t Layer() const { return m_layer; }
  void SetLayer(std::uint16_t layer) { m_layer = layer; }
  std::uint16_t Flags() const { return m_flags; }
  void SetFlags(std::uint16_t flags) { m_flags = flags; }
  std::uint64_t CreationTime() const { return m_creationTime; }
  std::uint16_t Id() const { return m_id; }
  const CQJ3File* Project() const { return m_project; }
  void SetProject(const CQJ3File* project) { m_project = project; }
  // Flag 0x0100, or flag 0x0400 with a visible layer.
  bool IsVisible() const;

private:
  std::uint16_t m_layer = qjfile_None16;
  std::uint16_t m_flags = qjfile_Visible;
  std::uint64_t m_creationTime = 0;
  std::uint16_t m_id = 0;
  const CQJ3File* m_project = nullptr;
};

// A closed area with a layer and colour.
class CQJ3Region {
public:
  CString name;
  qjfile_VertexList vertices;
  std::uint16_t layer = qjfile_None16;
  std::uint32_t flags = 0; // 0x80: the region's own colour applies
  std::uint8_t colorIndex = 6;
  std::uint16_t state = qjfile_Visible;
  std::uint64_t creationTime = 0;
  std::uint16_t id = 0;
  std::uint16_t spare = qjfile_None16;
};
inline constexpr std::uint32_t qjfile_RegionColorSet = 0x80;

// A point-code shortcut.
class CQJ3QuickCode {
public:
  CString code;
  CString featureText1;
  CString featureText2;
  std::vector<CString> featureTexts;
  std::uint16_t value1 = qjfile_None16;
  std::uint16_t value2 = 0;
  std::uint16_t value3 = qjfile_None16;
};

// One selection set: control points, points, polylines, vertices and labels, in parallel arrays.
class CQJ3SelectionSet {
public:
  CQJ3SelectionSet() = default;
  CQJ3SelectionSet(const CQJ3SelectionSet& other) { *this = other; }
  CQJ3SelectionSet& operator=(const CQJ3SelectionSet& other);

  void clear();
  void clearpoints(std::uint16_t layer);
  void clearplines(std::uint16_t layer);
  void clearlabels(std::uint16_t layer);
  void clearvertices(std::uint16_t layer);

  CWordArray controlPoints;
  CWordArray pointLayers;
  CDWordArray points;
  CWordArray plineLayers;
  CWordArray plines;
  CWordArray vertexLayers;
  CWordArray vertexPlines;
  CWordArray vertices;
  CWordArray labelLayers;
  CWordArray labels;
};

// The result of a point or label window query: one quadtree selection per layer. The project
// that filled it remembers it until it is filled by another query, destroyed, or the project goes.
class CQJ3PointSelection {
public:
  CQJ3PointSelection() = default;
  CQJ3PointSelection(const CQJ3PointSelection&) = delete;
  CQJ3PointSelection& operator=(const CQJ3PointSelection&) = delete;
  virtual ~CQJ3PointSelection();

  void Reset();
  CGeoQuadTreeSelection* operator[](int i) const { return m_layers[static_cast<std::size_t>(i)]; }
  int GetNumLayers() const { return static_cast<int>(m_layers.size()); }
  bool IsValid() const { return m_valid; }

private:
  friend class CQJ3File;
  std::vector<CGeoQuadTreeSelection*> m_layers;
  bool m_valid = false;
  CQJ3File* m_project = nullptr; // the project that holds this selection registered
};

// The rectangle of GetVisibleExtents.
struct SPlaneExtents {
  double maxNorth = qjfile_EmptyMax;
  double maxEast = qjfile_EmptyMax;
  double minNorth = qjfile_EmptyMin;
  double minEast = qjfile_EmptyMin;
};

using qjfile_ProgressCallback = int (*)(std::uint16_t, const wchar_t*, double, void*);

class CQJ3File {
public:
  CQJ3File();
  explicit CQJ3File(const CString& registryKey);
  virtual ~CQJ3File();
  CQJ3File(const CQJ3File&) = delete;

  virtual void Reset();
  // The QJ3 reader and writer (1 on success, 0 with *error set on failure).
  virtual int Read(const wchar_t* path, qjfile_Error* error, IProgressStatus* progress);
  virtual int Write(const wchar_t* path, qjfile_Error* error);
  // The same from and to bytes in memory (tests, fuzzing, files built before they are saved); no
  // file path is taken or remembered.
  int ReadFromMemory(const std::uint8_t* data, std::size_t size, qjfile_Error* error);
  int WriteToMemory(std::vector<std::uint8_t>& out, qjfile_Error* error);
  virtual CQJ3File& operator=(CQJ3File& source);
  virtual std::uint32_t MajorVersion() { return 2; }
  virtual std::uint32_t MinorVersion() { return 31; }

  // --- Object ---
  const CString& Name() const { return m_name; }
  const CString& Description() const { return m_description; }
  const CString& FilePath() const { return m_filePath; }
  void SetName(const CString& name);
  void SetDescription(const CString& description);
  void SetRegKey(const CString& key);
  const CString& RegKey() const { return m_regKey; }
  void ResetFilePath();
  void SetFilePath(const CString& path);
  void SetProgressCallback(qjfile_ProgressCallback callback, void* data)
  {
    m_progressCallback = callback;
    m_progressData = data;
  }
  void StartAtomicQuery() const { EnterCriticalSection(&m_lock); }
  void EndAtomicQuery() const { LeaveCriticalSection(&m_lock); }
  void SetModifiedFlag(int modified) { m_modified = modified; }
  int IsModified() const { return m_modified; }
  // Set when a grid's cells changed from outside the file's own edits (as-built cells taken in,
  // a query that filled the current grid); cleared by whoever asks. Not stored in the file.
  void SetGridChanged(bool changed) { m_gridChanged = changed; }
  bool GridChanged() const { return m_gridChanged; }
  const char* Signature() const { return m_signature; }
  const qelv_util::ColorPalette& GetColorPalette() const { return m_palette; }
  jp_Calvoro::CStdTransform& Transformation() { return m_transformation; }
  std::uint16_t DefaultLayer() const { return m_defaultLayer; }
  void SetDefaultLayer(std::uint16_t layer)
  {
    m_defaultLayer = layer;
    m_modified = 1;
  }
  double HeaderValue() const { return m_headerValue; }
  void SetHeaderValue(double value) { m_headerValue = value; }

  std::uint16_t CurrentTinId() const { return m_currentTinId; }
  std::uint16_t CurrentAlignmentId() const { return m_currentAlignmentId; }
  std::uint16_t CurrentPlaneId() const { return m_currentPlaneId; }
  std::uint16_t CurrentSurfaceId() const { return m_currentSurfaceId; }
  std::uint16_t CurrentGridId() const { return m_currentGridId; }
  std::uint16_t CurrentGroundId() const { return m_currentGroundId; }
  std::uint16_t CurrentPatternId() const { return m_currentPatternId; }

  const std::vector<CQJ3HolePattern>& Patterns() const { return m_patterns; }
  const std::vector<CQJ3Region>& GetRegions() const { return m_regions; }
  const std::vector<CQJ3QuickCode>& GetQuickCodes() const { return m_quickCodes; }
  std::uint16_t NumberOfQuickCodes() const { return static_cast<std::uint16_t>(m_quickCodes.size()); }
  CQJ3QuickCode* QuickCode(std::uint16_t i) { return i < m_quickCodes.size() ? &m_quickCodes[i] : nullptr; }
  std::uint16_t NumberOfRegions() const { return static_cast<std::uint16_t>(m_regions.size()); }
  CQJ3Region* Region(std::uint16_t i) { return i < m_regions.size() ? &m_regions[i] : nullptr; }
  std::vector<CSorvikTransmitterParams>& SorvikStationData() { return m_stations; }
  void SetSorvikStationData(const std::vector<CSorvikTransmitterParams>& stations)
  {
    m_stations = stations;
    m_modified = 1;
  }
  CPointList* SortedList() { return m_sortedList.get(); }
  CString TarvelloId() const { return m_tarvelloId; }
  CString OwnerId() const { return m_ownerId; }
  void SetTarvelloId(const wchar_t* id);
  void SetOwnerId(const wchar_t* id);
  CString GetComment() const { return m_comment; }
  void SetComment(const CString& comment);
  bool GetTarvelloConnectionParams(CString& siteId, CString& first, CString& second, CString& server,
                                   std::int32_t& port, std::int32_t& interval, int record);
  // Texts longer than their fields (20, 256 and 260 characters) are cut to the field.
  bool SetTarvelloConnectionParams(const wchar_t* siteId, const wchar_t* first, const wchar_t* second,
                                   const wchar_t* server, std::int32_t port, std::int32_t interval, int record);
  void CopyTarvelloConnectionParams(CQJ3File* source);
  const qj3def_TarvelloConnection& TarvelloConnection(int record) const { return m_connections[record]; }
  int GetAlmanac(gps_Almanac& out) const
  {
    out = m_almanac;
    return 1;
  }
  void SetAlmanac(const gps_Almanac& almanac);

  std::uint32_t TotalNumberSelectedPoints() const { return static_cast<std::uint32_t>(m_selection.points.GetSize()); }
  std::uint32_t TotalNumberSelectedPLines() const { return static_cast<std::uint32_t>(m_selection.plines.GetSize()); }
  std::uint32_t TotalNumberSelectedVertices() const
  {
    return static_cast<std::uint32_t>(m_selection.vertices.GetSize());
  }
  std::uint32_t TotalNumberSelectedLabels() const { return static_cast<std::uint32_t>(m_selection.labels.GetSize()); }
  std::uint32_t TotalNumberSelectedControlPoints() const
  {
    return static_cast<std::uint32_t>(m_selection.controlPoints.GetSize());
  }
  const CQJ3SelectionSet* Selection(qjfile_eSelectionSet set) const;

  // --- Layers ---
  std::uint16_t NumberOfLayers() const { return static_cast<std::uint16_t>(m_layers.size()); }
  std::uint16_t NumberOfVisibleLayers() const;
  std::uint16_t NamedLayerIndex(const wchar_t* name) const;
  const wchar_t* LayerName(std::uint16_t layer) const;
  void SetLayerName(std::uint16_t layer, const CString& name);
  const wchar_t* LayerSecondText(std::uint16_t layer) const;
  std::uint16_t LayerState(std::uint16_t layer) const;
  void SetLayerState(std::uint16_t layer, std::uint16_t state);
  int LayerIsVisible(std::uint16_t layer) const;
  int LayerForAvoidance(std::uint16_t layer) const;
  int LayerFor3DAvoidance(std::uint16_t layer) const;
  void SetLayerForAvoidance(std::uint16_t layer, int avoidance, int threeD);
  double LayerAvoidanceProximity(std::uint16_t layer) const;
  void SetLayerAvoidanceProximity(std::uint16_t layer, double distance);
  std::uint8_t LayerColorIdx(std::uint16_t layer) const;
  void SetLayerColor(std::uint16_t layer, std::uint8_t colorIndex);
  COLORREF LayerColor(std::uint16_t layer) const;
  std::uint16_t GetSymbol(std::uint16_t layer) const { return m_layers[layer]->symbol[7]; }
  void SetSymbol(std::uint16_t layer, const std::uint16_t rows[16]);
  int SymbolPixel(std::uint16_t layer, int row, int column) const;
  const wchar_t* LastPtName(std::uint16_t layer) const;
  const wchar_t* NextPtName(std::uint16_t layer) const;
  const wchar_t* LastPtDescriptor(std::uint16_t layer) const;
  void SetNextPtName(std::uint16_t layer, const wchar_t* name);
  void SetPtDescriptor(std::uint16_t layer, const CString& descriptor);
  double TotalDrilledDepth(std::uint16_t layer) const;
  double LayerPLineLength(std::uint16_t layer, bool slope) const;

  std::uint16_t CreateNewLayer(const CString& name, std::uint8_t colorIndex, const wchar_t* nextPointName,
                               const wchar_t* descriptor);
  void DeleteLayer(std::uint16_t layer);
  bool IsLayerNameUnique(const CString& name, std::uint16_t& layer) const;
  void HideSelectedLayers();
  void HideDeselectedLayers();

  // --- Points ---
  int AddPoint(const wchar_t* name, const wchar_t* description, CGeoPoint& position, std::uint16_t layer,
               std::uint32_t flags, std::uint64_t creationTime, std::uint8_t colorIndex, const wchar_t* format,
               std::vector<CString>* codes);
  int AddPoint(const wchar_t* name, const wchar_t* description, CGeoPoint& position, std::uint16_t layer,
               std::uint32_t flags, std::uint64_t creationTime, std::uint8_t colorIndex, const wchar_t* format,
               CStringArray& codes);
  int AddPointBasic(const wchar_t* name, const wchar_t* description, CGeoPoint& position, std::uint16_t layer,
                    std::uint32_t flags, std::uint64_t creationTime, std::uint8_t colorIndex);
  int AddNEZ(const geo_nee& position, std::uint16_t layer, std::uint32_t flags, std::uint64_t creationTime,
             std::uint8_t colorIndex);
  int SetPoint(std::uint16_t layer, std::uint32_t point, const wchar_t* name, const wchar_t* description,
               CGeoPoint& position, std::uint32_t flags, std::uint64_t creationTime, std::uint8_t colorIndex,
               const wchar_t* format, std::vector<CString>* codes);
  // `format`, when given, receives the format text cut to `formatChars` characters and a terminator
  // (the dictionaries hold formats of at most 67 characters, the default room).
  int GetPoint(std::uint16_t layer, std::uint32_t point, CString& name, CString& description, CGeoPoint& position,
               std::uint32_t& flags, std::uint64_t& creationTime, std::uint8_t* colorIndex, wchar_t* format,
               std::vector<CString>* codes, std::size_t formatChars = 68);
  void DeletePoint(std::uint16_t layer, std::uint32_t point);
  void DeletePoints(std::uint16_t layer, bool purge);
  void PurgeDeletedPoints(CProgressCtrl* progress);
  void ChangeLayerSelectedPoints(std::uint16_t layer, CProgressCtrl* progress);
  std::uint32_t NumberOfPoints(std::uint16_t layer, int includeDeleted) const;
  std::uint32_t FindClosestPoint(std::uint16_t layer, const geo_nee& position, double radius,
                                 int (*filter)(std::uint32_t, void*), void* data, int mode);
  void RebuildSortedPointList(int visibleOnly);
  int PointListIndexByName(std::uint16_t layer, const wchar_t* name, int& listPosition) const;

  const wchar_t* PointName(std::uint16_t layer, std::uint32_t point) const { return Pt(layer, point).Name(); }
  CString PointDescription(std::uint16_t layer, std::uint32_t point) const;
  CString PointExtendedCodeFormat(std::uint16_t layer, std::uint32_t point) const;
  CString PointExtendedCode(std::uint16_t layer, std::uint32_t point, std::uint16_t column) const;
  CStringArray& PointExtendedCodes(std::uint16_t layer, std::uint32_t point, CStringArray& out) const;
  CString LastPtExtendedCode(std::uint16_t column) const;
  std::uint32_t PointFlags(std::uint16_t layer, std::uint32_t point) const { return Pt(layer, point).flags; }
  geo_nee& PointNEZ(std::uint16_t layer, std::uint32_t point) { return Pt(layer, point).nez; }
  FILETIME PointCreationTime(std::uint16_t layer, std::uint32_t point) const { return Pt(layer, point).created; }
  double PointSurfaceCut(std::uint16_t layer, std::uint32_t point) const { return Pt(layer, point).cut; }
  void SetPointSurfaceCut(std::uint16_t layer, std::uint32_t point, double cut) { Pt(layer, point).cut = cut; }
  std::int32_t PointListIndex(std::uint16_t layer, std::uint32_t point) const { return Pt(layer, point).listIndex; }
  bool PointIsSelected(std::uint16_t layer, std::uint32_t point, qjfile_eSelectionSet set) const;
  std::uint8_t PointColorIdx(std::uint16_t layer, std::uint32_t point) const { return Pt(layer, point).colorIndex; }
  void PointSetColorIdx(std::uint16_t layer, std::uint32_t point, std::uint8_t colorIndex);
  int PointIsColorSet(std::uint16_t layer, std::uint32_t point) const
  {
    return (Pt(layer, point).flags & qjfile_PtColorSet) ? 1 : 0;
  }
  void PointClearColor(std::uint16_t layer, std::uint32_t point);
  COLORREF PointColor(std::uint16_t layer, std::uint32_t point) const;

  // --- Names, descriptions and extended codes ---
  static const wchar_t* IncrementPtName(CString& name);
  std::uint16_t AddPointExtendedCode(std::uint16_t table, const wchar_t* text, std::uint64_t time);
  std::uint16_t AddPointDescription(const wchar_t* text, std::uint64_t time)
  {
    return AddPointExtendedCode(0, text, time);
  }
  std::uint16_t AddPointExtendedCodeFormat(const wchar_t* text, std::uint64_t time)
  {
    return AddPointExtendedCode(1, text, time);
  }
  qelv_lib::tlVector<CString> GetPointDescriptions() const;
  qelv_lib::tlVector<CString> GetExtendedPointCodes(std::uint16_t column) const;
  qelv_lib::tlVector<CString> GetControlPointDescriptions();
  bool IsControlPointNameUnique(const CString& name);
  static const wchar_t* FormatExtendedCodeForExport(const wchar_t* format, const CString& value, int column,
                                                    CString& out);
  std::uint16_t NumberOfStringTables() const { return static_cast<std::uint16_t>(m_tables.size()); }
  // Time of latest use of a dictionary text, 0 when the table or text is unknown.
  std::uint64_t StringTableTime(std::uint16_t table, const CString& text) const;

  // --- Polylines ---
  double PLineBulgeAngle(std::uint16_t layer, std::uint16_t pline, std::uint16_t vertex) const;
  double PLineBulgeRadius(std::uint16_t layer, std::uint16_t pline, std::uint16_t vertex) const;
  int PLineBulgeDirection(std::uint16_t layer, std::uint16_t pline, std::uint16_t vertex) const;
  bool GetPLineBulgeArc(std::uint16_t layer, std::uint16_t pline, std::uint16_t vertex, CGeoArc& arc) const;
  double PLineLength(std::uint16_t layer, std::uint16_t pline, bool slope) const;
  double PLineVLength(std::uint16_t layer, std::uint16_t pline, std::uint16_t vertex, bool slope) const;
  double PLineVAzimuth(std::uint16_t layer, std::uint16_t pline, std::uint16_t vertex) const;
  double PLineVGrade(std::uint16_t layer, std::uint16_t pline, std::uint16_t vertex) const;
  bool PLineToGeoPolyline(std::uint16_t layer, std::uint32_t pline, CGeoPolyLine& line) const;
  static bool PLineToGeoPolyline(const qjfile_VertexList& vertices, bool closed, CGeoPolyLine& line);
  static bool RegionToGeoPolyline(const CQJ3Region& region, CGeoPolyLine& line);
  void ClosePLine(std::uint16_t layer, std::uint16_t pline);
  void UnclosePLine(std::uint16_t layer, std::uint16_t pline);
  void DeletePLine(std::uint16_t layer, std::uint16_t pline);
  std::uint16_t NumberOfPLines(std::uint16_t layer, int includeDeleted) const;
  std::uint16_t NumberOfSelectedPLines(std::uint16_t layer) const;

  std::uint16_t PLineVCount(std::uint16_t layer, std::uint16_t pline) const
  {
    return static_cast<std::uint16_t>(PL(layer, pline).vertices.size());
  }
  std::uint16_t PLineFlags(std::uint16_t layer, std::uint16_t pline) const { return PL(layer, pline).flags; }
  int PLineClosed(std::uint16_t layer, std::uint16_t pline) const
  {
    return (PL(layer, pline).flags & qjfile_PLClosed) ? 1 : 0;
  }
  // The in-view marks of the plan window's last render; the render may set them on its own
  // thread, so they never share a word with the flags the program reads.
  int PLineInView(std::uint16_t layer, std::uint16_t pline) const
  {
    return PL(layer, pline).inView.InView() ? 1 : 0;
  }
  void SetPLineInView(std::uint16_t layer, std::uint16_t pline, int inView);
  FILETIME PLineCreationTime(std::uint16_t layer, std::uint16_t pline) const { return PL(layer, pline).created; }
  std::uint8_t PLineColorIdx(std::uint16_t layer, std::uint16_t pline) const { return PL(layer, pline).colorIndex; }
  void PLineSetColorIdx(std::uint16_t layer, std::uint16_t pline, std::uint8_t colorIndex);
  int PLineIsColorSet(std::uint16_t layer, std::uint16_t pline) const
  {
    return (PL(layer, pline).flags & qjfile_PLColorSet) ? 1 : 0;
  }
  void PLineClearColor(std::uint16_t layer, std::uint16_t pline);
  COLORREF PLineColor(std::uint16_t layer, std::uint16_t pline) const;
  geo_nee& PLineNEZ(std::uint16_t layer, std::uint16_t pline, std::uint16_t vertex)
  {
    return PL(layer, pline).vertices[vertex].nez;
  }
  double PLineBulge(std::uint16_t layer, std::uint16_t pline, std::uint16_t vertex) const
  {
    return PL(layer, pline).vertices[vertex].bulge;
  }
  std::uint16_t PLineVertexFlags(std::uint16_t layer, std::uint16_t pline, std::uint16_t vertex) const
  {
    return PL(layer, pline).vertices[vertex].flags;
  }
  int PLineSegInView(std::uint16_t layer, std::uint16_t pline, std::uint16_t vertex) const
  {
    return PL(layer, pline).vertices[vertex].segInView.InView() ? 1 : 0;
  }
  void SetPLineSegInView(std::uint16_t layer, std::uint16_t pline, std::uint16_t vertex, int inView);
  void SetPLineZ(std::uint16_t layer, std::uint16_t pline, std::uint16_t vertex, double z)
  {
    PL(layer, pline).vertices[vertex].nez.elev = z;
  }
  int GetPLineVertex(std::uint16_t layer, std::uint16_t pline, std::uint16_t vertex, qjfile_PLVertex& out) const;

  // Extents over polylines, points and the surfaces on the layer; 0xFFFE for all layers and all
  // surfaces.
  double MinEasting(std::uint16_t layer) const;
  double MaxEasting(std::uint16_t layer) const;
  double MinNorthing(std::uint16_t layer) const;
  double MaxNorthing(std::uint16_t layer) const;
  void MinMaxNE(double& minNorth, double& maxNorth, double& minEast, double& maxEast) const;

  // --- Polyline editing ---
  std::uint16_t CreateNewPLine(std::uint16_t layer, std::uint64_t time, std::uint16_t flags, std::uint8_t colorIndex);
  int AddPLineVertex(std::uint16_t layer, std::uint16_t pline, const geo_nee& point, double bulge);
  void SetPLine(std::uint16_t layer, std::uint16_t pline, const qjfile_VertexList& vertices);
  void SetPLineVertex(std::uint16_t layer, std::uint16_t pline, std::uint16_t vertex, const geo_nee& point,
                      double bulge);
  void DeletePLineVertex(std::uint16_t layer, std::uint16_t pline, std::uint16_t vertex);
  void ReversePLine(std::uint16_t layer, std::uint16_t pline);
  int MovePolyline(std::uint16_t layer, std::uint16_t pline, double dNorth, double dEast, double dElevation);
  std::uint16_t CopyPLine(std::uint16_t sourceLayer, std::uint16_t pline, std::uint16_t targetLayer);
  void ChangeLayerSelectedPLines(std::uint16_t layer, CProgressCtrl* progress);
  void ExplodePLine(std::uint16_t layer, std::uint16_t pline);
  // Moves the polyline sideways by `offset` (to the right of its direction for a positive one)
  // and lifts it by dElevation; arcs keep their centres, arcs the offset would turn inside out
  // become chords (or, at the open ends, are cut off with their end vertex).
  void OffsetPLine(std::uint16_t layer, std::uint16_t pline, double offset, double dElevation);
  // Chains the listed polylines of one layer end to end within `tolerance` into one new polyline
  // (each joint at the midpoint of the two ends that met); the new index, or 0xFFFF with nothing
  // changed when they do not chain.
  std::uint16_t MergePLines(std::uint16_t layer, const std::vector<std::uint16_t>& plines, double tolerance);
  // The arc of the segment from `vertex` as points whose chords stay within `chordTolerance` of
  // it: start, intermediate and end points; empty for a straight segment.
  void ExplodePLineBulge(std::uint16_t layer, std::uint16_t pline, std::uint16_t vertex, double chordTolerance,
                         std::vector<geo_nee>& points) const;
  // Throws the framework's invalid-argument exception when no polyline is selected.
  std::uint16_t JoinSelectedPLines();
  std::uint16_t FindPLine(std::uint16_t layer, const geo_nee& point, double tolerance);
  void DeletePLines(std::uint16_t layer, bool purge);
  void DeleteSelectedPLines();
  void PurgeDeletedPLines();

  // --- Polyline index and window queries ---
  // Files every live polyline into the index now (after the index was reset).
  void BuildPolyLineQuadTree();
  // A read project files its polyline index and counts its layers' polyline length totals on
  // their first use. This does both now if they are pending; every operation that changes
  // polylines or layers calls it first, so what is made later is what the read gave.
  void EnsureLinework() const;
  bool PolyLineIndexPending() const { return m_plineIndex->IsPending(); }
  void QueryPolylinesUpdate(const yaqt::CRect& r, double resolution, qjfile_EdgeSelection* result);
  void QueryPointsUpdate(const yaqt::CRect& r, CQJ3PointSelection* result, bool force);
  void QueryLabelsUpdate(const yaqt::CRect& r, CQJ3PointSelection* result, bool force);
  const CPolyLineQTree& PolyLineIndex() const
  {
    m_plineIndex->EnsureFilled();
    return *m_plineIndex;
  }
  const CQJ3PointSelection* RegisteredPointSelection() const { return m_pointSelection; }
  const CQJ3PointSelection* RegisteredLabelSelection() const { return m_labelSelection; }
  // The layer's point or label quadtree, null when it has none; a point index not filed yet is
  // filed first.
  CGeoQuadTree* PointIndex(std::uint16_t layer) const;
  CGeoQuadTree* LabelIndex(std::uint16_t layer) const;

  // --- Selection sets ---
  void SelectPoint(std::uint16_t layer, std::uint32_t point, qjfile_eSelectionSet set);
  void DeselectPoint(std::uint16_t layer, std::uint32_t point, qjfile_eSelectionSet set);
  void SelectPLine(std::uint16_t layer, std::uint16_t pline);
  void DeselectPLine(std::uint16_t layer, std::uint16_t pline);
  void SelectPLineVertex(std::uint16_t layer, std::uint16_t pline, std::uint16_t vertex, bool segment);
  void DeselectPLineVertex(std::uint16_t layer, std::uint16_t pline, std::uint16_t vertex);
  void SetPLineVertexFlag(std::uint16_t layer, std::uint16_t pline, std::uint16_t vertex, std::uint16_t flags);
  void ClearSelection(std::uint16_t layer, qjfile_eSelectionSet set);
  void ClearPointSelection(std::uint16_t layer, qjfile_eSelectionSet set);
  void ClearPolylineSelection(std::uint16_t layer, qjfile_eSelectionSet set);
  void ClearVertexSelection(std::uint16_t layer, qjfile_eSelectionSet set);
  void SelectAllVisible(CProgressCtrl* progress);
  void SelectAllVisiblePoints(CProgressCtrl* progress);
  void SelectAllVisiblePLines(CProgressCtrl* progress);
  void DeleteSelectedPoints(qjfile_eSelectionSet set);
  // --- Area and pick selection (the polygon closes from its last point to its first; only
  // visible layers are searched; `layer` 0xFFFE for all layers; a null set is the main set) ---
  void SelectPointsWithinPoly(CGeoPolyLine& polygon, int stopAtFirst, std::uint16_t layer, std::uint32_t requireMask,
                              std::uint32_t excludeMask, CQJ3SelectionSet* set);
  void SelectVisiblePointsWithinPoly(const geo_nee* polygon, int n, int stopAtFirst, std::uint16_t layer);
  void SelectVisiblePointsWithinPoly(CGeoPolyLine& polygon, int stopAtFirst, std::uint16_t layer);
  void SelectVisiblePoint(const geo_nee& point, double tolerance);
  void SelectVisibleLabelsWithinPoly(const geo_nee* polygon, int n, int stopAtFirst, std::uint16_t layer);
  void SelectVisibleLabelsWithinPoly(CGeoPolyLine& polygon, int stopAtFirst, std::uint16_t layer);
  void SelectVisibleLabel(const geo_nee& point, double tolerance);
  void SelectPLinesWithinPoly(CGeoPolyLine& polygon, int stopAtFirst, std::uint16_t layer, std::uint16_t requireMask,
                              std::uint16_t excludeMask, CQJ3SelectionSet* set);
  void SelectVisiblePLinesWithinPoly(const geo_nee* polygon, int n, int stopAtFirst, std::uint16_t layer, int toggle);
  void SelectVisiblePLinesWithinPoly(CGeoPolyLine& polygon, int stopAtFirst, std::uint16_t layer, int toggle);
  void SelectVisiblePLine(const geo_nee& point, double tolerance, int toggle);
  void SelectVisibleVerticesWithinPoly(const geo_nee* polygon, int n, int stopAtFirst, std::uint16_t layer);
  void SelectVisibleVertex(const geo_nee& point, double tolerance);
  void SelectVisibleSegmentsWithinPoly(const geo_nee* polygon, int n, int stopAtFirst, std::uint16_t layer);
  void SelectVisibleSegment(const geo_nee& point, double tolerance);
  void SelectVisiblePGonsWithinPoly(CGeoPolyLine& polygon, int stopAtFirst, std::uint16_t layer);
  bool PGonWithinPoly(CGeoPolyLine& polygon, std::uint16_t layer);
  void SelectVisibleControlWithinPoly(const geo_nee* polygon, int n, int stopAtFirst);
  void SelectVisibleControlWithinPoly(CGeoPolyLine& polygon, int stopAtFirst);
  void SelectVisibleControl(const geo_nee& point, double tolerance);
  // --- Importing a whole source (nothing for a null source; the flags below choose) ---
  void ImportData(CQJ3File* source, std::uint32_t flags);
  void ImportData(CPointFile* source, std::uint32_t flags);
  void ImportData(CLN3File* source, std::uint32_t flags);
  void ImportData(CProject* source, std::uint32_t flags);
  void ImportData(CGeoSurface* source, std::uint32_t flags);
  void ImportData(CGeoTIN* source, std::uint32_t flags);
  void ImportData(CGeoRoad* source, std::uint32_t flags);
  void ImportData(CGeoPlane* source, std::uint32_t flags);
  void ImportData(CGeoZGrid* source, std::uint32_t flags);

  // --- Copying points, linework and labels in (this project is the destination; layers are
  // matched by name and made when missing) ---
  int CopyPoints(CQJ3File& source, CProgressCtrl* progress, std::uint16_t layer, int newNames,
                 std::uint16_t sourceLayer);
  int CopySelectedPoints(CQJ3File& source, CProgressCtrl* progress);
  int CopySelectedPoints(CPointFile& source, CProgressCtrl* progress);
  int CopyPT3Points(CPointFile& source, CProgressCtrl* progress);
  void CopyEmptyLayers(CQJ3File& source);
  void CopyEmptyLayers(CPointFile& source);
  int CopyLN3Linework(CLN3File& source, CProgressCtrl* progress);
  int CopyPolylines(CQJ3File& source, CProgressCtrl* progress, std::uint16_t layer, std::uint16_t sourceLayer);
  int CopyPolylinesByLayer(CQJ3File& source, std::uint16_t sourceLayer, CProgressCtrl* progress,
                           std::uint16_t layer);
  int CopySelectedPLines(CQJ3File& source, CProgressCtrl* progress);
  int CopySelectedPLines(CLN3File& source, CProgressCtrl* progress);
  int CopyLabels(CQJ3File& source, CProgressCtrl* progress);
  int CopySelectedLabels(CQJ3File& source, CProgressCtrl* progress);
  int CopyLN3Labels(CLN3File& source, CProgressCtrl* progress);

  void ClearControlPointSelection();
  void SelectControlPoint(int i);
  void DeselectControlPoint(int i);
  void DeleteSelectedControlPoints();
  int CopySelectedControlPoints(CQJ3File& source, CProgressCtrl* progress);

  // --- Labels ---
  std::uint16_t AddLabel(const wchar_t* text, std::uint16_t layer, const geo_nee& position, double height,
                         double rotation, std::uint16_t flags, std::uint8_t colorIndex);
  std::uint16_t NumberOfLabels(std::uint16_t layer) const;
  const wchar_t* LabelText(std::uint16_t layer, std::uint16_t label) const { return Lb(layer, label).Text(); }
  geo_nee& LabelNEZ(std::uint16_t layer, std::uint16_t label) { return Lb(layer, label).anchor; }
  double LabelHeight(std::uint16_t layer, std::uint16_t label) const { return Lb(layer, label).height; }
  double LabelRotation(std::uint16_t layer, std::uint16_t label) const { return Lb(layer, label).rotation; }
  std::uint16_t LabelFlags(std::uint16_t layer, std::uint16_t label) const { return Lb(layer, label).flags; }
  geo_clip* LabelClip(std::uint16_t layer, std::uint16_t label) { return &Lb(layer, label).clip; }
  int LabelInView(std::uint16_t layer, std::uint16_t label) const
  {
    return Lb(layer, label).inView.InView() ? 1 : 0;
  }
  void SetLabelInView(std::uint16_t layer, std::uint16_t label, int inView)
  {
    Lb(layer, label).inView.Set(inView ? 1 : 0);
  }
  std::uint8_t LabelColorIdx(std::uint16_t layer, std::uint16_t label) const { return Lb(layer, label).colorIndex; }
  void LabelSetColorIdx(std::uint16_t layer, std::uint16_t label, std::uint8_t colorIndex);
  int LabelIsColorSet(std::uint16_t layer, std::uint16_t label) const
  {
    return (Lb(layer, label).flags & qjfile_LbColorSet) ? 1 : 0;
  }
  void LabelClearColor(std::uint16_t layer, std::uint16_t label);
  COLORREF LabelColor(std::uint16_t layer, std::uint16_t label) const;
  std::uint16_t LabelSegmentCount(std::uint16_t layer, std::uint16_t label) const
  {
    return Lb(layer, label).segmentCount;
  }
  const textlabel_Segment* LabelSegments(std::uint16_t layer, std::uint16_t label) const
  {
    return Lb(layer, label).segments;
  }
  double LabelSegmentX(std::uint16_t layer, std::uint16_t label, std::uint16_t s) const
  {
    return Lb(layer, label).segments[s].x;
  }
  double LabelSegmentY(std::uint16_t layer, std::uint16_t label, std::uint16_t s) const
  {
    return Lb(layer, label).segments[s].y;
  }
  std::int16_t LabelSegmentType(std::uint16_t layer, std::uint16_t label, std::uint16_t s) const
  {
    return Lb(layer, label).segments[s].type;
  }
  void DeleteLabel(std::uint16_t layer, std::uint16_t label);
  void SelectLabel(std::uint16_t layer, std::uint16_t label);
  void DeleteSelectedLabels();
  void DeleteLabels(std::uint16_t layer, bool purge);
  void PurgeDeletedLabels();
  void ChangeLayerSelectedLabels(std::uint16_t layer, CProgressCtrl* progress);

  // --- Regions, quick codes, restricted surface types ---
  std::uint16_t AddRegion(const wchar_t* name, std::uint16_t layer, std::uint32_t pline, std::uint8_t reserved,
                          std::uint16_t regionLayer, std::uint32_t flags, std::uint64_t time);
  void SetRegions(const std::vector<CQJ3Region>& regions) { m_regions = regions; }
  void SetQuickCodes(const std::vector<CQJ3QuickCode>& codes)
  {
    m_quickCodes = codes;
    m_modified = 1;
  }
  std::uint8_t RegionColorIdx(std::uint16_t region) const { return m_regions[region].colorIndex; }
  void RegionSetColorIdx(std::uint16_t region, std::uint8_t colorIndex);
  int RegionIsColorSet(std::uint16_t region) const
  {
    return (m_regions[region].flags & qjfile_RegionColorSet) ? 1 : 0;
  }
  void RegionClearColor(std::uint16_t region);
  COLORREF RegionColor(std::uint16_t region) const;
  int RegionIsVisible(std::uint16_t region) const;
  void RestrictSurface(int surfaceType);
  bool IsSurfaceRestricted(int surfaceType) const;

  // --- Surfaces ---
  // The project takes ownership of the object. A given id that another entry has, and 0, give a
  // drawn id that is neither 0 nor taken. 0 (and nothing taken) for kinds without an array and for
  // a null object.
  int AddSurface(geosurf_SurfaceType kind, CGeoSurfaceImpl* object, std::uint16_t layer, std::uint16_t flags,
                 std::uint64_t creationTime, std::uint16_t id, const wchar_t* text = nullptr, int ignored = 0);
  int AddTin(CGeoTIN* tin, std::uint16_t layer, std::uint16_t flags, std::uint64_t creationTime, std::uint16_t id,
             const wchar_t* text = nullptr);
  int AddPlane(CGeoPlane* plane, std::uint16_t layer, std::uint16_t flags, std::uint64_t creationTime,
               std::uint16_t id, const wchar_t* text = nullptr);
  int AddAlignment(CGeoRoad* road, std::uint16_t layer, std::uint16_t flags, std::uint64_t creationTime,
                   std::uint16_t id, const wchar_t* text = nullptr);
  int AddGrid(CGeoZGrid* grid, std::uint16_t layer, std::uint16_t flags, std::uint64_t creationTime,
              std::uint16_t id, const wchar_t* text = nullptr);
  // Replace the object at a position of the kind's array (and its entry); the project takes the
  // new object. 0 for a position out of range, a null object or the object already there.
  int SetTin(std::uint16_t position, CGeoTIN* tin, std::uint16_t layer, std::uint16_t flags,
             std::uint64_t creationTime, std::uint16_t id, const wchar_t* text = nullptr);
  int SetPlane(std::uint16_t position, CGeoPlane* plane, std::uint16_t layer, std::uint16_t flags,
               std::uint64_t creationTime, std::uint16_t id, const wchar_t* text = nullptr);
  int SetAlignment(std::uint16_t position, CGeoRoad* road, std::uint16_t layer, std::uint16_t flags,
                   std::uint64_t creationTime, std::uint16_t id, const wchar_t* text = nullptr);
  int SetGrid(std::uint16_t position, CGeoZGrid* grid, std::uint16_t layer, std::uint16_t flags,
              std::uint64_t creationTime, std::uint16_t id, const wchar_t* text = nullptr);
  int SetSurface(std::uint16_t position, geosurf_SurfaceType kind, CGeoSurfaceImpl* object, std::uint16_t layer,
                 std::uint16_t flags, std::uint64_t creationTime, std::uint16_t id, const wchar_t* text = nullptr);
  int RemoveTin(std::uint16_t position) { return RemoveOfKind(geosurf_TIN, position); }
  int RemovePlane(std::uint16_t position) { return RemoveOfKind(geosurf_Plane, position); }
  int RemoveAlignment(std::uint16_t position) { return RemoveOfKind(geosurf_Road, position); }
  int RemoveGrid(std::uint16_t position) { return RemoveOfKind(geosurf_Grid, position); }
  int RemoveSurface(std::uint16_t entry);
  // Adds a copy of another project's surface entry (its object, layer, flags, time and colours;
  // a new id); 0 and nothing added for an entry without an object or of a kind without an array.
  int AddSurfaceCopy(const CQJ3Surface& from);

  std::uint16_t NumberOfTins() const { return static_cast<std::uint16_t>(m_tins.size()); }
  std::uint16_t NumberOfPlanes() const { return static_cast<std::uint16_t>(m_planes.size()); }
  std::uint16_t NumberOfAlignments() const { return static_cast<std::uint16_t>(m_alignments.size()); }
  std::uint16_t NumberOfGrids() const { return static_cast<std::uint16_t>(m_grids.size()); }
  std::uint16_t NumberOfSurfaces(int kind) const;
  CGeoTIN* Tin(std::uint16_t position) const;
  CGeoPlane* Plane(std::uint16_t position) const;
  CGeoRoad* Alignment(std::uint16_t position) const;
  CGeoZGrid* Grid(std::uint16_t position) const;
  CQJ3Surface* Surface(std::uint16_t entry) const
  {
    return entry < m_surfaces.size() ? m_surfaces[entry] : nullptr;
  }
  const std::vector<CQJ3Surface*>& Surfaces() const { return m_surfaces; }
  std::uint16_t FindTin(const wchar_t* name) const;
  std::uint16_t FindPlane(const wchar_t* name) const;
  std::uint16_t FindAlignment(const wchar_t* name) const;
  std::uint16_t FindGrid(const wchar_t* name) const;
  std::uint16_t IsSurfaceNameUnique(const CString& name, int kind) const;
  std::uint16_t FindSurface(const wchar_t* name, int kind) const
  {
    return IsSurfaceNameUnique(CString(name ? name : L""), kind);
  }
  std::uint16_t IsAlignmentNameUnique(const CString& name) const;
  int SurfaceIsVisible(std::uint16_t entry) const;
  std::uint16_t NumberOfVisibleAlignments() const;
  void GetSurfaces(std::vector<CGeoSurface*>& out, bool visibleOnly, bool usefulOnly) const;
  std::uint32_t NumberOfSelectedTriIndices() const;

  std::uint16_t GetSurfaceIndex(int kind, std::uint16_t id) const { return MapSurfaceIdToIndex(kind, id); }
  // The position in the kind's array of the surface of that kind with the id; 0xFFFF when none
  // (GetSurfaceIndex gives an id of another kind its entry's place among all surfaces).
  std::uint16_t PositionOfIdInKind(int kind, std::uint16_t id) const;
  std::uint16_t ChildSurfaceIndex(int kind, std::uint16_t position) const;
  // The current surfaces of a kind are looked up among that kind's surfaces only: a current id
  // that outlived its surface names nothing, even when a surface of another kind has it since.
  std::uint16_t CurrentTinIndex() const { return PositionOfIdInKind(geosurf_TIN, m_currentTinId); }
  std::uint16_t CurrentPlaneIndex() const { return PositionOfIdInKind(geosurf_Plane, m_currentPlaneId); }
  std::uint16_t CurrentAlignmentIndex() const
  {
    return PositionOfIdInKind(geosurf_Road, m_currentAlignmentId);
  }
  std::uint16_t CurrentGridIndex() const { return PositionOfIdInKind(geosurf_Grid, m_currentGridId); }
  std::uint16_t CurrentGroundIndex() const { return PositionOfIdInKind(geosurf_TIN, m_currentGroundId); }
  std::uint16_t CurrentSurfaceIndex(int kind) const;
  CGeoTIN* CurrentTin() const { return Tin(CurrentTinIndex()); }
  CGeoPlane* CurrentPlane() const { return Plane(CurrentPlaneIndex()); }
  CGeoRoad* CurrentAlignment() const { return Alignment(CurrentAlignmentIndex()); }
  CGeoZGrid* CurrentGrid() const { return Grid(CurrentGridIndex()); }
  CQJ3Surface* CurrentSurface() const { return EntryWithId(m_currentSurfaceId); }
  // The ground is a TIN: the entry of the current ground TIN, or null.
  CQJ3Surface* CurrentGround() const;
  void SetCurrentTinIndex(std::uint16_t position) { SetCurrentSurfaceIndex(position, geosurf_TIN); }
  void SetCurrentPlaneIndex(std::uint16_t position) { SetCurrentSurfaceIndex(position, geosurf_Plane); }
  void SetCurrentAlignmentIndex(std::uint16_t position) { SetCurrentSurfaceIndex(position, geosurf_Road); }
  void SetCurrentGridIndex(std::uint16_t position) { SetCurrentSurfaceIndex(position, geosurf_Grid); }
  void SetCurrentGroundIndex(std::uint16_t position);
  void SetCurrentSurfaceIndex(std::uint16_t position, int kind);
  // Visibility of a surface entry, drill pattern or region: flag 0x0100, or flag 0x0400 with a
  // layer whose visible bit is set.
  bool IsVisibleOnLayer(std::uint16_t flags, std::uint16_t layer) const;

  // --- Drill patterns, profiles, alignments from linework, transmitters ---
  int AddPattern(const CDrillPattern* pattern, std::uint16_t layer, std::uint16_t flags, std::uint64_t creationTime,
                 std::uint16_t id);
  int SetPattern(std::uint16_t position, const CDrillPattern* pattern, std::uint16_t layer, std::uint16_t flags,
                 std::uint64_t creationTime, std::uint16_t id);
  int RemovePattern(std::uint16_t position);
  std::uint16_t NumberOfPatterns() const { return static_cast<std::uint16_t>(m_patterns.size()); }
  CQJ3HolePattern* Pattern(std::uint16_t position)
  {
    return position < m_patterns.size() ? &m_patterns[position] : nullptr;
  }
  std::uint16_t FindPattern(const wchar_t* name) const;
  std::uint16_t CurrentPatternIndex() const;
  CDrillPattern* CurrentPattern();
  void SetCurrentPatternIndex(std::uint16_t position);

  int NumberOfProfiles() const { return static_cast<int>(m_profiles.size()); }
  bool AddProfile(const CGeoTemplate& profile);
  bool GetNthProfile(int n, CGeoTemplate& out) const;
  bool SetNthProfile(int n, const CGeoTemplate& profile);
  bool DeleteNthProfile(int n);
  void SetMRUProfile(const wchar_t* name);

  void ConvertPolylineToRoad(std::uint16_t layer, std::uint16_t pline, CGeoRoad* road, double stationInterval);
  // A new road through the main selection's points, owned by the caller; null when no point is
  // selected.
  CGeoRoad* CreateAlignmentFromSelectedPoints();
  int TransmitterOnChannel(unsigned channel) const;

  // --- Transforming, cuts and extents ---
  void Transform(CGeo7PTrans& transformation, CProgressCtrl* progress);
  void TransformSelected(CGeo7PTrans& transformation, CProgressCtrl* progress);
  // Stores each point's cut against the current surfaces in the visible layers that ask for cuts:
  // the plane's first, then the alignment's, then the TIN's, each overwriting the one before.
  void RecalcPointSurfaceCuts(CProgressCtrl* progress);
  // Widens the rectangle by the visible content of the kinds in the mask (control points 0x01,
  // planes 0x02, TINs 0x04, alignments 0x08, the current grid 0x10, points 0x20, polylines 0x40,
  // regions 0x80).
  void GetVisibleExtents(SPlaneExtents& extents, std::uint32_t kinds) const;

  // The layer record; the layer must exist. For the file reader and writer. The record's length
  // totals are counted first if pending, and before the record may be changed the polyline index
  // is filed as well.
  qjfile_Layer& LayerRecord(std::uint16_t layer)
  {
    EnsureLinework();
    return *m_layers[layer];
  }
  const qjfile_Layer& LayerRecord(std::uint16_t layer) const
  {
    EnsureLengthTotals();
    return *m_layers[layer];
  }

protected:
  void SelectPointsWithinPoly(const geo_nee* polygon, int n, int stopAtFirst, std::uint16_t layer,
                              std::uint32_t requireMask, std::uint32_t excludeMask, CQJ3SelectionSet* set);
  void SelectPLinesWithinPoly(const geo_nee* polygon, int n, int stopAtFirst, std::uint16_t layer,
                              std::uint16_t requireMask, std::uint16_t excludeMask, CQJ3SelectionSet* set, int toggle);
  void SelectPLineVerticesWithinPoly(const geo_nee* polygon, int n, int stopAtFirst, std::uint16_t layer,
                                     std::uint16_t requireMask, std::uint16_t excludeMask);
  void SelectPLineSegmentsWithinPoly(const geo_nee* polygon, int n, int stopAtFirst, std::uint16_t layer,
                                     std::uint16_t requireMask, std::uint16_t excludeMask);
  std::uint16_t MapSurfaceIdToIndex(int kind, std::uint16_t id) const;
  // The signature written into and expected from the header (at most 10 characters), for the
  // project files of a fixed shape that are stored in this layout.
  void SetSignature(const char* signature);
  // Flag bits the writer adds to the header's flags field.
  void SetWrittenHeaderFlags(std::uint32_t flags) { m_writtenHeaderFlags = flags; }
  // Moves every layer's points (with their cuts) and polylines, rebuilding each layer's point index
  // and polyline extents; labels stay. Progress restarts in each layer and pass.
  void TransformLayerPointsAndLines(CGeo7PTrans& transformation, CProgressCtrl* progress);
  // Moves the calibration points that have a complete grid position.
  void TransformControlPoints(CGeo7PTrans& transformation);
  int AddPoint(int layer, qjfile_Point record);
  // Appends a default point record to the layer and returns it, the room growing as AddPoint's.
  qjfile_Point& AppendPointRecord(qjfile_Layer& layer);
  void SetPtName(const wchar_t* name, qjfile_Point& point);
  bool AssignNextPtName(std::uint16_t layer, qjfile_Point& point);
  double ExtractDrilledDepthData(const wchar_t* format, const std::vector<CString>* codes, std::uint16_t layer);
  void RecomputePLineExtents(std::uint16_t layer);
  // The copies' shared steps: the destination layer of a source layer (made with the name and
  // colour when missing, 0xFFFF when that fails), a copied point's texts and codes, and a new
  // polyline entered into the index, extents and length totals.
  std::uint16_t CopyTargetLayer(const wchar_t* name, std::uint8_t colorIndex, bool& created,
                                const wchar_t* nextPointName = nullptr, const wchar_t* descriptor = nullptr);
  void TakePointTexts(std::uint16_t layer, qjfile_Point& point, const wchar_t* name, const CString& description,
                      std::uint64_t time);
  void AppendCopiedPoint(std::uint16_t layer, qjfile_Point&& point, bool select);
  void AppendCopiedPLine(std::uint16_t layer, qjfile_PLine&& pline, bool measure);
  // The same steps over either source of points, a project or a point file, each read through a
  // small view of it (defined with the copies): the destination layer of a source layer, given the
  // source layer's symbol when made; one point copied in with its texts and codes; the copy of the
  // selected points; the copy of the layers the destination lacks.
  template <class Source>
  std::uint16_t CopyLayerOf(const Source& source, std::uint16_t sl, bool& created,
                            const wchar_t* nextPointName = nullptr, const wchar_t* descriptor = nullptr);
  template <class Source>
  void CopyPointOf(const Source& source, std::uint16_t sl, std::uint32_t sp, std::uint16_t target,
                   qjfile_Point&& point, const CString& name, bool select);
  template <class Source> int CopySelectedPointsOf(const Source& source);
  template <class Source> void CopyEmptyLayersOf(const Source& source);
  // A copy of one surface added (a same-named one of its kind removed first with 0x800000).
  void ImportSurface(CGeoSurfaceImpl* surface, int kind, const CString& name, std::uint32_t flags);
  void ImportOne(CGeoSurfaceImpl* source, int kind, std::uint32_t flags);

public:
  // Holds the file's query lock while it lives (a reader on another thread sees no half-made
  // change).
  class Lock {
  public:
    explicit Lock(const CQJ3File& file) : m_file(file) { file.StartAtomicQuery(); }
    ~Lock() { m_file.EndAtomicQuery(); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

  private:
    const CQJ3File& m_file;
  };

private:
  friend class CQJ3PointSelection;
  friend class qjfile_format::Writer;
  friend class qjfile_format::Reader;
  int ReadFrom(designfile::ByteSource& in, const wchar_t* path, qjfile_Error* error, IProgressStatus* progress);
  friend class CEdge;
  friend class CPolyLineQTree;
  // Counts every layer's polyline length totals now if that is pending (see EnsureLinework).
  void EnsureLengthTotals() const;
  static void CountLengthTotals(qjfile_Layer& layer);

  struct OrdinalLess {
    bool operator()(const CString& a, const CString& b) const { return a.Compare(b.GetString()) < 0; }
  };
  struct StringTable {
    std::vector<CString> texts;
    std::map<CString, std::pair<std::uint16_t, std::uint64_t>, OrdinalLess> index;
    CString last;
  };

  qjfile_Point& Pt(std::uint16_t layer, std::uint32_t point) { return m_layers[layer]->points[point]; }
  const qjfile_Point& Pt(std::uint16_t layer, std::uint32_t point) const { return m_layers[layer]->points[point]; }
  qjfile_PLine& PL(std::uint16_t layer, std::uint16_t pline) { return m_layers[layer]->plines[pline]; }
  const qjfile_PLine& PL(std::uint16_t layer, std::uint16_t pline) const { return m_layers[layer]->plines[pline]; }
  qjfile_Label& Lb(std::uint16_t layer, std::uint16_t label) { return m_layers[layer]->labels[label]; }
  const qjfile_Label& Lb(std::uint16_t layer, std::uint16_t label) const { return m_layers[layer]->labels[label]; }
  bool HasPLine(std::uint16_t layer, std::uint16_t pline) const
  {
    return layer < m_layers.size() && pline < m_layers[layer]->plines.size();
  }
  CQJ3SelectionSet& SetFor(qjfile_eSelectionSet set);
  static std::uint32_t MarkFor(qjfile_eSelectionSet set);
  const CString& TableText(std::uint16_t table, std::uint16_t position) const;

  // Takes every deleted point out of the sorted list in one pass, keeping the others' order.
  void DropDeletedFromSortedList();
  void LoadLastUsed();
  void RememberLastUsed();
  static std::unique_ptr<CGeoQuadTree> MakePointIndex(qjfile_Layer& layer);
  // The layer's point index, filed over all its points under the project's lock when its filing
  // is pending (after a read or a transformation); null for a layer without points and index.
  CGeoQuadTree* FiledPointIndex(qjfile_Layer& layer) const;
  // Files the pending point index of `layer` (of every layer for qjfile_AllLayers).
  void FilePointIndexes(std::uint16_t layer) const;
  static std::unique_ptr<CGeoQuadTree> MakeLabelIndex(qjfile_Layer& layer);
  void RebindLayerIndexes();
  void InvalidateRegisteredSelections();
  void ForgetSelection(CQJ3PointSelection* selection);
  void QueryIndexes(const yaqt::CRect& r, CQJ3PointSelection* result, bool labels);
  void WidenLayerExtents(qjfile_Layer& layer, const geo_nee& p);
  void ResetLayerExtentsFromVertices(qjfile_Layer& layer);
  void MovePoint(qjfile_Layer& layer, qjfile_Point& point, CGeo7PTrans& transformation);
  void MoveLabel(qjfile_Label& label, CGeo7PTrans& transformation);
  void RebuildLayerDerived(std::uint16_t l);
  void TransformControlPoint(int index, CGeo7PTrans& transformation);
  std::uint16_t DrawUnusedPatternId(std::uint16_t given) const;
  std::uint16_t DrawUnusedSurfaceId(std::uint16_t given) const;
  CQJ3Surface* EntryWithId(std::uint16_t id) const;
  CQJ3Surface* NewEntry(geosurf_SurfaceType kind, CGeoSurfaceImpl* object, std::uint16_t layer, std::uint16_t flags,
                        std::uint64_t creationTime, std::uint16_t id) const;
  std::uint16_t& CurrentIdOf(int kind);
  int ReplaceOfKind(geosurf_SurfaceType kind, std::uint16_t position, CGeoSurfaceImpl* object, std::uint16_t layer,
                    std::uint16_t flags, std::uint64_t creationTime, std::uint16_t id);
  int RemoveOfKind(int kind, std::uint16_t position);
  void DeleteSurfaces();
  void CopySurfacesFrom(const CQJ3File& source);
  static void CopyEntrySettings(const CQJ3Surface& from, CQJ3Surface& to);
  void RecalcPointSurfaceCutsAgainst(CGeoTIN* tin, CGeoRoad* alignment, CGeoPlane* plane, CProgressCtrl* progress);
  // A kind's array as plain surface pointers (null for kinds without one).
  std::vector<CGeoSurfaceImpl*>* ArrayOf(int kind);
  const std::vector<CGeoSurfaceImpl*>* ArrayOf(int kind) const;

  std::uint16_t DrawUnusedRegionId() const;
  void DestroyLayerIndexes(qjfile_Layer& layer);

  // Sorted-list callbacks.
  static CString ListName(std::uint16_t layer, std::uint32_t point, void* file);
  static CString ListDescription(std::uint16_t layer, std::uint32_t point, void* file);
  static CString ListLayerName(std::uint16_t layer, std::uint32_t point, void* file);
  static std::uint32_t ListFlags(std::uint16_t layer, std::uint32_t point, void* file);
  static FILETIME ListTime(std::uint16_t layer, std::uint32_t point, void* file);
  static geo_nee ListNEZ(std::uint16_t layer, std::uint32_t point, void* file);
  static void ListSetIndex(std::uint16_t layer, std::uint32_t point, std::int32_t position, void* file);
  static CString ListExtCode(std::uint16_t layer, std::uint32_t point, std::uint16_t column, void* file);

  // Object-wide state.
  char m_signature[11] = {};
  std::uint32_t m_writtenHeaderFlags = 0;
  CString m_regKey;
  CString m_name, m_description, m_filePath;
  qjfile_ProgressCallback m_progressCallback = nullptr;
  void* m_progressData = nullptr;
  int m_modified = 0;
  bool m_gridChanged = false;
  mutable CRITICAL_SECTION m_lock;
  std::unique_ptr<CPointList> m_sortedList;
  std::unique_ptr<CPolyLineQTree> m_plineIndex;
  // The layers' polyline length totals are still to be counted (a read project, until first use).
  mutable std::atomic<bool> m_lengthsPending{false};
  CQJ3PointSelection* m_pointSelection = nullptr;
  CQJ3PointSelection* m_labelSelection = nullptr;

  // The model. Layer records stay where they are when the table grows, so the layer indexes can
  // hold their layer as callback data.
  std::vector<std::unique_ptr<qjfile_Layer>> m_layers;
  std::uint16_t m_defaultLayer = 0;
  std::vector<CGeoTemplate> m_profiles;
  // The surface objects by kind and their entries. The entries own the objects; the kind arrays
  // list the same objects in order of addition within the kind.
  std::vector<CGeoSurfaceImpl*> m_tins, m_planes, m_alignments, m_grids;
  std::vector<CQJ3Surface*> m_surfaces;
  std::vector<CQJ3HolePattern> m_patterns;
  std::vector<StringTable> m_tables;
  qelv_util::ColorPalette m_palette;
  jp_Calvoro::CStdTransform m_transformation;
  gps_Almanac m_almanac;
  std::vector<CSorvikTransmitterParams> m_stations;
  std::uint16_t m_currentTinId = qjfile_None16, m_currentAlignmentId = qjfile_None16,
                m_currentPlaneId = qjfile_None16, m_currentSurfaceId = qjfile_None16,
                m_currentGridId = qjfile_None16, m_currentGroundId = qjfile_None16,
                m_currentPatternId = qjfile_None16;
  double m_headerValue = 0.0;
  std::vector<CQJ3Region> m_regions;
  std::vector<int> m_restricted;
  std::vector<CQJ3QuickCode> m_quickCodes;
  qj3def_TarvelloConnection m_connections[4] = {};
  CString m_tarvelloId;
  CString m_ownerId;
  CString m_comment;

  CQJ3SelectionSet m_selection;
  CQJ3SelectionSet m_sets[3];
};
