#include "tessam/GeoPoint.h"

#include "morvath/Geo7PTrans.h"
#include "morvath/RedUruvoformation.h"
#include "zentha/Geodesy.h"

#include <cmath>

CGeoPoint::CGeoPoint() = default;

CGeoPoint::CGeoPoint(const geo_nee& grid)
{
  SetGrid(grid);
}

CGeoPoint::CGeoPoint(double north, double east, double elevation)
{
  SetGrid(north, east, elevation);
}

CGeoPoint& CGeoPoint::operator=(const CGeoPoint& other)
{
  if (this != &other) {
    m_grid = other.m_grid;
    m_wgs84 = other.m_wgs84;
    m_hvd = other.m_hvd;
    m_flags = other.m_flags;
    m_station = other.m_station;
    m_hi = other.m_hi;
    m_gridToGroundScalar = other.m_gridToGroundScalar;
    m_transformation = other.m_transformation;
  }
  return *this;
}

void CGeoPoint::SetGrid(const geo_nee& grid)
{
  m_grid = grid;
  m_flags = kGrid;
}

void CGeoPoint::SetGrid(double north, double east, double elevation)
{
  SetGrid(geo_nee{north, east, elevation});
}

void CGeoPoint::SetWGS84(const geo_llh& wgs84)
{
  m_wgs84 = wgs84;
  m_flags = kWGS84;
}

void CGeoPoint::SetWGS84(double lat, double lon, double height)
{
  SetWGS84(geo_llh{lat, lon, height});
}

void CGeoPoint::SetHVD(const geo_hvd& hvd, CGeoPoint& station)
{
  m_hvd = hvd;
  m_station = &station;
  m_flags = kHVD;
}

void CGeoPoint::SetHVD(double h, double v, double d, CGeoPoint& station)
{
  SetHVD(geo_hvd{h, v, d}, station);
}

void CGeoPoint::SetTransformation(CRedUruvoformation& transformation)
{
  m_transformation = &transformation;
  m_flags = 0;
}

void CGeoPoint::SetGridElevation(double elevation)
{
  if (m_flags & kGrid)
    m_grid.elev = elevation;
}

void CGeoPoint::AdjustGridElevation(double difference)
{
  if ((m_flags & kGrid) && m_grid.elev != GEO_UNSET)
    m_grid.elev += difference;
}

void CGeoPoint::SetWGS84Height(double height)
{
  if (m_flags & kWGS84)
    m_wgs84.height = height;
}

void CGeoPoint::AdjustWGS84Height(double difference)
{
  if (m_flags & kWGS84)
    m_wgs84.height += difference;
}

void CGeoPoint::DeriveGrid()
{
  m_grid = geo_nee{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  const bool hadWgs = (m_flags & kWGS84) != 0;
  m_flags |= kGrid;
  if (hadWgs && m_transformation && m_transformation->IsCalibrated()) {
    m_transformation->Forward(m_wgs84, m_grid);
    return;
  }
  if ((m_flags & kHVD) && m_station && (m_station->m_flags & kStation)) {
    geo_nee stationGrid;
    m_station->GetGrid(stationGrid);
    geo_reduce_obs(m_hvd, stationGrid, m_station->m_hi, m_grid, 1.0 / m_station->m_gridToGroundScalar);
  }
}

void CGeoPoint::DeriveWGS84()
{
  const bool hadGrid = (m_flags & kGrid) != 0;
  m_wgs84 = geo_llh{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  m_flags |= kWGS84;
  if (hadGrid && m_transformation && m_transformation->IsCalibrated())
    m_transformation->Reverse(m_grid, m_wgs84);
}

double CGeoPoint::Northing()
{
  if (!(m_flags & kGrid))
    DeriveGrid();
  return m_grid.north;
}

double CGeoPoint::Easting()
{
  if (!(m_flags & kGrid))
    DeriveGrid();
  return m_grid.east;
}

double CGeoPoint::Elevation()
{
  if (!(m_flags & kGrid))
    DeriveGrid();
  return m_grid.elev;
}

geo_nee& CGeoPoint::GetGrid(geo_nee& out)
{
  if (m_flags & kGrid) {
    out = m_grid;
  } else {
    out.north = Northing();
    out.east = Easting();
    out.elev = Elevation();
  }
  return out;
}

double CGeoPoint::WGS84Lat()
{
  if (!(m_flags & kWGS84))
    DeriveWGS84();
  return m_wgs84.lat;
}

double CGeoPoint::WGS84Lon()
{
  if (!(m_flags & kWGS84))
    DeriveWGS84();
  return m_wgs84.lon;
}

double CGeoPoint::WGS84Hgt()
{
  if (!(m_flags & kWGS84))
    DeriveWGS84();
  return m_wgs84.height;
}

geo_llh& CGeoPoint::GetWGS84(geo_llh& out)
{
  if (m_flags & kWGS84) {
    out = m_wgs84;
  } else {
    out.lat = WGS84Lat();
    out.lon = WGS84Lon();
    out.height = WGS84Hgt();
  }
  return out;
}

geo_hvd& CGeoPoint::GetHVD(geo_hvd& out, CGeoPoint* station)
{
  if (m_flags & kHVD) {
    out = m_hvd;
    return out;
  }
  m_hvd = geo_hvd{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  out = m_hvd;
  if (Ok3DGrid() && station && (station->m_flags & kStation)) {
    m_flags |= kHVD;
    GetGrid(m_grid);
    geo_nee from;
    station->GetGrid(from);
    geo_calc_obs(from, station->m_hi, m_grid, 0.0, m_hvd, 1.0);
    out = m_hvd;
  }
  return out;
}

bool CGeoPoint::Ok2DGrid()
{
  return Northing() != GEO_UNSET && Easting() != GEO_UNSET;
}

bool CGeoPoint::Ok3DGrid()
{
  return Ok2DGrid() && Elevation() != GEO_UNSET;
}

int CGeoPoint::Is2DGridEqual(CGeoPoint& other, double tolerance)
{
  if (!Ok2DGrid() || !other.Ok2DGrid())
    return 0;
  const double dn = other.Northing() - Northing();
  const double de = other.Easting() - Easting();
  return std::sqrt(dn * dn + de * de) < tolerance ? 1 : 0;
}

int CGeoPoint::Is3DGridEqual(CGeoPoint& other, double tolerance)
{
  if (!Ok3DGrid() || !other.Ok3DGrid())
    return 0;
  const double dn = other.Northing() - Northing();
  const double de = other.Easting() - Easting();
  const double dz = other.Elevation() - Elevation();
  return std::sqrt(dn * dn + de * de + dz * dz) < tolerance ? 1 : 0;
}

void CGeoPoint::GridTransform(CGeo7PTrans& transformation)
{
  if (Northing() != GEO_UNSET && Easting() != GEO_UNSET && Elevation() != GEO_UNSET)
    transformation.Transform(m_grid);
}

void CGeoPoint::GridUntransform(CGeo7PTrans& transformation)
{
  if (Northing() != GEO_UNSET && Easting() != GEO_UNSET && Elevation() != GEO_UNSET)
    transformation.Untransform(m_grid);
}

void CGeoPoint::SetStation(const CGeoPoint& position, double hi)
{
  *this = position;
  m_hi = hi;
  m_gridToGroundScalar = 1.0;
  if (m_transformation) {
    GetGrid(m_grid);
    double scale = m_transformation->GridGroundScaleFactor(&m_grid);
    if (scale == GEO_UNSET || std::fabs(scale) < 0.0005)
      scale = 1.0;
    m_gridToGroundScalar = scale;
  }
  m_flags |= kStation;
}
