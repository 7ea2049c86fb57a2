#include "RecordingController.h"

namespace implementtest {

void RecordingController::Record(Send send)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_sends.push_back(send);
}

std::vector<Send> RecordingController::Sends() const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_sends;
}

std::vector<Send> RecordingController::Sends(Send::Kind kind) const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  std::vector<Send> out;
  for (const Send& send : m_sends)
    if (send.kind == kind)
      out.push_back(send);
  return out;
}

std::size_t RecordingController::Count() const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_sends.size();
}

void RecordingController::Clear()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_sends.clear();
}

void RecordingController::SetImplementCrossSlope(ImplementControlPosition position, double slope, bool flag)
{
  Record({Send::CrossSlope, position, slope, flag});
}

void RecordingController::SetImplementMainSlope(ImplementControlPosition position, double slope, bool flag)
{
  Record({Send::MainSlope, position, slope, flag});
}

void RecordingController::SetImplementElevation(ImplementControlPosition position, double elevation, bool flag)
{
  Record({Send::Elevation, position, elevation, flag});
}

void RecordingController::Set3DSensorOK(ImplementControlPosition position, bool ok)
{
  Record({Send::SensorOK, position, 0.0, ok});
}

void RecordingController::SetStopped(bool stopped)
{
  Record({Send::Stopped, -1, 0.0, stopped});
}

void RecordingController::SendElevationData()
{
  Record({Send::ElevationData});
}

void RecordingController::SendSecondaryElevationData()
{
  Record({Send::SecondaryElevationData});
}

void RecordingController::Send2DSetpoint()
{
  Record({Send::Setpoint2D});
}

} // namespace implementtest
