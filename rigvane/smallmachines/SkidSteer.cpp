// The skid steer's construction (its cutting head, the four-track legs' pictures, the second
// receiver of a total-station "Orvan Squared" machine, the path limits), its body size and its
// steering: each track steered by the road's radius at that track.
#include "rigvane/smallmachines/SkidSteer.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/implement/CuttingHead.h"
#include "dovrel/implement/NavigationData.h"
#include "dovrel/implement/SteeringControlInterface.h"
#include "dovrel/propulsion/2Track.h"
#include "dovrel/propulsion/4Track.h"
#include "dovrel/totalstation/TotalStation.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "rigvane/setup/RigvanePage.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadIterator.h"
#include "zentha/GeoTypes.h"
#include "zentha/Geodesy.h"

#include <cmath>
#include <memory>

namespace skid_steer {

constexpr double kPi = 3.14159265358979323846;
constexpr double kStraight = CPropulsion::kStraight;
// The steering controller's position that takes the stationing.
const auto kStationingPosition = static_cast<SteeringControlPosition>(4);
// The two-track model's default legs (ahead, right).
constexpr double kDefaultLegAhead = 1.5;
constexpr double kDefaultLegRight = 0.0;

// The caller owns the file. In the default constructor the temporary lives until the delegated
// constructor has returned.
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
  return CGeoPoint(from.Northing() + distance * std::cos(bearing), from.Easting() + distance * std::sin(bearing),
                   from.Elevation());
}

} // namespace skid_steer

using namespace skid_steer;

CSkidSteer::CSkidSteer() : CSkidSteer(PrototypeTag{}, *EmptyFile()) {}

// No cutting head is made here, so m_cuttingHead stays null; UpdateBodyDimension and CalcSteering
// return early on that.
CSkidSteer::CSkidSteer(PrototypeTag, CXMLMachineFile& file) : CDualPaver(CString(), file) {}

CSkidSteer::CSkidSteer(const CString& name, CXMLMachineFile& file) : CDualPaver(name, file)
{
  // The implement is the file's first implement record, whatever its name.
  XMLImplement implement;
  implement.Name.Empty();
  file.ExtractRecord(implement, 0);
  // ExtractRecord has filled in the record's name by now, and the head is built under that name.
  m_cuttingHead = new CCuttingHead(implement.Name, file);
  // Head and screed are one object with one owner, the paver; deleting m_cuttingHead as well would
  // free it twice.
  m_screed = m_cuttingHead;
  SetupScreed();

  if (m_fourTrack)
    m_fourTrack->SetLegImagesRotate(false);

  if (SensorFamily() == CTotalStation::StaticIdentifier() && m_sensorInput == kOrvanSquared) {
    // Read, not waited on: the receiver signals no event of the machine's.
    m_auxGPS = new CGPS(kSecondReceiverName, file, nullptr);
    AddToSensorList(m_auxGPS);
  }

  m_path.SetMaxExpectedVelocities(5.0, 3.0);
  m_path.SetExpectedUpdateRate(100);
  m_path.SetMaxRegressionCount(5);
  m_path.SetMinPosTolerance(0.1);
}

CSkidSteer::~CSkidSteer() = default;

CString CSkidSteer::GetImplementName() { return CCuttingHead::StaticIdentifier(); }

bool CSkidSteer::KordelControl() const { return m_controlInterfaceName == L"Kordel"; }

void CSkidSteer::TrackLegs(double& leftAhead, double& leftRight, double& rightAhead, double& rightRight) const
{
  // These defaults remain when there is no two-track model: 1.5 ahead and 0 right on both sides.
  leftAhead = rightAhead = kDefaultLegAhead;
  leftRight = rightRight = kDefaultLegRight;
  if (m_twoTrack) {
    leftAhead = m_twoTrack->LeftLeg().ahead;
    leftRight = m_twoTrack->LeftLeg().right;
    rightAhead = m_twoTrack->RightLeg().ahead;
    rightRight = m_twoTrack->RightLeg().right;
  }
}

void CSkidSteer::UpdateBodyDimension()
{
  if (!m_cuttingHead)
    return;
  const double width = m_cuttingHead->Width();
  if (KordelControl()) {
    // A head 2.3 wide gives a body 2.0 wide and 2.4 long; the legs play no part here.
    m_bodyWidth = width - 0.3;
    m_bodyLength = m_bodyWidth * 1.2;
    return;
  }
  double leftAhead = 0.0, leftRight = 0.0, rightAhead = 0.0, rightRight = 0.0;
  TrackLegs(leftAhead, leftRight, rightAhead, rightRight);
  // The right values count positive to the right, so outward legs widen the body: width 2.0 with
  // legs at -0.1 and 0.2 gives 2.0 + 0.2 + 0.1 - 0.3 = 2.0. The length comes from the left leg
  // alone: -1.2 ahead gives 2.4.
  m_bodyWidth = width + rightRight - leftRight - 0.3;
  m_bodyLength = leftAhead * -2.0;
}

