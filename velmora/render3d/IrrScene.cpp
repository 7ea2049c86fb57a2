/*
 * Owns the objects of the 3D view and runs them from Init to Shutdown. Each Update passes the
 * elapsed seconds to the sky, the machines and the camera, and Render draws the resulting scene
 * graph. Selection and camera subject are plain pointers to owned objects, so both must let go of
 * an object before it is deleted. Pick, SetLocalMachine and SetCamera change that shared state and
 * lead to UpdateCameraChoices, which derives the offered camera kinds from it. Init has to come
 * before the other calls that use the device, the scene manager or the terrain.
 */
#include "velmora/render3d/IrrScene.h"

#include "velmora/render3d/IrrCameraObject.h"
#include "velmora/render3d/IrrMachineObject.h"
#include "velmora/render3d/IrrSkyObject.h"
#include "velmora/render3d/IrrTerrainObject.h"
#include "velmora/render3d/TerrainSceneNode.h"

#include "platform/base/Path.h"
#include "rigvane/machine/Machine.h"
#include "zentha/Paths.h"

#include <irrlicht/ICameraSceneNode.h>
#include <irrlicht/IFileSystem.h>
#include <irrlicht/ISceneCollisionManager.h>
#include <irrlicht/ISceneManager.h>
#include <irrlicht/ITexture.h>
#include <irrlicht/ITimer.h>
#include <irrlicht/IVideoDriver.h>
#include <irrlicht/IrrlichtDevice.h>
#include <irrlicht/SColor.h>

