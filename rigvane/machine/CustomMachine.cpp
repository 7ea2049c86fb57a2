// The custom machine: its receiver and tracks, its records in the machine file, the cut/fill at
// the selected point of interest, the point-of-interest menu, the user-drawn outlines and the
// simulator.
#include "rigvane/machine/CustomMachine.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/implement/Implement.h"
#include "dovrel/kordel/Kordel.h"
#include "dovrel/propulsion/2Track.h"
#include "dovrel/propulsion/NoPropulsion.h"
#include "dovrel/sensor/MenuTree.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/mfc/Afx.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "rigvane/views/SensorButtonList.h"
#include "tessam/GeoSurfaceIterator.h"
#include "zentha/DrawingHelpers.h"

#include <functional>


namespace {

// The receiver's motion limits and the machine's path regression.
constexpr double kCustomMaxHorizontalSpeed = 15.0; // m/s
constexpr double kCustomMaxVerticalSpeed = 3.0;    // m/s
constexpr DWORD kCustomUpdateRateMs = 100;
constexpr int kCustomRegressionCount = 20;
constexpr double kCustomReceiverTolerance = 0.005; // m
constexpr double kCustomPathTolerance = 0.015;     // m
// The width of the cross-hair pen (bit 1 of the render flags) and of the outline pen.
constexpr int kCustomCrossHairPenWidth = 3;
constexpr int kCustomOutlinePenWidth = 1;
// The render flag that asks for the cross hairs at the primary point of interest.
constexpr DWORD kCustomRenderCrossHair = 2;

// Each drawn polygon's points in the machine frame, as one view places the drawing's X and Y.
enum class CustomView { Plan, Profile, Section };

std::vector<CGeoPoint> CustomFramePoints(const XMLPolygon2D& polygon, CustomView view)
{
  std::vector<CGeoPoint> points;
  points.reserve(polygon.Points.size());
  for (const XMLPolygon2D::Point& p : polygon.Points) {
    switch (view) {
    case CustomView::Plan:
      points.emplace_back(p.Y, p.X, 0.0);
      break;
    case CustomView::Profile:
      points.emplace_back(p.X, 0.0, p.Y);
      break;
    case CustomView::Section:
      points.emplace_back(0.0, p.X, p.Y);
      break;
    }
  }
  return points;
}

// The drawing's pens and brushes, selected into the context while it draws and put back after.
class CustomDrawingTools {
public:
  CustomDrawingTools(CDC* dc, COLORREF background) : m_dc(dc), m_outline(_complementarycolor(background))
  {
    m_pen.CreatePen(PS_SOLID, kCustomOutlinePenWidth, m_outline);
    m_oldPen = m_dc->SelectObject(&m_pen);
  }
  ~CustomDrawingTools()
  {
    m_dc->SelectObject(m_oldPen);
    if (m_oldBrush)
      m_dc->SelectObject(m_oldBrush);
  }
  CustomDrawingTools(const CustomDrawingTools&) = delete;
  CustomDrawingTools& operator=(const CustomDrawingTools&) = delete;

  // A solid brush of the polygon's colour (its transparent flag is not used).
  void Fill(const XMLColor& color)
  {
    auto brush = std::make_unique<CBrush>();
    brush->CreateSolidBrush(RGB(color.Red, color.Green, color.Blue));
    CBrush* previous = m_dc->SelectObject(brush.get());
    if (!m_oldBrush)
      m_oldBrush = previous;
    m_brush = std::move(brush); // the one it replaced is no longer selected
  }
  // A wider pen of the outline colour.
  void WidePen(int width)
  {
    auto pen = std::make_unique<CPen>();
    pen->CreatePen(PS_SOLID, width, m_outline);
    m_dc->SelectObject(pen.get());
    m_widePen = std::move(pen);
  }

private:
  CDC* m_dc;
  COLORREF m_outline;
  CPen m_pen;
  CPen* m_oldPen = nullptr;
  CBrush* m_oldBrush = nullptr;
  std::unique_ptr<CBrush> m_brush;
  std::unique_ptr<CPen> m_widePen;
};

// Draws each polygon of a drawing in list order, filled in its colour with the complementary
// pen: `draw` gets the polygon's machine-frame points; `after` runs with the tools still selected.
void CustomDrawPolygons(CDC* dc, COLORREF background, const XMLPolygonDrawing& drawing, CustomView view,
                        const std::function<void(std::vector<CGeoPoint>&)>& draw,
                        const std::function<void(CustomDrawingTools&)>& after = {})
{
  CustomDrawingTools tools(dc, background);
  for (const XMLPolygon2D& polygon : drawing.Polygons) {
    tools.Fill(polygon.Color);
    std::vector<CGeoPoint> points = CustomFramePoints(polygon, view);
    draw(points);
  }
  if (after)
    after(tools);
}

} // namespace

