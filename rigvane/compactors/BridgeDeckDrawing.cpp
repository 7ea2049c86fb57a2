// The bridge-deck finisher in the plan, profile and section views (rails, carriage, rollers,
// the primary sensor and the configured deck points), and its simulator: simulated long-link
// total stations (or a simulated pzGPS receiver) in place of the real sensors.
#include "rigvane/compactors/BridgeDeck.h"

#include "dovrel/gnss/LaserAugmentedSimulator.h"
#include "dovrel/implement/Screed.h"
#include "dovrel/machine_controllers/GomacoGPlus.h"
#include "dovrel/mc/LPS.h"
#include "dovrel/mc/TervascLPSSimulator.h"
#include "dovrel/totalstation/HalvexRoboticTS.h"
#include "dovrel/totalstation/TotalStation.h"
#include "morvath/Geo7PTrans.h"
#include "rigvane/compactors/DrawingTools.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "tessam/GeoLine.h"
#include "zentha/DrawingHelpers.h"

#include <cmath>
#include <numbers>

namespace bridge_deck_drawing {
namespace {

// With a centre at 0.25, the radius 0.125 makes the right circle span eastings 0.125 to 0.375.
// That is the width of the second rail, and the left circle matches the first rail at -0.375 to
// -0.125, so the rollers stand over the rails if these numbers change together.
constexpr double kCircleRadius = 0.125;
constexpr double kCircleCentre = 0.25; // easting of the right circle; the left one is at minus this
constexpr double kRailWidth = 0.25;
constexpr double kFirstRail = -0.375;
constexpr double kSecondRail = 0.125;
constexpr double kCarriageHeight = 0.25;
constexpr double kBodyHalfWidth = 0.5;
// Height above the middle edge, equal to the circle radius, so the body's lower side passes
// through the roller centres and the rollers show 0.125 below it.
constexpr double kBodyBottom = 0.125;
constexpr double kBodyTop = 0.4;
// In window units, because it is added after the mapping: a cross keeps its size at every zoom.
constexpr int kCrossArm = 10;
constexpr int kRailPen = 4;
const COLORREF kFill = RGB(240, 175, 0);
const COLORREF kDarkGrey = RGB(80, 80, 80);
const COLORREF kRailGrey = RGB(160, 160, 160);
const COLORREF kGreen = RGB(0, 255, 0);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kYellow = RGB(255, 255, 0);

// The simulated stations' expected motion.
constexpr double kMaxHorizontalSpeed = 15.0;
constexpr double kMaxVerticalSpeed = 3.0;
constexpr DWORD kUpdateMs = 100;
constexpr int kRegressionCount = 20;
constexpr double kStationTolerance = 0.015;
// The further stations stand 100 m apart, alternately north and east, higher and lower by turns.
constexpr double kStationSpacing = 100.0;
constexpr double kStationRise = 0.2;
// An upper bound for the record loop, which normally ends at the first index without a record.
constexpr int kMaxStationRecords = 1000;

using compactor_drawing_tools::KeepTools;

// A grid point through a view transformation to window coordinates: y the northing of the
// result, x its easting in a section view and its elevation in a profile view (as the machine's
// profile shapes are mapped).
POINT ViewPoint(CGeoPoint point, CGeo7PTrans& view, bool profile = false)
{
  // Transform works in place on this local copy. The casts then cut the fraction off towards zero
  // instead of rounding.
  geo_nee p{};
  point.GetGrid(p);
  view.Transform(p);
  return POINT{static_cast<LONG>(profile ? p.elev : p.east), static_cast<LONG>(p.north)};
}

void Cross(CDC* dc, POINT at)
{
  // LineTo leaves out its end pixel, so the lower and the right arm come out one pixel shorter
  // than the other two.
  dc->MoveTo(at.x, at.y - kCrossArm);
  dc->LineTo(at.x, at.y + kCrossArm);
  dc->MoveTo(at.x - kCrossArm, at.y);
  dc->LineTo(at.x + kCrossArm, at.y);
}

// A 12-vertex circle at northing `north`, centred at easting `c` and elevation z0 + r: from its
// lowest point, turning towards positive easting.
std::vector<CGeoPoint> Circle(double north, double c, double z0)
{
  std::vector<CGeoPoint> points;
  points.reserve(12);
  const double r = kCircleRadius;
  for (int k = 0; k < 12; ++k) {
    // Steps of 30 degrees. With c = 0.25 and z0 = 0, k = 0 gives easting 0.25 at height 0, k = 3
    // gives 0.375 at 0.125 and k = 6 gives 0.25 at 0.25. The first vertex is not repeated at the
    // end, since Polygon closes the shape itself.
    const double angle = k * std::numbers::pi / 6.0;
    points.emplace_back(north, c + r * std::sin(angle), z0 + r - r * std::cos(angle));
  }
  return points;
}

} // namespace
} // namespace bridge_deck_drawing

