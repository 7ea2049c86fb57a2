// CLN3File: one LN3 linework file in memory. Up to 400 named layers, each holding polylines
// (vertices with optional arcs) and text labels; the file's name and path, a colour palette, a
// selection of polylines and vertices, and a modified flag.
//
// Arcs: a vertex carries the arc of the segment that starts at it (radius, central angle,
// direction 1 for a negative bulge, 0 for a positive one). A straight segment has radius 1e30,
// angle 0 and direction 1. While a vertex is the last one added its angle field holds the raw
// bulge and its radius 0, until the next vertex (or the closing of the polyline) gives the chord.
//
// The LN3 file (1.3 written, 1.0 and later read; layout in LN3FileFormat.cpp) stores
// coordinates as float32 offsets from a per-layer centre and one float32 bulge per vertex.
//
// Locking: one re-entrant lock. Editing and copy operations take it; accessors, setters, Read,
// Reset and ClosePLine do not. Drawing passes bracket their reads with StartAtomicQuery /
// EndAtomicQuery. An operation between two objects takes this object's lock before the other's.
#pragma once

#include "platform/base/Collections.h"
#include "platform/base/String.h"
#include "platform/base/Sync.h"
#include "project/GeoClip.h"
#include "project/TextLabelSegments.h"
#include "zentha/ColorPalette.h"
#include "zentha/GeoTypes.h"

#include <cstdint>
#include <vector>

class CQJ3File;
class CProgressCtrl;
namespace designfile {
class ByteSource;
}
namespace lnfile_format {
class Reader;
class Writer;
}

enum lnfile_Error : std::uint32_t {
  lnfile_eNoError = 0,
  lnfile_eReadError = 1,
  lnfile_eCreateError = 2,
  lnfile_eNoMemory = 3,
};

inline constexpr std::uint16_t lnfile_MaxLayers = 400;
inline constexpr std::uint16_t lnfile_None = 0xFFFF;
inline constexpr std::uint16_t lnfile_AllLayers = 0xFFFE;
inline constexpr float lnfile_StraightRadius = 1e30f;
inline constexpr std::size_t lnfile_LayerNameChars = 64;
inline constexpr std::size_t lnfile_LabelChars = 32;
// The most polylines or labels one layer holds: their counts and indexes are 16 bits (0xFFFF is
// lnfile_None).
inline constexpr std::size_t lnfile_MaxRecords16 = 0xFFFF;

// Polyline flags.
inline constexpr std::uint16_t lnfile_PLClosed = 0x01;
inline constexpr std::uint16_t lnfile_PLDeleted = 0x02;
inline constexpr std::uint16_t lnfile_PLSelected = 0x08;
// Reserved for the in-view mark, which lives apart from the flags (PLine::inView) and is never
// stored.
inline constexpr std::uint16_t lnfile_PLInView = 0x10;
inline constexpr std::uint16_t lnfile_PLColorSet = 0x20;
// Label flags.
inline constexpr std::uint16_t lnfile_LbColorSet = 0x20;
// Vertex flags: selected, and the exclusive marks 0x02, 0x04, 0x08.
inline constexpr std::uint16_t lnfile_VxSelected = 0x01;
inline constexpr std::uint16_t lnfile_VxMark2 = 0x02;
inline constexpr std::uint16_t lnfile_VxMark4 = 0x04;
inline constexpr std::uint16_t lnfile_VxMark8 = 0x08;
// Layer state.
inline constexpr std::uint16_t lnfile_LayerVisible = 0x01;

// One layer of a file as lnfile_GetLayerData reports it.
struct lnfile_LayerData {
  wchar_t name[lnfile_LayerNameChars + 1] = {};
  COLORREF color = 0;
  std::uint16_t state = 0; // as stored: the colour index in the high byte from version 1.03
};

// A vertex handed to SetPLine: position, central angle of the arc from it (0: straight) and its
// direction (1 for a clockwise arc).
struct lnfile_PLineVertex {
  geo_nee nez{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  float angle = 0.0f;
  std::int32_t direction = 1;
};

// The selection: polylines as (layer, polyline) pairs, vertices as (layer, polyline, vertex)
// triples, each in parallel lists in the order of selection.
struct lnfile_Selection {
  CWordArray plineLayers;  // list 0
  CWordArray plines;       // list 1
  CWordArray vertexLayers; // list 2
  CWordArray vertexPlines; // list 3
  CWordArray vertices;     // list 4