// ---- Construction ----

CCustomMachine::CCustomMachine(const CString& name, CXMLMachineFile& file)
    : CMachine(name, file), m_simulatorSeams(std::make_unique<GPSSimulatorSeams>())
{
  auto receiver = std::make_unique<CGPS>(kReceiverName, file, m_positionEvent);
  receiver->SetMountPosition(0); // "Body Middle"
  receiver->SetMotionParameters(kCustomMaxHorizontalSpeed, kCustomMaxVerticalSpeed, kCustomUpdateRateMs,
                                kCustomRegressionCount, kCustomReceiverTolerance);
  auto tracks = std::make_unique<C2Track>(file);

  m_gps = receiver.release();
  m_positionSensors.push_back(m_gps);
  m_primarySensor = m_gps;
  m_tracks = tracks.release();
  m_propulsion = m_tracks;

  m_path.SetMaxExpectedVelocities(kCustomMaxHorizontalSpeed, kCustomMaxVerticalSpeed);
  m_path.SetExpectedUpdateRate(kCustomUpdateRateMs);
  m_path.SetMaxRegressionCount(kCustomRegressionCount);
  m_path.SetMinPosTolerance(kCustomPathTolerance);

  m_poiOffset.SetGrid(0.0, 0.0, 0.0);
  m_twinBaselineAngle = 0.0;
}

CCustomMachine::CCustomMachine() : m_simulatorSeams(std::make_unique<GPSSimulatorSeams>())
{
  m_poiOffset.SetGrid(0.0, 0.0, 0.0);
}

CCustomMachine::~CCustomMachine()
{
  // The playback, the workers and the event thread read the receiver and the tracks: they stop
  // before those go.
  EndSimulatorPlayback();
  StopAvoidanceThread();
  StopDesignTransitionThread();
  ShutDownEventThread(false);
  m_primarySensor = m_noPositionSensor;
  m_secondarySensor = m_noPositionSensor;
  m_positionSensors.clear();
  m_propulsion = m_noPropulsion;
  delete m_gps;
  m_gps = nullptr;
  delete m_tracks;
  m_tracks = nullptr;
}

void CCustomMachine::SetSimulatorSeams(const GPSSimulatorSeams& seams) { *m_simulatorSeams = seams; }

void CCustomMachine::Reset()
{
  m_mainSlope = 0.0;
  m_crossSlope = 0.0;
}

// ---- Persistence ----

void CCustomMachine::UpdateParametersFromXML(CXMLMachineFile& file)
{
  // Between two passes: the pass reads the selected point and the implement's offsets.
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  CMachine::UpdateParametersFromXML(file);

  XMLCustomMachine custom;
  if (file.ExtractRecord(custom, 0))
    m_customRecord = custom;

  m_pointsOfInterest.clear();
  m_poiOffset.SetGrid(0.0, 0.0, 0.0);
  for (int index = 0;; ++index) {
    XMLOffset3D point; // no name: the record at this index
    if (!file.ExtractRecord(point, index))
      break;
    if (index == 0 && m_customRecord.POI.IsEmpty())
      m_customRecord.POI = point.Name;
    m_pointsOfInterest.push_back(point);
  }
  ApplyPointOfInterest(m_customRecord.POI);

  for (XMLPolygonDrawing* drawing : {&m_planDrawing, &m_profileDrawing, &m_sectionDrawing}) {
    XMLPolygonDrawing stored;
    stored.View = drawing == &m_planDrawing ? 0 : drawing == &m_profileDrawing ? 1 : 2;
    if (file.ExtractRecord(stored, 0))
      *drawing = stored;
  }

  if (m_customRecord.DualGPS && m_gps) {
    const XMLOffset3D& aux = m_customRecord.PointOfInterest;
    geo_vector vector{aux.Right, aux.Ahead, aux.Above};
    m_gps->SetDualAntennaVector(vector);
  }
}

