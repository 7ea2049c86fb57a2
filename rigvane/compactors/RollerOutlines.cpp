// The two-drum roller's reference shapes and their fitting to a machine.
#include "rigvane/compactors/RollerOutlines.h"

#include "dovrel/implement/Implement.h"
#include "morvath/Geo7PTrans.h"

namespace {

// Turns fixed shapes of a reference roller into the point lists that the plan and profile views
// draw. The shape tables hold metres with x growing from the first drum towards the second; Plan
// and Profile lift each table into grid points and pass them through one transformation. Build
// sets that transformation up twice, first scaled by drum width for the plan outlines and then by
// body length for the profile outlines, so the order of its steps matters. The result is indexed
// by the Outline enum and keeps no link to the drum it was fitted to.
constexpr double kPi = 3.141592653589793;
// The reference roller the outlines are drawn for.
constexpr double kReferenceDrumWidth = 2.1154;
// The divisor for the profile scale: a body length of 5.0 gives 5.0 / 3.4058, about 1.468, which
// puts the second drum's centre about 5.0 behind the first.
constexpr double kReferenceBodyLength = 3.4058;
// The second drum's centre behind the first in the profile outlines.
constexpr double kSecondDrumOffset = 3.405846;
// Elevation given to the plan frame before scaling; the plan drums are built at elevation 0.
constexpr double kFrameHeight = 0.053233;

// A plan vertex: x runs along the machine and becomes the northing, y runs across it and becomes
// the easting.
struct XY {
  double x, y;
};
// A profile vertex: x runs along the machine, z is the height. Profile supplies an easting of 0.
struct XZ {
  double x, z;
};

// Centred on the origin, so its width is 2 x 1.0577, the reference drum width that Build divides
// by.
constexpr XY kPlanFirstDrumShape[] = {
    {0.521533, -1.057751}, {-0.521533, -1.057728}, {-0.521533, 1.057751}, {0.521469, 1.057564}};
// The distance behind the first drum is already in these x values (centre near 3.314), so Build
// passes no shift for it.
constexpr XY kPlanSecondDrumShape[] = {
    {3.835738, -1.069047}, {2.792673, -1.069023}, {2.792673, 1.046456}, {3.835675, 1.046268}};
constexpr XY kPlanFrameShape[] = {{1.018691, -0.80591},  {0.058797, -0.80588}, {-0.187163, -0.537578},
                                  {-0.186526, 0.521634}, {0.081472, 0.773767}, {1.056482, 0.773778},
                                  {1.494847, 0.433948},  {1.494854, 0.155533}, {1.586006, 0.153665},
                                  {1.586013, -0.145934}, {1.494863, -0.14778}, {1.49487, -0.42828}};

// A 16-gon around the drum's axle, from the point of smallest x over the top.
constexpr XZ kProfileDrum[] = {{-0.668139, 0.668139},
                               {-0.615586, 0.928069},
                               {-0.47232, 1.14046},
                               {-0.259929, 1.283726},
                               {0, 1.336278},
                               {0.259929, 1.283726},
                               {0.47232, 1.14046},
                               {0.615586, 0.928069},
                               {0.668139, 0.668139},
                               {0.615586, 0.40821},
                               {0.47232, 0.195819},
                               {0.259929, 0.052553},
                               {0, 1e-6},
                               {-0.259929, 0.052553},
                               {-0.47232, 0.195819},
                               {-0.615586, 0.40821}};

// The body over the first drum with the operator's canopy: the frame's lower edge forward, the
// rear over the drum, the canopy posts and roof, and the front of the deck.
constexpr XZ kProfileFrontBodyShape[] = {{1.535876, 0.566224}, {1.411134, 0.566224},  {1.397274, 0.506163},
                                         {0.311551, 0.506163}, {-1.148398, 0.483063}, {-1.176119, 0.6},
                                         {-1.176119, 0.9},     {-1.1, 1.05},          {-0.95, 1.15},
                                         {-0.8, 1.2},          {-0.55, 1.25},         {-0.3, 1.3},
                                         {-0.1, 1.35},         {-0.05, 1.5},          {-0.05, 2.0},
                                         {-0.05, 2.6},         {-0.04, 2.9},          {-0.002615, 2.996393},
                                         {0.4, 2.996393},      {0.8, 2.996393},       {1.2, 2.996393},
                                         {1.69758, 2.996393},  {1.69758, 2.95},       {1.6, 2.9},
                                         {1.5, 2.85},          {1.45, 2.6},           {1.45, 2.2},
                                         {1.45, 1.8},          {1.45, 1.6},           {1.5, 1.5},
                                         {1.6, 1.45},          {1.69, 1.4},           {1.69, 1.2},
                                         {1.69, 1.0},          {1.65, 0.9},           {1.62, 0.8},
                                         {1.6, 0.7},           {1.58, 0.62},          {1.56, 0.6},
                                         {1.55, 0.58}};

// The engine hood over the second drum.
constexpr XZ kProfileRearBodyShape[] = {
    {3.753521, 1.305439}, {3.818203, 1.416322}, {4.20629, 1.310059}, {4.501976, 1.083675}, {4.575898, 0.95},
    {4.575898, 0.8},      {4.5, 0.7},           {4.35, 0.6},         {4.2, 0.55},          {4.0, 0.52},
    {3.8, 0.5},           {3.6, 0.496923},      {3.0, 0.496923},     {2.5, 0.496923},      {2.0, 0.5},
    {1.7, 0.55},          {1.549736, 0.7},      {1.549736, 1.0},     {1.6, 1.3},           {2.2, 1.564165},
    {3.0, 1.564165}};

// N comes from the table itself, so a vertex can be added to a shape without changing a count. The
// shift dx is applied before the transformation and is therefore scaled with the shape.
template <size_t N>
std::vector<CGeoPoint> Plan(const XY (&points)[N], double z, double dx, CGeo7PTrans& trans)
{
  std::vector<CGeoPoint> out;
  out.reserve(N);
  for (const XY& p : points) {
    CGeoPoint point(p.x + dx, p.y, z);
    point.GridTransform(trans);
    out.push_back(point);
  }
  return out;
}

// Works as Plan does, but with the height taken from the table and the shape laid in the machine's
// centre plane.
template <size_t N> std::vector<CGeoPoint> Profile(const XZ (&points)[N], double dx, CGeo7PTrans& trans)
{
  std::vector<CGeoPoint> out;
  out.reserve(N);
  for (const XZ& p : points) {
    CGeoPoint point(p.x + dx, 0.0, p.z);
    point.GridTransform(trans);
    out.push_back(point);
  }
  return out;
}

} // namespace

