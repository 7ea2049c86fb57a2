// The road design surface: a horizontal alignment (a chain of lines, circular arcs and transition
// spirals), a vertical profile (points of vertical intersection with optional vertical curves),
// cross-section templates with the stations at which they apply on each side, points of interest,
// 3D feature lines, and the geometry cache that speeds up drawing and lookup.
//
// The road owns its element objects (allocated from the process-wide shared heap), templates,
// applications, feature lines, points of interest, geometry cache and isolated region. Every
// operation that reads or changes the alignment, the profile or the templates holds the road's
// re-entrant lock for its whole run. An edit invalidates the element and list positions road
// iterators keep: each iterator must be Set again before its next evaluation.
//
// Invariants kept by the edits: element k+1 starts where element k ends, stations run on by each
// element's length, the end values are those of the last element's end (or of the start without
// elements); PVI stations grow and every vertical curve lies between its neighbours.
#pragma once

#include "tessam/GeoDefs.h"
#include "tessam/GeoPoint.h"
#include "tessam/GeoSurfaceImpl.h"
#include "tessam/road/GeoRoad2DLine.h"
#include "tessam/road/GeoTemplate.h"
#include "tessam/road/GeoTemplateApplication.h"
#include "tessam/road/GeoVertElement.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CGeoLine;
class CGeoPolyLine;
class CGeoTIN;
class CGeoRoadGeometryCache;

enum georoad_HorzElementType : int {
  georoad_HorzLine = 0,
  georoad_HorzArc = 1,
  georoad_HorzEntrySpiral = 2,
  georoad_HorzExitSpiral = 3,
  georoad_HorzNone = 6, // the answer for an index out of range
};

// Points of interest carry a caller's type 0 to 14; 15 answers an index out of range.
enum georoad_POIType : int {
  georoad_POINone = 15,
};

enum georoad_Error : int {
  georoad_ErrorOpen = 2,         // the file cannot be opened, or is not a road file
  georoad_ErrorCreate = 3,       // the file cannot be created
  georoad_ErrorElementOrder = 5, // a vertical element does not fit, or is not a vertical kind
};

// One horizontal element: its object (owned, of the class the type names) and where it starts.
struct HorzElementRecord {
  HorzElementRecord() = default;
  HorzElementRecord(HorzElementRecord&& other) noexcept;
  HorzElementRecord& operator=(HorzElementRecord&& other) noexcept;
  HorzElementRecord(const HorzElementRecord&) = delete;
  HorzElementRecord& operator=(const HorzElementRecord&) = delete;
  ~HorzElementRecord();

  // Replaces the element by a copy of `source` (an object of the class `type` names); false when
  // the type is not a horizontal kind or memory runs out.
  bool Assign(int type, void* source);
  void Release();

  int type = georoad_HorzLine;
  void* element = nullptr;
  double startStation = 0.0;
  geo_nee startCoords{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  double startAzimuth = GEO_UNSET;
};

// One vertical element: its defining values (owned) and what the road derives from them.
struct VertElementRecord {
  VertElementRecord() = default;
  VertElementRecord(VertElementRecord&& other) noexcept;
  VertElementRecord& operator=(VertElementRecord&& other) noexcept;
  VertElementRecord(const VertElementRecord&) = delete;
  VertElementRecord& operator=(const VertElementRecord&) = delete;
  ~VertElementRecord();

  // A new element value of the kind; false for another kind or when memory runs out.
  bool Make(int type, double station, double elevation, double length);
  bool CopyFrom(const VertElementRecord& other);
  void Release();
  // The defining values of the element.
  double DefiningStation() const;
  double DefiningElevation() const;
  double CurveLength() const; // 0 for a point

