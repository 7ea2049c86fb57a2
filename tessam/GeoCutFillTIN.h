// A TIN whose vertex values are the vertical separation existing − design between an existing
// ground surface and a design surface (positive is cut, negative fill), with its cut, fill and
// balanced volumes. Stored in the TIN file layout with the signature "Halvex CF3": its writer is
// the TIN's, which writes the object's own signature, so a cut/fill TIN written anywhere (through
// the surface handle too) stays a CF3 file.
//
// Building from two surfaces takes both surfaces' locks, existing first and then design, so two
// builds over the same pair never wait on each other in opposite orders.
#pragma once

#include "tessam/GeoTIN.h"
#include "tessam/GeoTINIterator.h"

#include "tessam/GeoPoint.h"

#include <utility>
#include <vector>

class CGeoSurface;
class CGeoLine;
class CGeoPlane;
class CGeoPolyLine;
class CProgressCtrl;

// A line along which two fitted planes must meet.
struct geocutfill_HingeLine {
  CGeoPoint start, end;
  std::int32_t plane1 = 0, plane2 = 0;
};
using geocutfill_HingeLines = std::vector<geocutfill_HingeLine>;

// Name (at most 32 characters) of a CF3 file; 0 when it cannot be read or is no CF3 file.
int geocutfill_GetInternalName(const wchar_t* path, CString& name);

class CGeoCutFillTIN : public CGeoTIN {
public:
  static constexpr std::uint16_t kValidPoint = 0x0001;
  static constexpr std::uint16_t kOutlinePoint = 0x0008;

  CGeoCutFillTIN();
  CGeoCutFillTIN(const CGeoCutFillTIN& other);
  CGeoCutFillTIN& operator=(const CGeoCutFillTIN& other);
  // Copies the TIN and recomputes the volumes.
  CGeoCutFillTIN& operator=(const CGeoTIN& other);
  ~CGeoCutFillTIN() override = default;

  int GetSurfaceType() override { return geosurf_CutFillTIN; }
  CString GetFileExtension() override { return CString(L"CF3"); }
  int Read(const wchar_t* path, geotin_Error* error, geotin_ProgressCallback progress = nullptr,
           void* userData = nullptr) override;

  // Subtracts a plane design from a TIN of existing ground in place (with copy: from a copy of
  // it); 1 on success.
  int SetCutFillSurfaces(CGeoSurface* design, CGeoSurface* existing, bool copy);
  // Builds the cut/fill TIN between any two surfaces; 1 on success. With quick, an unbounded
  // plane design skips the rebuild of the point index and the triangle planes.
  int SetSurfaces(CGeoSurface* design, CGeoSurface* existing, CProgressCtrl* progress, bool quick,
                  geotin_Error* error = nullptr);
  // The general merge of two TINs (values existing − design); 1 on success.
  int SetTINs(CGeoTIN* design, CGeoTIN* existing, geotin_ProgressCallback progress, void* context,
              geotin_Error* error);
  // Adds the points where one edge loop of the owning TIN (its hole or region polygon) crosses
  // the other TIN, valued existing − design (owner 0: the owner is the design; 1: the existing
  // ground). Crossings of the other TIN's boundary edges are taken in runs: of each run only the
  // first and the last are added. Points reached through an edge with no flags record a boundary
  // edge in the working list. percent grows by step per polygon edge and is reported.
  void DrapeTINBoundary(CGeoTINIterator& owner, CGeoTINIterator& other, int ownerFlag, CGeoPolyLine& polygon,
                        geotin_ProgressCallback progress, void* context, double& percent, double step);
  // Turns the working list of boundary edges into closed loops, each a region when an even
  // number of the other loops encloses it and a hole otherwise.
  void BuildCutFillHolesAndRegions();
  // The working list of boundary edges (pairs of point indices) the draping fills.
  const std::vector<std::pair<std::uint32_t, std::uint32_t>>& BoundaryEdges() const { return m_boundaryEdges; }
  void AddBoundaryEdge(std::uint32_t from, std::uint32_t to) { m_boundaryEdges.emplace_back(from, to); }

  // --- Partial TINs ---
  // The existing TIN cut to the design plane's perimeter; with rebuild, then valued against the
  // plane (both surfaces must be useful), else holding the TIN's own values. 1 on success.
  int PartialCutFillTIN(CGeoSurface* design, CGeoSurface* existing, bool rebuild, bool breakLines);
  // The part of a TIN inside an outline. Outline vertices take the TIN's value; an edge whose two
  // ends have the elevation ±2e300 follows the surface through every triangle edge it crosses,
  // after its crossings with break lines were inserted (with breakLines). 1 on success.
  int PartialCutFillTIN(CGeoTIN* tin, CGeoPolyLine& outline, bool breakLines);
  // Splits every break line the line crosses at the crossing; the number of splits. The pass
  // stops at a break line that the line meets at one of its ends.
  int BreakLineInsertions(CGeoLine& line);
  // The TIN's elevations inside an outline, as a cut/fill TIN against a flat design at 0.
  int PartialTIN(CGeoTIN* tin, CGeoPolyLine& outline, CProgressCtrl* progress);
  // The elevation that marks an outline vertex whose edges follow the surface.
  static constexpr double kFollowSurface = 2e300;
  void CalcVolumes();
  // The cut share of one triangle's earth volume (third member of each vertex the value); −1 when
  // its signed volume is 0.
  static double CutVolRatio(const geo_nee& a, const geo_nee& b, const geo_nee& c);

