// The trimmer's construction (its cutting head and path limits), its body size and its steering:
// each leg corrected by the road's radius at that leg, the stationing sent one pass late.
#include "rigvane/pavers/Trimmer.h"

#include "dovrel/implement/CuttingHead.h"
#include "dovrel/implement/NavigationData.h"
#include "dovrel/implement/SteeringControlInterface.h"
#include "dovrel/propulsion/2Track.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadIterator.h"
#include "zentha/GeoTypes.h"
#include "zentha/Geodesy.h"

#include <cmath>
#include <memory>

namespace trimmer {

constexpr double kPi = 3.14159265358979323846;
// Marks "no curve" and is compared with == throughout, so it must reach those tests exactly as
// assigned, never scaled or offset first.
constexpr double kStraight = CPropulsion::kStraight;
// The steering controller's position that takes the stationing.
const auto kStationingPosition = static_cast<SteeringControlPosition>(4);
// The body is this much narrower than the span it covers.
constexpr double kBodyInset = 0.3;

std::unique_ptr<CXMLMachineFile> EmptyFile()
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  return file;
}

// The point `distance` from `from` along the grid bearing `bearing` (radians from north,
// clockwise).
CGeoPoint Along(CGeoPoint from, double bearing, double distance)
{
  // Bearings run from north, so cosine gives northing and sine easting: bearing pi/2 with distance
  // 2 moves the point 2 east. A negative distance moves it the opposite way.
  return CGeoPoint(from.Northing() + distance * std::cos(bearing), from.Easting() + distance * std::sin(bearing),
                   from.Elevation());
}

} // namespace trimmer

using namespace trimmer;

// The temporary file lives until the delegated constructor returns, so nothing may keep a
// reference to it afterwards. A prototype has no cutting head, which is why the methods below test
// for one.
CTrimmer::CTrimmer() : CTrimmer(PrototypeTag{}, *EmptyFile()) {}

CTrimmer::CTrimmer(PrototypeTag, CXMLMachineFile& file) : CDualPaver(CString(), file) {}

CTrimmer::CTrimmer(const CString& name, CXMLMachineFile& file) : CDualPaver(name, file)
{
  // The implement is the file's first implement record, whatever its name.
  XMLImplement implement;
  implement.Name.Empty();
  file.ExtractRecord(implement, 0);
  m_cuttingHead = new CCuttingHead(implement.Name, file);
  m_screed = m_cuttingHead;
  SetupScreed();

  m_path.SetMaxExpectedVelocities(15.0, 3.0);
  m_path.SetExpectedUpdateRate(100);
  m_path.SetMaxRegressionCount(5);
  m_path.SetMinPosTolerance(0.2);
}

// The cutting head is not deleted here, because the paver owns it through m_screed.
CTrimmer::~CTrimmer() = default;

CString CTrimmer::GetImplementName() { return CCuttingHead::StaticIdentifier(); }

void CTrimmer::Legs(double& leftAhead, double& leftRight, double& rightAhead, double& rightRight) const
{
  // Zeroed before the test so that callers can use the results even without a two-track model.
  leftAhead = leftRight = rightAhead = rightRight = 0.0;
  if (!m_twoTrack)
    return;
  leftAhead = m_twoTrack->LeftLeg().ahead;
  leftRight = m_twoTrack->LeftLeg().right;
  rightAhead = m_twoTrack->RightLeg().ahead;
  rightRight = m_twoTrack->RightLeg().right;
}

void CTrimmer::UpdateBodyDimension()
{
  if (!m_cuttingHead)
    return;
  const double width = m_cuttingHead->Width();
  // With this controller the legs are ignored: a 4.0 wide head gives a body 3.7 wide and 4.44
  // long.
  if (m_controlInterfaceName == L"Kordel") {
    m_bodyWidth = width - kBodyInset;
    m_bodyLength = 1.2 * m_bodyWidth;
    return;
  }
  double leftAhead = 0.0, leftRight = 0.0, rightAhead = 0.0, rightRight = 0.0;
  Legs(leftAhead, leftRight, rightAhead, rightRight);
  // Leg offsets count from the head's edges, positive to the right, so a left leg outside the head
  // is negative and widens the body: width 4.0 with legs at -0.2 and 0.3 gives 4.2.
  m_bodyWidth = width + rightRight - leftRight - kBodyInset;
  // The left leg must lie behind (negative ahead) for a positive length: -1.5 gives 3.0.
  m_bodyLength = -2.0 * leftAhead;
}