using namespace bridge_deck_drawing;

// Rebuilds the two roller circles at the screed's current middle edge, or at the origin without a
// screed. The section view draws them as they were at the last call here, while its body follows
// the middle edge read at drawing time.
void CBridgeDeck::CreateDrawingPolys()
{
  CGeoPoint m(0.0, 0.0, 0.0);
  if (m_screed)
    m_screed->MidEdge(m, false);
  std::vector<CGeoPoint> left = Circle(m.Northing(), -kCircleCentre, m.Elevation());
  std::vector<CGeoPoint> right = Circle(m.Northing(), kCircleCentre, m.Elevation());
  // Taken after both circles are built, so a drawing waits just for the two moves and can't pick
  // up one new and one old circle.
  std::lock_guard hold(m_drawingLock);
  m_sectionCircleLeft = std::move(left);
  m_sectionCircleRight = std::move(right);
}

namespace {

// What a drawing reads of the screed and the controller, copied between two event passes.
struct DeckPicture {
  CGeoPoint middle{0.0, 0.0, 0.0};
  double length = 0.0;
  CGeo7PTrans grid;
  CGeo7PTrans left;
  // False when the screed has no left transformation; the plan view then passes a null
  // transformation to the window mapping.
  bool hasLeft = false;
  std::vector<CGeoPoint> deckPoints; // screed frame
};

} // namespace

// Copies under the lock what a view needs, so the slower GDI calls run without holding up the
// event thread. Without a screed it returns the defaults, and the callers draw no carriage from
// them.
static DeckPicture Picture(CScreed* screed, CGomacoGPlus* controller, CCriticalSection& lock)
{
  DeckPicture picture;
  if (!screed)
    return picture;
  CSingleLock pass(&lock, TRUE);
  screed->MidEdge(picture.middle, false);
  picture.length = screed->Length();
  picture.grid = screed->Trans();
  // The transformation itself is copied, not the pointer, because the screed may change it once
  // the lock is released.
  if (CGeo7PTrans* left = screed->LeftTrans()) {
    picture.left = *left;
    picture.hasLeft = true;
  }
  if (controller && controller->ShowBridgeDeckPOIs())
    for (int i = 0; i < CBridgeDeck::kBridgeDeckPoints; ++i) {
      const double x = controller->BrideDeckX(i), y = controller->BrideDeckY(i);
      // A point counts as unconfigured when both offsets are 0, the same test as in
      // CalcExtraDataGPlus; x = 0 with y = 2 is kept. Skipped points leave no gap, so an index in
      // this list is not the controller's point number.
      if (x != 0.0 || y != 0.0)
        picture.deckPoints.emplace_back(picture.middle.Northing() + y, picture.middle.Easting() + x,
                                        picture.middle.Elevation());
    }
  return picture;
}

