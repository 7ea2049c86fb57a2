/*
 * Keeps a one-piece model in step with its machine. Load finds the body and its two markers,
 * FitToMachine sizes the body from the blade, UpdateFromMachine takes a new pose, and Animate
 * applies the pose to the root and scrolls the tracks by the distance travelled. Without a root,
 * fitting and animating do nothing.
 */
#include "velmora/render3d/IrrBullDozerMachineObject.h"

#include "rigvane/dozers/BullDozer.h"

namespace qelv_3d_render {

namespace {
constexpr irr::u32 kTrackMaterial = 1;
}

IrrBullDozerMachineObject::IrrBullDozerMachineObject(IrrScene* owningScene, const CString& machineName,
                                                     bool siteMachine)
    : IrrMachineObject(owningScene, machineName, siteMachine, kSceneFile)
{
}

IrrBullDozerMachineObject::~IrrBullDozerMachineObject()
{
  // Once the base destructor runs, a virtual call no longer reaches this class's Unload, so the
  // body's track texture matrix has to be released from here.
  Unload();
}

bool IrrBullDozerMachineObject::MatchesMachine(CMachine* machine)
{
  return MachineIs(machine, CBullDozer::StaticIdentifier());
}

CString IrrBullDozerMachineObject::GetMachineIdentifier() const
{
  return CBullDozer::StaticIdentifier();
}

void IrrBullDozerMachineObject::MakeCameraPoints()
{
  m_fixedPoint = new BullDozerFixedPoint(this);
  m_focalPoint = new BullDozerFocalPoint(this);
}

bool IrrBullDozerMachineObject::Load()
{
  if (!IrrMachineObject::Load())
    return false;
  m_body = FindNode(0);
  TakeMarker(11);
  TakeMarker(12);
  // Material indices start at 0, so a body with a single material has no material 1 to scroll and
  // is refused.
  if (!m_body || m_markers.size() != 2 || m_body->getMaterialCount() <= kTrackMaterial) {
    Unload();
    return false;
  }
  TakeNodes({m_body});
  MakeRoot(m_body);
  return FinishLoad({21, 22, 23}, nullptr);
}

void IrrBullDozerMachineObject::Unload()
{
  FreeTextureMatrix(m_body, kTrackMaterial);
  UnloadCommon({m_body});
  m_body = nullptr;
}

void IrrBullDozerMachineObject::FitToMachine(CMachine* machine)
{
  const ImplementSizes implement = SizesOf(machine);
  // With no blade to measure, the body keeps whatever fit it had.
  if (!implement.present || !m_root)
    return;
  ApplyBodyFit(m_body, FitBullDozer(Marker(0), Marker(1), implement.width, implement.rightSidePrimary,
                                    implement.sensorOffset));
  UpdateTransformations();
}

void IrrBullDozerMachineObject::UpdateFromMachine(CMachine* machine)
{
  PositionFromImplement(machine);
}

void IrrBullDozerMachineObject::Animate(float)
{
  if (!m_root)
    return;
  const Vec3 p = PlaceRoot();
  ScrollTrack(Travel(p), -1.0f, m_body, kTrackMaterial);
  FinishAnimate(p);
}

float IrrBullDozerMachineObject::GetHeight() const
{
  return HeightOf(m_body);
}

} // namespace qelv_3d_render
