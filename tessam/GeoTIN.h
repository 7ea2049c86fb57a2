// The triangulated design surface (TIN): points with elevations, the triangles that join them,
// the edges between triangles, the line segments that constrain the triangulation (break lines,
// hole and region boundaries, plain lines) and the holes and regions themselves.
//
// Records live in contiguous arrays and are handed out by pointer; such pointers stay valid only
// until the next operation that may resize an array (callers that keep them hold the lock, or
// re-check GetIteratorSessionToken). Operations that read or change the tables take the surface's
// re-entrant lock for their whole run; the plain accessors take none.
#pragma once

#include "tessam/GeoPoint.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/GeoQuadTree.h"
#include "tessam/GeoSection.h"
#include "tessam/GeoSurfaceImpl.h"
#include "tessam/TinQuadTree.h"
#include "tessam/TinTypes.h"

#include "platform/base/WinTypes.h"
#include "zentha/SegmentedBuffer.h"
#include "zentha/VmBuffer.h"
#include "zentha/tlVector.h"

#include <cfloat>
#include <cstdint>
#include <memory>
#include <vector>

struct triangulateio;
class CProgressCtrl;
namespace designfile {
class ByteSource;
}

// Contour records (handles are segment * 65536 + position in the segmented buffers).
struct geotin_contourPoint {
  double north, east, elevation;
};
struct geotin_contourSegment {
  std::uint32_t point0, point1; // handles into the contour points
  std::uint32_t triangle;
};

// The TN3 file header as read and written (fields, not a memory image of the file).
struct tn3def_DirEntry {
  std::uint16_t type;
  std::uint32_t headerSize;
  std::uint32_t offset;
};
struct tn3def_FileHeader {
  char signature[16];
  std::uint32_t majorVersion;
  std::uint32_t minorVersion;
  std::uint16_t nameLength;
  char16_t name[33];
  std::uint16_t entryCount;
  tn3def_DirEntry directory[20];
  char16_t description[65];
};

// Reads a TN3 header at the handle's current position; 1 when complete and of that signature.
int geotin_ReadHeader(HANDLE file, const char* signature, tn3def_FileHeader* header);
// Name (at most 32 characters) and description (at most 64) of a TN3 file; 0 when it cannot be read.
int geotin_GetInternalName(const wchar_t* path, CString& name, CString& description);
// The same of a file whose TN3-form header carries `signature`.
int geotin_ReadInternalName(const wchar_t* path, const char* signature, CString& name, CString& description);
// Whether a TN3 file can refer to every point and triangle of a TIN with these counts: a reference
// keeps the chunk of 128 records in 16 bits, 0xFFFE meaning none, so at most 0xFFFE * 128 of each.
// Write refuses a TIN beyond it (geotin_CreateError).
bool geotin_TN3CanReferToAll(std::uint32_t pointCount, std::uint32_t triangleCount);

class CGeoTIN : public CGeoSurfaceImpl {
public:
  using SegmentedPoints = qelv_lib::tlDynamicSegmentedBuffer<geotin_contourPoint, 16, 16>;
  using SegmentedSegments = qelv_lib::tlDynamicSegmentedBuffer<geotin_contourSegment, 16, 16>;

  // Triangulate flags.
  static constexpr std::uint16_t kNoSteinerLimit = 0x0001;
  static constexpr std::uint16_t kConvexHull = 0x0002;
  static constexpr std::uint16_t kSplitSegments = 0x0004;
  static constexpr std::uint16_t kBoundarySteiner = 0x0008;
  static constexpr std::uint16_t kQuality = 0x0010;
  static constexpr std::uint16_t kMaxArea = 0x0020;
  static constexpr std::uint16_t kIncremental = 0x0080;

  CGeoTIN();
  // An independent TIN: its own lock, storage and indices, with the content assignment copies.
  CGeoTIN(const CGeoTIN& other);
  CGeoTIN& operator=(const CGeoTIN& other);
  ~CGeoTIN() override;

  // --- Surface ---
  int GetSurfaceType() override { return geosurf_TIN; }
  CString GetFileExtension() override { return CString(L"TN3"); }
  void Reset() override;
  void GridTransform(CGeo7PTrans& transformation) override;
  bool IsAUsefulSurface() override { return !m_regions.empty(); }