namespace qelv_3d_render {

namespace {

// The contour colour the scene gives a new terrain: yellow, as ARGB and as a Windows colour.
constexpr irr::u32 kContourArgb = 0xFFFFFF00;
// A Windows colour holds red in its lowest byte and ARGB holds blue there, so yellow's two full
// bytes move from 0xFFFF00 to 0x00FFFF.
constexpr irr::u32 kContourWindowsColour = 0x0000FFFF;
// The wireframe colour: opaque green.
constexpr irr::u32 kWireArgb = 0xFF00FF00;

// Accepts codes 4 to 13, which leaves out the cameras (0 to 2), the terrain (14) and the sky (15).
bool IsMachineType(int type)
{
  return type >= kBullDozerType && type <= 13;
}

} // namespace

IrrScene::~IrrScene() = default;

bool IrrScene::Init(irr::IrrlichtDevice* device)
{
  m_device = device;
  // Both references are given back by Shutdown, which also copes with an Init that stopped halfway
  // because it tests or deletes pointers that may still be null.
  m_device->grab();
  m_sceneManager = m_device->getSceneManager();
  m_sceneManager->grab();

  CString path = _halvexExePath();
  if (!path.IsEmpty() && path.Right(1) != L"/" && path.Right(1) != L"\\")
    path += L"/";
  path += kArchiveName;
  // The engine opens the archive by its file-system name: UTF-8, as the program folder is named.
  if (!m_device->getFileSystem()->addFileArchive(
          irr::io::path(platform::PathToUtf8(path.GetString()).c_str()), true, true))
    return false;

  m_sky = new IrrSkyObject(this);
  // The archive has to be added before this, as the sky's textures are loaded from it.
  if (!m_sky->Create())
    return false;
  m_terrain = new IrrTerrainObject(this);
  return true;
}

void IrrScene::Shutdown()
{
  // The camera goes first, so from here on ForgetObject has only the selection to clear. The scene
  // manager and the device are dropped last, because deleting the sky still removes its node from
  // the scene graph.
  delete m_camera;
  m_camera = nullptr;
  if (m_localMachine)
    ForgetObject(m_localMachine);
  delete m_localMachine;
  m_localMachine = nullptr;
  ReleaseSiteMachines();
  delete m_terrain;
  m_terrain = nullptr;
  delete m_sky;
  m_sky = nullptr;
  m_selected = nullptr;
  if (m_sceneManager)
    m_sceneManager->drop();
  m_sceneManager = nullptr;
  if (m_device)
    m_device->drop();
  m_device = nullptr;
}

void IrrScene::ReleaseSiteMachines()
{
  for (auto it = m_siteMachines.getIterator(); !it.atEnd(); it++) {
    SiteMachineEntry& entry = it->getValue();
    if (entry.object) {
      ForgetObject(entry.object);
      delete entry.object;
      entry.object = nullptr;
    }
    // The client ids outlive the map in this list, and the search keeps an id from being entered
    // twice.
    if (m_removedClients.linear_search(it->getKey()) < 0)
      m_removedClients.push_back(it->getKey());
  }
  m_siteMachines.clear();
}

void IrrScene::ForgetObject(IrrObject* object)
{
  if (m_selected == object)
    m_selected = nullptr;
  if (m_camera && m_camera->GetSubject() == object)
    m_camera->ClearSubject();
}

void IrrScene::Update()
{
  // The timer counts milliseconds: from 0xFFFFFFF0 to 0x00000010 across a wrap, the unsigned
  // difference is 32, which gives 0.032 seconds.
  const irr::u32 now = m_device->getTimer()->getRealTime();
  // An unsigned difference stays the true interval across a wrap of the timer.
  const float seconds = static_cast<float>(static_cast<irr::u32>(now - m_lastTime)) / 1000.0f;
  m_lastTime = now;
  if (m_sky)
    m_sky->Animate(seconds);
  if (m_localMachine)
    m_localMachine->Animate(seconds);
  for (auto it = m_siteMachines.getIterator(); !it.atEnd(); it++) {
    if (IrrMachineObject* object = it->getValue().object)
      object->Animate(seconds);
  }
  if (m_camera)
    m_camera->Animate(seconds);
}

void IrrScene::Render()
{
  m_sceneManager->drawAll();
}

bool IrrScene::SetTerrainSurface(CGeoSurface* surface)
{
  // A rebuild replaces the terrain's focal point: nothing may keep following the old one.
  ForgetObject(m_terrain);
  // When the build fails, the selection and the camera have already let go of the terrain, and the
  // colours and theme below stay untouched.
  if (!m_terrain->Build(surface))
    return false;
  TerrainSceneNode* node = m_terrain->node;
  if (m_terrain->theme != kSandTheme) {
    m_terrain->theme = kSandTheme;
    m_terrain->ApplyTexture(node->SurfaceVisible);
  }
  m_terrain->ApplyTexture(true);
  if (m_terrain->lineColour != kContourArgb) {
    node->SetLineColor(kContourWindowsColour);
    m_terrain->lineColour = kContourArgb;
  }
  node->ContoursVisible = true;
  if (m_terrain->wireColour != kWireArgb) {
    irr::video::ITexture* wire = node->getMaterial(TerrainSceneNode::kWireframe).getTexture(0);
    // The colour is converted to the texture's own format and written to its first texel. It is
    // recorded only after a successful lock, so a failed one is tried again on the next call.
    if (void* texel = wire ? wire->lock() : nullptr) {
      irr::video::SColor(kWireArgb).getData(texel, wire->getColorFormat());
      wire->unlock();
      m_terrain->wireColour = kWireArgb;
    }
  }
  return true;
}

bool IrrScene::SetLocalMachine(CMachine* machine)
{
  // The identifiers are compared without regard to case. On a match only the size is fitted again,
  // so the selection and the camera stay as they are.
  if (m_localMachine && machine &&
      m_localMachine->GetMachineIdentifier().CompareNoCase(machine->Identifier()) == 0) {
    m_localMachine->FitToMachine(machine);
    return true;
  }
  if (m_localMachine) {
    if (m_camera && m_camera->GetSubject() == m_localMachine)
      m_camera->ClearSubject();
    if (m_selected == m_localMachine)
      m_selected = nullptr;
    delete m_localMachine;
    m_localMachine = nullptr;
  }
  // The old model is already gone at this point, so a null machine, or one for which no model can
  // be made, leaves the scene without a local machine.
  if (!machine)
    return false;
  m_localMachine = CreateMachineObject(machine->Name(), machine, false);
  if (!m_localMachine)
    return false;
  m_localMachine->FitToMachine(machine);
  m_selected = m_localMachine;
  SetCamera(kFocusCameraType, m_localMachine);
  return true;
}

namespace {

// A machine model's box pick, unless the fixed camera sits on it (it is seen through); takes the
// model when it lies no farther than the best so far.
void PickMachine(IrrMachineObject* object, IrrCameraObject* camera, const irr::core::line3df& ray,
                 float& best, IrrObject*& selected)
{
  if (!object || !object->pickable)
    return;
  // Reset before the early returns below, so a model that is skipped or missed does not keep the
  // result of an earlier pick.
  object->pickable->picked = false;
  if (camera->GetObjectType() == kFixedCameraType && camera->GetSubject() == object)
    return;
  irr::core::vector3df hit;
  if (!object->pickable->PickByBounds(ray, hit))
    return;
  const float distance = hit.getDistanceFromSQ(ray.start);
  // On a tie the later candidate wins. With the terrain hit at a squared distance of 400, a
  // machine at 225 is selected and lowers the best to 225; another machine at exactly 225 then
  // replaces it.
  if (distance <= best) {
    selected = object;
    best = distance;
  }
}

} // namespace

void IrrScene::Pick(const irr::core::position2di& clientPoint)
{
  if (m_camera) {
    const irr::core::line3df ray = m_sceneManager->getSceneCollisionManager()->getRayFromScreenCoordinates(
        clientPoint, m_camera->Node());
    float best = kNoPickDistance;
    irr::core::vector3df hit;
    // The terrain is never selected here; its hit only sets the distance beyond which machines
    // count as hidden.
    if (m_terrain && m_terrain->pickable && m_terrain->pickable->Pick(ray, hit))
      best = hit.getDistanceFromSQ(ray.start);
    m_selected = nullptr;
    PickMachine(m_localMachine, m_camera, ray, best, m_selected);
    for (auto it = m_siteMachines.getIterator(); !it.atEnd(); it++)
      PickMachine(it->getValue().object, m_camera, ray, best, m_selected);
    // When no machine is hit, the machine the camera follows becomes the selection; a followed
    // terrain does not.
    IrrObject* followed = m_camera->GetSubject();
    if (!m_selected && followed && IsMachineType(followed->GetObjectType()))
      m_selected = followed;
  }
  UpdateCameraChoices();
}

bool IrrScene::SetCamera(int cameraType, IrrObject* cameraSubject)
{
  irr::core::vector3df position;
  float pitch = 0.0f;
  float yaw = 0.0f;
  if (m_camera && m_camera->GetObjectType() != cameraType) {
    // Tested before the deletion, so an unknown type code leaves the present camera in place.
    if (cameraType < kFixedCameraType || cameraType > kFreeCameraType)
      return false;
    position = m_camera->Node()->getPosition();
    pitch = m_camera->Pitch();
    yaw = m_camera->Yaw();
    delete m_camera;
    m_camera = nullptr;
  }
  if (!m_camera) {
    switch (cameraType) {
    case kFixedCameraType:
      m_camera = new IrrFixedCameraObject(this);
      break;
    case kFocusCameraType:
      m_camera = new IrrFocusCameraObject(this);
      break;
    case kFreeCameraType:
      m_camera = new IrrFreeCameraObject(this);
      break;
    default:
      return false;
    }
    // Without a previous camera these are the zero position and angles set at the top.
    m_camera->Node()->setPosition(position);
    m_camera->SetPitchYaw(pitch, yaw);
  }
  // A null subject is not passed on: a camera that is kept keeps the subject it has.
  if (cameraSubject)
    m_camera->SetSubject(cameraSubject);
  UpdateCameraChoices();
  return true;
}

void IrrScene::UpdateCameraChoices()
{
  m_cameraChoices.reset();
  if (!m_camera)
    return;
  const int type = m_camera->GetObjectType();
  if (type != kFreeCameraType)
    m_cameraChoices.set(kFreeCameraType);
  if (m_selected) {
    // With a focus camera on the selected machine the choices are free and fixed; with the same
    // camera on something else they are free, fixed and focus.
    if (m_camera->GetSubject() == m_selected) {
      if (type == kFocusCameraType || type == kFreeCameraType)
        m_cameraChoices.set(kFixedCameraType);
      else
        m_cameraChoices.set(kFocusCameraType);
    } else {
      m_cameraChoices.set(kFixedCameraType);
      m_cameraChoices.set(kFocusCameraType);
    }
  }
}

GridPoint IrrScene::SceneToGrid(const irr::core::vector3df& scenePoint) const
{
  double north = 0, east = 0, elevation = 0;
  if (m_terrain && m_terrain->node) {
    north = m_terrain->node->Origin.North;
    east = m_terrain->node->Origin.East;
    elevation = m_terrain->node->Origin.Elevation;
  } else if (m_terrain) {
    north = m_terrain->origin[0];
    east = m_terrain->origin[1];
    elevation = m_terrain->origin[2];
  }
  // The scene's Z runs north, X east and Y up. With an origin of north 5000, east 2000 and
  // elevation 100, the scene point (3, 1, 7) becomes north 5007, east 2003, elevation 101.
  return {scenePoint.Z + north, scenePoint.X + east, scenePoint.Y + elevation};
}

bool IrrScene::LoadSceneFile(const CString& fileName)
{
  return m_sceneManager->loadScene(irr::io::path(CW2A(fileName).c_str()), nullptr);
}

irr::video::ITexture* IrrScene::GetTexture(const CString& textureName, bool mipMaps)
{
  irr::video::IVideoDriver* driver = m_sceneManager->getVideoDriver();
  // The flag belongs to the driver and is not restored, so it also holds for textures created
  // later by other means.
  driver->setTextureCreationFlag(irr::video::ETCF_CREATE_MIP_MAPS, mipMaps);
  irr::video::ITexture* texture = driver->getTexture(irr::io::path(CW2A(textureName).c_str()));
  // The driver keeps its own reference to the texture; this one is the caller's, to be dropped
  // when done, as the sky does in Release.
  if (texture)
    texture->grab();
  return texture;
}

} // namespace qelv_3d_render