double CTrimmer::LegCorrection(double roadRadius, double offset, double steeringRadius)
{
  if (roadRadius == kStraight)
    return 0.0;
  double correction = roadRadius - offset;
  // Road radius 100 and offset 3 give 97, or -97 when the steering radius is negative. Zero is
  // left alone, as it has no side.
  if (correction != 0.0 && std::signbit(correction) != std::signbit(steeringRadius))
    correction = -correction;
  return correction;
}

void CTrimmer::CalcSteering(CGeoPoint& point)
{
  CMachine::CalcSteering(point);
  if (!m_cuttingHead)
    return;
  CGeoPoint steeringPoint;
  m_cuttingHead->GetPOI(m_poiName[1], steeringPoint, true);
  const double heading = Bearing();
  double rearCross = 0.0, frontCross = 0.0, rearStation = 0.0, frontStation = 0.0, radius = kStraight;
  // Leaving here or at the road test below sends nothing and leaves the kept station as the last
  // full pass set it.
  if (!m_propulsion->CrossTrack(steeringPoint, heading, rearCross, frontCross, rearStation, frontStation, radius,
                                1.0, 1.0))
    return;

  double left = 0.0, right = 0.0;
  if (radius != kStraight) {
    CGeoRoadIterator* road = m_propulsion->SteeringSurfaceIterator();
    if (!road || !road->Surface() || road->Surface()->NumberHorizontalElements() == 0)
      return;
    double leftAhead = 0.0, leftRight = 0.0, rightAhead = 0.0, rightRight = 0.0;
    Legs(leftAhead, leftRight, rightAhead, rightRight);
    CGeoPoint edge;
    m_cuttingHead->LeftEdge(edge, true, false);
    // Both legs are placed from the left edge. A leftRight of -0.2 goes 0.2 further left; the
    // right leg goes across the head's width plus its own offset.
    const CGeoPoint leftLeg = Along(edge, geo_normalised_bearing(heading - kPi / 2.0), -leftRight);
    const CGeoPoint rightLeg =
        Along(edge, geo_normalised_bearing(heading + kPi / 2.0), m_cuttingHead->Width() + rightRight);
    const auto correctionAt = [&](CGeoPoint leg) {
      double station = GEO_UNSET, offset = GEO_UNSET, deltaZ = GEO_UNSET, azimuth = GEO_UNSET, grade = GEO_UNSET;
      // Starts as straight, so if no radius is written the correction is 0 and the unset offset is
      // never used.
      double legRadius = kStraight;
      road->CenterlineDeltas(leg, station, offset, deltaZ, azimuth, grade, &legRadius);
      return LegCorrection(legRadius, offset, radius);
    };
    left = correctionAt(leftLeg);
    right = correctionAt(rightLeg);
  }

  // The left leg's correction travels with the front cross-track and the right leg's with the
  // rear; ChangeXTrackRadii below must keep the same pairing.
  m_navigationDataFront->Set(frontStation, frontCross, left);
  m_navigationDataRear->Set(rearStation, rearCross, right);
  m_propulsion->ChangeXTrackRadii(frontCross, left, rearCross, right);
  // The controller gets the station of the previous pass (this pass's is kept below).
  if (m_steeringControl)
    m_steeringControl->SetStationing(kStationingPosition, m_keptStation);
  // Sent last, once the navigation data, radii and stationing are all in place.
  m_propulsion->SendControlData();
  m_bodyCrossTrack = m_frontCrossTrack = frontCross;
  // Must follow SetStationing: after full passes at stations 100 and 101, the second one hands
  // over 100.
  m_station = m_keptStation = frontStation;
}