  const CWordArray& operator[](int list) const;
  void RemoveAll();
};

int lnfile_GetInternalName(const wchar_t* path, wchar_t* name);
int lnfile_GetLayerData(const wchar_t* path, std::vector<lnfile_LayerData>& layers);

class CLN3File {
public:
  struct lnfile_PLVertex {
    geo_nee nez{GEO_UNSET, GEO_UNSET, GEO_UNSET};
    float radius = lnfile_StraightRadius;
    double angle = 0.0;
    std::int32_t direction = 1;
    geo_clip clip;
    geo_viewmark segInView{255};
    std::uint16_t flags = 0;
  };

  CLN3File();
  // Also reopens the file remembered as "Last used" under HKEY_LOCAL_MACHINE\<registryKey>.
  explicit CLN3File(const wchar_t* registryKey);
  // Remembers the file path under the registry key, then releases everything.
  virtual ~CLN3File();
  CLN3File(const CLN3File&) = delete;
  CLN3File& operator=(const CLN3File& other);

  // --- File ---
  int Read(const wchar_t* path, lnfile_Error* error);
  // The same from bytes in memory (fuzzing and tests); the path stays.
  int ReadFromMemory(const std::uint8_t* data, std::size_t size, lnfile_Error* error);
  int Write(const wchar_t* path, lnfile_Error* error);
  void Reset();

  const CString& Name() const { return m_name; }
  void SetName(const CString& name) { m_name = name; }
  const CString& FilePath() const { return m_filePath; }
  void ResetFilePath() { m_filePath.Empty(); }
  void SetRegKey(const CString& key) { m_regKey = key; }
  int IsModified() const { return m_modified; }
  void SetModifiedFlag(int modified) { m_modified = modified; }
  const qelv_util::ColorPalette& GetColorPalette() const { return m_palette; }
  void StartAtomicQuery() const { EnterCriticalSection(&m_lock); }
  void EndAtomicQuery() const { LeaveCriticalSection(&m_lock); }

  // --- Layers ---
  std::uint16_t NumberOfLayers() const { return m_numberOfLayers; }
  std::uint16_t NumberOfVisibleLayers() const;
  const wchar_t* LayerName(std::uint16_t l) const { return m_layers[l].name; }
  std::uint16_t LayerState(std::uint16_t l) const { return m_layers[l].state; }
  std::uint8_t LayerColorIdx(std::uint16_t l) const { return m_layers[l].colorIndex; }
  COLORREF LayerColor(std::uint16_t l) const { return m_palette[m_layers[l].colorIndex]; }
  void SetLayerName(std::uint16_t l, const wchar_t* name);
  void SetLayerState(std::uint16_t l, std::uint16_t state) { m_layers[l].state = state; }
  void SetLayerColor(std::uint16_t l, std::uint8_t colorIndex) { m_layers[l].colorIndex = colorIndex; }
  std::uint16_t NamedLayerIndex(const wchar_t* name) const;
  bool IsLayerNameUnique(const wchar_t* name, std::uint16_t& index) const;
  std::uint16_t CreateNewLayer(const wchar_t* name, std::uint8_t colorIndex);
  void DeleteLayer(std::uint16_t l);
  // Extents of the layer's vertices; 2e-308 when the layer has no polylines.
  double MinEasting(std::uint16_t l) const;
  double MaxEasting(std::uint16_t l) const;
  double MinNorthing(std::uint16_t l) const;
  double MaxNorthing(std::uint16_t l) const;

