/*
 * Loads a one-body truck model, fits it to the shown machine and moves it frame by frame. Load
 * must succeed before fitting or animating has any effect, since both return early without a root
 * pivot. UpdateFromMachine only stores the pose; Animate later applies it and turns the distance
 * moved into wheel motion, using the scroll factor that the last fit left behind.
 */
#include "velmora/render3d/IrrLightTruckMachineObject.h"

#include "rigvane/haul/LightTruck.h"
#include "rigvane/machine/Machine.h"

#include <irrlicht/SMaterial.h>

namespace qelv_3d_render {

namespace {
constexpr irr::u32 kMaterialsNeeded = 7;
constexpr irr::u32 kWheelBuffer = 0; // its height sizes the wheels
} // namespace

IrrLightTruckMachineObject::IrrLightTruckMachineObject(IrrScene* owningScene, const CString& machineName,
                                                       bool siteMachine)
    : IrrMachineObject(owningScene, machineName, siteMachine, kSceneFile)
{
}

IrrLightTruckMachineObject::~IrrLightTruckMachineObject()
{
  Unload();
}

bool IrrLightTruckMachineObject::MatchesMachine(CMachine* machine)
{
  return MachineIs(machine, kMachineIdentifier);
}

void IrrLightTruckMachineObject::MakeCameraPoints()
{
  m_fixedPoint = new LightTruckFixedPoint(this);
  m_focalPoint = new LightTruckFocalPoint(this);
}

bool IrrLightTruckMachineObject::Load()
{
  if (!IrrMachineObject::Load())
    return false;
  m_body = FindNode(0);
  TakeMarker(11);
  TakeMarker(12);
  // TakeMarker adds only the markers it finds, so a size of 2 proves that both exist. Seven
  // materials are required because the highest wheel material index is 6.
  if (!m_body || m_markers.size() != 2 || m_body->getMaterialCount() < kMaterialsNeeded ||
      !MeshBufferExtent(m_body, kWheelBuffer, 1)) {
    Unload();
    return false;
  }
  TakeNodes({m_body});
  MakeRoot(m_body);
  return FinishLoad({21, 22}, nullptr);
}

void IrrLightTruckMachineObject::Unload()
{
  // The matrices go first, because UnloadCommon may destroy the body that m_body points to.
  for (irr::u32 material : kWheelMaterials)
    FreeTextureMatrix(m_body, material);
  UnloadCommon({m_body});
  m_body = nullptr;
}

void IrrLightTruckMachineObject::FitToMachine(CMachine* machine)
{
  machine = ShownMachine(machine);
  if (!machine || !m_root)
    return;
  // A light truck places its model by its front right bumper seen from the antenna; a machine of
  // another class that answers to the identifier has no bumper point and stands on its antenna.
  geo_nee bumper{0.0, 0.0, 0.0};
  if (const auto* truck = dynamic_cast<const CLightTruck*>(machine))
    bumper = truck->GetSensorOffsetFromFRB();
  const TruckFit fit =
      FitLightTruck(Marker(0), Marker(1), machine->BodyWidth(), machine->BodyHeight(), machine->BodyLength(),
                    bumper.north, bumper.east, bumper.elev, MeshBufferExtent(m_body, kWheelBuffer, 1).value_or(0.0f));
  if (fit.scale)
    m_body->setScale(*fit.scale);
  if (fit.position)
    m_body->setPosition(*fit.position);
  if (fit.wheelFactor)
    m_scrollFactor = *fit.wheelFactor;
  UpdateTransformations();
}

void IrrLightTruckMachineObject::UpdateFromMachine(CMachine* machine)
{
  PositionFromImplement(machine);
}

void IrrLightTruckMachineObject::Animate(float)
{
  if (!m_root)
    return;
  const Vec3 p = PlaceRoot();
  // Travel compares p with the previous frame's position, so it has to run before FinishAnimate
  // overwrites that.
  if (const std::optional<float> d = Travel(p)) {
    m_wheels = TurnTruckWheels(m_wheels, *d * m_scrollFactor);
    // The parity tested is that of the place in the list, not of the material number: place 4 is
    // material 5 and turns, place 5 is material 6 and scrolls.
    for (std::size_t i = 0; i < std::size(kWheelMaterials); ++i) {
      irr::core::matrix4& texture = m_body->getMaterial(kWheelMaterials[i]).getTextureMatrix(0);
      if (i % 2 == 0)
        texture.setTextureRotationCenter(TruckWheelRotation(m_wheels.v));
      else
        texture.setTextureTranslate(m_wheels.u, 0.0f);
    }
  }
  FinishAnimate(p);
}

float IrrLightTruckMachineObject::GetHeight() const
{
  return HeightOf(m_body);
}

} // namespace qelv_3d_render