  // --- TN3 file ---
  // Reads the file through a buffer, never a mapping: a file that another program shortens while
  // it is read fails the read (geotin_ReadError) like any short file.
  virtual int Read(const wchar_t* path, geotin_Error* error, geotin_ProgressCallback progress = nullptr,
                   void* userData = nullptr);
  int Write(const wchar_t* path, geotin_Error* error, geotin_ProgressCallback progress = nullptr,
            void* userData = nullptr);
  // Replaces the TIN by the content of a TN3 image held in memory (what Read does with the file's
  // bytes); the file path is left as it was.
  int ReadFromMemory(const std::uint8_t* data, std::size_t size, geotin_Error* error,
                     geotin_ProgressCallback progress = nullptr, void* userData = nullptr);

  // --- Counts, records and settings (no lock) ---
  std::uint32_t NumberOfPoints() const { return m_pointCount; }
  std::uint32_t NumberOfTriangles() const { return m_triangleCount; }
  std::uint32_t NumberOfEdges() const { return m_edgeCount; }
  std::uint32_t NumberOfLineSegments() const { return static_cast<std::uint32_t>(m_segments.size()); }
  std::uint32_t NumberOfHoles() const { return static_cast<std::uint32_t>(m_holes.size()); }
  std::uint32_t NumberOfRegions() const { return static_cast<std::uint32_t>(m_regions.size()); }
  std::uint32_t NumberOfActivePoints() const { return m_activePointCount; }
  std::uint32_t NumberOfActiveTriangles() const { return m_activeTriangleCount; }
  geotin_Point* NthPoint(std::uint32_t i) const { return m_points + i; }
  geotin_Triangle* NthTriangle(std::uint32_t i) const { return m_triangles + i; }
  geotin_Edge* NthEdge(std::uint32_t i) const { return m_edges + i; }
  geotin_LineSegment* NthSegment(std::uint32_t i) { return &m_segments[i]; }
  geotin_Polygon* NthHole(std::uint32_t i) { return &m_holes[i]; }
  geotin_Polygon* NthRegion(std::uint32_t i) { return &m_regions[i]; }
  TinQuadTree* GetTinQuadTree() { return m_tinTree.get(); }
  CGeoQuadTree* GetPointQuadTree() { return PointTree(); }
  double MaxNorthing() const { return m_maxNorthing; }
  double MaxEasting() const { return m_maxEasting; }
  double MaxElevation() const { return m_maxElevation; }
  double MinNorthing() const { return m_minNorthing; }
  double MinEasting() const { return m_minEasting; }
  double MinElevation() const { return m_minElevation; }
  std::uint32_t TriangleColor() const { return m_triangleColor; }
  std::uint32_t ContourColor() const { return m_contourColor; }
  std::uint32_t SegmentColor() const { return m_segmentColor; }
  void SetTriangleColor(std::uint32_t c) { m_triangleColor = c; }
  void SetContourColor(std::uint32_t c) { m_contourColor = c; }
  void SetSegmentColor(std::uint32_t c) { m_segmentColor = c; }
  double ContourInterval() const { return m_contourInterval; }
  double ContourOffset() const { return m_contourOffset; }
  double ContourBase() const { return m_contourBase; }
  double GetContourIndexElevation(int i) const { return i * m_contourInterval + m_contourBase; }
  int GetContourIntervalCount() const;
  int ContoursNeedRebuilding() const { return m_contoursNeedRebuilding; }
  int IsContourBuildingAllowed() const { return m_contourBuildingAllowed; }
  void AllowContourBuilding(int allow) { m_contourBuildingAllowed = allow; }
  SegmentedPoints* GetContourPoints() { return m_contourPoints.get(); }
  SegmentedSegments* GetContourSegments() { return m_contourSegments.get(); }
  std::uint32_t NumberOfGridPoints() const { return static_cast<std::uint32_t>(m_gridPoints.size()); }
  const geo_nee& GridPoint(std::uint32_t i) const { return m_gridPoints[i]; }
  double Area() const { return m_area; }
  CGeoTIN* GetGradeExtensionFromIsolatedRegion() { return m_extension.get(); }
  void SetModifiedFlag(int modified = 1) { m_modified = modified; }
  int IsModified() const { return m_modified; }
  std::uint32_t GetIteratorSessionToken() const { return m_iteratorSessionToken; }
  void UpdateIteratorSessionToken() { ++m_iteratorSessionToken; }
  const char* Signature() const { return m_signature; }
  int SectionsNeedRebuilding() const { return m_sectionsNeedRebuilding; }
  int GridNeedsRebuilding() const { return m_gridNeedsRebuilding; }

