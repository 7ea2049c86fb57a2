// The dump truck's outline and its simulator: six fixed polygons drawn for a 5 x 3 x 3 m truck
// and fitted to the real body, the plan picture, the avoidance outline, the hand moves of the
// simulated truck and the swap of the cab receiver for a simulator of its kind.
#include "rigvane/haul/DumpTruck.h"

#include "dovrel/gnss/DifferentialGPSSimulators.h"
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/gnss/GenericNMEAGPS.h"
#include "dovrel/gnss/GenericNMEAGPSSimulator.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implement/Implement.h"
#include "morvath/Geo7PTrans.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "pemvis/GPSButtonFamily.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "tessam/GeoSurfaceIterator.h"
#include "zentha/DrawingHelpers.h"

namespace {

// The reference truck the templates are drawn for.
constexpr double kReferenceLength = 5.0;
constexpr double kReferenceWidth = 3.0;
constexpr double kReferenceHeight = 3.0;
constexpr DWORD kRenderCrossHair = 0x2;
constexpr int kThinPenWidth = 1;
constexpr int kThickPenWidth = 3;
// Half the side of the square drawn around the antenna (m).
constexpr double kAntennaMark = 0.1;

// One template corner in reference metres. FitTemplate passes ahead as northing and right as
// easting, so points behind the front edge or left of the right side are negative.
struct AheadRight {
  double ahead, right;
};

// Templates in (ahead, right) at ground level, the origin at the front right corner.
constexpr AheadRight kCab[] = {{0, -0.504},   {-0.086, -0.394}, {-0.236, -0.268}, {-1.3, 0},
                               {-1.3, -3},    {-0.236, -2.732}, {-0.086, -2.606}, {0, -2.496}};
// The path runs across the body at 2.3 m behind the front and straight back again, from (-2.3, -3)
// to (-2.3, 0) and back. This draws the line between the sloped front part and the box without
// changing the enclosed area, so the repeated corners must stay.
constexpr AheadRight kBody[] = {{-1.3, 0.5}, {-2.3, 0},  {-6.3, 0}, {-6.3, -3},
                                {-2.3, -3},  {-2.3, 0},  {-2.3, -3}, {-1.3, -3.5}};
constexpr AheadRight kWheelFrontRight[] = {{-0.8, -0.3}, {-2.8, -0.3}, {-2.8, 0.4}, {-0.8, 0.4}};
constexpr AheadRight kWheelRearRight[] = {{-3.8, 0}, {-5.8, 0}, {-5.8, 0.4}, {-3.8, 0.4}};
constexpr AheadRight kWheelFrontLeft[] = {{-0.8, -2.7}, {-2.8, -2.7}, {-2.8, -3.4}, {-0.8, -3.4}};
constexpr AheadRight kWheelRearLeft[] = {{-3.8, -3}, {-5.8, -3}, {-5.8, -3.4}, {-3.8, -3.4}};

// The array reference lets the compiler take N from the template, so a template can gain or lose
// corners without a count to keep in step. Each corner starts at elevation 0 and is moved and
// scaled in place by the one transformation.
template <size_t N> std::vector<CGeoPoint> FitTemplate(const AheadRight (&points)[N], CGeo7PTrans& fit)
{
  std::vector<CGeoPoint> out;
  out.reserve(N);
  for (const AheadRight& p : points) {
    CGeoPoint point(p.ahead, p.right, 0.0);
    point.GridTransform(fit);
    out.push_back(point);
  }
  return out;
}

// The pen and brush a drawing finds in the context are put back when it ends.
class SavedTools {
public:
  explicit SavedTools(CDC* dc) : m_dc(dc) {}
  // A tool goes back only if one was replaced, so a drawing that selected no brush leaves the
  // context's brush alone.
  ~SavedTools()
  {
    if (m_pen)
      m_dc->SelectObject(m_pen);
    if (m_brush)
      m_dc->SelectObject(m_brush);
  }
  // A copy would put the old tools back a second time when it ended, perhaps in the middle of the
  // drawing.
  SavedTools(const SavedTools&) = delete;
  SavedTools& operator=(const SavedTools&) = delete;
  void Select(CPen* pen)
  {
    CPen* old = m_dc->SelectObject(pen);
    // Only the first pen replaced belongs to the caller. When thin, thick and white are selected
    // in turn, the later calls return the drawing's own pens, and those must not be kept for the
    // destructor.
    if (!m_pen)
      m_pen = old;
  }
  void Select(CBrush* brush)
  {
    CBrush* old = m_dc->SelectObject(brush);
    if (!m_brush)
      m_brush = old;
  }

private:
  CDC* m_dc;
  CPen* m_pen = nullptr;
  CBrush* m_brush = nullptr;
};

// Goes to the generic NMEA simulator alone as its button factory; the plain simulator is given an
// empty one.
CGPSElevationControlButton* MakeSimulatedTruckButton(CRedUruvoformation* transformation, CWnd* parent, UINT id)
{
  return new CDumptruckNMEAButton(transformation, parent, id);
}

} // namespace

