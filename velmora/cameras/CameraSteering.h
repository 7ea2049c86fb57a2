// Steering a camera with the mouse on its video, as the camera window passes the video's mouse
// messages on: a click centres the camera on the clicked point, a drag with the left button
// moves the picture after the mouse (at most one centre command per 0.2 s), the wheel zooms in
// or out one step. Every command is queued to the camera's worker whatever the camera's mode, so
// the window never waits for the camera.
#pragma once

#include "velmora/cameras/CameraConnection.h"
#include "zentha/Timer.h"

namespace velmora::cameras {

class CameraSteering {
public:
  // `camera` may be null (a window whose camera is gone): nothing is sent.
  explicit CameraSteering(CameraConnection* camera);

  // The counter the drag timer reads (the performance counter unless a test gives its own).
  void SetCounter(qelv_util::HiResTimer::Counter counter) { m_dragTimer.SetCounter(counter); }

  // Positions are in the video's client coordinates, `keys` the message's key and button flags
  // (MK_LBUTTON ...), the video size its client area's. Each returns whether a command went out.
  bool ButtonDown(int x, int y);
  bool ButtonUp(UINT keys, int x, int y, int videoWidth, int videoHeight);
  bool MouseMove(UINT keys, int x, int y, int videoWidth, int videoHeight);
  bool Wheel(int delta);

  static constexpr float kDragPeriodS = 0.2f;

private:
  CameraConnection* m_camera;
  int m_pressX = 0, m_pressY = 0;
  int m_dragX = 0, m_dragY = 0;
  qelv_util::PeriodicTimer m_dragTimer{1.0f};
};

} // namespace velmora::cameras
