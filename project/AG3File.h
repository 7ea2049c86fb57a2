// The AG3 project: a QJ3 project of a fixed shape (signature "Halvex AG3") for grading a site in
// planar sections. Its layers 0 to 4 hold the topography points, the perimeter of the surveyed
// area, the break lines, landmarks and the section lines; calibration point 0 is the reference
// station "BASE" and point 1 the master benchmark. Beside the project it keeps its design: the
// sections (planes with a perimeter, meeting at hinge lines) and one cut/fill plot per section.
//
// A perimeter point whose elevation is exactly -2e300 is a hinge point, and the edge from it to
// the next perimeter point (the last wraps to the first) a hinge edge; points at exactly +2e300 or
// -2e300 are section-line points. Two points are the same when they agree within 0.0005 in north
// and east.
//
// The file is written and read by the QJ3 writer and reader; bit 0x1000 of the header's flags is
// the object's header flag, written into the header before the file replaces the earlier one. The
// sections and plots live beside the project's planes and TINs: TIN 0 is the topography and plane 0
// the survey grid; writing stores a copy of each plot as TIN 1, 2, ... (when the project has no
// grids) and of each section as plane 1, 2, ...; reading builds them back from those.
#pragma once

#include "project/QJ3File.h"

#include "tessam/GeoCutFillTIN.h"
#include "tessam/GeoPlane.h"

#include <cstdint>
#include <memory>
#include <vector>

class CGeoPolyLine;

class CAG3File : public CQJ3File {
public:
  static constexpr std::uint32_t kHeaderFlag = 0x1000;
  static constexpr double kHingeElevation = -2e300;
  static constexpr double kSectionLineElevation = 2e300;
  static constexpr double kSamePointTolerance = 0.0005;

  CAG3File();
  ~CAG3File() override;

  void Reset() override;
  int Write(const wchar_t* path, qjfile_Error* error) override;
  using CQJ3File::Read;
  // Reads an AG3 file: error 1 when it does not open or is no AG3 file (the object unchanged);
  // otherwise the QJ3 reader's result and error.
  virtual int Read(const wchar_t* path, qjfile_Error* error);
  CAG3File& operator=(CAG3File& other);

  // --- Sections and plots ---
  std::vector<std::unique_ptr<CGeoPlane>>& Sections() { return m_sections; }
  std::vector<std::unique_ptr<CGeoCutFillTIN>>& Plots() { return m_plots; }
  void RemoveAllSectionsAndPlots();
  int CurrentSectionIndex() const { return m_currentSection; }
  void SetCurrentSectionIndex(int index) { m_currentSection = index; }
  // Null when the current section is none (0xFFFF as 16 bits); an index beyond the list raises the
  // invalid-argument exception.
  CGeoPlane* CurrentSection();
  CGeoCutFillTIN* CurrentCutFillPlot();
  int HeaderFlag() const { return m_headerFlag; }
  void SetHeaderFlag(int flag) { m_headerFlag = flag; }

  // --- Surfaces ---
  // Plane 0, TIN 0 and TIN 1 of the project, or null.
  CGeoPlane* SurveyGrid() const { return Plane(0); }
  CGeoTIN* TopoSurface() const { return Tin(0); }
  CGeoTIN* PwcsSurface() const { return Tin(1); }

  // --- Topography and control ---
  // These three need at least one layer.
  std::uint32_t NumberOfTopoPoints() const { return NumberOfPoints(0, 1); }
  geo_nee& TopoPointNEZ(std::uint32_t i) { return PointNEZ(0, i); }
  std::int32_t TopoPointListIndex(std::uint32_t i) const { return PointListIndex(0, i); }
  // The geodetic position of calibration point 0, or null without calibration points.
  const geo_llh* ReferenceStationAPC();
  // Calibration point 0 becomes "BASE" at the given geodetic position with an unset grid position;
  // its only flag marks a complete position valid. The calibration's result.
  int SetReferenceStationAPC(const geo_llh& llh);
  // Calibration point 1, or null with fewer than two.
  const morvath_CalibrationPoint* MasterBenchMark();
  int SetMasterBenchMark(const morvath_CalibrationPoint& point, morvath_Error* error);

  // --- Hinges ---
  static int PolygonHingeCount(const CGeoPolyLine& polygon);
  // Section i outside the list raises the invalid-argument exception.
  int SectionHingeCount(int i);
  bool SectionIsHinged(int i) { return SectionHingeCount(i) > 0; }
  // The first other section, in list order, with a hinge point whose perimeter holds `point`; -1
  // when none or when i is no section.
  int GetHingedNeighbor(int i, CGeoPoint& point);
  // Every section reachable from i through shared hinge edges, in the order found, without i.
  void GetHingedNeighborSections(int i, std::vector<std::int32_t>& result);
  // The hinge edges of the listed sections, each shared edge once, with its ends at the section's
  // plane elevation (higher end first with highFirst); `lines` is refilled. The number stored.
  int GetHingeLines(const std::vector<std::int32_t>& sections, geocutfill_HingeLines& lines, int highFirst);
  void PrintAllHingePoints();
  // Where a section line of the current section's perimeter crosses a break line of layer 2, a
  // point is added to the project and a vertex to the break line. The number of points added.
  int BreakLineSectionLineIntersect();

  // Moves the layers' points and polylines, the project's TINs, the plots, the sections, the survey
  // grid and the calibration points.
  void TransformAll(CGeo7PTrans& transformation, CProgressCtrl* progress);

private:
  struct HingeEdge {
    CGeoPoint from, to;
  };
  std::vector<HingeEdge> HingeEdges(CGeoPlane& section);
  void ClearDesign();
  // Stores copies of the design as the project's TINs and planes after the first of each.
  void StoreDesign();

  std::vector<std::unique_ptr<CGeoPlane>> m_sections;
  std::vector<std::unique_ptr<CGeoCutFillTIN>> m_plots;
  int m_currentSection = -1;
  int m_headerFlag = 0;
};

// The project name of an AG3 file (at most 32 characters and a zero; `name` holds 33). 1 on
// success, 0 when the file cannot be read or is no AG3 file.
int agfile_GetInternalName(const wchar_t* path, wchar_t* name);
