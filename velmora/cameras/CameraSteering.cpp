#include "velmora/cameras/CameraSteering.h"

namespace velmora::cameras {

namespace {

// The left button's bit of a mouse message's key flags (MK_LBUTTON).
constexpr UINT kLeftButton = 0x0001;

} // namespace

CameraSteering::CameraSteering(CameraConnection* camera) : m_camera(camera) {}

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
    return m_camera && m_camera->Center(x, y, videoWidth, videoHeight, Dispatch::Queued);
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
  return m_camera && m_camera->Center(centreX, centreY, videoWidth, videoHeight, Dispatch::Queued);
}

bool CameraSteering::Wheel(int delta)
{
  return m_camera && m_camera->StepZoom(delta >= 1 ? 1 : -1, Dispatch::Queued);
}

} // namespace velmora::cameras
