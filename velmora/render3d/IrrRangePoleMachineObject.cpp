/*
 * Loads the range pole's two nodes and three markers, stretches the model to the machine's pole
 * height and keeps it at the sensor's position. UpdateFromMachine only stores coordinates and a
 * rotation; Animate then places the root, so a new position shows after the next Animate. Load has
 * to succeed first, since fitting and animating do nothing without a root.
 */
#include "velmora/render3d/IrrRangePoleMachineObject.h"

#include "dovrel/sensor/PositionSensor.h"
#include "rigvane/smallmachines/RangePole.h"

namespace qelv_3d_render {

namespace {
// Half a turn, in the radians the pole's bearing is given in and the degrees of its heading.
constexpr double kHalfTurnRadians = 3.1415927410125732;
constexpr float kHalfTurnDegrees = 180.0f;
} // namespace

IrrRangePoleMachineObject::IrrRangePoleMachineObject(IrrScene* owningScene, const CString& machineName,
                                                     bool siteMachine)
    : IrrMachineObject(owningScene, machineName, siteMachine, kSceneFile)
{
}

IrrRangePoleMachineObject::~IrrRangePoleMachineObject()
{
  Unload();
}

bool IrrRangePoleMachineObject::MatchesMachine(CMachine* machine)
{
  return MachineIs(machine, CRangePole::StaticIdentifier());
}

CString IrrRangePoleMachineObject::GetMachineIdentifier() const
{
  return CRangePole::StaticIdentifier();
}

void IrrRangePoleMachineObject::MakeCameraPoints()
{
  m_fixedPoint = new RangePoleFixedPoint(this);
  m_focalPoint = new RangePoleFocalPoint(this);
}

bool IrrRangePoleMachineObject::Load()
{
  if (!IrrMachineObject::Load())
    return false;
  m_pole = FindNode(0);
  m_top = FindNode(1);
  for (int id = 11; id <= 13; ++id)
    TakeMarker(id);
  // FitToMachine uses both nodes and Marker(0) to Marker(2) without checking them, so a scene file
  // that lacks one is refused here and whatever was taken is released.
  if (!m_pole || !m_top || m_markers.size() != 3) {
    Unload();
    return false;
  }
  TakeNodes({m_pole, m_top});
  MakeRoot(m_pole);
  return FinishLoad({21, 22}, nullptr);
}

void IrrRangePoleMachineObject::Unload()
{
  UnloadCommon({m_pole, m_top});
  // Cleared so that a repeated call, such as the destructor's after a failed Load, does not pass
  // on nodes already given up.
  m_pole = m_top = nullptr;
}

void IrrRangePoleMachineObject::FitToMachine(CMachine* machine)
{
  auto* pole = dynamic_cast<CRangePole*>(ShownMachine(machine));
  if (!pole || !m_root)
    return;
  const PoleFit fit = FitRangePole(Marker(0), Marker(1), Marker(2), pole->PoleHeight());
  if (fit.poleScale)
    m_pole->setScale(*fit.poleScale);
  if (fit.topScale)
    m_top->setScale(*fit.topScale);
  if (fit.polePosition)
    m_pole->setPosition(*fit.polePosition);
  UpdateTransformations();
}

void IrrRangePoleMachineObject::UpdateFromMachine(CMachine* machine)
{
  machine = ShownMachine(machine);
  if (!machine)
    return;
  // Without a primary sensor the stored coordinates stay as they were, while the rotation below
  // still follows the bearing.
  if (CPositionSensor* sensor = machine->PrimarySensor()) {
    sensor->GetPosition(m_point);
    const geo_nee& grid = m_point.Grid();
    m_east = grid.east;
    // The sensor's extra offset is taken off: a grid elevation of 102.0 with an offset of 2.0 is
    // stored as 100.0.
    m_elevation = grid.elev - sensor->AdditionalElevationOffset();
    m_north = grid.north;
  }
  m_rotation = Vec3(0.0f, static_cast<float>(machine->Bearing() + kHalfTurnRadians), 0.0f);
}

void IrrRangePoleMachineObject::Animate(float)
{
  if (!m_root)
    return;
  FinishAnimate(PlaceRoot());
}

float IrrRangePoleMachineObject::GetHeight() const
{
  return HeightOf(m_pole);
}

float IrrRangePoleMachineObject::GetCameraHeading() const
{
  // The sum is not wrapped to one turn: a base heading of 270 gives 450.
  return IrrMachineObject::GetCameraHeading() + kHalfTurnDegrees;
}

} // namespace qelv_3d_render