void CCustomMachine::BuildXML(CXMLMachineFile& file)
{
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  CMachine::BuildXML(file);

  while (file.RemoveRecord(XMLOffset3D{}, 0)) {
  }
  for (XMLOffset3D& point : m_pointsOfInterest) {
    if (point.Name == m_customRecord.POI)
      m_implement->GetSensorOffset(point.Above, point.Ahead, point.Right);
    file.CreateRecord(point);
  }

  // A custom record that cannot be rewritten in place is written anew, alone: a second one
  // beside it would be passed over by every reader.
  if (!file.ModifyRecord(m_customRecord, 0)) {
    while (file.RemoveRecord(m_customRecord, 0)) {
    }
    file.CreateRecord(m_customRecord);
  }
  // A drawing is found by its view; one that is missing is created.
  for (const XMLPolygonDrawing* drawing : {&m_planDrawing, &m_profileDrawing, &m_sectionDrawing})
    if (!file.ModifyRecord(*drawing, 0))
      file.CreateRecord(*drawing);
}

// ---- Points of interest ----

bool CCustomMachine::ApplyPointOfInterest(const CString& name)
{
  for (const XMLOffset3D& point : m_pointsOfInterest) {
    if (point.Name != name)
      continue;
    m_poiOffset.SetGrid(-point.Ahead, -point.Right, -point.Above);
    m_implement->ChangeSensorOffset(point.Above, point.Ahead, point.Right);
    return true;
  }
  return false;
}

bool CCustomMachine::ChoosePointOfInterest(const CString& name)
{
  // The file keeps the point selected until now, with its offsets as the implement holds them;
  // the new selection reaches the file at the next save.
  SaveXML(true);
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  m_customRecord.POI = name;
  return ApplyPointOfInterest(name);
}

int CCustomMachine::GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  const int next = CMachine::GetControlMenuIDs(firstId, menus);
  m_poiMenuID = static_cast<unsigned>(next);
  MenuTree entry;
  entry.commandId = m_poiMenuID;
  entry.text.LoadString(kPointsOfInterestStringId);
  entry.text += L"...";
  menus.push_back(entry);
  menus.push_back(MenuTree{}); // separator
  return next + 1;
}

// ---- Guidance ----

CGeoPoint CCustomMachine::PointOfInterestPosition() const
{
  std::lock_guard<std::mutex> hold(m_poiPositionLock);
  return m_poiPosition;
}

void CCustomMachine::SetPointOfInterestPosition(const CGeoPoint& point)
{
  std::lock_guard<std::mutex> hold(m_poiPositionLock);
  m_poiPosition = point;
}

bool CCustomMachine::CalcControlData()
{
  // The simulated antenna rides above the design by the point's depth below it, so that a
  // machine on grade shows no cut or fill.
  if (m_simulatorActive.load())
    m_primarySensor->SetSimulatorHeightOffset(-m_poiOffset.Elevation());

  CGeoPoint point = m_poiOffset;
  point.GridTransform(m_bodyTrans);
  SetPointOfInterestPosition(point);

  CGeoPoint design;
  double along = GEO_UNSET;
  double across = GEO_UNSET;
  m_primarySensor->ElevationIterator().Intersection(point, Bearing(), design, along, across);
  const bool found = design.Elevation() != GEO_UNSET;
  const double cutFill = found ? design.Elevation() - point.Elevation() : GEO_UNSET;
  m_cutFill.store(cutFill);
  m_implement->SetElevation(cutFill);

  CGeoPoint last;
  {
    CSingleLock position(&m_positionLock, TRUE);
    last = m_lastPosition;
  }
  UpdateBodyTrans(last);
  m_implement->Trans() = m_bodyTrans;
  CKordel* box = m_controlBox.load();
  if (found && box && box->CommsIsOpen())
    box->SetImplementElevation(IMPLEMENT_CONTROL_LEFT, cutFill, true);
  return found;
}

bool CCustomMachine::OpenComms()
{
  const bool opened = CMachine::OpenComms();
  if (m_controlBox.load())
    ConfigValveControlModes();
  return opened;
}

void CCustomMachine::ConfigValveControlModes()
{
  CKordel* box = m_controlBox.load();
  if (!box)
    return;
  m_valveControlMode.store(kValveControlMode);
  box->SetValveControlMode(kValveControlMode);
  if (ControlType() != L"None")
    m_controlBoxOptions.fetch_or(1u);
  box->SetOptions(m_controlBoxOptions.load());
  box->SetSwitchConfiguration(SWITCH_CONFIG_SIMPLE);
}

