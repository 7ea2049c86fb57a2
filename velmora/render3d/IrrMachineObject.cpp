/*
 * Carries the steps that machine models share: loading a scene file, collecting its nodes, hanging
 * them under a root pivot, reading a machine's pose and tearing everything down. A kind's Load
 * calls the base Load, takes its parts and markers, calls MakeRoot and ends with FinishLoad. Per
 * frame, the Position and Rotation readers fill the stored grid position and radians, PlaceRoot
 * converts them to scene values, Travel measures the movement and FinishAnimate closes the frame.
 * UnloadCommon also serves loads that failed halfway, so it copes with members that are still
 * null.
 */
#include "velmora/render3d/IrrMachineObject.h"

#include "dovrel/implement/Implement.h"
#include "dovrel/sensor/PositionSensor.h"
#include "morvath/Geo7PTrans.h"
#include "rigvane/machine/Machine.h"
#include "rigvane/machine/VirtualMachine.h"
#include "tessam/GeoPoint.h"
#include "velmora/render3d/IrrScene.h"

#include <irrlicht/IMesh.h>
#include <irrlicht/IMeshBuffer.h>
#include <irrlicht/IMeshSceneNode.h>
#include <irrlicht/ISceneManager.h>
#include <irrlicht/IVideoDriver.h>
#include <irrlicht/SMaterial.h>

