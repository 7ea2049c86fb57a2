// The 3D model of one machine in the simulation scene: the common base of the nine machine kinds
// (render3d/Irr*MachineObject.h), and the camera subject through which the scene's cameras sit on
// or look at a machine.
//
// A kind loads its scene file from the content archive into the scene's engine scene manager,
// finds the model's parts by node id, hangs them under a root pivot node with joint nodes
// between them, and fits them to the dimensions of the machine shown (FitToMachine). On every
// frame it places the model at the machine's last known position and attitude and poses its
// joints (UpdateFromMachine stores the machine's values, Animate applies them).
//
// Scene files keep ids by which the model is found: part nodes, invisible marker nodes whose
// positions give joint points and dimensions, the camera mount (id 101, replaced by a transform
// node at its place) and nodes discarded after loading. Every node a load takes gets id -1, so
// the next load into the same scene manager finds its own file's nodes.
//
// The nodes belong to the engine's scene graph; the object holds one reference on its root pivot
// and one on each marker it keeps. User-interface thread only.
#pragma once

#include "platform/base/String.h"
#include "velmora/render3d/IrrObject.h"
#include "velmora/render3d/MachineKinematics.h"
#include "velmora/render3d/PivotSceneNode.h"

#include <irrlicht/irrTypes.h>

#include <optional>
#include <vector>

class CMachine;

namespace irr::scene {
class ISceneManager;
} // namespace irr::scene

namespace qelv_3d_render {

class IrrMachineObject;

// Where a fixed camera sits on a machine: its camera mount, facing the machine's heading.
class MachineFixedPoint : public IFixable::FixedPoint {
public:
  explicit MachineFixedPoint(const IrrMachineObject* object) : m_object(object) {}
  irr::core::vector3df GetPosition() const override;
  float GetHeading() const override;
  float GetNearExtent() const override;
  float GetFarExtent() const override;
  int GetZoomStepCount() const override;

private:
  const IrrMachineObject* m_object; // not owned
};

// What a focus camera looks at on a machine; the same answers as its fixed point.
class MachineFocalPoint : public IFocusable::FocalPoint {
public:
  explicit MachineFocalPoint(const IrrMachineObject* object) : m_object(object) {}
  irr::core::vector3df GetPosition() const override;
  float GetHeading() const override;
  float GetNearExtent() const override;
  float GetFarExtent() const override;
  int GetZoomStepCount() const override;

private:
  const IrrMachineObject* m_object; // not owned
};

class MachineFixable : public IFixable {
public:
  explicit MachineFixable(IrrMachineObject* object);
  FixedPoint* GetFixedPoint() override;

private:
  IrrMachineObject* m_machine; // not owned
};

class MachineFocusable : public IFocusable {
public:
  explicit MachineFocusable(IrrMachineObject* object);
  FocalPoint* GetFocalPoint() override;

private:
  IrrMachineObject* m_machine; // not owned
};

// The camera mount's id in every scene file.
inline constexpr int kCameraMountId = 101;

class IrrMachineObject : public IrrObject {
public:
  // Each kind's destructor unloads it first; this one frees what the base holds.
  ~IrrMachineObject() override;

  // The root pivot that carries the whole model; null before Load and after Unload.
  PivotSceneNode* GetRootNode() const override { return m_root; }
  // The identifier of the machine class the kind shows.
  virtual CString GetMachineIdentifier() const = 0;
  // Loads the scene file and builds the model; false on any failure, the object then unloaded.
  // The base performs the steps every kind shares first: the scene file loaded into the
  // scene's scene manager and the pickable made.
  virtual bool Load();
  // Undoes Load; only destruction makes sense afterwards (the scene file name is emptied).
  virtual void Unload();
  // Scales and places the parts to the machine's dimensions.
  virtual void FitToMachine(CMachine* machine) = 0;
  // Stores the machine's position, attitude and joint values for the next Animate.
  virtual void UpdateFromMachine(CMachine* machine) = 0;
  // The Y extent of the transformed bounding box of the kind's measured part.
  virtual float GetHeight() const = 0;
  // Owned; null before Load and after Unload.
  virtual MachineFixedPoint* GetFixedPoint() const { return m_fixedPoint; }
  virtual MachineFocalPoint* GetFocalPoint() const { return m_focalPoint; }
  // The heading (degrees) the camera points report: the root pivot's Y rotation unless the
  // kind says otherwise.
  virtual float GetCameraHeading() const;

  // Removes from the scene each node found from the scene root by one of the ids; returns how
  // many were removed.
  int RemoveSceneNodesById(const int* ids, int count);

  const CString& SceneFileName() const { return m_sceneFile; }
  const CString& MachineName() const { return m_machineName; }
  bool IsSiteMachine() const { return m_siteMachine; }
  void SetSiteMachine(bool site) { m_siteMachine = site; }
  // The transform node that replaced node 101: where a fixed camera sits.
  irr::scene::ISceneNode* CameraMount() const { return m_cameraMount; }
  // The markers kept by the load, in id order.
  const std::vector<irr::scene::ISceneNode*>& Markers() const { return m_markers; }

  // The values of the last UpdateFromMachine: the grid position, and the root pivot's rotation
  // (X, Y, Z) in radians.
  double East() const { return m_east; }
  double Elevation() const { return m_elevation; }
  double North() const { return m_north; }
  const Vec3& Rotation() const { return m_rotation; }
  // The track texture's scroll factor and accumulator (kinds with scrolling tracks).
  float ScrollFactor() const { return m_scrollFactor; }
  float Scroll() const { return m_scroll; }

protected:
  IrrMachineObject(IrrScene* owningScene, const CString& machineName, bool siteMachine,
                   const wchar_t* sceneFile);