  // --- Buffers ---
  geotin_Point* ReSizePointBuffer(std::uint32_t n);
  geotin_Edge* ReSizeEdgeBuffer(std::uint32_t n);
  geotin_Triangle* ReSizeTriangleBuffer(std::uint32_t n);

  // --- Record queries (locked; 1 with outputs filled, 0 otherwise) ---
  int GetNEE(std::uint32_t i, geo_nee& out);
  int GetEdge(std::uint32_t i, std::uint32_t& p0, std::uint32_t& p1, std::uint16_t& flags);
  int GetSegment(std::uint32_t i, std::uint32_t& p0, std::uint32_t& p1);
  int GetTriangle(std::uint32_t i, std::uint32_t& e0, std::uint32_t& e1, std::uint32_t& e2, std::uint32_t& p0,
                  std::uint32_t& p1, std::uint32_t& p2);
  int GetHole(std::uint32_t i, CGeoPolyLine& out, const geotin_Point* points = nullptr);
  int GetRegion(std::uint32_t i, CGeoPolyLine& out, const geotin_Point* points = nullptr);

  // --- Maintenance ---
  void UpdatePointReferences(std::uint32_t point);
  void ReplaceQuadTree(CGeoQuadTree* tree);
  double EdgeDeflection(std::uint32_t edge);
  // The triangle holding the point in plan; when none does by the crossing rule, the first with a
  // side within OnSideTolerance of it that it shares with another triangle that counts.
  std::uint32_t Triangle(CGeoPoint& point, bool isolatedOnly);
  // Within this distance of a triangle's side a point lies on it, as far as the rounding of the
  // coordinates can tell: a share of their magnitude.
  static double OnSideTolerance(const geo_nee& p);

  // --- Triangulation ---
  int Triangulate(std::uint16_t flags, double minAngle, double maxArea, geotin_Error* error);
  int CreateTriangles(std::uint32_t n, const geo_nee* corners, geotin_ProgressCallback progress,
                      void* userData, geotin_Error* error, double tolerance);
  // The same, reporting to a progress bar (or none): its range becomes 0 ... 100 and its position
  // follows the percentage; the run is never cancelled and the error code is not kept.
  int CreateTriangles(std::uint32_t n, const geo_nee* corners, double tolerance, CProgressCtrl* progress);
  // The same from corners the TIN takes over (three a triangle): they are freed as soon as the
  // points are found, before the triangles are linked, so that a large surface's corners are not
  // held beside the whole build. The same TIN as from a pointer to them.
  int CreateTriangles(std::vector<geo_nee>&& corners, geotin_ProgressCallback progress, void* userData,
                      geotin_Error* error, double tolerance);
  // The same from faces given as numbers into a point list, three a face (the face's corners are
  // points[faceCorners[3 * f + k]]): the same TIN as from those corners' positions, without a
  // search for a corner whose point is already made at its place. Both lists are taken and freed
  // before the triangles are linked. A number beyond the point list is refused (geotin_BadInput).
  int CreateTriangles(std::vector<geo_nee>&& points, std::vector<std::uint32_t>&& faceCorners,
                      geotin_ProgressCallback progress, void* userData, geotin_Error* error,
                      double tolerance);
  int SetTINData(const double* coordinates, std::uint32_t pointCount, const int* triangles,
                 std::uint32_t triangleCount, const int* segments, std::uint32_t segmentCount,
                 geotin_ProgressCallback progress, void* userData, geotin_Error* error);
  int SetBasicTINData(const double* coordinates, std::uint32_t pointCount, const int* triangles,
                      std::uint32_t triangleCount, geotin_Error* error);
  // A mesh as the design files store it: six numbers a triangle, its three corners, then across
  // each of its edges (edge k joins corners k and k + 1) the number of the triangle on the other
  // side, -1 for none. A triangle whose first corner is -1 (deleted), or with a corner out of range
  // or repeated, is left out, and a neighbour left out counts as none. Each triangle in turn takes
  // the edges its earlier neighbours share with it (BuildTriangleEdges); otherwise as SetTINData,
  // but with the points' (east, north, elevation) given about the plan position `origin` (its
  // elevation is not used; an unset plan coordinate stays unset), as the design files keep them,
  // and only the points a kept triangle uses active (the others have no status).
  int SetTINMesh(const double* coordinates, std::uint32_t pointCount, const geo_nee& origin,
                 const std::int32_t* triangles, std::uint32_t triangleCount, const int* segments,
                 std::uint32_t segmentCount, geotin_Error* error);
  // The switch text given to the triangulator for these flags.
  static std::string SwitchText(std::uint16_t flags, double minAngle, double maxArea);