// ---- Outlines ----

void CDumpTruck::CreateDrawingPolys()
{
  std::array<std::vector<CGeoPoint>, kOutlineCount> outlines;
  // Without an implement the offsets count as zero, and the templates are only scaled, not shifted
  // in plan.
  const double ahead = m_implement ? m_implement->SensorOffsetAhead() : 0.0;
  const double right = m_implement ? m_implement->SensorOffsetRight() : 0.0;
  const double above = m_implement ? m_implement->SensorOffsetAbove() : 0.0;
  const geo_nee origin{0.0, 0.0, 0.0};
  // Shifts and scales both come in the order easting, northing, elevation, so right and width
  // stand before ahead and length. A body 10 m long gives a northing scale of 10 / 5 = 2, and the
  // cab's rear edge, 1.3 m behind its front in the template, ends up 2.6 m behind it.
  CGeo7PTrans fit(origin, 0.0, 0.0, 0.0, -right, -ahead, BodyHeight() - above, BodyWidth() / kReferenceWidth,
                  BodyLength() / kReferenceLength, BodyHeight() / kReferenceHeight);
  outlines[kCabOutline] = FitTemplate(kCab, fit);
  outlines[kBodyOutline] = FitTemplate(kBody, fit);
  outlines[kWheelFrontRightOutline] = FitTemplate(kWheelFrontRight, fit);
  outlines[kWheelRearRightOutline] = FitTemplate(kWheelRearRight, fit);
  outlines[kWheelFrontLeftOutline] = FitTemplate(kWheelFrontLeft, fit);
  outlines[kWheelRearLeftOutline] = FitTemplate(kWheelRearLeft, fit);
  // All six outlines are finished before the lock is taken and go in together, so a drawing thread
  // sees the old set or the new one but never a mixture.
  std::lock_guard hold(m_outlineLock);
  m_outlines = std::move(outlines);
}

std::vector<CGeoPoint> CDumpTruck::DrawingOutline(int index)
{
  // An index outside the enumeration, kOutlineCount included, gives an empty outline.
  if (index < 0 || index >= kOutlineCount)
    return {};
  std::lock_guard hold(m_outlineLock);
  return m_outlines[static_cast<size_t>(index)];
}

void CDumpTruck::DrawingFrames(CGeo7PTrans& body, CGeo7PTrans& implement)
{
  // The position pass moves both frames under the machine lock.
  CSingleLock pass(&m_machineLock, TRUE);
  // Both copies are made under one hold of the lock, so they belong to the same position pass.
  // Without an implement the body frame serves for both.
  body = m_bodyTrans;
  implement = m_implement ? m_implement->Trans() : m_bodyTrans;
}

// ---- Drawing ----

