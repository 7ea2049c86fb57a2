// The position value of the suite: one position known as a grid point, a WGS84 position or an
// observation from a station. Whichever form was set last is the master; the others are derived
// on demand (through the site calibration or the observation reduction) and cached in the point.
// A form that cannot be derived reads as GEO_UNSET. Readers write the cache, so a point is not
// read from two threads at once without the caller's lock.
#pragma once

#include "zentha/GeoTypes.h"

#include <cstdint>

class CGeo7PTrans;
class CRedUruvoformation;

class CGeoPoint {
public:
  // Bits of the form flags.
  static constexpr std::uint64_t kGrid = 0x01;
  static constexpr std::uint64_t kWGS84 = 0x08;
  static constexpr std::uint64_t kHVD = 0x10;
  static constexpr std::uint64_t kStation = 0x20;

  CGeoPoint();
  explicit CGeoPoint(const geo_nee& grid);
  CGeoPoint(double north, double east, double elevation);
  CGeoPoint(const CGeoPoint& other) = default;
  CGeoPoint& operator=(const CGeoPoint& other);
  virtual ~CGeoPoint() = default;

  // Setters: each forgets every other form and the station role.
  void SetGrid(const geo_nee& grid);
  void SetGrid(double north, double east, double elevation);
  void SetWGS84(const geo_llh& wgs84);
  void SetWGS84(double lat, double lon, double height);
  void SetHVD(const geo_hvd& hvd, CGeoPoint& station);
  void SetHVD(double h, double v, double d, CGeoPoint& station);
  // Attaches the calibration and forgets every form: set coordinates after it.
  void SetTransformation(CRedUruvoformation& transformation);

  // In-place adjustments (never change which forms are determined).
  void SetGridElevation(double elevation);
  void AdjustGridElevation(double difference);
  void SetWGS84Height(double height);
  void AdjustWGS84Height(double difference);

  double Northing();
  double Easting();
  double Elevation();
  geo_nee& GetGrid(geo_nee& out);
  double WGS84Lat();
  double WGS84Lon();
  double WGS84Hgt();
  geo_llh& GetWGS84(geo_llh& out);
  geo_hvd& GetHVD(geo_hvd& out, CGeoPoint* station);

  bool Ok2DGrid();
  bool Ok3DGrid();
  int Is2DGridEqual(CGeoPoint& other, double tolerance);
  int Is3DGridEqual(CGeoPoint& other, double tolerance);

  // Reference accessors that refresh the field first.
  geo_nee& Grid() { return GetGrid(m_grid); }
  geo_llh& WGS84() { return GetWGS84(m_wgs84); }
  geo_hvd& HVD(CGeoPoint* station) { return GetHVD(m_hvd, station); }
  double HI() const { return m_hi; }
  double GridToGroundScalar() const { return m_gridToGroundScalar; }

  void GridTransform(CGeo7PTrans& transformation);
  void GridUntransform(CGeo7PTrans& transformation);
  // Makes this point a station at the given position with the height of instrument.
  void SetStation(const CGeoPoint& position, double hi);

  std::uint64_t Flags() const { return m_flags; }
  CRedUruvoformation* Transformation() const { return m_transformation; }
  CGeoPoint* Station() const { return m_station; }

private:
  void DeriveGrid();
  void DeriveWGS84();

  geo_nee m_grid{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  geo_llh m_wgs84{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  geo_hvd m_hvd{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  std::uint64_t m_flags = 0;
  CGeoPoint* m_station = nullptr;
  double m_hi = GEO_UNSET;
  double m_gridToGroundScalar = 1.0;
  CRedUruvoformation* m_transformation = nullptr;
};