  irr::scene::ISceneManager* Manager() const;
  // The node with that id, searched from the scene root; null when there is none.
  irr::scene::ISceneNode* FindNode(int id) const;
  // Finds a marker: it gets id -1, is grabbed, hidden and kept in the marker list.
  irr::scene::ISceneNode* TakeMarker(int id);
  // A marker's position (its parent's frame), by its place in the marker list.
  Vec3 Marker(std::size_t index) const;
  // Gives id -1 to every node of the list.
  static void TakeNodes(std::initializer_list<irr::scene::ISceneNode*> nodes);
  // Makes the root pivot under the scene root (one reference kept) and hangs `top` under it.
  void MakeRoot(irr::scene::ISceneNode* top);
  // A transform node under `parent`; the parent holds its only reference.
  irr::scene::ISceneNode* MakeJoint(irr::scene::ISceneNode* parent);
  // The last steps of every kind's Load: the markers hidden, the discards removed, node 101
  // replaced by the camera mount (under `mountParent`, or under node 101's parent when null) and
  // the camera subject made. False when there is no node 101.
  bool FinishLoad(const std::vector<int>& discards, irr::scene::ISceneNode* mountParent);
  // The kind's own camera points (the kind's fixed point and focal point classes).
  virtual void MakeCameraPoints() = 0;
  // The steps of Unload every kind shares, after it has freed its texture matrices; `unplaced`
  // are the parts the load found, removed from the scene when no root pivot was made.
  void UnloadCommon(std::initializer_list<irr::scene::ISceneNode*> unplaced);

  // UpdateFromMachine: the position from the machine's primary sensor (kept when it has none).
  void PositionFromSensor(CMachine* machine);
  // UpdateFromMachine: position and rotation from the implement's own transformation.
  void PositionFromImplement(CMachine* machine);
  // UpdateFromMachine: the rotation from the machine's body transformation.
  void RotationFromBody(CMachine* machine);

  // What the fits of the implement-sized kinds read of the machine's implement.
  struct ImplementSizes {
    bool present = false;
    double width = 0;
    Vec3 sensorOffset; // (right, above, ahead)
    bool rightSidePrimary = false;
  };
  static ImplementSizes SizesOf(CMachine* machine);

  // Animate: places and turns the root pivot from the last update; returns the scene position.
  Vec3 PlaceRoot();
  // Animate: the signed distance travelled since the previous Animate, or nothing when the
  // machine has not moved.
  std::optional<float> Travel(const Vec3& position) const;
  // Animate: keeps the position for the next frame and updates the absolute transformations
  // below the root pivot.
  void FinishAnimate(const Vec3& position);
  // The absolute transformations of the root pivot and every node below it.
  void UpdateTransformations();

  // Translates texture layer 0 of the node's material by (u, 0) (the matrix made on first use).
  static void TranslateTexture(irr::scene::ISceneNode* node, irr::u32 material, float u);
  // The track texture scrolling of the tracked kinds: on travel, the accumulator moves by the
  // distance times the scroll factor (`forwards` +1 or -1: the way it moves driving forwards)
  // and the node's material shows it.
  void ScrollTrack(std::optional<float> travel, float forwards, irr::scene::ISceneNode* node,
                   irr::u32 material);
  // Sets what a body fit gives on the part (its scale times `loadedScale`, its position) and
  // keeps its scroll factor; what the fit could not give stays as it was.
  void ApplyBodyFit(irr::scene::ISceneNode* part, const BodyFit& fit,
                    const Vec3& loadedScale = Vec3(1, 1, 1));
  // Removes the nodes from the scene, each held while they go (one may lie below another).
  static void RemoveNodes(const std::vector<irr::scene::ISceneNode*>& nodes);
  // Frees the texture matrix of layer 0 of the node's material, if it has one.
  static void FreeTextureMatrix(irr::scene::ISceneNode* node, irr::u32 material);
  // The extent along an axis (0 X, 1 Y, 2 Z) of the box of a mesh buffer of a mesh node; nothing
  // when the node is not a mesh node or its mesh has no such buffer.
  static std::optional<float> MeshBufferExtent(irr::scene::ISceneNode* node, irr::u32 buffer, int axis);
  // The Y extent of the node's transformed bounding box (0 without a node).
  static float HeightOf(irr::scene::ISceneNode* node);

  CString m_sceneFile;
  CString m_machineName;
  bool m_siteMachine = false;

  PivotSceneNode* m_root = nullptr;                // one reference held
  irr::scene::ISceneNode* m_cameraMount = nullptr; // held by its parent
  MachineFixedPoint* m_fixedPoint = nullptr;       // owned
  MachineFocalPoint* m_focalPoint = nullptr;       // owned
  std::vector<irr::scene::ISceneNode*> m_markers;  // one reference each

  double m_east = 0, m_elevation = 0, m_north = 0;
  Vec3 m_rotation;          // radians, the root pivot's (X, Y, Z)
  Vec3 m_previousPosition;  // scene position of the previous Animate
  float m_scrollFactor = 0; // track texture turns per metre (tracked kinds)
  float m_scroll = 0;       // track texture accumulator
};

// The machine a site client's virtual machine wraps (through every wrapper), else the machine
// itself: the machine whose class and values a model shows.
CMachine* ShownMachine(CMachine* machine);

// True when the machine's identifier equals `identifier` ignoring case (false for no machine).
bool MachineIs(CMachine* machine, const wchar_t* identifier);

} // namespace qelv_3d_render
