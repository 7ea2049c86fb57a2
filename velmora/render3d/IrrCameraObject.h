// The one camera of the 3D simulation scene, of three kinds: a fixed camera that sits on a
// machine and looks out from it, a focus camera that circles a point (on a machine or on the
// ground) and looks at it, and a free camera flown with the mouse and six keys. Each wraps an
// engine camera node and places it every frame from the point it follows.
//
// Angles are in degrees: pitch within -89.5 to 89.5 (positive looks down), yaw within
// (-360, 360). The view direction is (0, 0, 1) turned about X by the pitch, then about Y by the
// heading (the yaw, plus the followed point's heading for the fixed and focus cameras).
#pragma once

#include "velmora/render3d/IrrObject.h"

namespace irr::scene {
class ICameraSceneNode;
}

namespace qelv_3d_render {

class IrrCameraObject : public IrrObject {
public:
  static constexpr float kPitchLimit = 89.5f;

  // Adds a camera node under the scene's root (it becomes the active camera) and holds it.
  explicit IrrCameraObject(IrrScene* owningScene);
  // Takes the node out of the scene graph (and off the active camera) and drops it.
  ~IrrCameraObject() override;

  irr::scene::ISceneNode* GetRootNode() const override;
  // Recomputes the aspect ratio when a size change asked for it.
  void Animate(float seconds) override;

  virtual bool SetSubject(IrrObject* object)
  {
    (void)object;
    return false;
  }
  virtual void ClearSubject() {}
  virtual IrrObject* GetSubject() const { return nullptr; }
  virtual void Zoom(int steps) { (void)steps; }
  // Adds to pitch (clamped) and yaw (wrapped by 360, keeping its sign).
  virtual void Rotate(float pitchChange, float yawChange);
  // With true, the node's aspect ratio from the driver's viewport now; with false, at the next
  // Animate (after the device has taken the new window size).
  virtual void UpdateAspect(bool now);

  irr::scene::ICameraSceneNode* Node() const { return m_node; }
  bool AspectPending() const { return m_aspectPending; }
  float Pitch() const { return m_pitch; }
  float Yaw() const { return m_yaw; }
  void SetPitchYaw(float pitch, float yaw)
  {
    m_pitch = pitch;
    m_yaw = yaw;
  }

  // The unit view direction for a pitch and a heading (degrees).
  static irr::core::vector3df Direction(float pitch, float heading);

protected:
  irr::scene::ICameraSceneNode* m_node = nullptr;
  bool m_aspectPending = true;
  float m_pitch = 0.0f;
  float m_yaw = 0.0f;
};

// What the fixed and the focus cameras share: a followed point (owned by the subject object),
// the field of view between the point's far and near extents in zoom steps, and the distance
// scale. `Point` is the point class of the facet the camera takes.
template <class Point> class IrrPointCameraObject : public IrrCameraObject {
public:
  bool SetSubject(IrrObject* object) override;
  void ClearSubject() override;
  IrrObject* GetSubject() const override { return m_object; }
  void Animate(float seconds) override;
  // Moves the zoom step (clamped to the point's steps); nothing without a point or for 0 steps.
  void Zoom(int steps) override;
  // Turns only while there is a point.
  void Rotate(float pitchChange, float yawChange) override;
  void UpdateAspect(bool now) override;

  Point* FollowedPoint() const { return m_point; }
  float MaxFov() const { return m_maxFov; }
  float MinFov() const { return m_minFov; }
  float DistanceScale() const { return m_distanceScale; }
  int ZoomStep() const { return m_zoomStep; }

protected:
  IrrPointCameraObject(IrrScene* owningScene, float reach);
  // The subject's point of the kind this camera follows, or null.
  virtual Point* PointOf(IrrObject* object) const = 0;
  // Places the node for the point's position and the view offset (unit direction x distance).
  virtual void Place(const irr::core::vector3df& at, const irr::core::vector3df& offset) = 0;

  Point* m_point = nullptr;
  IrrObject* m_object = nullptr;
  float m_maxFov = 0.0f;
  float m_minFov = 0.0f;
  float m_distanceScale = 1.0f;
  int m_zoomStep = 0;
  bool m_fovDirty = true;
  // The distance the fields of view are measured at (30 fixed, 15 focus).
  const float m_reach;
};

// Sits on the point and looks out along the view direction.
class IrrFixedCameraObject : public IrrPointCameraObject<IFixable::FixedPoint> {
public:
  explicit IrrFixedCameraObject(IrrScene* owningScene);
  int GetObjectType() const override { return kFixedCameraType; }

protected:
  IFixable::FixedPoint* PointOf(IrrObject* object) const override;
  void Place(const irr::core::vector3df& at, const irr::core::vector3df& offset) override;
};

// Stands behind the point on the line of sight and looks at it.
class IrrFocusCameraObject : public IrrPointCameraObject<IFocusable::FocalPoint> {
public:
  explicit IrrFocusCameraObject(IrrScene* owningScene);
  int GetObjectType() const override { return kFocusCameraType; }

protected:
  IFocusable::FocalPoint* PointOf(IrrObject* object) const override;
  void Place(const irr::core::vector3df& at, const irr::core::vector3df& offset) override;
};

// Flown by the user: while the primary mouse button is held, six keys move it 15 units a second
// along its own axes. Ignores subjects and zoom.
class IrrFreeCameraObject : public IrrCameraObject {
public:
  static constexpr float kSpeed = 15.0f;
  // Forward, backward, left, right, up, down (virtual-key codes).
  static constexpr int kKeys[6] = {'E', 'D', 'A', 'F', 0x20, 'S'};

  explicit IrrFreeCameraObject(IrrScene* owningScene);
  int GetObjectType() const override { return kFreeCameraType; }
  void Animate(float seconds) override;
  // Also takes the node's position as the camera's own.
  void UpdateAspect(bool now) override;

  const irr::core::vector3df& Position() const { return m_position; }

private:
  void ReadMovementKeys(float seconds);

  float m_moveRight = 0.0f;
  float m_moveUp = 0.0f;
  float m_moveForward = 0.0f;
  irr::core::vector3df m_position;
};

} // namespace qelv_3d_render
