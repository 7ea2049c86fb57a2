// The point file: a named set of survey points in up to 400 layers, each point with coordinates,
// creation time, flags, colour and an optional name and description, each layer with its name,
// colour, state, point symbol and description table. It reads and writes PT3 files, edits,
// deletes and names points (a new point is called by incrementing the layer's last name), keeps
// a selection and the sorted list of the visible points, and remembers its last file under a
// registry key.
//
// Positions are indices: a layer by its index (0 to 399), a point by (layer index, point index
// within the layer). Deletion is two-stage: a deleted flag first, removal by a purge.
//
// PT3 format notes
// ----------------
// The PT3 file follows the design-file container (DesignFile.h): the common header prefix with
// signature "Halvex PT3", version 1.07 written (1.00 to 1.07 read), 18-byte chunk chains of up to
// 128 records a chunk. Header, 350 bytes: prefix (0-95); uint16 directory count at 96, written
// 20; twenty 10-byte entries at 98; then eleven uint32 record counts at 298 (blocks 1, 2, 3, 4,
// 5, 11, 6, 7, 8, 9, 10 in that order) and 8 reserved bytes. The counts follow the entries
// directly, so with a directory count n they start at 98 + 10n; 1.00 headers end after the
// eleventh count. Blocks: 1 points (30 bytes), 2 grid, 3 HVD and 4 WGS coordinates (24 bytes:
// float64 easting and northing minus the layer's origin, elevation; 1.02 and 1.03 store three
// float32, 1.00 and 1.01 absolute northing, easting, elevation), 5 attributes (18 bytes: name,
// description and a spare string reference), 6 to 10 UTF-16 strings of 5, 9, 17, 33 and 65
// characters, 11 layers (186 bytes; 14 before 1.02). A reference is (block type, chunk number,
// slot); type 0 or chunk 0xFFFE is none. A layer's origin is the centre of its points' extent
// when the file is written. See PointFile.cpp for the record layouts.
#pragma once

#include "platform/base/String.h"
#include "platform/base/Sync.h"
#include "platform/base/WinTime.h"
#include "project/GeoClip.h"
#include "project/PointList.h"
#include "zentha/ColorPalette.h"
#include "zentha/GeoTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

class CGeoPoint;
class CGeoQuadTree;
class CGeo7PTrans;
class CProgressCtrl;
class CQJ3File;
namespace designfile {
class ByteSource;
}
namespace ptfile_format {
class Reader;
class Writer;
} // namespace ptfile_format

enum ptfile_Error : std::int32_t {
  ptfile_NoError = 0,
  // The file does not open, its header is not a PT3 header, a chunk does not match its block, a
  // read is short, or the records do not agree with the header.
  ptfile_ReadError = 1,
  // The file cannot be created or written.
  ptfile_CreateError = 2,
  // Memory for the write buffers or the loaded tables cannot be obtained.
  ptfile_OutOfMemory = 3,
};

// Point flags.
inline constexpr std::uint32_t ptfile_Grid = 0x1;
inline constexpr std::uint32_t ptfile_HVD = 0x2;
inline constexpr std::uint32_t ptfile_WGS = 0x4;
inline constexpr std::uint32_t ptfile_HasText = 0x8;
inline constexpr std::uint32_t ptfile_Deleted = 0x20;
inline constexpr std::uint32_t ptfile_Selected = 0x40;
inline constexpr std::uint32_t ptfile_OwnColor = 0x100;
// Layer state bits.
inline constexpr std::uint16_t ptfile_LayerVisible = 0x1;
inline constexpr std::uint16_t ptfile_LayerNamed = 0x2;
inline constexpr std::uint16_t ptfile_LayerCutFollowsElevation = 0x20;

inline constexpr std::uint16_t ptfile_MaxLayers = 400;
inline constexpr std::uint16_t ptfile_None16 = 0xFFFF;
inline constexpr std::uint32_t ptfile_None32 = 0xFFFFFFFF;

// One entry of ptfile_GetLayerData.
struct ptfile_LayerData {
  wchar_t name[65] = {};
  COLORREF color = 0;
  std::uint16_t state = 0;
};

// The header's name (32 characters at most) into a buffer of 33; 0 when the file does not open
// or is not a PT3 file.
int ptfile_GetInternalName(const wchar_t* path, wchar_t* name);
// One entry per layer record of the file, in chain order; the array is emptied first. 0 when the
// file does not open, is not a PT3 file or a layer chunk is short or of another type (the
// entries read so far stay).
int ptfile_GetLayerData(const wchar_t* path, std::vector<ptfile_LayerData>& layers);