  int type = georoad_VertPoint;
  void* element = nullptr;
  double pviStation = GEO_UNSET;
  double pviElevation = GEO_UNSET;
  double startStation = GEO_UNSET;
  double endStation = GEO_UNSET;
  double startElevation = GEO_UNSET;
  double endElevation = GEO_UNSET;
  double gradeIn = GEO_UNSET;
  double gradeOut = GEO_UNSET;
  double coefA = GEO_UNSET;
  double coefB = GEO_UNSET;
  double coefC = GEO_UNSET;
};

struct RoadPOI {
  int type = georoad_POINone;
  double station = GEO_UNSET;
  double value1 = GEO_UNSET;
  double value2 = GEO_UNSET;
};

// A named 3D line that comes with the design: its plan part and one elevation per vertex.
struct RoadFeatureLine {
  CGeoRoad2DLine line;
  std::vector<double> elevations;
};

// What a horizontal element answers for a position: distance along it, signed offset, tangent
// azimuth, signed radius (2e100 straight) and the element's length.
struct georoad_ElementDeltas {
  double station = GEO_UNSET;
  double offset = GEO_UNSET;
  double azimuth = GEO_UNSET;
  double radius = GEO_UNSET;
  double length = GEO_UNSET;
};

class CGeoRoad : public CGeoSurfaceImpl {
public:
  CGeoRoad();
  // Roads are copied by assignment; a copy never shares an owned object with its source.
  CGeoRoad(const CGeoRoad&) = delete;
  void operator=(const CGeoRoad& other);
  ~CGeoRoad() override;

  int GetSurfaceType() override { return geosurf_Road; }
  CString GetFileExtension() override { return CString(L"RD3"); }
  void SetName(const CString& name) override { CGeoSurfaceImpl::SetName(name); }
  // Empties alignment, profile, templates, applications, caches and the isolated region; keeps
  // points of interest, feature lines, path, name and description.
  void Reset() override;
  // Raises every PVI by the transformation's vertical shift (plan geometry is not moved).
  void GridTransform(CGeo7PTrans& transformation) override;
  // True when the road has at least one template application.
  bool IsAUsefulSurface() override { return !templateApps.empty(); }

  // Plain accessors.
  double StartStationHorizontal() const { return startStationHorz; }
  double EndStationHorizontal() const { return endStationHorz; }
  double StartStationVertical() const { return startStationVert; }
  double EndStationVertical() const { return endStationVert; }
  double StartAzimuthHorizontal() const { return startAzimuthHorz; }
  double EndAzimuthHorizontal() const { return endAzimuthHorz; }
  CGeoPoint& StartPtHorizontal() { return startPtHorz; }
  CGeoPoint& EndPtHorizontal() { return endPtHorz; }
  double StationInterval() const { return stationInterval; }
  void SetStationInterval(double interval);
  double MaxNorthing() const;
  double MaxEasting() const;
  double MaxElevation() const;
  double MinNorthing() const;
  double MinEasting() const;
  double MinElevation() const;
  CGeoRoadGeometryCache* GeometryCache() { return geometryCache.get(); }
  // Rebuilds the geometry cache (tolerance 0.005) under the lock.
  void RebuildGeometryCache();
  void SetModifiedFlag(int flag) { modified = flag; }
  int IsModified() const { return modified; }
  int NumberHorizontalElements() const { return static_cast<int>(horzElements.size()); }
  int NumberVerticalElements() const { return static_cast<int>(vertElements.size()); }
  int NumberFeatureLines() const { return static_cast<int>(featureLines.size()); }
  int NumberPOIs() const { return static_cast<int>(pois.size()); }
  georoad_HorzElementType NthHorizontalType(unsigned n);
  georoad_VertElementType NthVerticalType(unsigned n);
  // The caller passes a valid index.
  geo_nee& HorzElementStartCoords(int n) { return horzElements[static_cast<std::size_t>(n)].startCoords; }
  double NthPVIStation(int n) const { return vertElements[static_cast<std::size_t>(n)].pviStation; }
  double NthPVIElevation(int n) const { return vertElements[static_cast<std::size_t>(n)].pviElevation; }

