/*
 * Shows a snow groomer as one body node under a root. Load finds the body and its markers,
 * FitToMachine scales and offsets the body from the implement's width and sensor offset,
 * UpdateFromMachine takes the position from the implement, and Animate moves the root and scrolls
 * the track texture by the distance travelled. Fitting and animating do nothing while there is no
 * root.
 */
#include "velmora/render3d/IrrSnowGroomerMachineObject.h"

#include "rigvane/smallmachines/SnowGroomer.h"

namespace qelv_3d_render {

namespace {
constexpr irr::u32 kTracks = 0; // material and mesh buffer
}

IrrSnowGroomerMachineObject::IrrSnowGroomerMachineObject(IrrScene* owningScene, const CString& machineName,
                                                         bool siteMachine)
    : IrrMachineObject(owningScene, machineName, siteMachine, kSceneFile)
{
}

IrrSnowGroomerMachineObject::~IrrSnowGroomerMachineObject()
{
  Unload();
}

bool IrrSnowGroomerMachineObject::MatchesMachine(CMachine* machine)
{
  return MachineIs(machine, CSnowGroomer::StaticIdentifier());
}

CString IrrSnowGroomerMachineObject::GetMachineIdentifier() const
{
  return CSnowGroomer::StaticIdentifier();
}

void IrrSnowGroomerMachineObject::MakeCameraPoints()
{
  m_fixedPoint = new SnowGroomerFixedPoint(this);
  m_focalPoint = new SnowGroomerFocalPoint(this);
}

bool IrrSnowGroomerMachineObject::Load()
{
  if (!IrrMachineObject::Load())
    return false;
  m_body = FindNode(0);
  for (int id = 11; id <= 14; ++id)
    TakeMarker(id);
  // All four markers, ids 11 to 14, must be found, although FitToMachine reads only the first
  // three.
  if (!m_body || m_markers.size() != 4 || !MeshBufferExtent(m_body, kTracks, 2)) {
    Unload();
    return false;
  }
  TakeNodes({m_body});
  MakeRoot(m_body);
  return FinishLoad({21, 22, 23, 24, 25}, nullptr);
}

// Must bear repeated calls: a Load that fails after finding its nodes calls it, and the destructor
// calls it again. The texture matrix goes first, while m_body still names its node.
void IrrSnowGroomerMachineObject::Unload()
{
  FreeTextureMatrix(m_body, kTracks);
  UnloadCommon({m_body});
  m_body = nullptr;
}

void IrrSnowGroomerMachineObject::FitToMachine(CMachine* machine)
{
  const ImplementSizes implement = SizesOf(machine);
  if (!implement.present || !m_root)
    return;
  // An extent that can't be read becomes 0, for which FitSnowGroomer gives no scroll factor
  // instead of dividing by zero.
  ApplyBodyFit(m_body,
               FitSnowGroomer(Marker(0), Marker(1), Marker(2), implement.width, implement.sensorOffset,
                              MeshBufferExtent(m_body, kTracks, 2).value_or(0.0f)));
  UpdateTransformations();
}

void IrrSnowGroomerMachineObject::UpdateFromMachine(CMachine* machine)
{
  PositionFromImplement(machine);
}

void IrrSnowGroomerMachineObject::Animate(float)
{
  if (!m_root)
    return;
  const Vec3 p = PlaceRoot();
  ScrollTrack(Travel(p), 1.0f, m_body, kTracks);
  FinishAnimate(p);
}

float IrrSnowGroomerMachineObject::GetHeight() const
{
  return HeightOf(m_body);
}

} // namespace qelv_3d_render
