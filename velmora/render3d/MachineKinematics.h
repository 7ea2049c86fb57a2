// The arithmetic of the machine models in the 3D scene, apart from the engine's nodes: how a
// model loaded from its scene file is scaled and placed to the dimensions of the machine it shows
// (from the distances between its marker nodes), how its joints turn from the machine's angles,
// and how tracks, wheels and drums advance with the distance the machine travels.
//
// Scene axes: X east, Y up, Z north; rotations in degrees. Angles from the machine models are
// radians. A fit whose divisor is zero (a marker distance of a bad scene file, a machine size of
// zero) gives no value for that part: the part keeps the scale it was loaded with rather than an
// infinite or undefined transformation.
#pragma once

#include <irrlicht/vector3d.h>

#include <optional>

namespace qelv_3d_render {

using Vec3 = irr::core::vector3df;

// Radians to degrees, as the scene turns the machine models' angles.
constexpr float kDegreesPerRadian = 57.2957763671875f;

// num / den as a float, or nothing when den is zero or the quotient is not finite.
std::optional<float> Ratio(double num, double den);
std::optional<float> Ratio(std::optional<float> num, std::optional<float> den);

// The absolute difference of two markers along one axis (0 X, 1 Y, 2 Z).
float AxisSpan(const Vec3& a, const Vec3& b, int axis);

// ---- Travel ----

// The distance the model travelled from its previous scene position q to p, signed by the
// direction it faces (heading in radians, clockwise from north): negative when driving backwards.
// Nothing when the move leaves the squared horizontal distance from the scene origin unchanged
// within 1e-6, so a machine standing still animates nothing.
std::optional<float> SignedTravel(const Vec3& p, const Vec3& q, float headingRadians);

// A texture scroll accumulator after `amount`: fmod(u + amount, 1).
float ScrollTexture(float u, float amount);

// ---- Excavator ----

// The markers of the excavator's scene file, m0 to m9 (positions in their parents' frames).
struct ExcavatorMarkers {
  Vec3 m[10];
};

struct ExcavatorSizes {
  double boomPivotHeight = 0;
  double boomLength = 0;
  double secondaryBoomLength = 0;
  double stickLength = 0;
  Vec3 sensorOffset; // (right, above, ahead) of the main position sensor
  bool hasSecondaryBoom = false;
};

// The attachment as the fit sees it: only a bucket is scaled to its width and length.
struct ExcavatorBucketSizes {
  bool isBucket = false;
  bool tilting = false;
  double width = 0;
  double length = 0;
};

// What the fit sets; an absent value leaves that node's scale or position as it is.
struct ExcavatorFit {
  std::optional<float> bodyScale;               // s, the body (node 11) on all axes
  std::optional<Vec3> bodyPosition;             // the body, so the sensor sits at the pivot's origin
  std::optional<float> boomJointScale;          // b / s
  std::optional<float> secondaryBoomJointScale; // c / b
  std::optional<float> stickJointScale;         // k / c with a secondary boom, else k / b
  std::optional<float> attachmentJointScale;    // 1 / k
  std::optional<Vec3> attachmentPivotScale;     // buckets only
  std::optional<float> trackScrollFactor;
};

// `trackLength`: the Z extent of the tracks' first mesh buffer, in the model's units.
ExcavatorFit FitExcavator(const ExcavatorMarkers& markers, const ExcavatorSizes& sizes,
                          const ExcavatorBucketSizes& bucket, float trackLength);

struct ExcavatorAngles {
  float boom = 0; // radians, each absolute
  float secondaryBoom = 0;
  float stick = 0;
  float attachment = 0;
  float attachmentRoll = 0;
  bool hasSecondaryBoom = false;
  bool tilting = false;
  bool invertedBucket = false;
};

struct ExcavatorJointRotations {
  Vec3 boom;
  Vec3 secondaryBoom;
  Vec3 stick;
  std::optional<Vec3> attachmentJoint; // set only for a tilting attachment
  Vec3 attachmentPivot;
};

// Each joint turns by its angle relative to its parent's; an inverted bucket is turned by 180
// degrees about Z.
ExcavatorJointRotations PoseExcavator(const ExcavatorAngles& angles);

// ---- Wheel loader ----

// The boom's angle in the model at a machine boom angle of 0 and the bucket's offset (degrees).
constexpr float kLoaderBoomRest = 35.67499923706055f;
constexpr float kLoaderBucketRest = 10.0f;
// Metres of travel for one turn of the wheels.
constexpr float kLoaderWheelCircumference = 5.544910907745361f;

// m0 boom pivot on the body, m1 bucket pivot on the boom, m2 and m3 the bucket width reference,
// m4 and m5 the axles.
struct LoaderMarkers {
  Vec3 m[6];
};

struct LoaderSizes {
  double boomPivotHeight = 0;
  double boomLength = 0;
  double bucketWidth = 0;
  double bucketLength = 0;
  Vec3 sensorOffset; // (right, above, ahead) of the bucket's sensor offsets
};

struct LoaderFit {
  std::optional<float> bodyScale; // c
  std::optional<Vec3> bodyPosition;
  std::optional<float> boomJointScale;   // b / c
  std::optional<float> bucketJointScale; // 1 / b
  std::optional<Vec3> bucketScale;       // (w, (w + l) / 2, l)
};

LoaderFit FitWheelLoader(const LoaderMarkers& markers, const LoaderSizes& sizes);

struct LoaderJointRotations {
  Vec3 boom;
  Vec3 bucket;
  Vec3 roll;
};

LoaderJointRotations PoseWheelLoader(float boomAngle, float bucketAngle, float bucketRoll);

// A wheel joint's rotation X (degrees) after `travel` metres (signed).
float TurnWheel(float rotationX, float travel);

// ---- Kinds placed by one body part ----

// The body fit of the kinds with one scaled part: a uniform scale, a position and the scroll
// factor of their tracks.
struct BodyFit {
  std::optional<float> scale;
  std::optional<Vec3> position;
  std::optional<float> scrollFactor;
};

// Bulldozer: markers 11 and 12 span the blade; r is 12 when the right side is primary.
BodyFit FitBullDozer(const Vec3& m11, const Vec3& m12, double width, bool rightSidePrimary,
                     const Vec3& sensorOffset);
// Motor grader: as the bulldozer; the scale multiplies part 0's loaded scale; `frontTrackHeight`
// is the Y extent of the front section's second mesh buffer.
BodyFit FitMotorGrader(const Vec3& m11, const Vec3& m12, double width, bool rightSidePrimary,
                       const Vec3& sensorOffset, float frontTrackHeight);
// Snow groomer: markers 11 and 12 span the width, 13 is the reference point.
BodyFit FitSnowGroomer(const Vec3& m11, const Vec3& m12, const Vec3& m13, double width,
                       const Vec3& sensorOffset, float trackLength);
// Asphalt paver: markers 12 and 13 span the screed, 11 gives the height reference.
BodyFit FitAsphaltPaver(const Vec3& m11, const Vec3& m12, const Vec3& m13, double width,
                        const Vec3& sensorOffset, float trackLength);
// Compactor: the signed X difference of markers 11 and 12 spans the drum.
BodyFit FitCompactor(const Vec3& m11, const Vec3& m12, double width, const Vec3& sensorOffset);

// Range pole: the pole stretched to its height, the top piece kept at its own size.
struct PoleFit {
  std::optional<Vec3> poleScale;
  std::optional<Vec3> topScale;
  std::optional<Vec3> polePosition;
};
PoleFit FitRangePole(const Vec3& m11, const Vec3& m12, const Vec3& m13, double poleHeight);

// Light truck: scaled per axis to the body; the sensor offset from the body's front-right-bottom
// corner places it.
struct TruckFit {
  std::optional<Vec3> scale;
  std::optional<Vec3> position;
  std::optional<float> wheelFactor;
};
TruckFit FitLightTruck(const Vec3& m11, const Vec3& m12, double bodyWidth, double bodyHeight,
                       double bodyLength, double offsetNorth, double offsetEast, double offsetElevation,
                       float wheelHeight);

// ---- Compactor drum ----

// The drum's circumference in metres per unit of the body's X scale.
constexpr double kCompactorDrumCircumference = 3.6128315772630515;

// The animation frame after `travel` metres (signed): the end frame stands for one turn of the
// drum. A frame is kept as it is when the end frame or the circumference is zero.
float NextDrumFrame(float frame, float endFrame, float travel, float scaleX);

// ---- Light truck wheels ----

struct TruckWheels {
  float u = 0; // tread translation
  float v = 0; // wheel turn
};

// The accumulators after the scroll amount s.
TruckWheels TurnTruckWheels(TruckWheels wheels, float s);
// The texture rotation (radians) of the wheel faces for the turn accumulator.
float TruckWheelRotation(float v);

// ---- Headings of camera points ----

// The motor grader's front section turns by the bearing less the implement's heading (degrees).
float GraderFrontTurn(float bearing, float implementHeading);

} // namespace qelv_3d_render
