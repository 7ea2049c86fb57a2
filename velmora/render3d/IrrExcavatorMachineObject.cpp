/*
 * Builds a jointed arm from separate model parts and poses it from the machine's angles. Load
 * hangs each part under a joint placed at its pin, so that turning or scaling the joint acts about
 * that pin. FitToMachine sets the scales and chooses whether the stick hangs from the boom or the
 * secondary boom. UpdateFromMachine only stores angles in m_angles, and Animate later writes them
 * to the joints. The markers read in Load are used by all the placing code, so they must be
 * complete before any joint is made.
 */
#include "velmora/render3d/IrrExcavatorMachineObject.h"

#include "dovrel/implement/ExcavatorBucket.h"
#include "rigvane/excavators/Excavator.h"

#include <irrlicht/ISceneManager.h>

namespace qelv_3d_render {

using irr::scene::ISceneNode;

namespace {
// Markers m0 to m9 and what they give.
constexpr int kFirstMarker = 21;
// Nodes 21 to 30; Load fails if any of them is missing.
constexpr int kMarkerCount = 10;
// Indices for Marker(), counted from the first marker: M1 is node 22 and M6 is node 27.
enum : std::size_t { M1 = 1, M2 = 2, M3 = 3, M4 = 4, M5 = 5, M6 = 6 };
} // namespace

IrrExcavatorMachineObject::IrrExcavatorMachineObject(IrrScene* owningScene, const CString& machineName,
                                                     bool siteMachine)
    : IrrMachineObject(owningScene, machineName, siteMachine, kSceneFile)
{
}

IrrExcavatorMachineObject::~IrrExcavatorMachineObject()
{
  // Has to happen here, while this class's members still exist and the virtual call still reaches
  // its own Unload.
  Unload();
}

bool IrrExcavatorMachineObject::MatchesMachine(CMachine* machine)
{
  return MachineIs(machine, CExcavator::StaticIdentifier());
}

CString IrrExcavatorMachineObject::GetMachineIdentifier() const
{
  return CExcavator::StaticIdentifier();
}

void IrrExcavatorMachineObject::MakeCameraPoints()
{
  m_fixedPoint = new ExcavatorFixedPoint(this);
  m_focalPoint = new ExcavatorFocalPoint(this);
}

bool IrrExcavatorMachineObject::Load()
{
  if (!IrrMachineObject::Load())
    return false;
  m_body = FindNode(11);
  m_tracks = FindNode(12);
  m_boom = FindNode(13);
  m_stick = FindNode(14);
  m_attachment = FindNode(15);
  if (m_boom && m_stick)
    m_secondaryBoom = m_stick->clone(m_boom, Manager()); // held by node 13
  for (int id = 1; id <= 4; ++id) {
    // These nodes are optional, unlike the numbered parts above. Their ids are cleared so that a
    // later search for ids 1 to 4 does not find them.
    if (ISceneNode* extra = FindNode(id)) {
      extra->setID(-1);
      extra->setVisible(false);
      m_extras.push_back(extra);
    }
  }
  for (int i = 0; i < kMarkerCount; ++i)
    TakeMarker(kFirstMarker + i);
  // The tracks are measured for their scroll: they must be a mesh node with a mesh.
  if (!m_body || !m_tracks || !m_boom || !m_stick || !m_attachment || !m_secondaryBoom ||
      m_markers.size() != kMarkerCount || !MeshBufferExtent(m_tracks, 0, 2)) {
    // Some part pointers may still be null and no joint exists yet, so Unload has to cope with a
    // half-loaded model.
    Unload();
    return false;
  }
  TakeNodes({m_body, m_tracks, m_boom, m_secondaryBoom, m_stick, m_attachment});

  MakeRoot(m_body);
  m_boomJoint = MakeJoint(m_body);
  m_secondaryBoomJoint = MakeJoint(m_boom);
  m_stickJoint = MakeJoint(m_boom);
  m_attachmentJoint = MakeJoint(m_stick);
  m_attachmentPivot = new PivotSceneNode(m_stick, Manager());
  // The parent node now holds the only reference, which makes m_attachmentPivot a borrowed
  // pointer. Moving the pivot later keeps it alive, because Irrlicht's addChild grabs the child
  // before detaching it from its old parent.
  m_attachmentPivot->drop();

  m_boomJoint->setPosition(Marker(M1));
  m_boomJoint->addChild(m_boom);
  // M1 is the boom's pin as seen from the body and M2 the same pin as seen from the boom. Shifting
  // the boom by -M2 puts that pin on the joint's origin, so the boom turns about it and not about
  // its mesh origin.
  m_boom->setPosition(-Marker(M2));
  m_boomJoint->addChild(m_secondaryBoomJoint);
  // Adding the boom's shift turns a point of the boom into one of the joint's frame: with M2 = (0,
  // 1, 0) and M3 = (0, 3, 5) the joint lands at (0, 2, 5).
  m_secondaryBoomJoint->setPosition(Marker(M3) + m_boom->getPosition());
  m_secondaryBoomJoint->addChild(m_secondaryBoom);
  m_secondaryBoom->setPosition(-Marker(M4));
  m_stickJoint->addChild(m_stick);
  // The secondary boom is a copy of the stick, so both share M4 as their pin. The stick's joint
  // gets its own position only in FitToMachine, as that depends on the secondary boom.
  m_stick->setPosition(-Marker(M4));
  m_stickJoint->addChild(m_attachmentJoint);
  m_attachmentJoint->setPosition(Marker(M5) + m_stick->getPosition());
  m_attachmentPivot->addChild(m_attachment);
  m_attachment->setPosition(-Marker(M6));
  return FinishLoad({41, 42, 43}, nullptr);
}

void IrrExcavatorMachineObject::Unload()
{
  FreeTextureMatrix(m_tracks, 0);
  // The hidden extras are not in the list given to UnloadCommon, so they are removed separately.
  RemoveNodes(m_extras);
  m_extras.clear();
  UnloadCommon({m_body, m_tracks, m_boom, m_secondaryBoom, m_stick, m_attachment});
  m_body = m_tracks = m_boom = m_secondaryBoom = m_stick = m_attachment = nullptr;
  // Only the pointers are cleared here; Load must make the joints and the pivot anew.
  m_boomJoint = m_secondaryBoomJoint = m_stickJoint = m_attachmentJoint = nullptr;
  m_attachmentPivot = nullptr;
}

void IrrExcavatorMachineObject::FitToMachine(CMachine* machine)
{
  auto* excavator = dynamic_cast<CExcavator*>(ShownMachine(machine));
  if (!excavator || !m_root)
    return;
  ExcavatorMarkers markers;
  for (std::size_t i = 0; i < kMarkerCount; ++i)
    markers.m[i] = Marker(i);
  ExcavatorSizes sizes;
  sizes.boomPivotHeight = excavator->BoomPivotHeightAboveTracks();
  sizes.boomLength = excavator->ExcavatorBoomLength();
  sizes.secondaryBoomLength = excavator->ExcavatorSecondaryBoomLength();
  sizes.stickLength = excavator->ExcavatorStickLength();
  sizes.sensorOffset = Vec3(static_cast<float>(excavator->MainSensorOffsetRight()),
                            static_cast<float>(excavator->MainSensorOffsetAbove()),
                            static_cast<float>(excavator->MainSensorOffsetAhead()));
  sizes.hasSecondaryBoom = excavator->HasSecondaryBoom();
  ExcavatorBucketSizes bucket;
  // For any other attachment, or none, the cast gives null and the bucket sizes keep their
  // defaults.
  if (auto* b = dynamic_cast<CExcavatorBucket*>(excavator->Implement())) {
    bucket.isBucket = true;
    bucket.tilting = b->IsTiltingAttachment();
    bucket.width = b->Width();
    bucket.length = b->Length();
  }
  const ExcavatorFit fit =
      FitExcavator(markers, sizes, bucket, MeshBufferExtent(m_tracks, 0, 2).value_or(0.0f));
  // An empty result leaves the value from the previous fit in place. Scales are relative to the
  // parent node, so a joint's scale also reaches everything hanging below it.
  if (fit.bodyScale)
    m_body->setScale(Vec3(*fit.bodyScale));
  if (fit.bodyPosition)
    m_body->setPosition(*fit.bodyPosition);
  if (fit.boomJointScale)
    m_boomJoint->setScale(Vec3(*fit.boomJointScale));
  if (fit.secondaryBoomJointScale)
    m_secondaryBoomJoint->setScale(Vec3(*fit.secondaryBoomJointScale));
  if (fit.stickJointScale)
    m_stickJoint->setScale(Vec3(*fit.stickJointScale));
  if (fit.attachmentJointScale)
    m_attachmentJoint->setScale(Vec3(*fit.attachmentJointScale));
  if (fit.attachmentPivotScale)
    m_attachmentPivot->setScale(*fit.attachmentPivotScale);
  // With a secondary boom the stick hangs from that boom's far end, M5 - M4, since the copy has
  // the stick's own geometry: M4 = (0, 0, 1) and M5 = (0, 0, 4) give (0, 0, 3). Without one it
  // takes the place on the boom where the secondary boom would start, M3 - M2. Only this method
  // moves the stick between the two, so it must run again when the machine gains or loses its
  // secondary boom.
  if (sizes.hasSecondaryBoom) {
    m_secondaryBoomJoint->addChild(m_stickJoint);
    m_stickJoint->setPosition(m_secondaryBoom->getPosition() + Marker(M5));
    m_secondaryBoom->setVisible(true);
  } else {
    m_boomJoint->addChild(m_stickJoint);
    m_stickJoint->setPosition(Marker(M3) + m_boom->getPosition());
    m_secondaryBoom->setVisible(false);
  }
  if (fit.trackScrollFactor)
    m_scrollFactor = *fit.trackScrollFactor;
  UpdateTransformations();
}

void IrrExcavatorMachineObject::UpdateFromMachine(CMachine* machine)
{
  PositionFromSensor(machine);
  auto* excavator = dynamic_cast<CExcavator*>(ShownMachine(machine));
  // The position is already updated at this point; for a machine that is not an excavator the
  // rotation and angles stay as they were.
  if (!excavator)
    return;
  // A positive X rotation in Irrlicht lowers the +Z end, hence the changed sign: a body pitch of 5
  // becomes -5, which raises that end.
  m_rotation = Vec3(static_cast<float>(-excavator->BodyPitch()), static_cast<float>(excavator->Bearing()),
                    static_cast<float>(excavator->BodyRoll()));
  m_angles.hasSecondaryBoom = excavator->HasSecondaryBoom();
  m_angles.boom = static_cast<float>(excavator->ExcavatorBoomAngle());
  m_angles.secondaryBoom = static_cast<float>(excavator->ExcavatorSecondaryBoomAngle());
  m_angles.stick = static_cast<float>(excavator->ExcavatorStickAngle());
  auto* attachment = dynamic_cast<CExcavatorAttachment*>(excavator->Implement());
  // Without an attachment the tilt flag, tilt length and inverted flag all fall back to false or
  // zero, so nothing carries over from the one shown before.
  m_angles.tilting = attachment && attachment->IsTiltingAttachment();
  m_tiltLength = attachment ? static_cast<float>(attachment->TiltLength()) : 0.0f;
  m_angles.attachment = static_cast<float>(excavator->ExcavatorAttachmentAngle());
  m_angles.attachmentRoll = static_cast<float>(excavator->ExcavatorAttachmentRoll());
  auto* bucket = dynamic_cast<CExcavatorBucket*>(attachment);
  m_angles.invertedBucket = bucket && bucket->IsInvertedBucket();
}

void IrrExcavatorMachineObject::Animate(float)
{
  if (!m_root)
    return;
  const Vec3 p = PlaceRoot();
  const ExcavatorJointRotations r = PoseExcavator(m_angles);
  m_boomJoint->setRotation(r.boom);
  // Harmless when there is no secondary boom: that part is hidden and the stick does not hang
  // below this joint.
  m_secondaryBoomJoint->setRotation(r.secondaryBoom);
  m_stickJoint->setRotation(r.stick);
  // A tilting attachment gets two turning points, the attachment joint at the stick's end and the
  // pivot m_tiltLength further along Z. Any other attachment turns at the stick's end alone, with
  // the pivot directly under the stick's joint. Load leaves the pivot under the stick itself,
  // which matches neither case, so the first Animate always places it.
  if (m_angles.tilting) {
    if (m_attachmentPivot->getParent() != m_attachmentJoint) {
      m_attachmentJoint->addChild(m_attachmentPivot);
      m_attachmentPivot->setPosition(Vec3(0.0f, 0.0f, m_tiltLength));
    }
    // PoseExcavator must supply this rotation whenever tilting is set, because the value is read
    // without a check.
    m_attachmentJoint->setRotation(*r.attachmentJoint);
  } else if (m_attachmentPivot->getParent() != m_stickJoint) {
    m_stickJoint->addChild(m_attachmentPivot);
    m_attachmentPivot->setPosition(Marker(M5) + m_stick->getPosition());
  }
  m_attachmentPivot->setRotation(r.attachmentPivot);
  ScrollTrack(Travel(p), 1.0f, m_tracks, 0);
  FinishAnimate(p);
}

float IrrExcavatorMachineObject::GetHeight() const
{
  return HeightOf(m_body);
}

} // namespace qelv_3d_render
