// CSurfaceMiner: the type's own answers.
#include "rigvane/graders/SurfaceMiner.h"

#include "dovrel/comms/ExternalSurfaceMinerData.h"
#include "dovrel/machine_controllers/WirtgenVAra.h"
#include "dovrel/sensor/PositionSensor.h"
#include "morvath/StdTransform.h"
#include "project/SiteParameters.h"
#include "tessam/GeoPoint.h"

#include <cmath>
#include <numbers>

CSurfaceMiner::CSurfaceMiner(const CString& name, CXMLMachineFile& file) : CMachine(name, file) {}

CSurfaceMiner::CSurfaceMiner() = default;

CSurfaceMiner::~CSurfaceMiner() = default;

void CSurfaceMiner::SetupMachineConfiguration()
{
  if (m_controller)
    m_controller->SetMachineConfiguration(TSDMachineType{4}, TSDSensorType{1}, TSDMounting{1},
                                          TSDTrackConfiguration{11}, TSDSensorType{1});
}

double CSurfaceMiner::HeadingOffset(double leftAhead, double rightAhead, double drumWidth)
{
  if (rightAhead == leftAhead)
    return std::numbers::pi / 2.0;
  const double angle = std::atan(drumWidth / (rightAhead - leftAhead));
  return angle < 0.0 ? angle + std::numbers::pi : angle;
}

void CSurfaceMiner::ReadDepthsOfCut(CWirtgenVAra& controller, CExternalSurfaceMinerData* external)
{
  using Reader = bool (CWirtgenVAra::*)(unsigned short&, BYTE&, BYTE&);
  using Passer = void (CExternalSurfaceMinerData::*)(unsigned short, unsigned char, unsigned char);
  struct Side {
    Reader read;
    Passer pass;
    int member; // 0 left, 1 middle, 2 right
  };
  static constexpr Side kSides[] = {
      {&CWirtgenVAra::DepthOfCutLeft, &CExternalSurfaceMinerData::SetDepthOfCutLeft, 0},
      {&CWirtgenVAra::DepthOfCutRight, &CExternalSurfaceMinerData::SetDepthOfCutRight, 2},
      {&CWirtgenVAra::DepthOfCutCentre, &CExternalSurfaceMinerData::SetDepthOfCutCentre, 1},
  };
  for (const Side& side : kSides) {
    // The controller writes its out values also when it has nothing new: read into locals.
    unsigned short depth = 0;
    BYTE error = 0, mode = 0;
    if (!(controller.*side.read)(depth, error, mode))
      continue;
    m_depthOfCut[side.member] = depth;
    m_depthOfCutError[side.member] = error;
    m_depthOfCutMode[side.member] = mode;
    if (external)
      (external->*side.pass)(depth, error, mode);
  }
}

void CSurfaceMiner::ReportWithinDesign(CPositionSensor* right, bool within)
{
  if (!right || within == m_reportedWithinDesign)
    return;
  right->SetWithinDesignArea(within);
  m_reportedWithinDesign = within;
}

void CSurfaceMiner::PassDrumMiddle(CGeoPoint* middle, CExternalSurfaceMinerData& external)
{
  CSiteParameters* site = CSiteParameters::Instance();
  jp_Calvoro::CStdTransform* localization = site ? site->Localization() : nullptr;
  // Without a localization the grid position has no WGS84 form: nothing is sent.
  if (middle && localization && middle->Ok3DGrid()) {
    CGeoPoint located;
    located.SetTransformation(*localization);
    located.SetGrid(middle->Northing(), middle->Easting(), middle->Elevation());
    if (located.Ok3DGrid())
      external.SetMachinePosition(located.WGS84Lat(), located.WGS84Lon(), located.WGS84Hgt());
  }
  external.SetMachineSpeed(0.0);
}

void CSurfaceMiner::ProfileShapes(double sensorAbove, double sensorAhead, double bodyLength,
                                  std::vector<CGeoPoint>& body, std::vector<CGeoPoint>& drum)
{
  const auto corner = [](double north, double elevation) {
    CGeoPoint point;
    point.SetGrid(north, 0.0, elevation);
    return point;
  };
  const double baseNorth = -(sensorAhead + bodyLength / 2.0), baseElevation = -sensorAbove;
  body = {corner(baseNorth, baseElevation + 0.4), corner(baseNorth, baseElevation + 1.5),
          corner(baseNorth + bodyLength, baseElevation + 1.5),
          corner(baseNorth + bodyLength, baseElevation + 0.4)};
  const double drumNorth = -sensorAhead, drumElevation = -sensorAbove;
  drum = {corner(drumNorth + 1.0, drumElevation), corner(drumNorth + 1.0, drumElevation + 0.7),
          corner(drumNorth - 1.0, drumElevation + 0.7), corner(drumNorth - 1.0, drumElevation)};
}
