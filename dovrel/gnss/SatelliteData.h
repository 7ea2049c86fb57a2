// One satellite a GNSS receiver tracks, as the receivers hand it to the satellite views.
#pragma once

struct gps_SatelliteData {
  int number = 0;         // the satellite's identifier
  double elevation = 0.0; // radians
  double azimuth = 0.0;   // radians
  bool used = false;      // used in the position solution
};
