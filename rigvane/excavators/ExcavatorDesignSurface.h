// The excavator's design-surface helpers: the sub-TIN it cuts from the elevation TIN around the
// bucket, and the arithmetic that moves a 2D slope design (a simple, dual or complex slope road
// whose place on site is fixed by benchmarking the bucket) so that it passes through the bucket
// or through a measured point.
//
// A 2D slope road runs east through its reference point; its templates lie across it, along
// northing. A complex slope keeps, per road name in the site parameters, two signed element
// indices: the reference element (which template element's end the benchmark point stands on)
// and the profile element. A negative index -k names element k - 1 of the side-1 template, a
// positive one k - 1 of the side-2 template, 0 none.
#pragma once

#include "tessam/GeoPoint.h"
#include "tessam/road/GeoTemplate.h"
#include "zentha/GeoTypes.h"

class CGeoRoad;
class CGeoTIN;

namespace excavator {

// Half extents of the window the sub-TIN is cut with: 66 m along northing by 70 m along easting.
inline constexpr double kSubSurfaceHalfNorth = 33.0;
inline constexpr double kSubSurfaceHalfEast = 35.0;

// The window's corners about `centre`, at its elevation: north-west, north-east, south-east,
// south-west.
void SubSurfaceWindow(CGeoPoint centre, geo_nee (&corners)[4]);

// Rebuilds `out` from the triangles of `source` that meet the window about `centre`; the source's
// triangle selection is a scratch of this cut and is cleared before and after it. Returns what
// CGeoTIN::CreateTINFromSelectedTriangles returns (0 when nothing was selected, `out` then left
// as it was).
int CutSubSurface(CGeoTIN& source, CGeoPoint centre, CGeoTIN& out);

// One template element's values (all 0 when the template has no such element).
struct SlopeElement {
  double startOffset = 0.0;
  double startHeight = 0.0;
  double length = 0.0;
  double rise = 0.0;
  double angle = 0.0;
};

// The two templates of a slope road at its smallest 3D station and its two reference indices
// (both 0 unless the road is a complex slope with a stored reference).
struct SlopeReference {
  CGeoTemplate side1;
  CGeoTemplate side2;
  int reference = 0;
  int profile = 0;
  bool complexSlope = false;
};
SlopeReference ReadSlopeReference(CGeoRoad& road);

// Element `index` (0 based) of a template.
SlopeElement TemplateElement(const CGeoTemplate& side, int index);

// The move from the benchmark point to the road's reference point: along northing by the end
// offset of the reference element (negated on side 1), down by its end height. No move for
// reference 0.
struct SlopeShift {
  double north = 0.0;
  double elevation = 0.0;
};
SlopeShift ReferenceShift(const SlopeReference& slope);

// The point a benchmark on `measured` puts the road through. Without `complexProfile` it is the
// measured point moved by `shift`. With it the profile element decides: the north move runs from
// the measured point to `second` (when the current alignment is a complex slope and `second` has
// a plan position; otherwise no move) and the height follows the element's grade over it.
CGeoPoint ProfileReferencePoint(CGeoPoint measured, CGeoPoint second, const SlopeReference& slope,
                                SlopeShift shift, bool complexProfile, bool alignmentIsComplexSlope);

// What the heading of a machine in 2D mode with a compass does on a new slope design: a dual
// slope and a complex slope with a ready compass let the heading follow the machine
// (`Free`); a simple slope, or a complex slope with the compass not ready, fix it at north
// (`FixedNorth`); any other road leaves it as it is (`Keep`).
enum class SlopeHeading { Keep, Free, FixedNorth };
SlopeHeading HeadingForSlope(CGeoRoad& road, bool compassReady);

} // namespace excavator
