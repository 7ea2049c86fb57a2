// The coordinate-system catalogue of the geodetic library layer: ellipsoids, datums and map
// projections read from the catalogue folder ("CoordSys"), user datums and projections, the
// process-wide NADCON mode and the registered data files. The engine underneath is PROJ.
//
// Catalogue files (UTF-8 text; '#' starts a comment line; fields separated by '|', trimmed):
//   Ellipsoids.txt        name | semi-major axis (m) | inverse flattening
//   Datums.txt            name | ellipsoid | dx dy dz rx ry rz ds | NADCON grid | note
//                         The seven values take the datum to WGS84: shifts in metres, rotations in
//                         arc-seconds (position-vector convention), scale in ppm. A NADCON grid
//                         makes the datum NADCON-capable: in NADCON mode its shift comes from that
//                         grid file (found in the engine's data folders) instead.
//   Projections.txt       identifier | name | region | method | parameters | datums | grid
//                         parameters: "key=value" pairs separated by blanks, angles in degrees;
//                         the keys each method takes are listed in MethodParameterKeys. The
//                         methods named by the custom projection type codes ("TMERC", "LC",
//                         "DSTER", "AlbersConic", "CASSINI", "OM", "STER") take their angles in
//                         radians, as the custom projection definitions hand them.
//                         datums: comma-separated names, "*" for every datum, empty for WGS84 alone.
//                         grid: a datum-shift grid file the projection always needs.
//   UserDatums.txt, UserProjections.txt (in the user folder): the same formats, written by
//                         AddUserDatum / AddUserProjection; their entries carry the user flag and
//                         replace catalogue entries of the same name.
// A malformed line is skipped with a log line; a missing Ellipsoids, Datums or Projections file
// fails the load.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct PJconsts;
struct pj_ctx;

namespace qelv::csx {

struct CsEllipsoidDef {
  std::wstring name;
  double a = 0.0;
  double rf = 0.0;
};

// Datum definition: name, three shifts, three rotations, scale and two texts (the ellipsoid name
// and a note).
struct CsDatumDef {
  std::wstring name;
  double shifts[3] = {0, 0, 0};
  double rotations[3] = {0, 0, 0};
  double scale = 0.0;
  std::wstring ellipsoid;
  std::wstring note;
  std::wstring nadconGrid;
};

// Projection definition. A new definition starts on the WGS84 ellipsoid.
struct CsProjectionDef {
  std::wstring id;
  std::wstring keyName;
  std::wstring name;
  std::wstring region;
  std::wstring method;
  std::vector<std::pair<std::wstring, double>> parameters;
  std::vector<std::wstring> datums;
  bool everyDatum = false;
  std::wstring grid;
  std::wstring note;
  std::wstring unit = L"m";
  int flag1 = 1;
  int flag2 = 0;
  double ellipsoidA = 6378137.0;
  double ellipsoidRf = 298.257223563;

  double Parameter(const std::wstring& key, double fallback) const;
};

// Parameter keys of a method in their order; empty for an unknown method.
std::vector<std::wstring> MethodParameterKeys(const std::wstring& method);

struct CCsDatum {
  CsDatumDef def;
  CsEllipsoidDef ellipsoid;
  bool user = false;
  bool NadconCapable() const { return !def.nadconGrid.empty(); }
};

struct CCsProjection {
  CsProjectionDef def;
  bool user = false;
  bool AcceptsDatum(const std::wstring& datum) const;
};

// A catalogue projection set on one datum: origin, scale and convergence, and point scales.
class CCsProjectionOnDatum {
public:
  CCsProjectionOnDatum(std::shared_ptr<const CCsProjection> projection,
                       std::shared_ptr<const CCsDatum> datum);
  ~CCsProjectionOnDatum();
  CCsProjectionOnDatum(const CCsProjectionOnDatum&) = delete;
  CCsProjectionOnDatum& operator=(const CCsProjectionOnDatum&) = delete;

