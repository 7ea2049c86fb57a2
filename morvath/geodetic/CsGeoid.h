// Geoid model of the geodetic library layer: geoid undulations on a regular latitude/longitude
// grid, read from a geoid file (".gff" or ".jff", one format), interpolated bilinearly.
//
// Geoid file format (all numbers little-endian):
//   offset  size  content
//        0     8  magic "VGEOID1\0"
//        8     8  south edge latitude (degrees, double)
//       16     8  west edge longitude (degrees, double)
//       24     8  latitude spacing (degrees, double, > 0)
//       32     8  longitude spacing (degrees, double, > 0)
//       40     4  rows (uint32, >= 2)
//       44     4  columns (uint32, >= 2)
//       48    32  geoid name (UTF-8, NUL padded)
//       80    32  datum name of the latitudes and longitudes (UTF-8, NUL padded)
//      112     n  rows x columns undulations (metres, float), row by row from the south edge
//                 northward, each row from the west edge eastward; NaN marks a cell without data.
// A grid whose columns span 360 degrees wraps in longitude. Undulation N relates the heights:
// orthometric H = ellipsoidal h - N.
#pragma once

#include <string>
#include <vector>

namespace qelv::csx {

class CCsGeoid {
public:
  // type must be "GeoidGFF"; datum overrides the datum name stored in the file when not empty.
  // False (and the object unchanged) for a missing, short or malformed file.
  bool Load(const std::wstring& path, const std::wstring& type, const std::wstring& datum);
  bool IsLoaded() const { return !m_values.empty(); }

  // Positions in degrees. False outside the grid or next to a cell without data.
  bool Undulation(double latDeg, double lonDeg, double& n) const;
  bool OrthometricHeight(double latDeg, double lonDeg, double ellipsoidal, double& orthometric) const;
  bool EllipsoidalHeight(double latDeg, double lonDeg, double orthometric, double& ellipsoidal) const;

  const std::wstring& Name() const { return m_name; }
  const std::wstring& DatumName() const { return m_datum; }

private:
  double m_south = 0, m_west = 0, m_dLat = 0, m_dLon = 0;
  unsigned m_rows = 0, m_cols = 0;
  bool m_wraps = false;
  std::wstring m_name;
  std::wstring m_datum;
  std::vector<float> m_values;
};

// Writes a geoid file from a vertical grid in the engine's ".gtx" form (big-endian header of
// south, west, spacing latitude, spacing longitude, rows, columns, then float rows from the
// south). False when the input cannot be read or the output cannot be written.
bool ConvertGtxToGeoidFile(const std::wstring& gtxPath, const std::wstring& geoidPath,
                           const std::wstring& name, const std::wstring& datum);

} // namespace qelv::csx
