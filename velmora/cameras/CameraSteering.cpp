#include "velmora/cameras/CameraSteering.h"

namespace velmora::cameras {

namespace {

// The left button's bit of a mouse message's key flags (MK_LBUTTON).
constexpr UINT kLeftButton = 0x0001;

} // namespace

CameraSteering::CameraSteering(CameraConnection* camera) : m_camera(camera) {}

template <class Command> bool CameraSteering::Queued(Command command)
{
  if (!m_camera)
    return false;
  const int mode = m_camera->Mode();
  m_camera->SetMode(1);
  const bool sent = command(*m_camera);
  m_camera->SetMode(mode);
  return sent;
}

bool CameraSteering::ButtonDown(int x, int y)
{
  m_pressX = m_dragX = x;
  m_pressY = m_dragY = y;
  m_dragTimer.Reset(kDragPeriodS, false);
  return false;
}

bool CameraSteering::ButtonUp(UINT keys, int x, int y, int videoWidth, int videoHeight)
{
  if (x == m_pressX && y == m_pressY)
    return Queued([&](CameraConnection& c) { return c.Center(x, y, videoWidth, videoHeight); });
  return MouseMove(keys, x, y, videoWidth, videoHeight);
}

bool CameraSteering::MouseMove(UINT keys, int x, int y, int videoWidth, int videoHeight)
{
  if (!(keys & kLeftButton) || (x == m_dragX && y == m_dragY) || !m_dragTimer.Update())
    return false;
  // The picture follows the mouse: the camera turns to the point as far from the centre as the
  // mouse went, the other way.
  const int centreX = videoWidth / 2 + m_dragX - x;
  const int centreY = videoHeight / 2 + m_dragY - y;
  m_dragX = x;
  m_dragY = y;
  return Queued([&](CameraConnection& c) { return c.Center(centreX, centreY, videoWidth, videoHeight); });
}

bool CameraSteering::Wheel(int delta)
{
  return Queued([&](CameraConnection& c) { return c.StepZoom(delta >= 1 ? 1 : -1); });
}

} // namespace velmora::cameras
