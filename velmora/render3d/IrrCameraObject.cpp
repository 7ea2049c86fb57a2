/*
 * Turns pitch, yaw and a followed point into the position, target and field of view of one
 * Irrlicht camera node. Rotate, Zoom and SetSubject only record state; Animate moves the node. A
 * pending aspect change is answered in the next Animate through the virtual UpdateAspect(true),
 * where the point cameras also read their point's extents again and the free camera picks up the
 * node's position. The point cameras share a template that leaves PointOf and Place to each kind,
 * while the free camera adds key movement to a position of its own.
 */
#include "velmora/render3d/IrrCameraObject.h"

#include "velmora/render3d/IrrScene.h"

#include "platform/gui/WinUser.h"

#include <irrlicht/ICameraSceneNode.h>
#include <irrlicht/ISceneManager.h>
#include <irrlicht/IVideoDriver.h>
#include <irrlicht/matrix4.h>

#include <algorithm>
#include <cmath>

namespace qelv_3d_render {

// ----- The camera base --------------------------------------------------------------------------

IrrCameraObject::IrrCameraObject(IrrScene* owningScene) : IrrObject(owningScene)
{
  irr::scene::ISceneManager* manager = scene->SceneManager();
  m_node = manager->addCameraSceneNode(nullptr, irr::core::vector3df(0, -100, 0),
                                       irr::core::vector3df(0, -100, 1), -1);
  // This reference keeps the node valid even if the scene graph lets go of it first; the drop in
  // the destructor pairs with it.
  m_node->grab();
}

IrrCameraObject::~IrrCameraObject()
{
  // The replaced camera leaves the scene graph; the scene manager lets go of it as its active
  // camera too, so nothing keeps the node alive once this reference is dropped.
  irr::scene::ISceneManager* manager = scene->SceneManager();
  if (manager && manager->getActiveCamera() == m_node)
    manager->setActiveCamera(nullptr);
  m_node->remove();
  m_node->drop();
}

irr::scene::ISceneNode* IrrCameraObject::GetRootNode() const
{
  return m_node;
}

void IrrCameraObject::Animate(float seconds)
{
  (void)seconds;
  // The call is virtual, so a derived UpdateAspect finishes before the derived Animate goes on to
  // place the node.
  if (m_aspectPending)
    UpdateAspect(true);
}

void IrrCameraObject::Rotate(float pitchChange, float yawChange)
{
  // Stopping short of 90 keeps the view off the vertical, where the free camera's cross product
  // with (0, 1, 0) would vanish. A pitch of 80 turned by 20 ends at 89.5, and a yaw of 350 turned
  // by 20 ends at 10.
  m_pitch = std::clamp(m_pitch + pitchChange, -kPitchLimit, kPitchLimit);
  m_yaw = std::fmod(m_yaw + yawChange, 360.0f);
}

void IrrCameraObject::UpdateAspect(bool now)
{
  if (now) {
    const irr::core::rect<irr::s32>& viewport = scene->SceneManager()->getVideoDriver()->getViewPort();
    // A viewport of zero height would mean dividing by zero, so the node keeps its earlier ratio.
    if (viewport.getHeight() > 0)
      m_node->setAspectRatio(static_cast<float>(viewport.getWidth()) /
                             static_cast<float>(viewport.getHeight()));
  }
  m_aspectPending = !now;
}

irr::core::vector3df IrrCameraObject::Direction(float pitch, float heading)
{
  // Pitch 30 with heading 0 gives about (0, -0.5, 0.87); pitch 0 with heading 90 gives (1, 0, 0).
  irr::core::matrix4 aboutY;
  irr::core::matrix4 aboutX;
  aboutY.setRotationDegrees(irr::core::vector3df(0, heading, 0));
  aboutX.setRotationDegrees(irr::core::vector3df(pitch, 0, 0));
  irr::core::vector3df direction(0, 0, 1);
  (aboutY * aboutX).rotateVect(direction);
  return direction.normalize();
}

// ----- Fixed and focus cameras --------------------------------------------------------------------

template <class Point>
IrrPointCameraObject<Point>::IrrPointCameraObject(IrrScene* owningScene, float reach)
    : IrrCameraObject(owningScene), m_reach(reach)
{
}

template <class Point> bool IrrPointCameraObject<Point>::SetSubject(IrrObject* object)
{
  // Clearing first means that a null object, or one without the right kind of point, leaves the
  // camera following nothing instead of the previous subject.
  ClearSubject();
  Point* point = object ? PointOf(object) : nullptr;
  if (!point)
    return false;
  m_point = point;
  m_object = object;
  // Makes the next Animate derive the distance and fields of view from the new point.
  UpdateAspect(false);
  return true;
}

template <class Point> void IrrPointCameraObject<Point>::ClearSubject()
{
  // Both pointers are borrowed and Animate reads the point on each call, so the subject must be
  // cleared before it is destroyed.
  m_point = nullptr;
  m_object = nullptr;
}

namespace {

// A point that names no zoom steps still has the one step at its nearest view.
int StepCountOf(int steps)
{
  return std::max(steps, 1);
}

} // namespace

template <class Point> void IrrPointCameraObject<Point>::Animate(float seconds)
{
  IrrCameraObject::Animate(seconds);
  if (!m_point)
    return;
  const irr::core::vector3df offset =
      Direction(m_pitch, m_point->GetHeading() + m_yaw) * (m_distanceScale * m_reach);
  Place(m_point->GetPosition(), offset);
  if (m_fovDirty) {
    // The view narrows in equal shares: with 4 steps, step 0 lies a quarter of the way from
    // m_maxFov to m_minFov and step 3 is m_minFov. With a single step, step 0 is already m_minFov.
    const int steps = StepCountOf(m_point->GetZoomStepCount());
    m_node->setFOV(m_maxFov -
                   (m_maxFov - m_minFov) / static_cast<float>(steps) * static_cast<float>(m_zoomStep + 1));
    m_fovDirty = false;
  }
}

template <class Point> void IrrPointCameraObject<Point>::Zoom(int steps)
{
  if (!m_point || steps == 0)
    return;
  m_zoomStep = std::clamp(m_zoomStep + steps, 0, StepCountOf(m_point->GetZoomStepCount()) - 1);
  m_fovDirty = true;
}

template <class Point> void IrrPointCameraObject<Point>::Rotate(float pitchChange, float yawChange)
{
  if (m_point)
    IrrCameraObject::Rotate(pitchChange, yawChange);
}

template <class Point> void IrrPointCameraObject<Point>::UpdateAspect(bool now)
{
  IrrCameraObject::UpdateAspect(now);
  if (!now || !m_point)
    return;
  m_distanceScale = m_point->GetNearExtent() * 0.5f;
  // Half of the extent spans the view at distance m_reach: a far extent of 40 at reach 30 gives 2
  // * atan(10 / 30), about 0.64 radians.
  m_maxFov = 2.0f * std::atan2(m_point->GetFarExtent() * 0.25f, m_reach);
  m_minFov = 2.0f * std::atan2(m_point->GetNearExtent() * 0.25f, m_reach);
  m_fovDirty = true;
  // The base call has already cleared m_aspectPending, so this nested Animate places the node
  // without coming back here.
  Animate(0.0f);
}

// The template's members are defined in this source file, so a further point type needs its own
// line here to link.
template class IrrPointCameraObject<IFixable::FixedPoint>;
template class IrrPointCameraObject<IFocusable::FocalPoint>;

IrrFixedCameraObject::IrrFixedCameraObject(IrrScene* owningScene) : IrrPointCameraObject(owningScene, 30.0f)
{
  // Irrlicht's default near plane of 1 unit would cut away parts of the machine closer to the
  // camera than that.
  m_node->setNearValue(0.1f);
  m_node->setFarValue(500.0f);
}

IFixable::FixedPoint* IrrFixedCameraObject::PointOf(IrrObject* object) const
{
  if (!object->subject || !object->subject->fixable)
    return nullptr;
  return object->subject->fixable->GetFixedPoint();
}

void IrrFixedCameraObject::Place(const irr::core::vector3df& at, const irr::core::vector3df& offset)
{
  m_node->setPosition(at);
  m_node->setTarget(at + offset);
}

IrrFocusCameraObject::IrrFocusCameraObject(IrrScene* owningScene) : IrrPointCameraObject(owningScene, 15.0f)
{
  m_node->setFarValue(500.0f);
}

IFocusable::FocalPoint* IrrFocusCameraObject::PointOf(IrrObject* object) const
{
  if (!object->subject || !object->subject->focusable)
    return nullptr;
  return object->subject->focusable->GetFocalPoint();
}

void IrrFocusCameraObject::Place(const irr::core::vector3df& at, const irr::core::vector3df& offset)
{
  m_node->setPosition(at - offset);
  m_node->setTarget(at);
}

// ----- The free camera ------------------------------------------------------------------------------

IrrFreeCameraObject::IrrFreeCameraObject(IrrScene* owningScene) : IrrCameraObject(owningScene)
{
  m_node->setFOV(1.0471976f);
}

void IrrFreeCameraObject::ReadMovementKeys(float seconds)
{
  m_moveRight = m_moveUp = m_moveForward = 0.0f;
  // GetAsyncKeyState reports physical buttons, so when the buttons are swapped the primary one is
  // the right.
  const int button = ::GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
  if (::GetAsyncKeyState(button) == 0)
    return;
  const float step = seconds * kSpeed;
  auto down = [](int key) { return ::GetAsyncKeyState(key) != 0; };
  if (down(kKeys[0]))
    m_moveForward += step;
  if (down(kKeys[1]))
    m_moveForward -= step;
  if (down(kKeys[2]))
    m_moveRight -= step;
  if (down(kKeys[3]))
    m_moveRight += step;
  if (down(kKeys[4]))
    m_moveUp += step;
  if (down(kKeys[5]))
    m_moveUp -= step;
}

void IrrFreeCameraObject::Animate(float seconds)
{
  IrrCameraObject::Animate(seconds);
  ReadMovementKeys(seconds);
  const irr::core::vector3df forward = Direction(m_pitch, m_yaw);
  // Looking along (0, 0, 1) gives right (1, 0, 0) and up (0, 1, 0). The axes tilt with the view,
  // so flying forward while looking down also descends.
  const irr::core::vector3df right = irr::core::vector3df(0, 1, 0).crossProduct(forward).normalize();
  const irr::core::vector3df up = forward.crossProduct(right).normalize();
  m_position += forward * m_moveForward + up * m_moveUp + right * m_moveRight;
  m_moveRight = m_moveUp = m_moveForward = 0.0f;
  m_node->setPosition(m_position);
  m_node->setTarget(m_position + forward * 10.0f);
}

void IrrFreeCameraObject::UpdateAspect(bool now)
{
  IrrCameraObject::UpdateAspect(now);
  // The pending flag starts out set, so this also runs by the first Animate at the latest, and
  // flight starts from where the node stands.
  if (now)
    m_position = m_node->getPosition();
}

} // namespace qelv_3d_render
