// The excavator's drawing outlines and the small drawing rules of its views, as free functions
// of the machine's dimensions so the machine, its tests and its views share one form of them.
// Machine-frame outlines are points (northing ahead, easting right, elevation up) about the boom
// pivot; a segment's outline lies in the segment's own frame (northing along the segment from its
// pivot, elevation up, easting 0). Lengths are metres, angles radians.
#pragma once

#include "platform/base/WinTypes.h"
#include "tessam/GeoPoint.h"

#include <vector>

// What the outlines are built from: the boom pivot in the machine frame, the boom, secondary boom
// (0 without one) and stick lengths and the boom pivot's height above the tracks.
struct ExcavatorOutlineDimensions {
  double pivotNorth = 0.0;
  double pivotEast = 0.0;
  double pivotElevation = 0.0;
  double boomLength = 5.0;
  double secondaryBoomLength = 0.0;
  double stickLength = 3.0;
  double pivotHeight = 1.5;
};

// Attachment record flags the outlines read.
inline constexpr DWORD kExcavatorAttachmentTilting = 0x01;
inline constexpr DWORD kExcavatorAttachmentMirrored = 0x08;
inline constexpr DWORD kExcavatorAttachmentSideAngle = 0x20;
inline constexpr DWORD kExcavatorAttachmentCuttingWheel = 0x80;

// Machine-frame outlines.
void ExcavatorPlanBodyOutline(const ExcavatorOutlineDimensions& d, std::vector<CGeoPoint>& out);
void ExcavatorPlanCabOutline(const ExcavatorOutlineDimensions& d, std::vector<CGeoPoint>& out);
void ExcavatorProfileCabOutline(const ExcavatorOutlineDimensions& d, std::vector<CGeoPoint>& out);
void ExcavatorProfileUpperBodyOutline(const ExcavatorOutlineDimensions& d, std::vector<CGeoPoint>& out);
// The tracks seen from the side: flat bottom, half-circle ends of radius 0.05 (L + L2) in 30-degree
// facets and a raised block on top.
void ExcavatorTrackOutline(const ExcavatorOutlineDimensions& d, std::vector<CGeoPoint>& out);

// Segment-frame outlines: the boom (the slim nine-point form without a secondary boom, a plain
// four-point one with it), the secondary boom (its width follows the boom length) and the stick.
void ExcavatorBoomOutline(double boomLength, bool withSecondaryBoom, std::vector<CGeoPoint>& out);
void ExcavatorSecondaryBoomOutline(double secondaryBoomLength, double boomLength, std::vector<CGeoPoint>& out);
void ExcavatorStickOutline(double stickLength, std::vector<CGeoPoint>& out);

// The bucket in the attachment frame, tooth point at the origin, the pivot f above it: f is the
// pivot-to-edge length, baseAngle the record's base angle. Thirteen points: pivot side, mid back,
// the lip (P, its step, P again), the tooth point (index kExcavatorBucketToothIndex), the floor
// end and six facets of the quarter-circle back. `mirrored` (attachment flag 8) turns it about
// the vertical axis.
inline constexpr int kExcavatorBucketOutlinePoints = 13;
inline constexpr int kExcavatorBucketToothIndex = 5;
void ExcavatorBucketOutline(double f, double baseAngle, bool mirrored, std::vector<CGeoPoint>& out);

// The section view's shapes of the attachment, looking along its cutting edge.
struct ExcavatorSectionOutlines {
  std::vector<CGeoPoint> opening;
  std::vector<CGeoPoint> top;
  std::vector<CGeoPoint> back;
  std::vector<CGeoPoint> leftSide;
  std::vector<CGeoPoint> rightSide;
  std::vector<CGeoPoint> wheel; // only for a cutting wheel
  CGeoPoint left;               // the section's left and right edge points (0, -+W/2, 0)
  CGeoPoint right;
};
// width W, length f, base angle A, side angle, attachment flags and the cutting wheel's size.
void ExcavatorSectionOutline(double width, double f, double baseAngle, double sideAngle, DWORD flags,
                             double wheelSize, ExcavatorSectionOutlines& out);

// A plan arm rectangle of `width` about the line start -> end: start and end offset by half the
// width across (easting of the machine frame), in the order start-, end-, end+, start+.
void ExcavatorPlanArmRectangle(const CGeoPoint& start, const CGeoPoint& end, double width, std::vector<CGeoPoint>& out);

// ---- Drawing rules of the views ----

// The roll of a tilting attachment below which it is drawn behind the arm (-1 degree).
inline constexpr double kExcavatorTiltBehindRoll = -0.017453292519943295;
inline bool ExcavatorTiltBucketDrawnBehind(double roll) { return roll < kExcavatorTiltBehindRoll; }

// The section faces' cosine of the roll: cos roll while |roll| < pi/2, else 0.
double ExcavatorSectionRollCosine(double roll);
// Which section faces show for the edge bearing beta (in [0, 2 pi)) and that cosine; a cosine of 0
// makes the divided bounds infinite.
bool ExcavatorSectionTopFaceShown(double beta, double c, bool mirrored);
bool ExcavatorSectionBackFaceShown(double beta, double c, bool mirrored);
bool ExcavatorSectionOpeningShown(double beta, bool mirrored);

// The centres of the 5 x 5 squares that mark the cutting edge from P to Q: 1 + trunc(|PQ| / 10)
// squares from P every 10 pixels, each taken to the nearest pixel (half up, on either side of 0),
// then one at Q.
std::vector<POINT> ExcavatorEdgeSquareCentres(POINT p, POINT q);
// The square's polygon about a centre.
void ExcavatorEdgeSquare(POINT centre, POINT (&square)[4]);
// The marker triangle below a screen point (x, y), (x - 6, y - 16), (x + 6, y - 16).
void ExcavatorMarkerTriangle(POINT tip, POINT (&triangle)[3]);

// An angle brought into [0, 2 pi).
double ExcavatorWrapTwoPi(double a);
