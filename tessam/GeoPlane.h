// The plane design surface: flat at one elevation, or sloping through a reference point with a
// main fall along an orientation and a cross fall square to it, optionally limited to a
// perimeter polygon; with the values the plan view draws it with and two cut/fill planning
// values. Stored in PL3 files. CGeoPlaneIterator evaluates a plane.
#pragma once

#include "tessam/GeoPolyLine.h"
#include "tessam/GeoSurfaceImpl.h"

#include "zentha/GeoTypes.h"

#include <cstdint>
#include <vector>

class geogrid_Source;
class CGeoSection;

enum geoplane_Method : std::int32_t {
  geoplane_Flat = 0,
  geoplane_Sloping = 1,
  geoplane_Undefined = 2,
};

// Errors of the PL3 reader and writer (numbered as the other design-file errors).
enum geoplane_Error : std::int32_t {
  geoplane_NoError = 0,
  geoplane_ReadError = 2,
  geoplane_CreateError = 3,
  geoplane_OutOfMemory = 4,
};

// Name (at most 32 characters) and description (at most 64) of a PL3 file into buffers of 33 and
// 65 characters; 0 when the file cannot be read or is not a PL3 file.
int geoplane_GetInternalName(const wchar_t* path, wchar_t* name, wchar_t* description);

class CGeoPlane : public CGeoSurfaceImpl {
public:
  static constexpr std::uint32_t kActive = 0x1;
  static constexpr std::uint32_t kValid = 0x2;

  CGeoPlane();
  explicit CGeoPlane(CGeoPoint& point);
  CGeoPlane(const CGeoPlane& other);
  CGeoPlane& operator=(const CGeoPlane& other);
  ~CGeoPlane() override;

  // --- Surface ---
  int GetSurfaceType() override { return geosurf_Plane; }
  CString GetFileExtension() override { return CString(L"PL3"); }
  void Reset() override;
  void GridTransform(CGeo7PTrans& transformation) override;
  bool IsAUsefulSurface() override;

  // --- Definition ---
  void SetFlatPlane(const geo_nee& point);
  void SetSlopingPlane(const geo_nee& point, double orientation, double mainfall, double crossfall);
  void SetGridOrientation(double bearing);
  void SetGridInterval(double interval, double crossInterval);
  void SetPerimeter(const CGeoPolyLine& perimeter) { m_perimeter = perimeter; }
  // Grade angle along a bearing at the reference point (GEO_UNSET when not useful, 0 when flat).
  double SlopeAt(double bearing);
  void GetPlaneParameters(double& a, double& b, double& c, double& d) const;
  // Appends (or writes afresh) A, B, C and D to "c:\temp\planes.txt", one "%10.6lf" per line;
  // nothing when the file cannot be written.
  void WritePlaneParameters(int append);

  // --- PL3 file (1 on success, 0 on failure with the error set where the format says) ---
  int Read(const wchar_t* path, geoplane_Error* error);
  int Write(const wchar_t* path, geoplane_Error* error);
  // Replaces the plane by a PL3 image held in memory (the file path is left as it was).
  int ReadFromMemory(const std::uint8_t* data, std::size_t size, geoplane_Error* error);

  // --- Accessors ---
  geoplane_Method Method() const { return m_method; }
  double Elevation() const { return m_point.elev; }
  geo_nee& PointOnSurface() { return m_point; }
  double MainfallOrientation() const { return m_orientation; }
  double Mainfall() const { return m_mainfall; }
  double Crossfall() const { return m_crossfall; }
  double MaxFall() const { return m_maxFall; }
  double MaxFallDirection() const { return m_maxFallDirection; }
  double GridInterval() const { return m_gridInterval; }
  double GridIntervalCross() const { return m_gridIntervalCross; }
  double CutFillRatio() const { return m_cutFillRatio; }
  void SetCutFillRatio(double ratio) { m_cutFillRatio = ratio; }
  double ExtraImportVolume() const { return m_extraImportVolume; }
  void SetExtraImportVolume(double volume) { m_extraImportVolume = volume; }
  CGeoPolyLine& Perimeter() { return m_perimeter; }
  void SetActive(int active) { m_flags = active ? (m_flags | kActive) : (m_flags & ~kActive); }
  int IsActive() const { return static_cast<int>(m_flags & kActive); }
  void SetValid(int valid) { m_flags = valid ? (m_flags | kValid) : (m_flags & ~kValid); }
  int IsValid() const { return static_cast<int>(m_flags & kValid); }
  std::uint32_t Flags() const { return m_flags; }
  std::uint32_t GridColor() const { return m_gridColor; }
  std::uint32_t PerimeterColor() const { return m_perimeterColor; }
  void SetGridColor(std::uint32_t color) { m_gridColor = color; }
  void SetPerimeterColor(std::uint32_t color) { m_perimeterColor = color; }
  void SetModifiedFlag(int modified) { m_modified = modified; }
  int IsModified() const { return m_modified; }

private:
  int ReadSource(geogrid_Source& source, const wchar_t* path, geoplane_Error* error);
  // Elevation of the plane equation at (north, east).
  double Z(double north, double east) const { return -(m_a * east + m_b * north + m_d) / m_c; }

  double m_a = GEO_UNSET, m_b = GEO_UNSET, m_c = GEO_UNSET, m_d = GEO_UNSET;
  geoplane_Method m_method = geoplane_Undefined;
  geo_nee m_point{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  double m_orientation = GEO_UNSET;
  double m_mainfall = GEO_UNSET;
  double m_crossfall = GEO_UNSET;
  double m_maxFall = 0.0;
  double m_maxFallDirection = 0.0;
  double m_gridInterval = GEO_UNSET;
  double m_gridIntervalCross = GEO_UNSET;
  double m_cutFillRatio = 1.0;
  double m_extraImportVolume = 0.0;
  CGeoPolyLine m_perimeter;
  std::uint32_t m_flags = kActive | kValid;
  std::uint32_t m_gridColor = 0xFFFFFF;
  std::uint32_t m_perimeterColor = 0xFFFFFF;
  int m_modified = 0;
};

class CGeoPlaneIterator {
public:
  CGeoPlaneIterator() = default;
  CGeoPlaneIterator(CGeoPlane* plane, double additionalOffset);
  CGeoPlaneIterator(const CGeoPlaneIterator& other) = default;
  CGeoPlaneIterator& operator=(const CGeoPlaneIterator& other) = default;
  virtual ~CGeoPlaneIterator() = default;

  // Takes the plane's coefficients (raised by the offset) and a copy of its perimeter; later
  // changes of the plane need a new Set.
  void Set(CGeoPlane* plane);
  void SetAdditionalOffset(double offset);
  double AdditionalOffset() const { return m_offset; }
  CGeoPlane* Plane() const { return m_plane; }

  // The plane point above or below position and the grade angles along the bearing and square to
  // its right; result unset (grades untouched) outside the perimeter or without a plane.
  void Intersection(CGeoPoint& position, double bearing, CGeoPoint& result, double& gradeAlong,
                    double& gradeAcross);
  double Elevation(CGeoPoint& position);
  // The profile along the section the caller has set (start, end).
  void Section(CGeoSection& section);

private:
  double Z(double north, double east) const { return -(m_a * east + m_b * north + m_d) / m_c; }

  CGeoPlane* m_plane = nullptr;
  double m_offset = 0.0;
  double m_a = GEO_UNSET, m_b = GEO_UNSET, m_c = GEO_UNSET, m_d = GEO_UNSET;
  std::vector<geo_nee> m_perimeter;
};
