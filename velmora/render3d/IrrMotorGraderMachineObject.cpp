/*
 * Shows a grader as a main frame with a front section that turns on a joint of its own. Load
 * builds the chain root pivot, main frame, joint, front section, so the front follows the frame's
 * pose and scale. UpdateFromMachine stores the implement's pose and the machine's bearing; Animate
 * then places the root, turns the joint and scrolls the tyre texture.
 */
#include "velmora/render3d/IrrMotorGraderMachineObject.h"

#include "rigvane/machine/Machine.h"

namespace qelv_3d_render {

namespace {
constexpr irr::u32 kTyres = 1; // material and mesh buffer of the front section
}

IrrMotorGraderMachineObject::IrrMotorGraderMachineObject(IrrScene* owningScene, const CString& machineName,
                                                         bool siteMachine)
    : IrrMachineObject(owningScene, machineName, siteMachine, kSceneFile)
{
}

IrrMotorGraderMachineObject::~IrrMotorGraderMachineObject()
{
  Unload();
}

bool IrrMotorGraderMachineObject::MatchesMachine(CMachine* machine)
{
  return MachineIs(machine, kMachineIdentifier);
}

void IrrMotorGraderMachineObject::MakeCameraPoints()
{
  m_fixedPoint = new MotorGraderFixedPoint(this);
  m_focalPoint = new MotorGraderFocalPoint(this);
}

bool IrrMotorGraderMachineObject::Load()
{
  if (!IrrMachineObject::Load())
    return false;
  m_mainFrame = FindNode(0);
  m_front = FindNode(1);
  TakeMarker(11);
  TakeMarker(12);
  if (!m_mainFrame || !m_front || m_markers.size() != 2 || !MeshBufferExtent(m_front, kTyres, 1)) {
    Unload();
    return false;
  }
  TakeNodes({m_mainFrame, m_front});
  // Read before any fit changes it, since each later fit scales from this value.
  m_loadedScale = m_mainFrame->getScale();
  MakeRoot(m_mainFrame);
  m_frontJoint = MakeJoint(m_mainFrame);
  m_frontJoint->addChild(m_front);
  return FinishLoad({21, 22}, nullptr);
}

void IrrMotorGraderMachineObject::Unload()
{
  // Must precede UnloadCommon, which may destroy the front section.
  FreeTextureMatrix(m_front, kTyres);
  UnloadCommon({m_mainFrame, m_front});
  m_mainFrame = m_front = m_frontJoint = nullptr;
}

void IrrMotorGraderMachineObject::FitToMachine(CMachine* machine)
{
  const ImplementSizes implement = SizesOf(machine);
  // A machine without an implement leaves the model at its present size and place.
  if (!implement.present || !m_root)
    return;
  ApplyBodyFit(m_mainFrame,
               FitMotorGrader(Marker(0), Marker(1), implement.width, implement.rightSidePrimary,
                              implement.sensorOffset, MeshBufferExtent(m_front, kTyres, 1).value_or(0.0f)),
               m_loadedScale);
  UpdateTransformations();
}

void IrrMotorGraderMachineObject::UpdateFromMachine(CMachine* machine)
{
  PositionFromImplement(machine);
  // The bearing keeps its last value when there is no machine.
  if (CMachine* shown = ShownMachine(machine))
    m_bearing = static_cast<float>(shown->Bearing());
}

void IrrMotorGraderMachineObject::Animate(float)
{
  if (!m_root)
    return;
  const Vec3 p = PlaceRoot();
  // The joint sits below the root, which already carries m_rotation.Y, so the turn is worked out
  // from both angles.
  m_frontJoint->setRotation(Vec3(0.0f, GraderFrontTurn(m_bearing, m_rotation.Y), 0.0f));
  ScrollTrack(Travel(p), 1.0f, m_front, kTyres);
  FinishAnimate(p);
}

float IrrMotorGraderMachineObject::GetHeight() const
{
  return HeightOf(m_front);
}

float IrrMotorGraderMachineObject::GetCameraHeading() const
{
  // Cameras follow the bearing rather than the root's rotation that the base reports. It is stored
  // in radians, so about 1.571 is reported as 90 degrees.
  return m_bearing * kDegreesPerRadian;
}

} // namespace qelv_3d_render