void CDumpTruck::DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view)
{
  if (!dc)
    return;
  // Frames and outlines are copied first, under two locks held one after the other. The drawing
  // below then works on its own copies and holds up neither the position pass nor a rebuild of the
  // outlines.
  CGeo7PTrans body, implement;
  DrawingFrames(body, implement);
  std::array<std::vector<CGeoPoint>, kOutlineCount> polys;
  {
    std::lock_guard hold(m_outlineLock);
    polys = m_outlines;
  }

  const COLORREF outline = _complementarycolor(background);
  CPen thin, thick, white;
  thin.CreatePen(PS_SOLID, kThinPenWidth, outline);
  thick.CreatePen(PS_SOLID, kThickPenWidth, outline);
  white.CreatePen(PS_SOLID, kThickPenWidth, RGB(255, 255, 255));
  CBrush propulsionBrush, bodyBrush;
  // Must be declared after the pens and brushes: locals are destroyed in reverse order, so the
  // context gets its old tools back before these are deleted. GDI does not delete a pen or brush
  // that is still selected.
  SavedTools tools(dc);

  tools.Select(&thin);
  tools.Select(GetPropulsionBrush(&propulsionBrush));
  // The order counts where outlines overlap: the wheels come first, then the cab over their inner
  // edges, and the body last.
  for (int index : {kWheelFrontRightOutline, kWheelRearRightOutline, kWheelFrontLeftOutline, kWheelRearLeftOutline,
                    kCabOutline})
    DrawPlanViewPolygon(dc, toWindow, view, polys[static_cast<size_t>(index)], body);
  tools.Select(GetBodyBrush(&bodyBrush));
  DrawPlanViewPolygon(dc, toWindow, view, polys[kBodyOutline], body);

  if (*RenderFlags() & kRenderCrossHair) {
    tools.Select(&thick);
    // The cross hairs use the implement frame; the outlines and the antenna mark use the body
    // frame.
    DrawPlanViewCrossHairsAtPPOI(dc, toWindow, view, implement);
  }

  tools.Select(&white);
  // A square of 0.2 m a side around the origin of the body frame, drawn last so that it stays on
  // top.
  std::vector<CGeoPoint> mark = {CGeoPoint(kAntennaMark, kAntennaMark, 0.0), CGeoPoint(-kAntennaMark, kAntennaMark, 0.0),
                                 CGeoPoint(-kAntennaMark, -kAntennaMark, 0.0),
                                 CGeoPoint(kAntennaMark, -kAntennaMark, 0.0)};
  DrawPlanViewPolygon(dc, toWindow, view, mark, body);
}

void CDumpTruck::DrawProfileToDC(CDC*, COLORREF, CGeo7PTrans&) {}
void CDumpTruck::DrawSectionToDC(CDC*, COLORREF, CGeo7PTrans&) {}

bool CDumpTruck::CreateAvoidancePolygon(CGeoPolyLine& polygon, double margin)
{
  polygon = DrawingOutline(kBodyOutline);
  polygon.Close(1);
  // The outline grows while still in the machine frame, before the move to the grid. A margin of
  // zero or less leaves it as it is.
  if (margin > 0.0)
    polygon.InflatePolygon(margin, GEO_UNSET, nullptr, nullptr);
  CGeo7PTrans body, implement;
  DrawingFrames(body, implement);
  polygon.GridTransform(body);
  return true;
}

// ---- Simulator ----