// The transmitters are drawn first and need no screed; the rest does. Rails and middle cross go
// through the left transformation, the deck points through the screed's grid transformation, and
// the sensor position through none.
void CBridgeDeck::DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view)
{
  if (!dc || !toWindow)
    return;
  DrawPlanViewTransmitters(dc, background, toWindow, view);
  DeckPicture picture = Picture(m_screed, m_controller, m_machineLock);
  if (!m_screed)
    return;
  KeepTools keep(dc);
  CGeo7PTrans* left = picture.hasLeft ? &picture.left : nullptr;
  CGeoPoint m = picture.middle;
  CPen rail;
  rail.CreatePen(PS_SOLID, kRailPen, kRailGrey);
  dc->SelectObject(&rail);
  // The rail eastings are fixed in the screed frame and don't follow the middle edge's easting;
  // northing and elevation do. Polyline doesn't close a shape, so the first corner comes again as
  // the fifth.
  for (double e0 : {kFirstRail, kSecondRail}) {
    const CGeoPoint corners[] = {{m.Northing(), e0, m.Elevation()},
                                 {m.Northing() + picture.length, e0, m.Elevation()},
                                 {m.Northing() + picture.length, e0 + kRailWidth, m.Elevation()},
                                 {m.Northing(), e0 + kRailWidth, m.Elevation()},
                                 {m.Northing(), e0, m.Elevation()}};
    POINT points[5];
    for (int k = 0; k < 5; ++k)
      toWindow(view, corners[k], left, points[k]);
    dc->Polyline(points, 5);
  }
  CPen outline;
  outline.CreatePen(PS_SOLID, 1, _complementarycolor(background));
  dc->SelectObject(&outline);
  POINT at{};
  toWindow(view, m, left, at);
  Cross(dc, at);

  CPen sensorPen;
  sensorPen.CreatePen(PS_SOLID, 1,
                      m_primarySensor->Identifier() == CTotalStation::StaticIdentifier() ? kGreen : kRed);
  dc->SelectObject(&sensorPen);
  CGeoPoint position;
  // Without a position no sensor cross is drawn, rather than one at a default place.
  if (m_primarySensor->GetPosition(position)) {
    toWindow(view, position, nullptr, at);
    Cross(dc, at);
  }
  CPen yellow;
  yellow.CreatePen(PS_SOLID, 1, kYellow);
  dc->SelectObject(&yellow);
  for (const CGeoPoint& point : picture.deckPoints) {
    toWindow(view, point, &picture.grid, at);
    Cross(dc, at);
  }
}

void CBridgeDeck::DrawProfileToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  if (!dc || !m_screed)
    return;
  DeckPicture picture = Picture(m_screed, m_controller, m_machineLock);
  KeepTools keep(dc);
  CGeoPoint m = picture.middle;
  CPen outline;
  outline.CreatePen(PS_SOLID, 1, _complementarycolor(background));
  CBrush grey;
  grey.CreateSolidBrush(kDarkGrey);
  dc->SelectObject(&outline);
  dc->SelectObject(&grey);
  // A rectangle as long as the screed and 0.25 high, standing on the middle edge.
  // DrawProfileViewPolygon receives the screed's grid transformation along with the view's.
  std::vector<CGeoPoint> carriage{
      m,
      {m.Northing(), m.Easting(), m.Elevation() + kCarriageHeight},
      {m.Northing() + picture.length, m.Easting(), m.Elevation() + kCarriageHeight},
      {m.Northing() + picture.length, m.Easting(), m.Elevation()}};
  DrawProfileViewPolygon(dc, carriage, picture.grid, viewTrans);
  CPen yellow;
  yellow.CreatePen(PS_SOLID, 1, kYellow);
  dc->SelectObject(&yellow);
  // Taken by value because GridTransform changes the point in place and the picture's own points
  // are const-like input for the loop.
  for (CGeoPoint point : picture.deckPoints) {
    point.GridTransform(picture.grid);
    Cross(dc, ViewPoint(point, viewTrans, true));
  }
}

// The painting order matters: the body is filled first and the rollers are painted over its lower
// part, then the crosses go on top. Everything starts in the screed frame and passes through the
// grid transformation and then the view's.
void CBridgeDeck::DrawSectionToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  if (!dc || !m_screed)
    return;
  DeckPicture picture = Picture(m_screed, m_controller, m_machineLock);
  // Copies, so the drawing lock isn't held while painting and CreateDrawingPolys may replace the
  // circles meanwhile.
  const std::vector<CGeoPoint> circles[2] = {SectionCircleLeft(), SectionCircleRight()};
  KeepTools keep(dc);
  CGeoPoint m = picture.middle;
  const auto window = [&](CGeoPoint point) {
    point.GridTransform(picture.grid);
    return ViewPoint(point, viewTrans);
  };
  CPen outline;
  outline.CreatePen(PS_SOLID, 1, _complementarycolor(background));
  CBrush fill;
  fill.CreateSolidBrush(kFill);
  dc->SelectObject(&outline);
  dc->SelectObject(&fill);
  POINT body[] = {window({m.Northing(), -kBodyHalfWidth, m.Elevation() + kBodyBottom}),
                  window({m.Northing(), -kBodyHalfWidth, m.Elevation() + kBodyTop}),
                  window({m.Northing(), kBodyHalfWidth, m.Elevation() + kBodyTop}),
                  window({m.Northing(), kBodyHalfWidth, m.Elevation() + kBodyBottom})};
  dc->Polygon(body, 4);
  CBrush grey;
  grey.CreateSolidBrush(kDarkGrey);
  dc->SelectObject(&grey);
  for (const std::vector<CGeoPoint>& circle : circles) {
    std::vector<POINT> points;
    for (const CGeoPoint& point : circle)
      points.push_back(window(point));
    // The circles are empty until CreateDrawingPolys has run; the body is drawn all the same.
    if (!points.empty())
      dc->Polygon(points.data(), static_cast<int>(points.size()));
  }
  Cross(dc, window(m));
  CPen yellow;
  yellow.CreatePen(PS_SOLID, 1, kYellow);
  dc->SelectObject(&yellow);
  for (const CGeoPoint& point : picture.deckPoints)
    Cross(dc, window(point));
}