  // Whether the engine computes this projection (a snake grid, for one, it does not).
  bool IsPlain() const { return m_pj != nullptr; }
  double FalseEasting() const;
  double FalseNorthing() const;
  double OriginLatitude() const;  // degrees
  double OriginLongitude() const; // degrees
  double ScaleFactor() const;
  double Convergence() const; // radians, at the origin
  // Point scale at a grid point (north, east) or a geodetic point (degrees): 0 and the scale on
  // success, negative on failure.
  int ScaleAtGrid(double north, double east, double height, double& scale) const;
  int ScaleAtGeodetic(double lat, double lon, double height, double& scale) const;

  const CCsProjection& Projection() const { return *m_projection; }
  const CCsDatum& Datum() const { return *m_datum; }
  // The engine's definition of the projection on the datum's ellipsoid; empty when not plain.
  const std::string& EngineDefinition() const { return m_definition; }

private:
  std::shared_ptr<const CCsProjection> m_projection;
  std::shared_ptr<const CCsDatum> m_datum;
  std::string m_definition;
  mutable std::mutex m_lock; // the engine objects below are not safe across threads
  pj_ctx* m_ctx = nullptr;
  PJconsts* m_pj = nullptr;
};

class CCsCatalogue {
public:
  static CCsCatalogue& Instance();

  // Loads the catalogue from the catalogue folder of the path settings and the user entries from
  // the user folder. False (and an empty catalogue) when a catalogue file is missing.
  bool Load();
  void Release();
  bool IsLoaded() const;

  std::shared_ptr<const CCsDatum> FindDatum(const std::wstring& name) const;
  std::shared_ptr<const CCsProjection> FindProjection(const std::wstring& name) const;
  std::shared_ptr<const CsEllipsoidDef> FindEllipsoid(const std::wstring& name) const;
  // In the catalogue's name order.
  std::vector<std::shared_ptr<const CCsDatum>> Datums() const;
  std::vector<std::shared_ptr<const CCsProjection>> Projections() const;
  // The projection on a datum; null when either is unknown or the projection refuses the datum.
  std::shared_ptr<CCsProjectionOnDatum> ProjectionOnDatum(const std::wstring& projection,
                                                          const std::wstring& datum) const;

  bool IsNadconCapable(const std::wstring& datum) const;
  void SetNadconMode(bool on);
  bool NadconMode() const;

  // Add or replace a user entry (and store the user entries). True on success; on failure the
  // catalogue holds what it held before.
  bool AddUserDatum(const CsDatumDef& def);
  bool ReplaceUserDatum(const CsDatumDef& def);
  bool AddUserProjection(const CsProjectionDef& def);
  bool ReplaceUserProjection(const CsProjectionDef& def);
  // Removes a user datum (and stores the user entries). False, with the datum kept, for a name
  // that is no user datum or when the entries cannot be stored.
  bool RemoveUserDatum(const std::wstring& name);

  // Registers a named data file (the "SnakeGrid" projection's data). True when a projection of that
  // name exists.
  bool RegisterDataFile(const std::wstring& name, const std::wstring& path);
  std::wstring DataFile(const std::wstring& name) const;

private:
  CCsCatalogue() = default;
  bool StoreUserEntries() const;

  mutable std::mutex m_lock;
  bool m_loaded = false;
  bool m_nadcon = false;
  std::vector<std::shared_ptr<CsEllipsoidDef>> m_ellipsoids;
  std::vector<std::shared_ptr<CCsDatum>> m_datums;
  std::vector<std::shared_ptr<CCsProjection>> m_projections;
  std::map<std::wstring, std::wstring> m_dataFiles;
};

// Engine helpers shared with the coordinate-system objects.
std::string EngineEllipsoid(const CsEllipsoidDef& ellipsoid);
// Steps from the datum's geodetic coordinates (radians) to WGS84 geocentric ones; grid names in
// `grid` (a projection's fixed grid) or the NADCON grid in NADCON mode replace the seven values.
std::string EngineToWgs84(const CCsDatum& datum, const std::wstring& grid, bool nadcon);

} // namespace qelv::csx
