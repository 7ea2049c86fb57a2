// The base of everything in the 3D simulation scene, and the small facet objects through which
// the scene and its cameras use an object: what a camera can sit on (IFixable), what it can look
// at (IFocusable), both gathered in the object's camera subject (ICameraSubject), and what the
// mouse can pick (IPickable).
//
// Ownership: a scene object owns its facets (each derived class deletes its own); the scene owns
// the objects. Engine nodes are shared through the engine's reference counts.
#pragma once

#include <irrlicht/line3d.h>
#include <irrlicht/vector3d.h>

namespace irr::scene {
class ISceneNode;
}

namespace qelv_3d_render {

class IrrScene;
class IrrObject;
class IPickable;
class ICameraSubject;

// Object type codes (GetObjectType).
enum ObjectType : int {
  kFixedCameraType = 0,
  kFocusCameraType = 1,
  kFreeCameraType = 2,
  kBullDozerType = 4,
  kMotorGraderType = 5,
  kExcavatorType = 6,
  kRangePoleType = 7,
  kLightTruckType = 8,
  kSnowGroomerType = 9,
  kWheelLoaderType = 10,
  kAsphaltPaverType = 11,
  kCompactorType = 12,
  kTerrainType = 14,
  kSkyType = 15,
};

class IrrObject {
public:
  virtual ~IrrObject() = default;
  virtual int GetObjectType() const = 0;
  // The object's top engine scene node, or null.
  virtual irr::scene::ISceneNode* GetRootNode() const = 0;
  // Seconds since the previous frame.
  virtual void Animate(float seconds) { (void)seconds; }

  IPickable* pickable = nullptr;     // owned by the derived class, may be null
  ICameraSubject* subject = nullptr; // owned by the derived class, may be null
  IrrScene* scene = nullptr;

protected:
  IrrObject() = default;
  explicit IrrObject(IrrScene* owningScene) : scene(owningScene) {}
  IrrObject(const IrrObject&) = delete;
  IrrObject& operator=(const IrrObject&) = delete;
};

// What every facet shares: the object it belongs to (not owned).
class IrrObjectInterface {
public:
  virtual ~IrrObjectInterface() = 0;
  IrrObject* owner = nullptr;

protected:
  explicit IrrObjectInterface(IrrObject* ownerObject) : owner(ownerObject) {}
  IrrObjectInterface(const IrrObjectInterface&) = delete;
  IrrObjectInterface& operator=(const IrrObjectInterface&) = delete;
};

inline IrrObjectInterface::~IrrObjectInterface() = default;

// Something a camera can sit on: a place, a heading and the sizes the camera derives its
// distance, field of view and zoom steps from.
class IFixable : public IrrObjectInterface {
public:
  class FixedPoint {
  public:
    virtual ~FixedPoint() = default;
    virtual irr::core::vector3df GetPosition() const = 0; // scene coordinates
    virtual float GetHeading() const = 0;                 // degrees about the up axis
    virtual float GetNearExtent() const = 0;
    virtual float GetFarExtent() const = 0;
    virtual int GetZoomStepCount() const = 0;
  };

  ~IFixable() override = default;
  virtual FixedPoint* GetFixedPoint() = 0;

protected:
  explicit IFixable(IrrObject* ownerObject) : IrrObjectInterface(ownerObject) {}
};

// Something a camera can look at; its point answers the same questions as a fixed point.
class IFocusable : public IrrObjectInterface {
public:
  class FocalPoint {
  public:
    virtual ~FocalPoint() = default;
    virtual irr::core::vector3df GetPosition() const = 0;
    virtual float GetHeading() const = 0;
    virtual float GetNearExtent() const = 0;
    virtual float GetFarExtent() const = 0;
    virtual int GetZoomStepCount() const = 0;
  };

  ~IFocusable() override = default;
  virtual FocalPoint* GetFocalPoint() = 0;

protected:
  explicit IFocusable(IrrObject* ownerObject) : IrrObjectInterface(ownerObject) {}
};

// What a camera can follow of an object; owns both facets (either may be null).
class ICameraSubject : public IrrObjectInterface {
public:
  ICameraSubject(IrrObject* ownerObject, IFixable* fixableFacet, IFocusable* focusableFacet)
      : IrrObjectInterface(ownerObject), fixable(fixableFacet), focusable(focusableFacet)
  {
  }
  ~ICameraSubject() override;

  IFixable* fixable = nullptr;
  IFocusable* focusable = nullptr;
};

// Picking by a ray from the eye: by default the boxes of the owner's nodes.
class IPickable : public IrrObjectInterface {
public:
  explicit IPickable(IrrObject* ownerObject) : IrrObjectInterface(ownerObject) {}
  ~IPickable() override = default;

  // PickByBounds, its result kept in `picked`.
  virtual bool Pick(const irr::core::line3df& ray, irr::core::vector3df& hit);
  // The hit of PickNodeByRay over the owner's root node and every visible node below it; false
  // when the owner has no root node. The result is kept in `picked`.
  virtual bool PickByBounds(const irr::core::line3df& ray, irr::core::vector3df& hit);

  bool picked = false;
};

// The largest float: the starting best squared distance of a pick.
inline constexpr float kNoPickDistance = 3.4028235e38f;

// Tests the ray against the node's bounding box in the node's own space (a box whose extent and
// centre agree within 1e-6 in every coordinate counts as empty and is not tested) and, with
// `recursive`, against every visible node below it. On a hit whose nearest box corner lies
// closer (squared, in the node's space) to the ray start than `bestDistanceSq`, that corner in
// world space becomes `hit` and its distance the best. False at once when the node's absolute
// transformation cannot be inverted.
bool PickNodeByRay(const irr::core::line3df& ray, irr::scene::ISceneNode* node, irr::core::vector3df& hit,
                   float& bestDistanceSq, bool recursive);

} // namespace qelv_3d_render