  // --- Horizontal alignment. `element` points to a caller-owned CGeoLine, CGeoArc,
  // CGeoEntrySpiral or CGeoExitSpiral as `type` names; the road keeps its own copy. A nonzero
  // tangency flag rotates the following elements to start on the exit azimuth of the one before.
  // Types outside 0-3 are refused (0).
  int AddHorizontal(int type, void* element);
  int SetNthHorizontal(unsigned n, int type, void* element, int tangency);
  int InsertHorizontal(unsigned n, int type, void* element, int tangency);
  int DeleteNthHorizontal(unsigned n, int tangency);
  int GetNthHorizontal(unsigned n, int type, double& startStation, CGeoPoint& startPt, double& startAzimuth,
                       void* element);
  double HorzElementStartStation(unsigned n);
  double HorzElementStartAzimuth(unsigned n);
  double HorzElementEndStation(unsigned n);
  void PreviousLikelyHorizontal(unsigned n, int& type, double& station, CGeoPoint& point, double& azimuth,
                                double& radius, int& direction);
  void NextLikelyHorizontal(int& type, double& station, CGeoPoint& point, double& azimuth, double& radius,
                            int& direction);
  void SetPOBInfo(double startStation, double north, double east, double interval, bool shiftProfile);
  void ReverseHorizontal();
  int CopyHorizontal(CGeoRoad* source);

  // --- Vertical profile. `length` is the curve length (ignored for a point).
  int AddVertical(int type, double station, double elevation, double length, georoad_Error* error);
  int SetNthVertical(unsigned n, int type, double station, double elevation, double length, georoad_Error* error);
  int InsertVertical(unsigned n, int type, double station, double elevation, double length, georoad_Error* error);
  // Refuses (georoad_ErrorElementOrder) to leave a curve as the first PVI, which has no grade in.
  int DeleteNthVertical(unsigned n, georoad_Error* error = nullptr);
  int GetNthVertical(unsigned n, int type, double& pviStation, double& pviElevation, double& startElevation,
                     double& gradeIn, double& gradeOut, double& startStation, double& endStation, double& length);
  void NextLikelyVertical(int& type, double& length);
  int CopyVertical(CGeoRoad* source);
  // Length and radius of a vertical curve: type 1 from two grades and a K value or length, type 2
  // from the grade angles in and out and the curve length (2e100 for a grade change below 0.0002
  // rad, unset where it cannot be formed); other types give GEO_UNSET.
  static double VerticalCurveLength(int type, double p1, double p2, double p3);
  static double VerticalCurveRadius(int type, double p1, double p2, double p3);

  // --- Points of interest (no lock; the modified flag is not changed).
  bool AddPOI(int type, double station, double value1, double value2);
  bool InsertPOI(int n, int type, double station, double value1, double value2);
  bool GetNthPOI(int n, int& type, double& station, double& value1, double& value2) const;
  bool SetNthPOI(int n, int type, double station, double value1, double value2);
  bool DeleteNthPOI(int n);
  int NthPOIType(int n) const;
  double NthPOIStation(int n) const;

  // --- Feature lines (under the lock; the modified flag is not changed).
  int AddFeatureLine(const CString& name, CGeoPolyLine& polyline);
  int GetNthFeatureLine(int n, CString& name, CGeoPolyLine& polyline);