namespace qelv_3d_render {

using irr::scene::ISceneNode;

namespace {

// What a machine's fixed point and focal point both answer.
irr::core::vector3df MountPosition(const IrrMachineObject* object)
{
  // Without an object or a loaded mount the answer is the scene origin, so cameras can ask at any
  // time.
  ISceneNode* mount = object ? object->CameraMount() : nullptr;
  return mount ? mount->getAbsolutePosition() : irr::core::vector3df();
}

float Heading(const IrrMachineObject* object)
{
  return object ? object->GetCameraHeading() : 0.0f;
}

float NearExtent(const IrrMachineObject* object)
{
  return object ? object->GetHeight() : 0.0f;
}

// With a model height of 3, the near extent is 3 and the far extent 60.
constexpr float kFarPerNear = 20.0f;
constexpr int kZoomSteps = 10;

void UpdateBelow(ISceneNode* node)
{
  // A node's absolute transformation is built from its parent's, so the parent must be updated
  // before its children.
  node->updateAbsolutePosition();
  for (ISceneNode* child : node->getChildren())
    UpdateBelow(child);
}

} // namespace

// ---- Camera points and facets ----

irr::core::vector3df MachineFixedPoint::GetPosition() const
{
  return MountPosition(m_object);
}
float MachineFixedPoint::GetHeading() const
{
  return Heading(m_object);
}
float MachineFixedPoint::GetNearExtent() const
{
  return NearExtent(m_object);
}
float MachineFixedPoint::GetFarExtent() const
{
  return kFarPerNear * NearExtent(m_object);
}
int MachineFixedPoint::GetZoomStepCount() const
{
  return kZoomSteps;
}

irr::core::vector3df MachineFocalPoint::GetPosition() const
{
  return MountPosition(m_object);
}
float MachineFocalPoint::GetHeading() const
{
  return Heading(m_object);
}
float MachineFocalPoint::GetNearExtent() const
{
  return NearExtent(m_object);
}
float MachineFocalPoint::GetFarExtent() const
{
  return kFarPerNear * NearExtent(m_object);
}
int MachineFocalPoint::GetZoomStepCount() const
{
  return kZoomSteps;
}

MachineFixable::MachineFixable(IrrMachineObject* object) : IFixable(object), m_machine(object) {}

IFixable::FixedPoint* MachineFixable::GetFixedPoint()
{
  // The point is looked up on each call rather than stored, which lets FinishLoad create the
  // subject before MakeCameraPoints has run.
  return m_machine ? m_machine->GetFixedPoint() : nullptr;
}

MachineFocusable::MachineFocusable(IrrMachineObject* object) : IFocusable(object), m_machine(object) {}

IFocusable::FocalPoint* MachineFocusable::GetFocalPoint()
{
  return m_machine ? m_machine->GetFocalPoint() : nullptr;
}

// ---- The machine object ----

IrrMachineObject::IrrMachineObject(IrrScene* owningScene, const CString& machineName, bool siteMachine,
                                   const wchar_t* sceneFile)
    : IrrObject(owningScene), m_sceneFile(sceneFile), m_machineName(machineName), m_siteMachine(siteMachine)
{
}

IrrMachineObject::~IrrMachineObject()
{
  // A kind's destructor has unloaded it; this frees what a never-unloaded base would hold.
  UnloadCommon({});
}

irr::scene::ISceneManager* IrrMachineObject::Manager() const
{
  return scene ? scene->SceneManager() : nullptr;
}

bool IrrMachineObject::Load()
{
  // Unload empties the file name, so an object that was unloaded, even by its own failed load, is
  // refused here.
  if (m_sceneFile.IsEmpty() || !Manager())
    return false;
  // The flag affects textures created after it is set, so it must precede the scene file, whose
  // loading creates them.
  Manager()->getVideoDriver()->setTextureCreationFlag(irr::video::ETCF_CREATE_MIP_MAPS, true);
  if (!scene->LoadSceneFile(m_sceneFile))
    return false;
  delete pickable;
  pickable = new IPickable(this);
  return true;
}

void IrrMachineObject::Unload()
{
  UnloadCommon({});
}

float IrrMachineObject::GetCameraHeading() const
{
  return m_root ? m_root->getRotation().Y : 0.0f;
}

int IrrMachineObject::RemoveSceneNodesById(const int* ids, int count)
{
  int removed = 0;
  for (int i = 0; i < count; ++i) {
    // One node is removed per id. An id that is not found is skipped and not counted.
    if (ISceneNode* node = FindNode(ids[i])) {
      node->remove();
      ++removed;
    }
  }
  return removed;
}

ISceneNode* IrrMachineObject::FindNode(int id) const
{
  irr::scene::ISceneManager* manager = Manager();
  return manager ? manager->getSceneNodeFromId(id, manager->getRootSceneNode()) : nullptr;
}

ISceneNode* IrrMachineObject::TakeMarker(int id)
{
  ISceneNode* marker = FindNode(id);
  if (!marker)
    return nullptr;
  // With id -1 the marker no longer answers to its file id, so the next model loaded into this
  // manager finds its own marker.
  marker->setID(-1);
  // This reference keeps the pointer valid even if the marker's parent goes; UnloadCommon drops
  // it.
  marker->grab();
  marker->setVisible(false);
  m_markers.push_back(marker);
  return marker;
}

Vec3 IrrMachineObject::Marker(std::size_t index) const
{
  // An index past the end gives a zero vector instead of failing.
  return index < m_markers.size() ? m_markers[index]->getPosition() : Vec3();
}

void IrrMachineObject::TakeNodes(std::initializer_list<ISceneNode*> nodes)
{
  for (ISceneNode* node : nodes)
    if (node)
      node->setID(-1);
}

void IrrMachineObject::MakeRoot(ISceneNode* top)
{
  // The reference from new is kept by m_root, and the scene root holds a second one. That is why
  // UnloadCommon both removes and drops the pivot.
  m_root = new PivotSceneNode(Manager()->getRootSceneNode(), Manager());
  if (top)
    m_root->addChild(top);
}

ISceneNode* IrrMachineObject::MakeJoint(ISceneNode* parent)
{
  auto* joint = new TransformSceneNode(parent, Manager());
  // Dropping the creation reference leaves the parent as sole holder, so the joint goes when its
  // parent does and callers must not drop it.
  joint->drop();
  return joint;
}

bool IrrMachineObject::FinishLoad(const std::vector<int>& discards, ISceneNode* mountParent)
{
  for (ISceneNode* marker : m_markers)
    marker->setVisible(false);
  RemoveSceneNodesById(discards.data(), static_cast<int>(discards.size()));
  ISceneNode* mark = FindNode(kCameraMountId);
  if (!mark) {
    // This virtual call reaches the kind's own Unload, which also clears the kind's part pointers.
    Unload();
    return false;
  }
  m_cameraMount = MakeJoint(mountParent ? mountParent : mark->getParent());
  // The position is local and copied unchanged, so it is read in the frame of whichever parent the
  // mount was given. It must be copied before the mark is removed, which may destroy it.
  m_cameraMount->setPosition(mark->getPosition());
  mark->remove();
  subject = new ICameraSubject(this, new MachineFixable(this), new MachineFocusable(this));
  MakeCameraPoints();
  return true;
}

void IrrMachineObject::UnloadCommon(std::initializer_list<ISceneNode*> unplaced)
{
  delete pickable;
  pickable = nullptr;
  m_sceneFile.Empty();
  delete m_fixedPoint;
  m_fixedPoint = nullptr;
  delete m_focalPoint;
  m_focalPoint = nullptr;
  delete subject;
  subject = nullptr;
  for (ISceneNode* marker : m_markers)
    marker->drop();
  m_markers.clear();
  // The mount belongs to its parent node, so the pointer is cleared without a drop.
  m_cameraMount = nullptr;
  if (m_root) {
    // Removing the pivot takes the parts hung below it along. The early return keeps RemoveNodes
    // from touching parts that may already be destroyed.
    m_root->remove();
    m_root->drop();
    m_root = nullptr;
    return;
  }
  // A load that failed before the model was hung under its pivot leaves the parts it found in
  // the scene: take them out.
  RemoveNodes(unplaced);
}

void IrrMachineObject::RemoveNodes(const std::vector<ISceneNode*>& nodes)
{
  // If one node is the child of another, removing the parent could destroy the child before its
  // turn. Holding every node until all are removed keeps the pointers valid.
  for (ISceneNode* node : nodes)
    if (node)
      node->grab();
  for (ISceneNode* node : nodes)
    if (node)
      node->remove();
  for (ISceneNode* node : nodes)
    if (node)
      node->drop();
}

// ---- Reading the machine ----

CMachine* ShownMachine(CMachine* machine)
{
  // Wrappers may be nested, so the loop unwraps until it meets a plain machine. A wrapper with
  // nothing inside is itself returned, and null stays null.
  while (auto* wrapper = dynamic_cast<CVirtualMachine*>(machine)) {
    if (!wrapper->Machine())
      break;
    machine = wrapper->Machine();
  }
  return machine;
}

void IrrMachineObject::PositionFromSensor(CMachine* machine)
{
  machine = ShownMachine(machine);
  CPositionSensor* sensor = machine ? machine->PrimarySensor() : nullptr;
  if (!sensor)
    return;
  CGeoPoint point;
  // On failure the last known position stays, so the model keeps its place.
  if (!sensor->GetPosition(point))
    return;
  m_east = point.Easting();
  m_elevation = point.Elevation() - sensor->AdditionalElevationOffset();
  m_north = point.Northing();
}

void IrrMachineObject::PositionFromImplement(CMachine* machine)
{
  machine = ShownMachine(machine);
  CImplement* implement = machine ? machine->Implement() : nullptr;
  if (!implement)
    return;
  CPositionSensor* sensor = machine->PrimarySensor();
  const CGeo7PTrans& trans = implement->Trans();
  m_east = trans.ShiftX();
  m_north = trans.ShiftY();
  m_elevation = trans.ShiftZ() - (sensor ? sensor->AdditionalElevationOffset() : 0.0);
  // The grid has its vertical axis as Z, the scene as Y, so the Y and Z rotations change places
  // here. The heading therefore ends up in m_rotation.Y, which Travel reads.
  m_rotation = Vec3(static_cast<float>(trans.RotX()), static_cast<float>(trans.RotZ()),
                    static_cast<float>(trans.RotY()));
}

void IrrMachineObject::RotationFromBody(CMachine* machine)
{
  machine = ShownMachine(machine);
  if (!machine)
    return;
  const CGeo7PTrans& body = machine->Body();
  m_rotation =
      Vec3(static_cast<float>(body.RotX()), static_cast<float>(body.RotZ()), static_cast<float>(body.RotY()));
}

IrrMachineObject::ImplementSizes IrrMachineObject::SizesOf(CMachine* machine)
{
  ImplementSizes sizes;
  machine = ShownMachine(machine);
  CImplement* implement = machine ? machine->Implement() : nullptr;
  if (!implement)
    return sizes;
  sizes.present = true;
  sizes.width = implement->Width();
  // The order right, above, ahead matches the scene's X, Y, Z.
  sizes.sensorOffset = Vec3(static_cast<float>(implement->SensorOffsetRight()),
                            static_cast<float>(implement->SensorOffsetAbove()),
                            static_cast<float>(implement->SensorOffsetAhead()));
  sizes.rightSidePrimary = implement->RightSidePrimary();
  return sizes;
}

// ---- Animation ----

Vec3 IrrMachineObject::PlaceRoot()
{
  const GridPoint origin = scene ? scene->SceneToGrid(Vec3()) : GridPoint{};
  // The origin is subtracted in double precision before narrowing. Near 500000 a float moves in
  // steps of 1/32, but 500012.34 less an origin of 500000 leaves 12.34, which a float holds
  // finely.
  const Vec3 p(static_cast<float>(m_east - origin.East), static_cast<float>(m_elevation - origin.Elevation),
               static_cast<float>(m_north - origin.North));
  if (m_root) {
    m_root->setPosition(p);
    // The stored rotation is in radians, while the engine's nodes take degrees.
    m_root->setRotation(m_rotation * kDegreesPerRadian);
  }
  return p;
}

std::optional<float> IrrMachineObject::Travel(const Vec3& position) const
{
  return SignedTravel(position, m_previousPosition, m_rotation.Y);
}

void IrrMachineObject::FinishAnimate(const Vec3& position)
{
  // Must follow Travel, which would otherwise compare the position with itself and find no
  // movement.
  m_previousPosition = position;
  UpdateTransformations();
}

void IrrMachineObject::UpdateTransformations()
{
  if (m_root)
    UpdateBelow(m_root);
}

void IrrMachineObject::TranslateTexture(ISceneNode* node, irr::u32 material, float u)
{
  if (node && material < node->getMaterialCount())
    node->getMaterial(material).getTextureMatrix(0).setTextureTranslate(u, 0.0f);
}

void IrrMachineObject::FreeTextureMatrix(ISceneNode* node, irr::u32 material)
{
  if (!node || material >= node->getMaterialCount())
    return;
  // A layer assigned from one without a matrix gives its matrix up.
  irr::video::SMaterialLayer& layer = node->getMaterial(material).TextureLayer[0];
  // The texture and its wrap and filter settings are carried over, so only the matrix is lost.
  irr::video::SMaterialLayer plain;
  plain.Texture = layer.Texture;
  plain.TextureWrapU = layer.TextureWrapU;
  plain.TextureWrapV = layer.TextureWrapV;
  plain.BilinearFilter = layer.BilinearFilter;
  plain.TrilinearFilter = layer.TrilinearFilter;
  plain.AnisotropicFilter = layer.AnisotropicFilter;
  plain.LODBias = layer.LODBias;
  layer = plain;
}

void IrrMachineObject::ScrollTrack(std::optional<float> travel, float forwards, ISceneNode* node,
                                   irr::u32 material)
{
  if (!travel)
    return;
  // With a travel of 2, a scroll factor of 0.25 and forwards -1, the accumulator is advanced by
  // -0.5.
  m_scroll = qelv_3d_render::ScrollTexture(m_scroll, forwards * *travel * m_scrollFactor);
  TranslateTexture(node, material, m_scroll);
}

void IrrMachineObject::ApplyBodyFit(ISceneNode* part, const BodyFit& fit, const Vec3& loadedScale)
{
  if (!part)
    return;
  // The fit multiplies the scale from loading, not the current one, so repeated fits do not build
  // up: a loaded scale of 2 and a fit of 1.5 give 3 every time.
  if (fit.scale)
    part->setScale(loadedScale * *fit.scale);
  if (fit.position)
    part->setPosition(*fit.position);
  if (fit.scrollFactor)
    m_scrollFactor = *fit.scrollFactor;
}

std::optional<float> IrrMachineObject::MeshBufferExtent(ISceneNode* node, irr::u32 buffer, int axis)
{
  // The type test makes the cast below valid; other node types, animated meshes included, give
  // nothing.
  if (!node || node->getType() != irr::scene::ESNT_MESH)
    return std::nullopt;
  irr::scene::IMesh* mesh = static_cast<irr::scene::IMeshSceneNode*>(node)->getMesh();
  if (!mesh || buffer >= mesh->getMeshBufferCount())
    return std::nullopt;
  // The box is in the mesh's own units, so the node's scale does not alter the result and a refit
  // starts from the same extent.
  const irr::core::aabbox3df& box = mesh->getMeshBuffer(buffer)->getBoundingBox();
  const Vec3 extent = box.MaxEdge - box.MinEdge;
  return axis == 0 ? extent.X : axis == 1 ? extent.Y : extent.Z;
}

float IrrMachineObject::HeightOf(ISceneNode* node)
{
  if (!node)
    return 0.0f;
  // This box uses the node's absolute transformation, so it reflects the scale and pose as of the
  // last UpdateTransformations.
  const irr::core::aabbox3df box = node->getTransformedBoundingBox();
  return box.MaxEdge.Y - box.MinEdge.Y;
}

bool MachineIs(CMachine* machine, const wchar_t* identifier)
{
  return machine && machine->Identifier().CompareNoCase(identifier) == 0;
}

} // namespace qelv_3d_render
