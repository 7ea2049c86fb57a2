// The two small value classes that carry the result of a site calibration and apply it to grid
// points in place: a two-dimensional similarity about an origin and a vertical shift with an
// inclined plane. Points with unset coordinates are left alone.
#pragma once

#include "zentha/GeoTypes.h"

class CGeoHorizontalAdjustment {
public:
  // A positive rotation turns directions clockwise (bearings grow by it). A scale of 0 has no
  // reverse: such an adjustment moves every point onto the shifted origin forward and leaves
  // points unchanged in reverse.
  CGeoHorizontalAdjustment(const geo_nee& origin, double scale, double rotation, double shiftNorth,
                           double shiftEast);
  CGeoHorizontalAdjustment(const CGeoHorizontalAdjustment&) = default;
  CGeoHorizontalAdjustment& operator=(const CGeoHorizontalAdjustment&) = default;
  virtual ~CGeoHorizontalAdjustment() = default;

  double Scale() const { return m_scale; }
  double Rotation() const { return m_rotation; }
  double ShiftNorth() const { return m_shiftNorth; }
  double ShiftEast() const { return m_shiftEast; }
  geo_nee Origin() const { return m_origin; }
  bool IsNullTransform() const { return m_null; }

  void Forward(geo_nee& p) const;
  void Reverse(geo_nee& p) const;

private:
  double m_scale;
  double m_rotation;
  double m_shiftNorth;
  double m_shiftEast;
  double m_ra = 0.0; // reverse coefficients sin(-r)/s, cos(-r)/s
  double m_rb = 0.0;
  double m_fN; // forward constants
  double m_fE;
  double m_fa; // forward coefficients s sin r, s cos r
  double m_fb;
  double m_cN = 0.0; // reverse constants
  double m_cE = 0.0;
  geo_nee m_origin;
  bool m_null;
};

class CGeoVerticalAdjustment {
public:
  // elevation += shift + (north - origin.north) * slopeNorth + (east - origin.east) * slopeEast.
  CGeoVerticalAdjustment(const geo_nee& origin, double shift, double slopeNorth, double slopeEast);
  CGeoVerticalAdjustment(const CGeoVerticalAdjustment&) = default;
  CGeoVerticalAdjustment& operator=(const CGeoVerticalAdjustment&) = default;
  virtual ~CGeoVerticalAdjustment() = default;

  double VerticalShift() const { return m_shift; }
  double SlopeNorth() const { return m_slopeNorth; }
  double SlopeEast() const { return m_slopeEast; }
  geo_nee Origin() const { return m_origin; }
  bool IsNullTransform() const { return m_null; }

  void Forward(geo_nee& p) const;
  void Reverse(geo_nee& p) const;

private:
  double Amount(const geo_nee& p) const;

  geo_nee m_origin;
  double m_slopeEast;
  double m_slopeNorth;
  double m_shift;
  bool m_null;
};
