/*
 * Shows a wheel loader as seven parts hung on a tree of joints. Load builds the tree so that each
 * moving part turns about its marker, FitToMachine scales the joints to the machine's sizes,
 * UpdateFromMachine stores the angles, and Animate turns the joints by the stored angles. The
 * bucket part changes its parent with the kind of bucket fitted.
 */
#include "velmora/render3d/IrrWheelLoaderMachineObject.h"

#include "dovrel/implement/LoaderBucket.h"
#include "rigvane/smallmachines/WheelLoader.h"

namespace qelv_3d_render {

using irr::scene::ISceneNode;

namespace {
constexpr int kFirstMarker = 11;
// Ids 11 to 18. All eight must be found, though fitting uses only the first six.
constexpr std::size_t kMarkerCount = 8;
// Markers read: m0 boom pivot, m1 bucket pivot, m2 and m3 bucket width, m4 and m5 the axles.
enum : std::size_t { M0 = 0, M1 = 1, M2 = 2, M3 = 3, M4 = 4, M5 = 5 };
} // namespace

IrrWheelLoaderMachineObject::IrrWheelLoaderMachineObject(IrrScene* owningScene, const CString& machineName,
                                                         bool siteMachine)
    : IrrMachineObject(owningScene, machineName, siteMachine, kSceneFile)
{
}

IrrWheelLoaderMachineObject::~IrrWheelLoaderMachineObject()
{
  Unload();
}

bool IrrWheelLoaderMachineObject::MatchesMachine(CMachine* machine)
{
  return MachineIs(machine, CWheelLoader::StaticIdentifier());
}

CString IrrWheelLoaderMachineObject::GetMachineIdentifier() const
{
  return CWheelLoader::StaticIdentifier();
}

void IrrWheelLoaderMachineObject::MakeCameraPoints()
{
  m_fixedPoint = new WheelLoaderFixedPoint(this);
  m_focalPoint = new WheelLoaderFocalPoint(this);
}

bool IrrWheelLoaderMachineObject::Load()
{
  if (!IrrMachineObject::Load())
    return false;
  for (int i = 0; i < kPartCount; ++i)
    m_parts[i] = FindNode(i);
  for (std::size_t i = 0; i < kMarkerCount; ++i)
    TakeMarker(kFirstMarker + static_cast<int>(i));
  for (ISceneNode* part : m_parts) {
    if (!part) {
      Unload();
      return false;
    }
  }
  if (m_markers.size() != kMarkerCount) {
    Unload();
    return false;
  }
  // The parts give up their ids 0 to 6, so a later search of the scene for one of those ids
  // doesn't find them.
  for (ISceneNode* part : m_parts)
    part->setID(-1);

  MakeRoot(nullptr);
  m_bodyJoint = MakeJoint(m_root);
  m_boomJoint = MakeJoint(m_bodyJoint);
  m_bucketJoint = MakeJoint(m_boomJoint);
  m_tiltJoint = MakeJoint(m_bucketJoint);
  m_rollJoint = MakeJoint(m_tiltJoint);
  m_tiltBucketJoint = MakeJoint(m_rollJoint);
  m_wheelA = MakeJoint(m_bodyJoint);
  m_wheelB = MakeJoint(m_bodyJoint);

  m_bodyJoint->addChild(m_parts[0]);
  // A joint sits at its pivot marker and its part is shifted back by the same marker, so the part
  // rotates about the pivot yet rests where it was modelled. The bucket joint's position is
  // relative to the boom joint: M0 + (M1 - M0) - M1 = 0, so the bucket isn't displaced at rest
  // either.
  m_boomJoint->setPosition(Marker(M0));
  m_boomJoint->addChild(m_parts[1]);
  m_parts[1]->setPosition(-Marker(M0));
  m_bucketJoint->setPosition(Marker(M1) - Marker(M0));
  m_bucketJoint->addChild(m_parts[2]);
  m_parts[2]->setPosition(-Marker(M1));
  m_wheelA->setPosition(Marker(M4));
  m_wheelA->addChild(m_parts[3]);
  m_parts[3]->setPosition(-Marker(M4));
  m_bodyJoint->addChild(m_parts[4]);
  m_wheelB->setPosition(Marker(M5));
  m_wheelB->addChild(m_parts[5]);
  m_parts[5]->setPosition(-Marker(M5));
  m_bodyJoint->addChild(m_parts[6]);
  return FinishLoad({21, 22}, m_bodyJoint);
}

void IrrWheelLoaderMachineObject::Unload()
{
  // After a failed Load some of these entries can be null. They are passed on before the array is
  // cleared, since the array holds the only pointers to the parts kept here.
  UnloadCommon({m_parts[0], m_parts[1], m_parts[2], m_parts[3], m_parts[4], m_parts[5], m_parts[6]});
  m_parts.fill(nullptr);
  m_bodyJoint = m_boomJoint = m_bucketJoint = m_tiltJoint = m_rollJoint = m_tiltBucketJoint = nullptr;
  m_wheelA = m_wheelB = nullptr;
}

void IrrWheelLoaderMachineObject::FitToMachine(CMachine* machine)
{
  auto* loader = dynamic_cast<CWheelLoader*>(ShownMachine(machine));
  if (!loader || !m_root)
    return;
  LoaderMarkers markers;
  for (std::size_t i = 0; i < 6; ++i)
    markers.m[i] = Marker(i);
  const ImplementSizes implement = SizesOf(loader);
  auto* bucket = dynamic_cast<CLoaderBucket*>(loader->Implement());
  LoaderSizes sizes;
  sizes.boomPivotHeight = loader->LoaderBoomPivotHeight();
  sizes.boomLength = loader->LoaderBoomLength();
  // Without a loader bucket, the width comes from the implement's general sizes.
  sizes.bucketWidth = bucket ? bucket->BucketWidth() : implement.width;
  sizes.bucketLength = bucket ? bucket->BucketLength() : 0.0;
  sizes.sensorOffset = implement.sensorOffset;
  const LoaderFit fit = FitWheelLoader(markers, sizes);
  // A value the fit couldn't work out leaves the joint's present transformation in place.
  if (fit.bodyScale)
    m_bodyJoint->setScale(Vec3(*fit.bodyScale));
  if (fit.bodyPosition)
    m_bodyJoint->setPosition(*fit.bodyPosition);
  if (fit.boomJointScale)
    m_boomJoint->setScale(Vec3(*fit.boomJointScale));
  if (fit.bucketJointScale)
    m_bucketJoint->setScale(Vec3(*fit.bucketJointScale));
  // The roll joint lies between two opposite shifts, which puts the roll axis at the tilt length
  // from the bucket joint. With a tilt length of 0.3 and no roll, +0.3 and -0.3 cancel and the
  // bucket stays put. The uneven bucket scale goes below the roll joint, because above it the
  // rolled bucket would be sheared.
  if (bucket && bucket->IsTiltBucket()) {
    const float tilt = static_cast<float>(bucket->TiltLength());
    m_tiltJoint->setPosition(Vec3(0.0f, tilt, 0.0f));
    m_tiltBucketJoint->setPosition(Vec3(0.0f, -tilt, 0.0f));
    if (fit.bucketScale)
      m_tiltBucketJoint->setScale(*fit.bucketScale);
    m_tiltBucketJoint->addChild(m_parts[2]);
  } else {
    // Here the bucket hangs directly on the bucket joint, so that joint carries both scales, and
    // the roll that Animate still sets doesn't reach the bucket. Adding the part again on each fit
    // moves it back if a tilt bucket was shown before.
    if (fit.bucketScale && fit.bucketJointScale)
      m_bucketJoint->setScale(Vec3(*fit.bucketJointScale) * *fit.bucketScale);
    m_bucketJoint->addChild(m_parts[2]);
  }
  UpdateTransformations();
}

void IrrWheelLoaderMachineObject::UpdateFromMachine(CMachine* machine)
{
  PositionFromSensor(machine);
  RotationFromBody(machine);
  auto* loader = dynamic_cast<CWheelLoader*>(ShownMachine(machine));
  if (!loader)
    return;
  // The angles are only stored here and take effect at the next Animate. For a machine that isn't
  // a wheel loader the former ones stay.
  m_boomAngle = static_cast<float>(loader->LoaderBoomAngle());
  // The angle of the line from the bucket pivot to the cutting edge, as the bucket is drawn.
  m_bucketAngle = static_cast<float>(loader->LoaderBucketAngle(true));
  m_bucketRoll = static_cast<float>(loader->LoaderBucketRoll());
}

void IrrWheelLoaderMachineObject::Animate(float)
{
  if (!m_root)
    return;
  const Vec3 p = PlaceRoot();
  const LoaderJointRotations r = PoseWheelLoader(m_boomAngle, m_bucketAngle, m_bucketRoll);
  m_boomJoint->setRotation(r.boom);
  m_bucketJoint->setRotation(r.bucket);
  m_rollJoint->setRotation(r.roll);
  if (const std::optional<float> d = Travel(p)) {
    // The wheel nodes themselves hold the turning state: the present X rotation is read back and
    // advanced. Without a travel value they keep their rotation.
    for (ISceneNode* wheel : {m_wheelA, m_wheelB})
      wheel->setRotation(Vec3(TurnWheel(wheel->getRotation().X, *d), 0.0f, 0.0f));
  }
  FinishAnimate(p);
}

float IrrWheelLoaderMachineObject::GetHeight() const
{
  return HeightOf(m_parts[4]);
}

} // namespace qelv_3d_render