  // --- Design searches against a cut/fill target: ratio r (cut : fill), tolerance (volume) and
  // extra volume b; imbalance I = b + cut − r·fill. The last evaluation stays in this TIN. Each
  // gives 0 when the existing surface is not a TIN, when its least-squares system is singular,
  // or when the cut/fill TIN has no area to spread the imbalance over.
  static constexpr int kFixedPlanePasses = 52;
  static constexpr int kFixedPlanesPasses = 26;
  static constexpr int kFixedTINPasses = 52;
  static constexpr int kMaxFits = 101;
  static constexpr int kMaxTrials = 500;
  static constexpr int kMaxStages = 10;

  // Raises or lowers the plane (its slopes kept) until I is within tolerance.
  int FixedPlane(CGeoPlane* plane, CGeoSurface* existing, double r, double tolerance, double b,
                 CProgressCtrl* progress, bool quick);
  // Raises or lowers n planes, each over its own existing TIN, together.
  int FixedPlanes(int n, CGeoPlane* planes, CGeoTIN* existing, double r, double tolerance, double b,
                  CProgressCtrl* progress);
  // Shifts a design TIN vertically until I is within tolerance.
  int FixedTIN(CGeoTIN* design, CGeoSurface* existing, double r, double tolerance, double b,
               CProgressCtrl* progress);
  // The plane fitted to the existing TIN by weighted least squares, its gradients then searched
  // for the least earthwork cut + r·fill, and leveled.
  int BestFitPlane(CGeoPlane* plane, CGeoSurface* existing, double r, double tolerance, double b,
                   CProgressCtrl* progress);
  // n planes fitted jointly, each to its own TIN, meeting along the hinge lines, then leveled.
  int BestFitPlanes(int n, CGeoPlane* planes, CGeoTIN* existing, const geocutfill_HingeLines& hinges, double r,
                    double tolerance, double b, CProgressCtrl* progress);
  // The plane through the line that best fits the existing TIN with cut and fill balanced.
  int BestFitPlaneThruLine(CGeoPlane* plane, CGeoSurface* existing, double unused, CGeoLine& line,
                           CProgressCtrl* progress);

  CGeoSurface* DesignSurface() const { return m_design; }
  CGeoSurface* ExistingSurface() const { return m_existing; }
  double CutVolume() const { return m_cutVolume; }
  double FillVolume() const { return m_fillVolume; }
  double BalancedVolume() const { return m_balancedVolume; }
  std::uint32_t NumberOfValidCutFillPoints() const { return NumberOfPoints(); }
  // Point n's value, GEO_UNSET beyond the points or for an invalid point.
  double NthPointSeparation(std::uint32_t n) const;

private:
  // Values and volume share of one triangle: the signed volume V and the part W of the vertex
  // whose sign differs from the others (W = V for a triangle of one sign).
  static void SplitTriangle(const geo_nee& a, const geo_nee& b, const geo_nee& c, double& v, double& w,
                            bool& mixed);
  struct Centroid {
    double north, east, elev, area;
  };
  static std::vector<Centroid> Centroids(CGeoTIN* tin);
  // The centroids of the existing surface's triangles (none unless it is a TIN) and their mean
  // north, east and elevation.
  static std::vector<Centroid> GroundCentroids(CGeoSurface* existing, Centroid& mean);
  // The imbalance I of the last evaluation.
  double Imbalance(double r, double b) const { return b + m_cutVolume - r * m_fillVolume; }
  // The cut/fill point where the line from point `known` towards `missing` crosses the outline of
  // the other TIN's first region, GEOTIN_NONE when no point was draped there.
  std::uint32_t OutlineCrossingPoint(std::uint32_t known, const geo_nee& missing, CGeoTIN* other);
  void FinishValues(bool rebuildIndex, geotin_ProgressCallback progress, void* context, double from);

  CGeoSurface* m_design = nullptr;
  CGeoSurface* m_existing = nullptr;
  CProgressCtrl* m_progress = nullptr;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> m_boundaryEdges;
  double m_cutVolume = 0.0;
  double m_fillVolume = 0.0;
  double m_balancedVolume = 0.0;
};

// A TIN evaluator that remembers the cut/fill TIN it was set to.
class CGeoCutFillTINIterator : public CGeoTINIterator {
public:
  CGeoCutFillTINIterator() = default;
  CGeoCutFillTINIterator(const CGeoCutFillTINIterator& other) = default;
  CGeoCutFillTINIterator& operator=(const CGeoCutFillTINIterator& other) = default;
  void SetTIN(CGeoCutFillTIN* tin);
  CGeoCutFillTIN* CutFillTIN() const { return m_cutFill; }
  // The interpolated value at the point when the triangle found has three valid vertices, else
  // GEO_UNSET.
  double Separation(CGeoPoint& point);

private:
  CGeoCutFillTIN* m_cutFill = nullptr;
};
