/*
 * Shows a machine whose drum turns by animation frames instead of by a moving node. Load accepts
 * the body only as an animated mesh with two markers, FitToMachine scales it to the drum, and
 * Animate turns the distance travelled into the next frame. The sensor gives the position and the
 * machine's body the rotation.
 */
#include "velmora/render3d/IrrCompactorMachineObject.h"

#include <irrlicht/IAnimatedMeshSceneNode.h>

namespace qelv_3d_render {

IrrCompactorMachineObject::IrrCompactorMachineObject(IrrScene* owningScene, const CString& machineName,
                                                     bool siteMachine)
    : IrrMachineObject(owningScene, machineName, siteMachine, kSceneFile)
{
}

IrrCompactorMachineObject::~IrrCompactorMachineObject()
{
  Unload();
}

bool IrrCompactorMachineObject::MatchesMachine(CMachine* machine)
{
  return MachineIs(machine, kMachineIdentifier);
}

void IrrCompactorMachineObject::MakeCameraPoints()
{
  m_fixedPoint = new CompactorFixedPoint(this);
  m_focalPoint = new CompactorFocalPoint(this);
}

bool IrrCompactorMachineObject::Load()
{
  if (!IrrMachineObject::Load())
    return false;
  irr::scene::ISceneNode* part = FindNode(0);
  // The type is checked before the static_cast, which would not itself notice a node of another
  // kind.
  if (part && part->getType() == irr::scene::ESNT_ANIMATED_MESH)
    m_body = static_cast<irr::scene::IAnimatedMeshSceneNode*>(part);
  TakeMarker(11);
  TakeMarker(12);
  if (!m_body || m_markers.size() != 2) {
    // Cleanup is given part and not m_body, because a node of the wrong type never reached m_body
    // and Unload would miss it. Clearing m_body keeps the destructor's Unload from handling the
    // same node again.
    m_body = nullptr;
    UnloadCommon({part});
    return false;
  }
  TakeNodes({m_body});
  m_body->setAnimationSpeed(0.0f);
  MakeRoot(m_body);
  return FinishLoad({21, 22}, m_body);
}

void IrrCompactorMachineObject::Unload()
{
  UnloadCommon({m_body});
  m_body = nullptr;
}

void IrrCompactorMachineObject::FitToMachine(CMachine* machine)
{
  const ImplementSizes implement = SizesOf(machine);
  if (!implement.present || !m_root)
    return;
  ApplyBodyFit(m_body, FitCompactor(Marker(0), Marker(1), implement.width, implement.sensorOffset));
  UpdateTransformations();
}

void IrrCompactorMachineObject::UpdateFromMachine(CMachine* machine)
{
  PositionFromSensor(machine);
  RotationFromBody(machine);
}

void IrrCompactorMachineObject::Animate(float)
{
  if (!m_root)
    return;
  const Vec3 p = PlaceRoot();
  // An empty distance leaves the drum at its current frame. The body's scale goes into the step
  // because a larger drum covers more ground in one turn.
  if (const std::optional<float> d = Travel(p)) {
    const float end = static_cast<float>(m_body->getEndFrame());
    m_body->setCurrentFrame(NextDrumFrame(m_body->getFrameNr(), end, *d, m_body->getScale().X));
  }
  FinishAnimate(p);
}

float IrrCompactorMachineObject::GetHeight() const
{
  return HeightOf(m_body);
}

} // namespace qelv_3d_render