namespace roller_outlines {

std::array<std::vector<CGeoPoint>, kCount> Build(CImplement& drum, double bodyLength)
{
  std::array<std::vector<CGeoPoint>, kCount> outlines;
  const geo_nee origin{0.0, 0.0, 0.0};
  // The half turn makes the tables' growing x point backwards. Width and offsets place the first
  // drum relative to the sensor, and the one scale covers length as well as width: a drum 1.0577
  // wide gives 0.5 and halves the whole plan, whatever the body length.
  CGeo7PTrans trans(origin, 0.0, 0.0, kPi, -drum.SensorOffsetRight() - drum.Width() / 2.0,
                    -drum.SensorOffsetAhead(), 0.0, drum.Width() / kReferenceDrumWidth, 0.0, 0.0);
  outlines[kPlanFirstDrum] = Plan(kPlanFirstDrumShape, 0.0, 0.0, trans);
  outlines[kPlanSecondDrum] = Plan(kPlanSecondDrumShape, 0.0, 0.0, trans);
  outlines[kPlanFrame] = Plan(kPlanFrameShape, kFrameHeight, 0.0, trans);

  // Reuses the same object, so the plan outlines must be finished before this line. The drum's
  // width plays no part here; the height offset, left out of the plan, now counts.
  trans.Set(origin, 0.0, 0.0, kPi, 0.0, -drum.SensorOffsetAhead(), -drum.SensorOffsetAbove(),
            bodyLength / kReferenceBodyLength, 0.0, 0.0);
  outlines[kProfileFirstDrum] = Profile(kProfileDrum, 0.0, trans);
  // The same 16-gon serves both drums; the shift is in reference metres and grows with the body
  // length.
  outlines[kProfileSecondDrum] = Profile(kProfileDrum, kSecondDrumOffset, trans);
  outlines[kProfileFrontBody] = Profile(kProfileFrontBodyShape, 0.0, trans);
  outlines[kProfileRearBody] = Profile(kProfileRearBodyShape, 0.0, trans);
  return outlines;
}

} // namespace roller_outlines