// One point. The name lives on the shared point-name heap; none (null) when absent, never empty.
struct ptfile_Point {
  ptfile_Point() = default;
  ptfile_Point(const ptfile_Point& other);
  ptfile_Point(ptfile_Point&& other) noexcept;
  ptfile_Point& operator=(const ptfile_Point& other);
  ptfile_Point& operator=(ptfile_Point&& other) noexcept;
  ~ptfile_Point();

  // Replaces the name (null or empty: none). False when the heap has no room (name unchanged).
  bool SetName(const wchar_t* text);

  wchar_t* name = nullptr;
  std::uint16_t descriptionIndex = ptfile_None16;
  geo_nee nez{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  geo_clip clip;
  std::uint32_t flags = 0;
  FILETIME created{};
  std::int32_t listIndex = ptlist_NotListed;
  double cut = GEO_UNSET;
  std::uint8_t colorIndex = 6;
};

struct ptfile_Selection {
  std::vector<std::uint16_t> layers;
  std::vector<std::uint32_t> points;
};

// A point name with the increment that turns "PT12" into "PT13".
class CPointName : public CString {
public:
  CPointName() = default;
  CPointName(const wchar_t* text) : CString(text) {}
  CPointName(const CString& text) : CString(text) {}
  CPointName(const CPointName& other) = default;
  virtual ~CPointName() = default;
  CPointName& operator=(const CString& text)
  {
    CString::operator=(text);
    return *this;
  }
  CPointName& operator=(const CPointName& other) = default;

  // Trailing white space goes; the digits at the end (none counting 0) become their value + 1
  // without leading zeros: "A09" -> "A10", "ABC" -> "ABC1"; an empty name stays empty.
  CPointName& operator++();
};

class CPointFile {
public:
  CPointFile();
  // Also reopens the file named by "Last used" under HKEY_LOCAL_MACHINE\<regKey> (creating the
  // key when missing); stays empty when that file does not read.
  explicit CPointFile(const wchar_t* regKey);
  // Remembers the path under the registry key, then empties the object.
  virtual ~CPointFile();
  CPointFile(const CPointFile&) = delete;
  // Empties this file, then copies name, path, layers with their points, descriptions and point
  // indexes, and the selection; the sorted list is rebuilt.
  CPointFile& operator=(const CPointFile& other);

  // --- File ---
  // 1 read, 0 failed (the reason in *error, written only on failure). The file's contents replace
  // this object's; after a failure the object is empty (its name and path may be the new file's).
  int Read(const wchar_t* path, ptfile_Error* error);
  // The same from bytes in memory (the path stays).
  int ReadFromMemory(const std::uint8_t* data, std::size_t size, ptfile_Error* error);
  // 1 written, 0 failed (error 2 when the file cannot be created or a write falls short, 3 when
  // the buffers cannot be had). The file is replaced only when the whole write succeeded: a
  // failed write leaves an earlier file as it was.
  int Write(const wchar_t* path, ptfile_Error* error);
  // Drops every layer's points, descriptions and index; no layers; default layer 0; selection and
  // sorted list empty; not modified. Name, path and registry key stay.
  void Reset();

  const CString& Name() const { return m_name; }
  void SetName(const CString& name) { m_name = name; }
  const CString& FilePath() const { return m_filePath; }
  void ResetFilePath() { m_filePath.Empty(); }
  void SetRegKey(const CString& key) { m_regKey = key; }
  int IsModified() const { return m_modified; }
  void SetModifiedFlag(int modified) { m_modified = modified; }
  CPointList& SortedList() { return *m_sortedList; }
  const ptfile_Selection& Selection() const { return m_selection; }
  void StartAtomicQuery() { EnterCriticalSection(&m_lock); }
  void EndAtomicQuery() { LeaveCriticalSection(&m_lock); }

