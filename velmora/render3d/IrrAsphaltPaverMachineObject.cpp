/*
 * Loads a two-part scene model, fits it to a machine's implement sizes and moves it each frame.
 * Load must succeed before fitting or animating has any effect, since both return early without a
 * root. UpdateFromMachine takes the position from the implement, and Animate then places the root
 * and scrolls the track texture.
 */
#include "velmora/render3d/IrrAsphaltPaverMachineObject.h"

namespace qelv_3d_render {

namespace {
constexpr irr::u32 kTracks = 0; // material and mesh buffer of part 1
}

IrrAsphaltPaverMachineObject::IrrAsphaltPaverMachineObject(IrrScene* owningScene, const CString& machineName,
                                                           bool siteMachine)
    : IrrMachineObject(owningScene, machineName, siteMachine, kSceneFile)
{
}

IrrAsphaltPaverMachineObject::~IrrAsphaltPaverMachineObject()
{
  // By the time the base destructor runs, a virtual call no longer reaches this override, so the
  // parts are released here.
  Unload();
}

bool IrrAsphaltPaverMachineObject::MatchesMachine(CMachine* machine)
{
  return MachineIs(machine, kMachineIdentifier);
}

void IrrAsphaltPaverMachineObject::MakeCameraPoints()
{
  m_fixedPoint = new AsphaltPaverFixedPoint(this);
  m_focalPoint = new AsphaltPaverFocalPoint(this);
}

bool IrrAsphaltPaverMachineObject::Load()
{
  if (!IrrMachineObject::Load())
    return false;
  m_body = FindNode(0);
  m_tracks = FindNode(1);
  for (int id = 11; id <= 13; ++id)
    TakeMarker(id);
  // FitToMachine reads markers 0 to 2 and this same extent, so a scene lacking one is refused
  // whole.
  if (!m_body || !m_tracks || m_markers.size() != 3 || !MeshBufferExtent(m_tracks, kTracks, 2)) {
    Unload();
    return false;
  }
  TakeNodes({m_body, m_tracks});
  MakeRoot(m_body);
  return FinishLoad({21, 22}, nullptr);
}

void IrrAsphaltPaverMachineObject::Unload()
{
  // Runs before the pointers are cleared, as it needs the tracks node; after a failed Load either
  // pointer may be null.
  FreeTextureMatrix(m_tracks, kTracks);
  UnloadCommon({m_body, m_tracks});
  m_body = m_tracks = nullptr;
}

void IrrAsphaltPaverMachineObject::FitToMachine(CMachine* machine)
{
  const ImplementSizes implement = SizesOf(machine);
  if (!implement.present || !m_root)
    return;
  ApplyBodyFit(m_body,
               FitAsphaltPaver(Marker(0), Marker(1), Marker(2), implement.width, implement.sensorOffset,
                               MeshBufferExtent(m_tracks, kTracks, 2).value_or(0.0f)));
  UpdateTransformations();
}

void IrrAsphaltPaverMachineObject::UpdateFromMachine(CMachine* machine)
{
  PositionFromImplement(machine);
}

// The elapsed time is ignored: scrolling follows the distance travelled, not the clock.
void IrrAsphaltPaverMachineObject::Animate(float)
{
  if (!m_root)
    return;
  const Vec3 p = PlaceRoot();
  ScrollTrack(Travel(p), -1.0f, m_tracks, kTracks);
  FinishAnimate(p);
}

float IrrAsphaltPaverMachineObject::GetHeight() const
{
  return HeightOf(m_body);
}

} // namespace qelv_3d_render