  // --- Polylines ---
  std::uint16_t NumberOfPLines(std::uint16_t l) const { return Count(m_layers[l].plines.size()); }
  std::uint16_t NumberOfUndeletedPLines(std::uint16_t l) const;
  std::uint16_t NumberOfSelectedPLines(std::uint16_t l) const;
  std::uint16_t TotalNumberOfPLines() const;
  std::uint32_t TotalNumberOfVertices() const;
  std::uint16_t PLineVCount(std::uint16_t l, std::uint16_t p) const { return Count(PL(l, p).vertices.size()); }
  std::uint16_t PLineFlags(std::uint16_t l, std::uint16_t p) const { return PL(l, p).flags; }
  lnfile_PLVertex* PLineVertex(std::uint16_t l, std::uint16_t p) { return PL(l, p).vertices.data(); }
  const geo_nee& PLineNEZ(std::uint16_t l, std::uint16_t p, std::uint16_t v) const { return PL(l, p).vertices[v].nez; }
  geo_clip* PLineClip(std::uint16_t l, std::uint16_t p, std::uint16_t v) { return &PL(l, p).vertices[v].clip; }
  std::uint16_t PLineBulgeFlags(std::uint16_t l, std::uint16_t p, std::uint16_t v) const;
  double PLineBulgeAngle(std::uint16_t l, std::uint16_t p, std::uint16_t v) const;
  double PLineBulgeRadius(std::uint16_t l, std::uint16_t p, std::uint16_t v) const;
  int PLineBulgeDirection(std::uint16_t l, std::uint16_t p, std::uint16_t v) const;
  // The signed bulge of the segment from vertex v: tan(angle / 4), negative for direction 1.
  double PLineBulge(std::uint16_t l, std::uint16_t p, std::uint16_t v) const;
  std::uint8_t PLineColorIdx(std::uint16_t l, std::uint16_t p) const { return PL(l, p).colorIndex; }
  int PLineIsColorSet(std::uint16_t l, std::uint16_t p) const { return (PL(l, p).flags & lnfile_PLColorSet) ? 1 : 0; }
  COLORREF PLineColor(std::uint16_t l, std::uint16_t p) const;
  // The in-view marks of the plan window's last render, apart from the flags (see geo_viewmark).
  int PLineInView(std::uint16_t l, std::uint16_t p) const { return PL(l, p).inView.InView() ? 1 : 0; }
  int PLineSegInView(std::uint16_t l, std::uint16_t p, std::uint16_t v) const;
  void PLineSetColorIdx(std::uint16_t l, std::uint16_t p, std::uint8_t colorIndex);
  void PLineClearColor(std::uint16_t l, std::uint16_t p) { PL(l, p).flags &= ~lnfile_PLColorSet; }
  void SetPLineInView(std::uint16_t l, std::uint16_t p, int on);
  void SetPLineSegInView(std::uint16_t l, std::uint16_t p, std::uint16_t v, int on);

  // A layer holds at most 65535 polylines and labels, a polyline 65535 vertices (their counts are
  // 16 bits): beyond them CreateNewPLine, CopyPLine and AddLabel give lnfile_None, AddPLineVertex 0.
  std::uint16_t CreateNewPLine(std::uint16_t l, std::uint16_t flags, std::uint8_t colorIndex);
  int AddPLineVertex(std::uint16_t l, std::uint16_t p, const geo_nee& position, double bulge);
  void ClosePLine(std::uint16_t l, std::uint16_t p);
  void UnclosePLine(std::uint16_t l, std::uint16_t p);
  void SetPLine(std::uint16_t l, std::uint16_t p, const std::vector<lnfile_PLineVertex>& vertices,
                std::uint16_t flags, std::uint8_t colorIndex);
  void DeletePLine(std::uint16_t l, std::uint16_t p);
  void DeletePLineVertex(std::uint16_t l, std::uint16_t p, std::uint16_t v);
  // The layer's polyline count - 1, or 0 when out of range or shorter than 2 vertices.
  std::uint16_t ReversePLine(std::uint16_t l, std::uint16_t p);
  std::uint16_t CopyPLine(std::uint16_t l, std::uint16_t p, std::uint16_t target);
  void PurgeDeletedPLines();
  double PLineLength(std::uint16_t l, std::uint16_t p) const;
  double PLineVLength(std::uint16_t l, std::uint16_t p, std::uint16_t v) const;