  // --- Layers ---
  std::uint16_t NumberOfLayers() const { return m_numberOfLayers; }
  CString LayerName(std::uint16_t layer) const;
  void SetLayerName(std::uint16_t layer, const CString& name);
  std::uint16_t LayerState(std::uint16_t layer) const;
  void SetLayerState(std::uint16_t layer, std::uint16_t state);
  std::uint8_t LayerColorIdx(std::uint16_t layer) const;
  void SetLayerColor(std::uint16_t layer, std::uint8_t colorIndex);
  COLORREF LayerColor(std::uint16_t layer) const;
  std::uint16_t DefaultLayer() const { return m_defaultLayer; }
  void SetDefaultLayer(std::uint16_t layer) { m_defaultLayer = layer; }
  void SetNextPtName(std::uint16_t layer, const CString& name);
  CString LastPtName(std::uint16_t layer) const;
  CString NextPtName(std::uint16_t layer) const;
  CString LastPtDescriptor(std::uint16_t layer) const;
  int SymbolPixel(std::uint16_t layer, int row, int column) const;
  void SetSymbol(std::uint16_t layer, const std::uint16_t symbol[16]);
  // The new layer's index, or 0xFFFF when 400 layers exist.
  std::uint16_t CreateNewLayer(const CString& name, std::uint8_t colorIndex, const wchar_t* nextPtName,
                               const wchar_t* lastDescription, std::uint16_t state);
  std::uint16_t NamedLayerIndex(const CString& name);
  void DeleteLayer(std::uint16_t layer);
  // Extents of the layer's points, 2e-308 when it has none.
  double MinEasting(std::uint16_t layer) const;
  double MaxEasting(std::uint16_t layer) const;
  double MinNorthing(std::uint16_t layer) const;
  double MaxNorthing(std::uint16_t layer) const;
  // All stored points when `all`, else those not deleted.
  std::uint32_t NumberOfPoints(std::uint16_t layer, int all) const;
  std::uint32_t TotalNumberOfPoints() const;
  std::uint32_t TotalNumberSelectedPoints() const { return static_cast<std::uint32_t>(m_selection.points.size()); }
  // The number of entries in the layer's description table.
  std::uint32_t NumberOfDescriptions(std::uint16_t layer) const;

  // --- Points ---
  CString PointName(std::uint16_t layer, std::uint32_t point) const;
  CString PointDescription(std::uint16_t layer, std::uint32_t point) const;
  geo_nee PointNEZ(std::uint16_t layer, std::uint32_t point) const;
  std::uint32_t PointFlags(std::uint16_t layer, std::uint32_t point) const;
  geo_clip* PointClip(std::uint16_t layer, std::uint32_t point);
  FILETIME PointCreationTime(std::uint16_t layer, std::uint32_t point) const;
  std::int32_t PointListIndex(std::uint16_t layer, std::uint32_t point) const;
  std::uint8_t PointColorIdx(std::uint16_t layer, std::uint32_t point) const;
  int PointIsColorSet(std::uint16_t layer, std::uint32_t point) const;
  void PointSetColorIdx(std::uint16_t layer, std::uint32_t point, std::uint8_t colorIndex);
  void PointClearColor(std::uint16_t layer, std::uint32_t point);
  COLORREF PointColor(std::uint16_t layer, std::uint32_t point) const;

  int AddNEZ(const geo_nee& nez, std::uint16_t layer, std::uint32_t flags, std::uint8_t colorIndex);
  // `time` in milliseconds since 1970 (UTC), 0 for now.
  int AddPoint(const CString& name, const CString& description, CGeoPoint& position, std::uint16_t layer,
               std::uint32_t flags, std::uint64_t time, std::uint8_t colorIndex);
  int AddPoint(int name, const CString& description, CGeoPoint& position, std::uint16_t layer,
               std::uint32_t flags, std::uint64_t time, std::uint8_t colorIndex);
  int SetPoint(std::uint16_t layer, std::uint32_t point, const CString& name, const CString& description,
               CGeoPoint& position, std::uint32_t flags, std::uint8_t colorIndex);
  int SetPoint(std::uint16_t layer, std::uint32_t point, int name, const CString& description,
               CGeoPoint& position, std::uint32_t flags, std::uint8_t colorIndex);
  bool AssignNextPtName(std::uint16_t layer, ptfile_Point& point);
  std::uint32_t FindClosestPoint(std::uint16_t layer, const geo_nee& position, double distance,
                                 int (*filter)(std::uint32_t, void*), void* filterData, int option);
  void DeletePoint(std::uint16_t layer, std::uint32_t point);
  void DeleteSelectedPoints();
  void PurgeDeletedPoints();
  void RebuildSortedPointList();

  // --- Selection ---
  void SelectPoint(std::uint16_t layer, std::uint32_t point);
  void DeselectPoint(std::uint16_t layer, std::uint32_t point);
  void ClearSelection();