// ---- Simulator ----

void CBridgeDeck::SetStationSimulatorSeams(const TervascSimulatorSeams& seams)
{
  // Has no effect on stations already running: StartSimulator reads the seams when it makes new
  // ones.
  m_stationSeams = std::make_unique<TervascSimulatorSeams>(seams);
}

// Builds the simulators aside from a fresh image of the machine file, swaps them in under the
// event lock and then opens the new primary sensor. Without a screed it returns before the real
// sensor is touched.
bool CBridgeDeck::StartSimulator()
{
  if (!m_screed)
    return false;
  const TervascSimulatorSeams seams = m_stationSeams ? *m_stationSeams : TervascSimulatorSeams{};
  // 1. The real sensor goes quiet; the simulators read the machine as it would write itself.
  m_primarySensor->CloseComms();
  // The name is copied now because the primary sensor is replaced further down. It finds the
  // sensor's record in the document and names the simulated receiver.
  const CString remembered = m_primarySensor->Name();
  CXMLMachineFile document;
  document.NewDocument();
  BuildXML(document);
  XMLPositionSensor record;
  record.Name = remembered;
  // If the record can't be extracted, the total-station branch is taken.
  const bool pz = document.ExtractRecord(record, 0) && record.Type == CpzGPS::StaticIdentifier();

  // 2. Where the stations start (screed frame) from the sensor offsets and the width.
  double o[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  // Two triples of offsets, of which the start point takes the differences. With all six at 0 and
  // a width of 0.75, the start is northing 0, easting 0.75, elevation 0.
  m_screed->GetDualCalibrationOffsets(o[0], o[1], o[2], o[3], o[4], o[5]);
  CGeoPoint s(o[4] - o[1], m_screed->Width() - o[2] + o[5], o[3] - o[0]);
  CGeoPoint m(0.0, 0.0, 0.0);
  m_screed->MidEdge(m, false);

  // This list owns the new simulators; the map, the primary pointer and the list of further
  // stations merely refer to them. The objects stay at their addresses when ownership moves to
  // m_simulated, so those pointers remain valid.
  std::vector<std::unique_ptr<CPositionSensor>> made;
  std::map<CString, CPositionSensor*> stations;
  CPositionSensor* primary = nullptr;
  if (pz) {
    CGeoPoint origin(0.0, 0.0, 0.0);
    auto simulator = std::make_unique<CpzGPSSimulator>(remembered, document, m_positionEvent, origin,
                                                       std::vector<CPositionSensorSimulator*>{},
                                                       SimulatorInPlaybackMode());
    simulator->SetOffsetToCentreOfRotation(m.Northing(), m.Easting(), m.Elevation());
    simulator->SetUTurnMode(16, 0.5, 8);
    XMLImplement implement;
    implement.Name = CScreed::StaticIdentifier();
    // The line needs two points of interest; with fewer, the simulator keeps its own heading.
    if (document.ExtractRecord(implement, 0) && implement.PointsOfInterest.size() >= 2) {
      const XMLOffset3D& a = implement.PointsOfInterest[0];
      const XMLOffset3D& b = implement.PointsOfInterest[1];
      CGeoLine line(CGeoPoint(a.Ahead, a.Right, a.Above), CGeoPoint(b.Ahead, b.Right + implement.Width, b.Above));
      // The line runs across the screed, its second point shifted right by the width, and the
      // travel heading is a quarter turn less its azimuth: an azimuth of pi/2 gives heading 0.
      simulator->SetSimHeading(geo_normalised_bearing(std::numbers::pi / 2.0 - line.GridAzimuth()));
    }
    primary = simulator.get();
    made.push_back(std::move(simulator));
  } else {
    std::vector<CPositionSensorSimulator*> further;
    CString primaryName;
    for (int k = 0; k < kMaxStationRecords; ++k) {
      XMLTotalStation station;
      station.Name.Empty();
      station.Type = CTotalStation::StaticIdentifier();
      if (!document.ExtractRecord(station, k))
        break;
      // Stations mounted on the screed, on nothing or on themselves take part; those on another
      // part are passed over.
      if (station.MountedOn != CScreed::StaticIdentifier() && !station.MountedOn.IsEmpty() &&
          station.MountedOn != station.Name)
        continue;
      // The primary is held back until the loop ends, so that it can be given the complete list of
      // further stations. This test comes before the in-use test, so the primary is simulated even
      // if its record is not in use.
      if (station.Name == m_primaryLPSName) {
        primaryName = station.Name;
        continue;
      }
      // Of several records with one name, the first one used wins.
      if (!station.InUse || stations.count(station.Name))
        continue;
      // Further stations signal the deck's own event and the primary the machine's position event.
      // EventOccurred answers the deck event too, so a station that takes over later can still
      // drive the machine.
      auto simulator = std::make_unique<CTervascLPSSimulator>(station.Name, document, m_deckPositionEvent, s, further,
                                                              CHalvexRoboticTS::StaticIdentifier(), seams);
      simulator->SetMotionParameters(kMaxHorizontalSpeed, kMaxVerticalSpeed, kUpdateMs, kRegressionCount,
                                     kStationTolerance);
      simulator->SetHasRadio(false);
      simulator->SetHasAName();
      // Only the primary station wakes the machine.
      simulator->SetNoChangeEvent(true);
      further.push_back(simulator.get());
      stations[station.Name] = simulator.get();
      made.push_back(std::move(simulator));
      // The direction depends on the record index, counting skipped records. With the primary at
      // record 0, the station of record 1 stands at the start point and moves it 100 m east and
      // 0.2 m down for record 2.
      if (k % 2 == 0)
        s.SetGrid(s.Northing() + kStationSpacing, s.Easting(), s.Elevation() + kStationRise);
      else
        s.SetGrid(s.Northing(), s.Easting() + kStationSpacing, s.Elevation() - kStationRise);
    }
    CGeoPoint origin(0.0, 0.0, 0.0);
    auto simulator = std::make_unique<CTervascLPSSimulator>(primaryName, document, m_positionEvent, origin, further,
                                                            CHalvexRoboticTS::StaticIdentifier(), seams);
    simulator->SetMotionParameters(kMaxHorizontalSpeed, kMaxVerticalSpeed, kUpdateMs, kRegressionCount,
                                   kStationTolerance);
    simulator->SetHasRadio(false);
    simulator->SetAuxiliaryLPS(nullptr, false, false);
    simulator->SetHasAName();
    simulator->SetDualLPSVector(geo_vector{s.Easting(), o[4] - o[1], o[3] - o[0]});
    stations[primaryName] = simulator.get();
    primary = simulator.get();
    made.push_back(std::move(simulator));
  }

  {
    // The sensors change between two event passes.
    CSingleLock pass(&m_eventProcessingLock, TRUE);
    // Cleared in the same locked block as the lists, so no event pass meets a half-changed set of
    // sensors.
    m_screed->SetCrossSlopeSensor(nullptr);
    m_screed->SetMainSlopeSensor(nullptr);
    // This list holds plain pointers, so clearing it destroys no sensor.
    m_positionSensors.clear();
    m_totalStations = std::move(stations);
    for (auto& sensor : made)
      m_positionSensors.push_back(sensor.get());
    // The primary must be switched before m_simulated is overwritten: on a second start the old
    // primary may be one of the simulators destroyed there.
    SetPrimary(primary);
    if (HasGPlus())
      m_primarySensor->SetValveControlInterface(m_controller);
    // The real receiver and earlier simulators are replaced for good.
    for (auto& old : m_simulated)
      if (old)
        old->CloseComms();
    // Destroys the earlier simulators, whose communication was closed just above, and takes
    // ownership of the new ones.
    m_simulated = std::move(made);
  }
  SetupSlopeSensor(m_sensorInput);
  // From SetPrimary on, this is the new simulator, opened once the swap is complete and the lock
  // released.
  m_primarySensor->OpenComms(true);
  m_primarySensor->UpdateDisplayAuto(m_controlInterfaceName != L"None");
  return true;
}