  // --- Labels ---
  std::uint16_t NumberOfLabels(std::uint16_t l) const { return Count(m_layers[l].labels.size()); }
  std::uint16_t TotalNumberOfLabels() const;
  std::uint16_t AddLabel(std::uint16_t l, const wchar_t* text, const geo_nee& anchor, double rotation, double height,
                         std::uint16_t flags, std::uint8_t colorIndex);
  const wchar_t* LabelText(std::uint16_t l, std::uint16_t i) const { return Lb(l, i).text; }
  const geo_nee& LabelNEZ(std::uint16_t l, std::uint16_t i) const { return Lb(l, i).anchor; }
  double LabelRotation(std::uint16_t l, std::uint16_t i) const { return Lb(l, i).rotation; }
  double LabelHeight(std::uint16_t l, std::uint16_t i) const { return Lb(l, i).height; }
  std::uint16_t LabelFlags(std::uint16_t l, std::uint16_t i) const { return Lb(l, i).flags; }
  geo_clip* LabelClip(std::uint16_t l, std::uint16_t i) { return &Lb(l, i).clip; }
  int LabelInView(std::uint16_t l, std::uint16_t i) const { return Lb(l, i).inView.InView() ? 1 : 0; }
  void SetLabelInView(std::uint16_t l, std::uint16_t i, int on) { Lb(l, i).inView.Set(on ? 1 : 0); }
  std::uint8_t LabelColorIdx(std::uint16_t l, std::uint16_t i) const { return Lb(l, i).colorIndex; }
  int LabelIsColorSet(std::uint16_t l, std::uint16_t i) const { return (Lb(l, i).flags & lnfile_LbColorSet) ? 1 : 0; }
  COLORREF LabelColor(std::uint16_t l, std::uint16_t i) const;
  void LabelSetColorIdx(std::uint16_t l, std::uint16_t i, std::uint8_t colorIndex);
  void LabelClearColor(std::uint16_t l, std::uint16_t i) { Lb(l, i).flags &= ~lnfile_LbColorSet; }
  std::uint16_t LabelSegmentCount(std::uint16_t l, std::uint16_t i) const { return Count(Lb(l, i).segments.size()); }
  const textlabel_Segment* LabelSegments(std::uint16_t l, std::uint16_t i) const { return Lb(l, i).segments.data(); }
  double LabelSegmentX(std::uint16_t l, std::uint16_t i, std::uint16_t s) const { return Lb(l, i).segments[s].x; }
  double LabelSegmentY(std::uint16_t l, std::uint16_t i, std::uint16_t s) const { return Lb(l, i).segments[s].y; }
  std::int16_t LabelSegmentType(std::uint16_t l, std::uint16_t i, std::uint16_t s) const
  {
    return Lb(l, i).segments[s].type;
  }

  // --- Copying in (this object is the destination) ---
  int CopySelectedPLines(CLN3File& other, CProgressCtrl* progress);
  int CopySelectedPLines(CQJ3File& project, CProgressCtrl* progress);
  int CopyQJ3PLines(CQJ3File& project, CProgressCtrl* progress, std::uint16_t targetLayer, std::uint16_t sourceLayer);
  int CopySelectedLabels(CQJ3File& project, CProgressCtrl* progress);
  int CopyQJ3Labels(CQJ3File& project, CProgressCtrl* progress, std::uint16_t targetLayer, std::uint16_t sourceLayer);
  int CopyEmptyLayers(CQJ3File& project);

  // --- Selection ---
  const lnfile_Selection& Selection() const { return m_selection; }
  std::uint32_t TotalNumberSelectedPLines() const { return static_cast<std::uint32_t>(m_selection.plines.GetSize()); }
  std::uint32_t TotalNumberSelectedVertices() const
  {
    return static_cast<std::uint32_t>(m_selection.vertices.GetSize());
  }
  void SelectPLine(std::uint16_t l, std::uint16_t p);
  void DeselectPLine(std::uint16_t l, std::uint16_t p);
  void SelectVertex(std::uint16_t l, std::uint16_t p, std::uint16_t v);
  void DeselectVertex(std::uint16_t l, std::uint16_t p, std::uint16_t v);
  void SetVertexFlag(std::uint16_t l, std::uint16_t p, std::uint16_t v, std::uint16_t flags);
  void ClearSelection();
  void SelectAllVisible(CProgressCtrl* progress);
  void HideSelectedLayers();
  void HideSelectedVertexLayers();
  void DeleteSelectedPLines();
  void SelectVisiblePLinesWithinPoly(const geo_nee* polygon, int n, int stopAtFirst, int toggle);
  void SelectVerticesWithinPoly(const geo_nee* polygon, int n, int stopAtFirst, std::uint16_t layer,
                                std::uint16_t requireMask, std::uint16_t excludeMask);
  void SelectVisibleVerticesWithinPoly(const geo_nee* polygon, int n, int stopAtFirst, std::uint16_t layer);
  void SelectVisiblePLine(const geo_nee& point, double tolerance);
  void SelectVisibleVertex(const geo_nee& point, double tolerance);
  void OffsetPLine(std::uint16_t l, std::uint16_t p, double along, double across, double vertical);

protected:
  void RecomputeExtents(std::uint16_t l);

private:
  friend class lnfile_format::Reader;
  friend class lnfile_format::Writer;