  // --- Templates and their applications.
  int AddTemplate(const CGeoTemplate* t);
  int GetNthTemplate(int i, CGeoTemplate* t);
  int SetNthTemplate(int i, const CGeoTemplate* t);
  int DeleteNthTemplate(int i);
  void DeleteAllTemplates();
  int GetTemplateIndex(const CString& name);
  int NumberTemplates() const { return static_cast<int>(templates.size()); }
  int NumberTemplateApplications() const { return static_cast<int>(templateApps.size()); }
  int AddTemplateApplication(const CGeoTemplateApplication& a);
  int AddTemplateApplication(const CString& name, double station, int side);
  int AddTemplateApplications(const std::vector<CGeoTemplateApplication>& list);
  int SetNthTemplateApplication(int i, const CGeoTemplateApplication& a);
  int SetNthTemplateApplication(int i, const CString& name, double station, int side);
  int DeleteNthTemplateApplication(int i);
  void DeleteAllTemplateApplications();
  int GetNthTemplateApplication(int i, CGeoTemplateApplication& a);
  int GetNthTemplateApplication(int i, CString& name, double& station, int& side, int* templateIndex);
  int GetFirstTemplateApplicationIndex(const CString& name, int side);
  int TemplateAppliedToThisSideOnly(const CString& name, int side);
  int NumberCurbFeatures();
  void CopyTemplates(CGeoRoad* source, int side);
  void CopyTemplateApplications(CGeoRoad* source, int side);
  // Drops applications that interpolation reproduces, and templates nothing uses any more.
  void ReduceTemplates();
  // Gives a side without templates over part of the road the zero-width template there.
  bool AddZeroTemplates();
  int SetSubgradeFeature(double depth, double leftValue, double rightValue, int leftToEnd, int rightToEnd,
                         double extraWidth, int byOffset);
  int CalcNewSubgradeTemplate(CGeoTemplate* out, int templateIndex, double vOffset, double angle, int toEnd,
                              double extraWidth, int side);
  // Read access to the per-side lists, sorted by station.
  const std::vector<CGeoTemplateApplication>& LeftApplications() const { return leftApps; }
  const std::vector<CGeoTemplateApplication>& RightApplications() const { return rightApps; }

  // --- Stationing of a position and the road's 3D extents.
  // Full search over every horizontal element: the station of the element whose offset is the
  // smallest (2e-308 when none qualifies), that offset (1e100 when none) and the element's index.
  double FindStationWithClosestOffset(CGeoPoint& point, double& offset, double tolerance, bool extrapolate,
                                      int* element);
  double Min3DCLStationing();
  double Max3DCLStationing();
  double Min3DStationing(int side);
  double Max3DStationing(int side);

  // What horizontal element i answers for a point; a spiral iterates from the estimate with the
  // tolerance. False for an index out of range.
  bool MeasureHorizontalElement(int i, CGeoPoint& point, double estimate, double tolerance, georoad_ElementDeltas& out);
  // The length of horizontal element i (line length, arc length, spiral length); unset when out
  // of range.
  double HorizontalElementLength(int i);

  // The name of the template that gives a side no width.
  static const wchar_t* const kZeroTemplateName;

  // --- RD3 file (GeoRoadFile.cpp). 1 on success; 0 with *error set to georoad_ErrorOpen or
  // georoad_ErrorCreate when the file cannot be opened or created, and left unchanged when the
  // content cannot be read or written.
  int Read(const wchar_t* path, georoad_Error* error);
  int Write(const wchar_t* path, georoad_Error* error);
  // Replaces the road by the content of an RD3 image held in memory (the path is not changed).
  int ReadFromMemory(const std::uint8_t* data, std::size_t size, georoad_Error* error);
  // The RD3 image Write saves.
  bool WriteToMemory(std::vector<std::uint8_t>& out);

  // --- The road surface around a seed, isolated in a TIN of its own (GeoRoadIsolation.cpp).
  bool IsolateSurfaceRegion(geo_nee& seed, double maxDeflection, double extensionDistance, double radius,
                            double extensionGrade);
  void StopSurfaceIsolation();
  CGeoTIN* GetIsolatedRegion() { return isolatedRegion; }
  CGeoTIN* GetGradeExtensionFromIsolatedRegion();
  bool SurfaceIsIsolated();
  bool GetIsolatedRegionPerimeter(CGeoPolyLine& out);