  // --- Editing ---
  int AddPoints(std::uint32_t n, const geo_nee* points, geotin_Error* error, std::uint16_t status);
  int AddBreakLine(std::uint32_t n, const geo_nee* points);
  std::uint32_t AddUniquePoint(const geo_nee& point, double tolerance);
  // Sizes the point index of an empty TIN to the area its points will fill, so that points added
  // one at a time (AddUniquePoint) spread over the index from its first levels.
  void PreparePointExtent(double minEasting, double minNorthing, double maxEasting, double maxNorthing);
  int AddSegment(std::uint32_t p0, std::uint32_t p1, geotin_SegmentMarker marker);
  int AddUniqueSegment(std::uint32_t p0, std::uint32_t p1, geotin_SegmentMarker marker);
  int DeleteNthSegment(std::uint32_t i);
  void DeletePoints(const qelv_lib::tlVector<std::uint32_t>& list);
  int CreateHole(CGeoPoint& seed);
  int CreateRegion(CGeoPoint& seed);
  int CreateHole(std::uint32_t n, const std::uint32_t* loop);
  int CreateRegion(std::uint32_t n, const std::uint32_t* loop);
  int CreateHole(CGeoPolyLine& polygon);
  int CreateRegion(CGeoPolyLine& polygon);
  int DeleteNthHole(std::uint32_t i);
  int DeleteNthRegion(std::uint32_t i);
  int CreateHolesAndRegions();
  bool AddTriangulatedRegions(const CGeoTIN* other);

  // --- Queries used by evaluators ---
  std::uint32_t ClosestPointWithinTolerance(CGeoPoint& point, double tolerance, std::uint16_t mode);
  std::uint32_t ClosestLineWithinTolerance(CGeoPoint& point, double tolerance, geotin_SegmentMarker marker);
  std::uint32_t ClosestBdyWithinTolerance(CGeoPoint& point, double tolerance);
  int TriangleFastIntersection(std::uint32_t t, double bearing, double& alongSlope, double& acrossSlope);
  bool InTriangulatedRegion(const geo_nee& point, const geotin_Point* ignored = nullptr);
  geo_nee& Centroid();
  // Index of the closest active point (GEOTIN_NONE without one).
  std::uint32_t ClosestPoint(CGeoPoint& point);

  // --- Contours and grid sampling ---
  void BuildContours(double interval, double offset);
  short GetNextContourIndex(double elevation);
  std::uint32_t NumberOfContourPoints() const;
  std::uint32_t NumberOfContourSegments() const;
  bool ContourSegmentEnds(std::uint32_t handle, geo_nee& a, geo_nee& b) const;
  void BuildGrid(double spacing, CProgressCtrl* progress);
  void CalcPointsOnGrid(CGeoPoint& origin, double rotation, double spacing, std::vector<geo_nee>& points,
                        CProgressCtrl* progress);

  // --- Sections ---
  void BuildSections(double spacing, CProgressCtrl* progress);
  std::uint16_t NumberOfSections() const { return static_cast<std::uint16_t>(m_sections.size()); }
  CGeoSection& Section(std::uint16_t i) { return m_sections[i]; }

  // --- Selection and deletion ---
  void ClearSelection();
  void SelectVisibleTrisWithinPoly(const TinQuadTree::Selection& candidates, const geo_nee* polygon, int n,
                                   int stopAtFirst);
  void PointsWithinPoly(const geo_nee* polygon, int n, qelv_lib::tlVector<std::uint32_t>& out,
                        std::uint16_t mode);
  int CreateTINFromSelectedTriangles(CGeoTIN* source);
  void SwapEdgeBetweenSelectedTriangles();
  void DeleteTriangles(const qelv_lib::tlVector<std::uint32_t>& list);
  void DeleteTrianglesWithLongSides(double maximum);
  void DeleteSelectedTriangles();
  void ApplyTriangleDeletions();
  void UpdateAllBoundaries();
  qelv_lib::tlVector<std::uint32_t>& SelectedPoints() { return m_selectedPoints; }
  qelv_lib::tlVector<std::uint32_t>& SelectedEdges() { return m_selectedEdges; }
  qelv_lib::tlVector<std::uint32_t>& SelectedTriangles() { return m_selectedTriangles; }