  struct PLine {
    std::vector<lnfile_PLVertex> vertices;
    std::uint16_t flags = 0;
    std::uint8_t colorIndex = 0;
    geo_viewmark inView;
  };
  struct Label {
    wchar_t text[lnfile_LabelChars + 1] = {};
    float rotation = 0.0f;
    float height = 0.0f;
    geo_nee anchor{GEO_UNSET, GEO_UNSET, GEO_UNSET};
    geo_clip clip;
    geo_viewmark inView{255};
    std::uint16_t flags = 0;
    std::vector<textlabel_Segment> segments;
    std::uint8_t colorIndex = 0;
  };
  struct Layer {
    wchar_t name[lnfile_LayerNameChars + 1] = {};
    std::uint8_t colorIndex = 0;
    std::uint16_t state = 0;
    double centreEast = 0.0, centreNorth = 0.0;
    std::vector<PLine> plines;
    std::vector<Label> labels;
    double maxEast = -1e308, maxNorth = -1e308, minEast = 1e308, minNorth = 1e308;
  };
  // Holds a design-file object's lock (this one's or a project's) for a scope.
  template <class File> class AtomicQuery {
  public:
    explicit AtomicQuery(const File& file) : m_file(file) { file.StartAtomicQuery(); }
    ~AtomicQuery() { m_file.EndAtomicQuery(); }
    AtomicQuery(const AtomicQuery&) = delete;
    AtomicQuery& operator=(const AtomicQuery&) = delete;

  private:
    const File& m_file;
  };
  using Lock = AtomicQuery<CLN3File>;

  static std::uint16_t Count(std::size_t n) { return static_cast<std::uint16_t>(n); }
  PLine& PL(std::uint16_t l, std::uint16_t p) { return m_layers[l].plines[p]; }
  const PLine& PL(std::uint16_t l, std::uint16_t p) const { return m_layers[l].plines[p]; }
  Label& Lb(std::uint16_t l, std::uint16_t i) { return m_layers[l].labels[i]; }
  const Label& Lb(std::uint16_t l, std::uint16_t i) const { return m_layers[l].labels[i]; }
  bool HasPLine(std::uint16_t l, std::uint16_t p) const
  {
    return l < m_numberOfLayers && p < m_layers[l].plines.size();
  }
  static void Widen(Layer& layer, const geo_nee& p);
  static void ResetExtents(Layer& layer);
  // Turns a vertex holding a pending bulge into the arc towards `next`.
  static void ResolveBulge(lnfile_PLVertex& vertex, const geo_nee& next);
  static double SignedBulge(const lnfile_PLVertex& vertex);
  static double SegmentLength(const lnfile_PLVertex& from, const lnfile_PLVertex& to);
  static void MakeLabelStrokes(Label& label);
  // Appends a copy of `source` to layer `target`: its vertices, closed bit and own colour. False
  // (nothing appended) when the layer is full.
  bool AppendCopy(const PLine& source, std::uint16_t target);
  // The layer of that name here, made with the given colour when missing; 0xFFFF when 400 exist.
  std::uint16_t LayerFor(const wchar_t* name, std::uint8_t colorIndex);
  // False (nothing appended) when the target layer is full.
  bool CopyProjectPLine(CQJ3File& project, std::uint16_t sourceLayer, std::uint16_t pline,
                        std::uint16_t target, std::uint16_t flags);
  void CopyProjectLabel(CQJ3File& project, std::uint16_t sourceLayer, std::uint16_t label, std::uint16_t target);
  void LoadLastUsed();
  int ReadFrom(designfile::ByteSource& in, lnfile_Error* error);

  std::vector<Layer> m_layers; // lnfile_MaxLayers slots, never reallocated
  std::uint16_t m_numberOfLayers = 0;
  CString m_name;
  CString m_filePath;
  CString m_regKey;
  lnfile_Selection m_selection;
  mutable CRITICAL_SECTION m_lock;
  int m_modified = 0;
  qelv_util::ColorPalette m_palette;
};
