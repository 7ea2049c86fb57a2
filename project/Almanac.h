// The GPS almanac of a site: the coarse orbits of the satellites as a receiver downloads them,
// with the two questions the suite asks of it: where a satellite is at a GPS time, and how good
// the satellite geometry is at a position (dilution of precision) above an elevation mask.
//
// Angles of the almanac are in semicircles (times pi for radians). The orbit model is the GPS
// almanac model without harmonic corrections; the 10-bit almanac week is extended to the full
// week nearest to the week asked for.
#pragma once

#include "zentha/GeoTypes.h"

#include <cstdint>
#include <map>

// The almanac of one satellite, in the order the design files store its fields.
struct gps_AlmanacData {
  std::int16_t satellite = 0;          // PRN 1 to 32; 0 marks an empty record
  std::uint16_t health = 0;            // as delivered; not used here
  double eccentricity = 0.0;
  std::int32_t timeOfAlmanac = 0;      // seconds into the almanac week
  double inclination = 0.0;            // the full inclination, semicircles
  double rateOfRightAscension = 0.0;   // semicircles per second
  double rootSemiMajorAxis = 0.0;      // square root of metres
  double longitudeOfNode = 0.0;        // at the start of the almanac week, semicircles
  double argumentOfPerigee = 0.0;      // semicircles
  double meanAnomaly = 0.0;            // at the time of almanac, semicircles
  double clockBias = 0.0;              // seconds; not used here
  double clockDrift = 0.0;             // seconds per second; not used here
  std::int16_t week = 0;               // GPS week modulo 1024; negative marks an unusable record

  bool operator==(const gps_AlmanacData&) const = default;
};

using gps_Almanac = std::map<std::int16_t, gps_AlmanacData>;

class CAlmanac {
public:
  static constexpr double kMu = 3.986005e14;             // m^3/s^2
  static constexpr double kEarthRotation = 7.2921151467e-5; // rad/s
  static constexpr int kSecondsPerWeek = 604800;
  static constexpr int kWeekRollover = 1024;
  static constexpr std::size_t kMaxSatellites = 36;

  explicit CAlmanac(const gps_Almanac& almanac = gps_Almanac()) : m_almanac(almanac) {}
  CAlmanac(const CAlmanac& other) = default;
  CAlmanac& operator=(const CAlmanac& other) = default;
  virtual ~CAlmanac() = default;

  const gps_Almanac& Data() const { return m_almanac; }

  // The satellite's earth-centred, earth-fixed position (metres) at the GPS week and seconds of
  // week. 1, or 0 when there is no record for it (position untouched).
  int SatellitePosition(std::int16_t satellite, std::uint16_t week, double secondsOfWeek, geo_vector* position) const;
  // Dilution of precision at the receiver for the satellites at or above the elevation mask
  // (degrees). Returns the number of satellites used and sets the three values when it is 4 or
  // more; 0 (values untouched) for an almanac of more than 36 records.
  std::uint16_t ComputeDOPs(std::uint16_t week, double secondsOfWeek, const geo_llh* receiver, double maskDegrees,
                            double& pdop, double& hdop, double& vdop) const;

protected:
  // Solves Kepler's equation for the eccentric anomaly and gives the true anomaly (radians).
  // 1, or 0 when twelve evaluations do not converge (the true anomaly is then left as it was).
  static int CalcAnomaly(double meanAnomaly, double eccentricity, double& eccentric, double& trueAnomaly);

private:
  gps_Almanac m_almanac;
};