void CDumpTruck::ChangePosition(CGeoPoint& point)
{
  if (!m_simulatorActive.load()) {
    // With no simulated truck active, every sensor gets the point itself, with no surface or
    // antenna offset applied to it.
    for (CPositionSensor* sensor : m_positionSensors) {
      sensor->ChangeSimulatorPos(point);
      sensor->SetSimulatorHeightOffset(m_implement->SensorOffsetAbove());
    }
    return;
  }

  double heading = GEO_UNSET;
  {
    // The event thread may change the heading, so it is copied once under its lock; the path, the
    // surface intersection and the frame then all use the same value.
    CSingleLock hold(&m_positionLock, TRUE);
    heading = m_heading;
  }
  m_path.Reset(true, nullptr);
  m_path.SetBearing(heading);

  CGeoPoint onSurface(point);
  if (CGeoSurfaceIterator* surface = PrimaryElevationIterator()) {
    double along = GEO_UNSET;
    double across = GEO_UNSET;
    surface->Intersection(point, heading, onSurface, along, across);
    // Off the surface the intersection yields no complete position, and the given point is used
    // with its own elevation, just as when there is no surface at all.
    if (!onSurface.Ok3DGrid())
      onSurface = point;
  }
  double mainSlope = 0.0;
  double crossSlope = 0.0;
  m_implement->GetMainSlope(mainSlope);
  m_implement->GetCrossSlope(crossSlope);
  const geo_nee origin{0.0, 0.0, 0.0};
  CGeo7PTrans frame(origin, -mainSlope, crossSlope, heading, onSurface.Easting(), onSurface.Northing(),
                    onSurface.Elevation(), 1.0, 0.0, 0.0);
  // The antenna from the implement's sensor offsets (the base takes it from the primary point).
  CGeoPoint antenna(-m_implement->SensorOffsetAhead(), -m_implement->SensorOffsetRight(),
                    -m_implement->SensorOffsetAbove());
  antenna.GridTransform(frame);
  m_primarySensor->ChangeSimulatorPos(antenna);
  m_primarySensor->SetSimulatorHeightOffset(m_implement->SensorOffsetAbove());
}

void CDumpTruck::SetSimulatorSeams(const GPSSimulatorSeams& seams)
{
  *m_simulatorSeams = seams;
}

bool CDumpTruck::StartSimulator()
{
  if (!m_gnss)
    return false;
  m_primarySensor->CloseComms();
  // The event thread reads the sensors between its wake-ups: the swap happens within none.
  CSingleLock pass(&m_eventProcessingLock, TRUE);

  // The truck is written out while the old receiver still exists, because its settings reach the
  // simulator only through this document. The name is likewise copied before the receiver is
  // deleted.
  CXMLMachineFile document;
  document.NewDocument();
  BuildXML(document);

  const CString name = m_gnss->Name();
  // The placeholder goes in and the list is emptied before the delete, so neither still points to
  // the deleted receiver.
  m_primarySensor = m_noPositionSensor;
  m_positionSensors.clear();
  delete m_gnss;
  m_gnss = nullptr;

  // The record of that name exactly (the reader falls back to another sensor's record).
  XMLGPS record;
  record.Name = name;
  record.Type.Empty();
  const bool found = document.ExtractRecord(record, 0) && record.Name == name;
  const CString type = found ? record.Type : CString();

  CGeoPoint start(0.0, 0.0, 0.0);
  const bool playback = SimulatorInPlaybackMode();
  CGPSSimulator* simulator = nullptr;
  // The recorded type picks the simulator. A type that matches none of the three tests, or a
  // missing record, ends in the plain simulator. The code-differential one alone takes no playback
  // flag.
  if (type == CHalvexSBASGPS::StaticIdentifier())
    simulator = new CSBASGPSSimulator(name, document, m_positionEvent, start, {}, playback);
  else if (type == CHalvexCodeDifferentialGPS::StaticIdentifier())
    simulator = new CHalvexCodeDiffGPSSimulator(name, document, m_positionEvent, start, {});
  else if (type == CGenericNMEAGPS::StaticIdentifier())
    simulator = new CGenericNMEAGPSSimulator(name, document, m_positionEvent, start, {}, playback,
                                             &MakeSimulatedTruckButton, *m_simulatorSeams);
  else
    simulator = new CGPSSimulator(name, document, m_positionEvent, start, {}, playback, CGPS::ButtonFactory{},
                                  CGPS::AdjustmentDlgFactory{}, *m_simulatorSeams);

  // The simulator is entered in all three places before it is opened, and the event lock is still
  // held, so the event thread never meets a half-made swap.
  m_gnss = simulator;
  m_primarySensor = simulator;
  m_positionSensors.push_back(simulator);
  simulator->OpenComms(true);
  return true;
}
