// The content of the 3D simulation view: the sky, the terrain, the model of the view's local
// machine, one model per site machine and the one camera. It keeps the current selection,
// animates everything by elapsed time and picks objects under the mouse. Everything in it is an
// IrrObject (render3d/IrrObject.h); the scene owns them all.
//
// The 3D content (sky and ground textures, the machines' scene files and meshes) comes from the
// archive "3dRender.dat" beside the program, added to the engine's file system by Init.
//
// Runs on the user-interface thread that owns the engine device; nothing is locked.
#pragma once

#include "platform/base/String.h"

#include <irrlicht/irrArray.h>
#include <irrlicht/irrMap.h>
#include <irrlicht/irrTypes.h>
#include <irrlicht/position2d.h>
#include <irrlicht/vector3d.h>

#include <bitset>
#include <cstdint>

class CGeoSurface;
class CMachine;

namespace irr {
class IrrlichtDevice;
namespace scene {
class ISceneManager;
}
namespace video {
class ITexture;
}
} // namespace irr

namespace qelv_3d_render {

class IrrObject;
class IrrSkyObject;
class IrrTerrainObject;
class IrrMachineObject;
class IrrCameraObject;

// A grid point: north, east, elevation (metres).
struct GridPoint {
  double North = 0, East = 0, Elevation = 0;
};

// One site machine shown in the scene.
struct SiteMachineEntry {
  IrrMachineObject* object = nullptr; // owned by the scene, may be null
  std::int64_t lastSeen = 0;          // whole seconds of the system time of the last full list
};

class IrrScene {
public:
  // The archive of 3D content, in the program's folder.
  static constexpr const char* kArchiveName = "3dRender.dat";

  IrrScene() = default;
  // Frees the two containers only; Shutdown releases the objects and the engine.
  virtual ~IrrScene();
  IrrScene(const IrrScene&) = delete;
  IrrScene& operator=(const IrrScene&) = delete;

  // Keeps the device and its scene manager (one reference each), adds the archive from the
  // program's folder to the engine's file system, makes the sky and the (unbuilt) terrain.
  // False when the archive or a sky texture is missing.
  virtual bool Init(irr::IrrlichtDevice* device);
  // Deletes the camera, the local machine, the site machines, the terrain and the sky, then
  // drops the scene manager and the device.
  virtual void Shutdown();
  // Animates the sky, the local machine, the site machines (ascending client id) and last the
  // camera by the engine's real time elapsed since the previous Update.
  virtual void Update();
  // Draws the scene graph.
  virtual void Render();

  // Builds the terrain from the surface and shows it with the sand theme, yellow contours and a
  // green wireframe colour.
  bool SetTerrainSurface(CGeoSurface* surface);
  // Keeps the local machine's model when it shows the same kind, else replaces it (null removes
  // it and returns false); the new model is selected and the focus camera put on it.
  bool SetLocalMachine(CMachine* machine);

  // Selects what lies under the view's client point (nearest machine part box, else the
  // terrain's hit is recorded) and updates the camera choices.
  void Pick(const irr::core::position2di& clientPoint);

  // Makes the camera of the given kind (0 fixed, 1 focus, 2 free) unless it is already that
  // kind, carrying over the replaced camera's node position, pitch and yaw; hands it the
  // subject (may be null). False for another type code.
  bool SetCamera(int cameraType, IrrObject* cameraSubject);
  // Which camera kinds the view offers for the selection (bits by type code 0 to 2).
  void UpdateCameraChoices();

  GridPoint SceneToGrid(const irr::core::vector3df& scenePoint) const;

  // Loads an engine scene file (from the archive) into the scene manager.
  bool LoadSceneFile(const CString& fileName);
  // The machine factory: the first kind whose machine test accepts the machine, loaded; null
  // when no kind fits or its scene file does not load.
  IrrMachineObject* CreateMachineObject(const CString& name, CMachine* machine, bool siteMachine);
  // An engine texture with one reference for the caller, or null; `mipMaps` sets the driver's
  // mip-map creation flag first.
  irr::video::ITexture* GetTexture(const CString& textureName, bool mipMaps);

  // --- What the view, the cameras and the machine objects read ---
  IrrSkyObject* Sky() const { return m_sky; }
  IrrTerrainObject* Terrain() const { return m_terrain; }
  IrrMachineObject* LocalMachine() const { return m_localMachine; }
  IrrCameraObject* Camera() const { return m_camera; }
  IrrObject* Selected() const { return m_selected; }
  void SetSelected(IrrObject* object) { m_selected = object; }
  irr::IrrlichtDevice* Device() const { return m_device; }
  irr::scene::ISceneManager* SceneManager() const { return m_sceneManager; }
  const std::bitset<3>& CameraChoices() const { return m_cameraChoices; }
  irr::core::map<irr::u32, SiteMachineEntry>& SiteMachines() { return m_siteMachines; }
  irr::core::array<irr::u32>& RemovedClients() { return m_removedClients; }
  irr::u32 LastTime() const { return m_lastTime; }

protected:
  // Deletes every site machine's model and empties the map (Shutdown's share of the site
  // machines' bookkeeping); the selection and the camera let go of them first.
  void ReleaseSiteMachines();
  // The selection and the camera let go of `object`, which is about to be deleted.
  void ForgetObject(IrrObject* object);

  IrrSkyObject* m_sky = nullptr;
  IrrTerrainObject* m_terrain = nullptr;
  IrrMachineObject* m_localMachine = nullptr;
  IrrCameraObject* m_camera = nullptr;
  irr::core::map<irr::u32, SiteMachineEntry> m_siteMachines;
  irr::core::array<irr::u32> m_removedClients;
  IrrObject* m_selected = nullptr;
  irr::IrrlichtDevice* m_device = nullptr;
  irr::scene::ISceneManager* m_sceneManager = nullptr;
  irr::u32 m_lastTime = 0;
  std::bitset<3> m_cameraChoices;
};

} // namespace qelv_3d_render