  // --- Isolation of the continuous region around a seed (GeoTINIsolation.cpp) ---
  // Spreads from the triangle under the seed across edges whose grade change is below
  // maxDeflection, to triangles with a vertex within radius of the seed (GEO_UNSET: any
  // distance); with extensionDistance > 0 builds the grade-extension surface around it. True
  // when the region has a perimeter.
  bool IsolateSurfaceRegion(geo_nee& seed, double maxDeflection, double extensionDistance, double radius,
                            double extensionGrade);
  void StopSurfaceIsolation();
  bool SurfaceIsIsolated() const { return m_isolatedPerimeter.GetSize() > 0; }
  bool GetIsolatedRegionPerimeter(CGeoPolyLine& out);
  void SelectIsolatedRegionTriangles();
  void SelectIsolatedRegionEdges();
  const qelv_lib::tlVector<std::uint32_t>& IsolatedTriangles() const { return m_isolatedTriangles; }
  const qelv_lib::tlVector<std::uint32_t>& IsolatedEdges() const { return m_isolatedEdges; }
  const CGeoPolyLine& IsolatedPerimeter() const { return m_isolatedPerimeter; }
  double IsolationMaxDeflection() const { return m_maxDeflection; }
  double IsolationRadius() const { return m_isolationRadius; }