  // --- Selection over areas, transformation and copying in ---
  // Clears the selection, then selects every undeleted point of every layer whose state is not 0.
  void SelectAllVisible(CProgressCtrl* progress);
  // The undeleted points of visible layers inside the polygon (closed from its last vertex to its
  // first): selected, or with `toggle` deselected when they were; `single` stops after one.
  void SelectVisiblePointsWithinPoly(const geo_nee* polygon, int n, int single, int toggle);
  // The same in the pick square of half-side `tolerance`, one point, toggling.
  void SelectVisiblePoint(const geo_nee& position, double tolerance);
  // Hides the layers of the selected points and empties the selection.
  void HideSelectedLayers();
  // Moves the selected points by the transformation (cuts of layers with state 0x20 follow the
  // elevation) and rebuilds the point indexes.
  void TransformSelected(CGeo7PTrans& transformation, CProgressCtrl* progress);
  // Copies in the selected points of another point file or of a project, or a project's points
  // (one layer, or 0xFFFE for all), into the layers of the same names (made when missing).
  int CopySelectedPoints(CPointFile& source, CProgressCtrl* progress);
  int CopySelectedPoints(CQJ3File& source, CProgressCtrl* progress);
  int CopyQJ3Points(CQJ3File& source, CProgressCtrl* progress, std::uint16_t layer, int includeDeleted);
  // Makes here every project layer whose name this file lacks.
  void CopyEmptyLayers(CQJ3File& source);

  // --- Naming ---
  // Increments the first run of digits keeping its width ("P009" -> "P010", "12-3" -> "13-3"),
  // else the last letter ("AB" -> "AC", "Z" -> "["); returns the text.
  static CString& IncrementPtName(CString& name);

private:
  struct Layer;
  friend class ptfile_format::Reader;
  friend class ptfile_format::Writer;

  class Lock {
  public:
    explicit Lock(CPointFile& file) : m_file(file) { EnterCriticalSection(&m_file.m_lock); }
    ~Lock() { LeaveCriticalSection(&m_file.m_lock); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

  private:
    CPointFile& m_file;
  };

  const Layer* LayerAt(std::uint16_t layer) const;
  Layer* LayerAt(std::uint16_t layer);
  const ptfile_Point* PointAt(std::uint16_t layer, std::uint32_t point) const;
  ptfile_Point* PointAt(std::uint16_t layer, std::uint32_t point);
  void InitialiseLists();
  void LoadLastUsed();
  bool EnsurePointIndex(Layer& layer);
  bool RebuildPointIndex(Layer& layer);
  // The layer's index with every point filed in it: a layer read from a file, or whose points
  // moved, files them on the first search, extent or addition, under the file's lock and once
  // for all threads. Null for a layer without points.
  CGeoQuadTree* FiledIndex(const Layer& layer) const;
  std::uint16_t DescriptionIndexFor(Layer& layer, const CString& description);
  // Gives a copied point its name and description in the destination layer: a name becomes the
  // layer's last name (its increment the next one), a description joins the table.
  void TakeText(Layer& layer, ptfile_Point& point, const CString& name, const CString& description);
  // The layer of that name, made with the colour and state 1 when missing; 0xFFFF when full.
  std::uint16_t CopyTarget(const CString& name, std::uint8_t colorIndex);
  bool AppendPoint(std::uint16_t layer, ptfile_Point&& point);
  // Reads the file from `in`; the path, when given, is taken once the header has been read.
  int ReadFrom(designfile::ByteSource& in, ptfile_Error* error, const wchar_t* path);

  static int IndexPosition(std::uint32_t index, geo_nee& out, void* layer);
  static CString ListName(std::uint16_t layer, std::uint32_t point, void* file);
  static CString ListDescription(std::uint16_t layer, std::uint32_t point, void* file);
  static CString ListLayerName(std::uint16_t layer, std::uint32_t point, void* file);
  static std::uint32_t ListFlags(std::uint16_t layer, std::uint32_t point, void* file);
  static FILETIME ListTime(std::uint16_t layer, std::uint32_t point, void* file);
  static geo_nee ListNEZ(std::uint16_t layer, std::uint32_t point, void* file);
  static void ListSetIndex(std::uint16_t layer, std::uint32_t point, std::int32_t position, void* file);

  CString m_name;
  CString m_filePath;
  CString m_regKey;
  std::vector<Layer> m_layers; // ptfile_MaxLayers slots, never reallocated
  std::uint16_t m_numberOfLayers = 0;
  std::uint16_t m_defaultLayer = 0;
  ptfile_Selection m_selection;
  std::unique_ptr<CPointList> m_sortedList;
  qelv_util::ColorPalette m_palette;
  CRITICAL_SECTION m_lock;
  int m_modified = 0;
};
