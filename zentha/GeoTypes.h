// The four value types every site position, direction and observation is described with,
// and the two marker values that travel in them.
//
// Conventions shared by all code of the suite:
//  - lengths are metres, angles radians;
//  - a bearing is measured from grid north, clockwise toward east; normalised it lies in [0, 2*pi);
//  - the vertical angle of an observation is a zenith angle (0 up, pi/2 horizontal, pi down);
//  - a gradient angle is measured from the horizontal, positive upward, in [-pi/2, pi/2].
//
// Each type is exactly three consecutive doubles: no constructors, no virtual functions, so that
// arrays of them can be passed as a pointer and a count and the types can cross library boundaries
// by value.
#pragma once

// Marks an absent coordinate, angle, quantity or result. It is a subnormal double and is always
// compared by exact equality (never build with flush-to-zero or fast-math).
inline constexpr double GEO_UNSET = 2e-308;

// Stands for an infinite value: the gradient ratio of a vertical line, the radius of a straight.
inline constexpr double GEO_INFINITE = 2e100;

// Grid point: northing, easting and elevation in metres.
struct geo_nee {
  double north;
  double east;
  double elev;
};

// Geodetic position: latitude and longitude in radians, height above the ellipsoid in metres.
struct geo_llh {
  double lat;
  double lon;
  double height;
};

// Instrument observation: horizontal direction (bearing), zenith angle, slope distance.
struct geo_hvd {
  double h;
  double v;
  double d;
};

// Geocentric (earth-centred, earth-fixed) position or a difference vector, metres.
struct geo_vector {
  double x;
  double y;
  double z;
};

static_assert(sizeof(geo_nee) == 3 * sizeof(double));
static_assert(sizeof(geo_llh) == 3 * sizeof(double));
static_assert(sizeof(geo_hvd) == 3 * sizeof(double));
static_assert(sizeof(geo_vector) == 3 * sizeof(double));