  // --- Road segments and slope surfaces (GeoRoadSlopes.cpp). Each factory returns a new road
  // that the caller owns, or null.
  static CGeoRoad* CreateRoadSegment(CGeoRoad* source, CString name, double startStation, double endStation,
                                     bool horizontal, bool vertical, bool templates, int side);
  static CGeoRoad* CreateSimpleSlopeSurface(CGeoPoint point, double slope, CString name);
  static CGeoRoad* CreateDualSlopeSurface(CGeoPoint point, double crossSlope, double mainSlope, CString name);
  static CGeoRoad* CreateComplexSlopeSurface(CGeoPoint point, CGeoTemplate* left, CGeoTemplate* right, CString name);
  static CGeoRoad* CreateComplexSlopeSurfaceFromRoad(CGeoRoad* road, CGeoPoint point, int side, double station,
                                                     CString name);
  static void ValidateComplexSlopeElements(CGeoTemplate* t);
  bool IsSimpleSlope();
  bool IsDualSlope();
  bool IsComplexSlope();
  bool Is2DSlope();
  void UpdatePointOnSlopeSurface(CGeoPoint& point);
  bool SwapSidesOfSlopeSurface();
  // Half lengths of the slope surfaces' alignments, which tell the kinds apart.
  static constexpr double kSimpleSlopeHalfLength = 121.146;
  static constexpr double kDualSlopeHalfLength = 122.146;
  static constexpr double kComplexSlopeHalfLength = 120.146;

protected:
  void UpdateStationing(int n);
  void UpdateHorizontalElements(int n, int tangency);
  void UpdateVerticalElements(int n);
  void OffsetStationingVertical(double delta, int n);
  // Rebuilds leftApps and rightApps from templateApps.
  void RebuildSideLists();
  void ResetApplicationIndices();
  void RebuildTemplateIndex();

  double startStationHorz = 0.0;
  double startAzimuthHorz = GEO_UNSET;
  CGeoPoint startPtHorz;
  double stationInterval = 15.24;
  std::vector<HorzElementRecord> horzElements;
  std::vector<VertElementRecord> vertElements;
  std::vector<CGeoTemplateApplication> templateApps;
  std::vector<CGeoTemplateApplication> leftApps;
  std::vector<CGeoTemplateApplication> rightApps;
  std::vector<CGeoTemplate> templates;
  std::map<CString, int> templateIndex;
  std::vector<RoadFeatureLine> featureLines;
  double endStationHorz = 0.0;
  CGeoPoint endPtHorz;
  double endAzimuthHorz = GEO_UNSET;
  double startStationVert = GEO_UNSET;
  double endStationVert = GEO_UNSET;
  std::unique_ptr<CGeoRoadGeometryCache> geometryCache;
  std::vector<RoadPOI> pois;
  int modified = 0;
  CGeoTIN* isolatedRegion = nullptr;

private:
  friend class CGeoRoadIterator;
  friend class CGeoRoadGeometryCache;
  friend class CGeoRoadSectionsCache;
  friend class RD3Reader;

  bool IsSlopeOfHalfLength(double half);

  // Places element k of the chain at a point with an azimuth and its own size.
  void PlaceElement(HorzElementRecord& record, const CGeoPoint& at, double azimuth);
  static double EntryAzimuthOf(int type, void* element);
  static double ExitAzimuthOf(int type, void* element);
  static double LengthOf(int type, void* element);
  static CGeoPoint EndPointOf(int type, void* element);
  void ReleaseHorizontal();
  void ReleaseVertical();
  int PlaceVertical(bool replace, unsigned n, int type, double station, double elevation, double length,
                    georoad_Error* error);
};

// A new empty road that the caller owns, or null when memory runs out.
CGeoRoad* georoad_CreateGeoRoad();
// Name (at most 32 characters) and description (at most 64) from an RD3 file's header; 1, or 0
// when the file cannot be opened or its header is not valid. The buffers hold 33 and 65 characters.
int georoad_GetInternalName(const wchar_t* path, wchar_t* name, wchar_t* description);