void CCustomMachine::PopulateSensorButtonList()
{
  m_defaultCombination = kElevationOnlyCombination;
  if (!m_sensorButtonList || !m_gps)
    return;
  // The receiver's button, found again by the mount it was made for.
  SensorButtonID button;
  button.identifier = m_gps->MountedOn();
  button.mountPoint = static_cast<SensorMountPoint>(m_gps->MountPosition());
  button.is3D = true;
  std::vector<SensorButtonID> buttons{button};
  m_sensorButtonList->AddButtonCombination(kElevationOnlyCombination, buttons);
  m_sensorButtonList->SetDefaultCombination(kElevationOnlyCombination);
}

// ---- Views and drawing ----

void CCustomMachine::GetViewPoints(CGeoPoint& plan, CGeoPoint& profile, CGeoPoint& section)
{
  CGeoPoint point = PointOfInterestPosition();
  if (point.Ok3DGrid()) {
    plan = point;
    profile = point;
    section = point;
    return;
  }
  // A receiver without a position leaves each point as it was.
  for (CGeoPoint* view : {&plan, &profile, &section})
    m_primarySensor->GetPosition(*view);
}

CGeo7PTrans CCustomMachine::BodyFrame()
{
  // The position pass rebuilds the body frame under the machine lock.
  CSingleLock pass(&m_machineLock, TRUE);
  return m_bodyTrans;
}

void CCustomMachine::DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view)
{
  if (!dc)
    return;
  CGeo7PTrans body = BodyFrame();
  CustomDrawPolygons(
      dc, background, m_planDrawing, CustomView::Plan,
      [&](std::vector<CGeoPoint>& points) { DrawPlanViewPolygon(dc, toWindow, view, points, body); },
      [&](CustomDrawingTools& tools) {
        if (!(*RenderFlags() & kCustomRenderCrossHair))
          return;
        tools.WidePen(kCustomCrossHairPenWidth);
        DrawPlanViewCrossHairsAtPPOI(dc, toWindow, view, body);
      });
}

void CCustomMachine::DrawProfileToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  if (!dc)
    return;
  CGeo7PTrans body = BodyFrame();
  CustomDrawPolygons(dc, background, m_profileDrawing, CustomView::Profile,
                     [&](std::vector<CGeoPoint>& points) { DrawProfileViewPolygon(dc, points, body, viewTrans); });
}

void CCustomMachine::DrawSectionToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  if (!dc)
    return;
  CGeo7PTrans body = BodyFrame();
  CustomDrawPolygons(
      dc, background, m_sectionDrawing, CustomView::Section, [&](std::vector<CGeoPoint>& points) {
        // Window x is the truncated easting, y the truncated northing, through the body and the view,
        // cut at a box far about any view in doubles first: a point past the int range cut to an int
        // on its own would wrap round.
        std::vector<qelv_util::WindowPoint> window;
        window.reserve(points.size());
        for (CGeoPoint& point : points) {
          geo_nee p{};
          point.GetGrid(p);
          body.Transform(p);
          viewTrans.Transform(p);
          window.push_back({p.east, p.north});
        }
        constexpr double kFar = qelv_util::kFarWindowPixels;
        const std::vector<POINT> cut = qelv_util::ClipWindowPolygon(window, -kFar, -kFar, kFar, kFar);
        if (!cut.empty())
          dc->Polygon(cut.data(), static_cast<int>(cut.size()));
      });
}

// ---- Simulator ----

bool CCustomMachine::StartSimulator()
{
  m_primarySensor->CloseComms();

  CXMLMachineFile document;
  document.NewDocument();
  BuildXML(document);

  const CString name = m_gps ? m_gps->Name() : CString(kReceiverName);
  // The event thread reads the sensors between its wake-ups: the swap happens within none.
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  CGPSSimulator* simulator = ReplaceReceiverWithSimulator(m_gps, name, document, *m_simulatorSeams);
  // An implement carried by two antennas keeps the machine's twin baseline angle.
  XMLImplement implement;
  implement.Name = m_implement->Name();
  if (document.ExtractRecord(implement, 0) && implement.PointsOfInterest.size() >= 2)
    simulator->SetOstrevelOrientationOffset(m_twinBaselineAngle);
  simulator->OpenComms(true);
  return true;
}