void CSkidSteer::SetupSlopeSensor()
{
  if (IsVirtualMachine())
    return;
  CDualPaver::SetupSlopeSensor();
}

bool CSkidSteer::ShowSlopeControlDlg(const CString&, SensorMountPoint, CMachineOptionsDlg* options)
{
  // Tests the choice held by the setup pages, not the machine's own m_sensorInput that the
  // constructor uses.
  return options && CRigvanePage::m_sensorInput != kOrvanSquared;
}

double CSkidSteer::TrackRadius(double roadRadius, double offset, double steeringRadius)
{
  if (roadRadius == kStraight)
    return 0.0;
  // Road radius 50 and offset 2 give 48; with a steering radius of -30 the signs differ and the
  // result is -48. A difference of exactly zero is returned as it is.
  double radius = roadRadius - offset;
  if (radius != 0.0 && std::signbit(radius) != std::signbit(steeringRadius))
    radius = -radius;
  return radius;
}

void CSkidSteer::CalcSteering(CGeoPoint& point)
{
  // Calls the CMachine version directly, so a paver version of this step would not run.
  CMachine::CalcSteering(point);
  if (!m_cuttingHead)
    return;
  CGeoPoint steeringPoint;
  m_cuttingHead->GetPOI(m_poiName[1], steeringPoint, true);
  const double heading = Bearing();
  double a = 0.0, b = 0.0, c = 0.0, d = 0.0, e = kStraight;
  // Fills the five values by reference. On failure the step ends here, and the navigation data,
  // the stored station and the body's cross track keep their previous values.
  if (!m_propulsion->CrossTrack(steeringPoint, heading, a, b, c, d, e, 1.0, 1.0))
    return;

  double leftRadius = 0.0, rightRadius = 0.0;
  // On a straight both radii stay 0 and no road is needed. In a curve a missing or empty road ends
  // the step before anything is set or sent.
  if (e != kStraight) {
    CGeoRoadIterator* road = m_propulsion->SteeringSurfaceIterator();
    if (!road || !road->Surface() || road->Surface()->NumberHorizontalElements() == 0)
      return;
    double leftAhead = 0.0, leftRight = 0.0, rightAhead = 0.0, rightRight = 0.0;
    TrackLegs(leftAhead, leftRight, rightAhead, rightRight);
    CGeoPoint edge;
    m_cuttingHead->LeftEdge(edge, true, false);
    // Both tracks are measured from the head's left edge. With heading 0, width 2.0, leftRight
    // -0.2 and rightRight 0.1, the left track lies 0.2 west of the edge and the right track 2.1
    // east of it.
    const CGeoPoint leftTrack = Along(edge, geo_normalised_bearing(heading - kPi / 2.0), -leftRight);
    const CGeoPoint rightTrack =
        Along(edge, geo_normalised_bearing(heading + kPi / 2.0), m_cuttingHead->Width() + rightRight);
    const auto radiusAt = [&](CGeoPoint track) {
      double station = GEO_UNSET, offset = GEO_UNSET, deltaZ = GEO_UNSET, azimuth = GEO_UNSET, grade = GEO_UNSET;
      // Starts as straight, so a lookup that leaves the radius untouched yields 0 from
      // TrackRadius.
      double radius = kStraight;
      road->CenterlineDeltas(track, station, offset, deltaZ, azimuth, grade, &radius);
      return TrackRadius(radius, offset, e);
    };
    leftRadius = radiusAt(leftTrack);
    rightRadius = radiusAt(rightTrack);
  }

  // The front data carries the left track's radius with b, the rear data the right track's with a;
  // ChangeXTrackRadii below uses the same pairs, so change them together.
  m_navigationDataFront->Set(d, b, leftRadius);
  m_navigationDataRear->Set(c, a, rightRadius);
  m_propulsion->ChangeXTrackRadii(b, leftRadius, a, rightRadius);
  // The controller gets the station of the previous step (this step's is stored below).
  if (m_steeringControl)
    m_steeringControl->SetStationing(kStationingPosition, m_station);
  // Sent only after the radii and the stationing have been handed over.
  m_propulsion->SendControlData();
  m_bodyCrossTrack = b;
  // Must stay below SetStationing, which relies on m_station still holding the previous step's
  // value.
  m_station = d;
}