  // --- Topology builders (public for the road and file code of this library) ---
  void BuildTriangleEdges(geotin_Triangle* t, const geotin_Triangle* a, const geotin_Triangle* b,
                          const geotin_Triangle* c);
  void CheckTriangleEdgeAssociations();
  void UpdateEdgeMarkers();
  int BuildHolesAndRegions(geotin_Error* error);
  void BuildHoleAndRegionSegments();
  void MaxMinNEE();
  // Makes the TIN index anew over the present triangles and edges; the filing is done on the
  // index's first use (see TinQuadTree::Rebuild), so reading or building a TIN that is never
  // searched costs no index.
  void RebuildTinQuadTree();
  // Files the TIN index now if its filing is still pending. Every operation that changes the
  // points, triangles, edges or extents calls it first, so the index filed later is the one the
  // triangles and edges of the rebuild give.
  void EnsureTinQuadTree();

protected:
  // The file signature this object reads and writes (at most 10 characters); a derived TIN with a
  // file of its own sets it in its constructor.
  void SetSignature(const char* signature);
  // Marks contours, grid and sections for rebuilding after the values changed.
  void MarkDerivedData() { SetDirty(); }
  // Rebuilds the point index (bucket size 256) over the current points.
  void RebuildPointQuadTree();
  geotin_Point* CreatePointBuffer(std::uint32_t n);
  geotin_Edge* CreateEdgeBuffer(std::uint32_t n);
  geotin_Triangle* CreateTriangleBuffer(std::uint32_t n);
  void UpdatePlaneEquation(geotin_Triangle* t);
  // The same for a caller that holds the lock.
  void SetPlaneEquation(geotin_Triangle* t);
  void InitQuarnell();
  void ResetQuarnell();
  void ResetQuarnellInput();
  void IsolateTrianglesWithContinuity(geo_nee& seed, double maxDeflection, double radius);
  // The depth-first spread from one triangle, arriving through an edge (GEOTIN_NONE for the
  // first); an explicit stack keeps the order of a recursive search at any depth.
  void SearchAndIsolateNeighborsWithContinuity(std::uint32_t triangle, std::uint32_t edge);
  void BuildIsolatedRegionData();

private:
  // The step count a grid sampler gives its progress bar: the whole spacings in each span,
  // multiplied, 0 for an unusable spacing, at most the largest range a bar takes.
  static int GridStepCount(double northSpan, double eastSpan, double spacing);
  friend class CGeoTINIterator;
  static int PointCallback(std::uint32_t index, geo_nee& out, void* data);
  static int CandidateFilter(std::uint32_t index, void* data);
  static int AnyLiveFilter(std::uint32_t index, void* data);
  void NewPointQuadTree();
  void FreePolygons(std::vector<geotin_Polygon>& polygons);
  void AppendPolygon(std::vector<geotin_Polygon>& polygons, const geo_nee& seed, std::uint32_t count,
                     const std::uint32_t* points, const std::uint32_t* edges);
  int CreatePolygonFromLoop(std::uint32_t n, const std::uint32_t* loop, geotin_SegmentMarker marker,
                            double offset);
  // BuildTriangleEdges for a caller that holds the lock (the readers and builders call it once per
  // triangle).
  void BuildTriangleEdgesLocked(geotin_Triangle* t, const geotin_Triangle* a, const geotin_Triangle* b,
                                const geotin_Triangle* c);
  void FillNeighbours(std::vector<geotin_TriNeighbours>& neighbours, geotin_ProgressCallback progress,
                      void* userData, double from, double span, bool* cancelled);
  int BuildEdgesFromNeighbours(const std::vector<geotin_TriNeighbours>& neighbours, bool addAreas,
                               geotin_ProgressCallback progress, void* userData, geotin_Error* error);
  double TriangleArea(const geotin_Triangle& t) const;
  void SetDirty();
  int GetPolygon(const std::vector<geotin_Polygon>& polygons, std::uint32_t i, CGeoPolyLine& out,
                 const geotin_Point* points);
  int ParseTN3(designfile::ByteSource& in, geotin_Error* error, geotin_ProgressCallback progress,
               void* userData);
  int ReplaceFromTriangulation(triangulateio& out, const std::vector<geotin_LineSegment>& plainLines,
                               geotin_Error* error);
  // What BuildTriangleEdges does for the triangle at tIndex with the neighbours across its corners
  // 0, 1 and 2 (GEOTIN_NONE for none), for a triangle with three corners and three different
  // neighbours, when every triangle before it got its edges from BuildTriangleEdges or from here,
  // in index order, into an edge table begun empty for them, with room for three more edges:
  // the shared edges are taken from the earlier neighbours' slots without reading the edges.
  // False, with nothing changed, for any other triangle.
  // (Defined in TinEdgeLink.h, inline: the readers and the triangulation include it.)
  inline bool LinkTriangleEdges(std::uint32_t tIndex, const std::uint32_t neighbours[3]);
  // Gives each slot of t without an edge a new boundary edge, then makes t's plane.
  void AddMissingEdges(geotin_Triangle* t, std::uint32_t tIndex);
  // Triangle t of a stored mesh takes its edges from its neighbours across its edges 0, 1 and 2
  // (GEOTIN_NONE for none), as BuildTriangleEdges does with its earlier live neighbours.
  inline void LinkStoredTriangle(std::uint32_t t, const std::uint32_t acrossEdges[3]);
  // The points from (east, north, elevation) triples, about the plan position `origin` when one is
  // given (a plan coordinate given unset stays unset); all active, or all with no status (until a
  // triangle uses them) when `active` is false.
  void PutPoints(const double* coordinates, std::uint32_t pointCount, const geo_nee* origin = nullptr,
                 bool active = true);
  // Room for `triangles` triangles and `edges` edges, and the given points (PutPoints) filed in a
  // new point index; false, with the TIN reset and `error` out of memory, when a table cannot be
  // had.
  bool StartSetData(const double* coordinates, std::uint32_t pointCount, const geo_nee* origin, bool active,
                    std::uint32_t triangles, std::uint32_t edges, geotin_Error* error);
  // The plane and area of triangle t, whose corners are among the points, once its edges are
  // linked in order; the corners of a triangle further on are fetched meanwhile.
  void FinishLinkedTriangle(std::uint32_t t);
  // What a TIN set from given data is finished with: holes and regions, extents, triangle index.
  int FinishSetData(geotin_Error* error);

public:
  // One edge's contour points: the handles of its points (consecutive in the handle buffer) and
  // their number, 0xFFFF while not computed.
  struct EdgeContours {
    DWORD* handles = nullptr;
    std::uint16_t count = 0xFFFF;
  };
  using HandleBuffer = qelv_lib::tlDynamicSegmentedBuffer<DWORD, 16, 16>;

protected:
  bool ExtractContourPoints(const geotin_Edge& edge, EdgeContours& contours, HandleBuffer* handles);

private:
  // CreateTriangles from n faces whose corners are points[cornerPoint[i]], or points[i] without a
  // corner list; `owned` and `ownedCorners`, when given, hold the lists and are emptied once the
  // TIN's points are found.
  int CreateTrianglesFrom(std::uint32_t n, const geo_nee* points, std::uint64_t pointCount,
                          const std::uint32_t* cornerPoint, std::vector<geo_nee>* owned,
                          std::vector<std::uint32_t>* ownedCorners, geotin_ProgressCallback progress,
                          void* userData, geotin_Error* error, double tolerance);

