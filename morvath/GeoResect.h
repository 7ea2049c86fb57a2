// Free-station resection: the position of an instrument station from horizontal directions, and
// optionally distances and zenith angles, observed to known points. An approximate position from
// three directions (or from two distances), a weighted least-squares refinement of north and east,
// and a station height from the zenith angles.
#pragma once

#include "zentha/GeoTypes.h"

#include <cstdint>
#include <vector>

inline constexpr std::uint16_t RES_HEIGHT = 0x08;   // use for the station height
inline constexpr std::uint16_t RES_DISTANCE = 0x10; // the observation has a distance
inline constexpr std::uint16_t RES_ENABLED = 0x20;  // the item takes part

struct georesect_Item {
  geo_nee point;       // the known point
  geo_hvd obs;         // direction and zenith angle (radians), slope distance (m)
  double heightOffset; // added to the point's elevation when the station height is derived
  double reserved;     // not read by the computation
  wchar_t name[33];
  std::uint16_t flags; // RES_*
};

enum georesect_Error {
  georesect_NoGeometry = 1,
  georesect_NoSolution = 2,
};

class CGeoResect {
public:
  CGeoResect() = default;
  CGeoResect(const CGeoResect&) = default;
  CGeoResect& operator=(const CGeoResect&) = default;
  virtual ~CGeoResect() = default;

  int AddItem(georesect_Item& item);
  int DeleteItem(int i);
  int GetItem(int i, georesect_Item& out) const;
  int SetItem(int i, georesect_Item& item);
  const georesect_Item* Item(int i) const;
  int NumberOfItems() const { return static_cast<int>(m_items.size()); }
  int Enabled(int i) const;
  void Enable(int i);
  void Disable(int i);

  // scale divides the horizontal distances. Writes the station and the precision of its north,
  // east and elevation (GEO_UNSET elevation without height items); 1 on success, otherwise 0 and
  // the error.
  int Calculate(double scale, geo_nee& station, geo_nee& precision, georesect_Error& error);

protected:
  double DirCenteringError(double distance, double centering) const;

private:
  bool InRange(int i) const { return i >= 0 && i < NumberOfItems(); }

  std::vector<georesect_Item> m_items;
};