  // Counts.
  std::uint32_t m_pointCount = 0;
  std::uint32_t m_triangleCount = 0;
  std::uint32_t m_edgeCount = 0;
  std::uint32_t m_activePointCount = 0;
  std::uint32_t m_activeTriangleCount = 0;
  double m_area = 0.0;
  geo_nee m_centroid{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  qelv_lib::tlVector<std::uint32_t> m_selectedPoints, m_selectedEdges, m_selectedTriangles;

  // Record arrays.
  std::unique_ptr<qelv_lib::tlVmBuffer> m_pointBuffer, m_edgeBuffer, m_triangleBuffer;
  geotin_Point* m_points = nullptr;
  geotin_Edge* m_edges = nullptr;
  geotin_Triangle* m_triangles = nullptr;
  std::uint32_t m_pointCapacity = 0; // records the point buffer holds
  std::uint32_t m_edgeCapacity = 0;
  std::uint32_t m_triangleCapacity = 0;
  std::vector<geotin_LineSegment> m_segments;
  std::vector<geotin_Polygon> m_holes;
  std::vector<geotin_Polygon> m_regions;

  // Indices.
  std::unique_ptr<CGeoQuadTree> m_pointTree;
  // The point tree files a batch of points only when it is first used: a TIN that is built and
  // never searched by point does not pay for it (the TIN index is filed the same way). One batch
  // waits at a time, [m_pendingFrom, m_pendingFrom + m_pendingCount), filed as one AddPoints call
  // would have filed it at once.
  std::uint32_t m_pendingFrom = 0, m_pendingCount = 0;
  // The point tree with any waiting batch filed (null when there is none).
  CGeoQuadTree* PointTree();
  // Files points into the point tree, after any batch already waiting; kept waiting until the
  // tree is next used.
  void FilePoints(std::uint32_t first, std::uint32_t count);
  std::unique_ptr<TinQuadTree> m_tinTree;

  double m_maxNorthing = -1e308, m_maxEasting = -1e308, m_maxElevation = -1e308;
  double m_minNorthing = 1e308, m_minEasting = 1e308, m_minElevation = 1e308;

  // Triangulator structures, owned between calls.
  std::unique_ptr<triangulateio> m_triIn, m_triOut;

  // Contours and grid.
  std::unique_ptr<SegmentedPoints> m_contourPoints;
  std::unique_ptr<SegmentedSegments> m_contourSegments;
  double m_contourInterval = DBL_MAX;
  double m_contourOffset = 0.0;
  double m_contourBase = 0.0;
  int m_contoursNeedRebuilding = 1;
  int m_contourBuildingAllowed = 0;
  std::vector<geo_nee> m_gridPoints;
  double m_gridSpacing = 0.0;
  int m_gridNeedsRebuilding = 1;

  // Sections.
  std::vector<CGeoSection> m_sections;
  double m_sectionSpacing = 0.0;
  int m_sectionsNeedRebuilding = 1;

  std::uint32_t m_triangleColor = 0x00FF00;
  std::uint32_t m_contourColor = 0x00FFFF;
  std::uint32_t m_segmentColor = 0xFF;
  std::unique_ptr<CGeoTIN> m_extension;
  qelv_lib::tlVector<std::uint32_t> m_isolatedTriangles, m_isolatedEdges;
  CGeoPolyLine m_isolatedPerimeter;
  CGeoPoint m_isolationSeed;
  double m_maxDeflection = 0.0;
  double m_isolationRadius = 0.0;
  char m_signature[11] = "Halvex TN3";
  int m_modified = 0;
  std::uint32_t m_iteratorSessionToken = 0;
};
