/*
 * Turns beam angles into axis adjustments and exchanges those adjustments with a transmitter.
 * FaceMeasurement must be started and then fed through Add until an outcome stops it; its mean is
 * one of the four inputs to AxesFromFaces. The resulting radians become whole arc-seconds for the
 * tolerance test and the upload. The transfer functions borrow the receiver's transport settings
 * but open a connection of their own, which they close again before returning.
 */
#include "dovrel/laser/SorvikLevelCalibration.h"

#include "dovrel/comms/CommsAbstractionLayer.h"
#include "dovrel/sensor/PositionSensor.h"
#include "project/SorvikTransmitterParams.h"

#include <cmath>

namespace sorvik_level {

namespace {

constexpr double kUnset = 2e-308;

// Only fetches the transport settings. The port itself is opened later by the transmitter's
// Connect.
bool OpenLink(CPositionSensor& receiver, XMLComms& link)
{
  CCommsAbstractionLayer* comms = receiver.Comms();
  if (!comms)
    return false;
  link = comms->GetParameters();
  return true;
}

} // namespace

// An offset common to opposite faces cancels in the subtraction, and halving leaves the tilt of
// one side. Left 10 and right 4 give axis 1 = 3; back 14 and front 10 give axis 2 = 2.
Axes AxesFromFaces(double front, double right, double back, double left)
{
  return {(left - right) * 0.5, (back - front) * 0.5};
}

int ArcSeconds(double radians)
{
  // A whole number of arc-seconds converted to radians and back may land a hair below itself;
  // it still counts as that whole number.
  const double seconds = radians * 3600.0 / kOneDegree;
  // The nudge points away from zero, so both signs behave alike: 4.9999999999 becomes 5 and
  // -4.9999999999 becomes -5, while 4.9 still truncates to 4.
  return static_cast<int>(std::trunc(seconds + std::copysign(1e-9, seconds)));
}

bool WithinTolerance(double axis1, double axis2)
{
  // Truncation comes first, so a tilt of 4.9 arc-seconds counts as 4 and passes, while exactly 5
  // fails.
  return std::abs(ArcSeconds(axis1)) < kToleranceArcSeconds && std::abs(ArcSeconds(axis2)) < kToleranceArcSeconds;
}

void FaceMeasurement::Start(DWORD now)
{
  m_measuring = true;
  // The last-data time starts at now as well, so the no-data limit also covers the wait for the
  // very first angle.
  m_start = m_lastData = now;
  m_count = 0;
  m_sum = 0.0;
}

void FaceMeasurement::Stop()
{
  m_measuring = false;
}

int FaceMeasurement::SecondsLeft(DWORD now) const
{
  if (!m_measuring)
    return 0;
  // The time since the start is an unsigned difference, right across the tick count's wrap.
  const DWORD elapsed = now - m_start;
  // Signed 64-bit arithmetic lets the value drop below zero after thirty seconds instead of
  // wrapping. At 12500 ms elapsed, 17500 ms remain and 17 is returned.
  const long long left = static_cast<long long>(kFaceMs) - static_cast<long long>(elapsed);
  return static_cast<int>(left / 1000);
}

FaceMeasurement::Outcome FaceMeasurement::Add(double angle, DWORD now)
{
  if (!m_measuring)
    return Outcome::Idle;
  // Silence is noticed only when Add is called, so it must be called even without a new angle. The
  // test precedes the angle: one that arrives more than ten seconds after the last still ends the
  // face.
  if (now - m_lastData > kNoDataMs) {
    m_measuring = false;
    m_count = 0;
    return Outcome::NoData;
  }
  Outcome outcome = Outcome::Measuring;
  // An angle that is no number is no angle: it would make the whole face's mean no number.
  if (angle != kUnset && !std::isnan(angle)) {
    // Set before the range test, so an angle beyond one degree also counts as a sign of life and
    // holds off NoData.
    m_lastData = now;
    if (std::abs(angle) > kOneDegree) {
      if (now - m_start <= kSettleMs)
        return angle > 0 ? Outcome::TooHigh : Outcome::TooLow;
      m_measuring = false;
      m_count = 0;
      m_sum = 0.0;
      return Outcome::OutOfRange;
    }
    ++m_count;
    m_sum += angle;
  }
  // Time alone does not complete a face; at least one accepted sample is needed, or there would be
  // no mean.
  if (m_count > 0 && now - m_start > kFaceMs) {
    m_measuring = false;
    outcome = Outcome::Complete;
  }
  return outcome;
}

bool UploadAdjustment(CPositionSensor& receiver, CSorvikTransmitterParams& station, int axis1, int axis2,
                      const SorvikTransmitterWaits& waits)
{
  XMLComms link{};
  if (!OpenLink(receiver, link))
    return false;
  CSorvikTransmitter transmitter(&station, waits);
  bool connected = transmitter.Connect(link) != 0;
  bool sent = false;
  if (connected) {
    // The second send runs only when the first one fails.
    sent = transmitter.SendLevelAdjustment(axis1, axis2) || transmitter.SendLevelAdjustment(axis1, axis2);
  } else if (receiver.CommsConnected()) {
    // The receiver's own link holds the port.
    receiver.CloseComms();
    // The receiver's link is still closed when this function returns, so a caller that needs it
    // has to open it again.
    connected = transmitter.Connect(link) != 0;
    sent = connected && transmitter.SendLevelAdjustment(axis1, axis2);
  }
  if (connected)
    transmitter.Disconnect();
  return sent;
}

bool ReadAdjustment(CPositionSensor& receiver, CSorvikTransmitterParams& station, int port, bool factory,
                    const SorvikTransmitterWaits& waits)
{
  XMLComms link{};
  if (!OpenLink(receiver, link))
    return false;
  // Only the port differs from the receiver's settings, and it is changed in the local copy.
  link.ComPortNum = static_cast<BYTE>(port);
  CSorvikTransmitter transmitter(&station, waits);
  if (!transmitter.Connect(link))
    return false;
  const bool read =
      (factory ? transmitter.RetrieveFactoryLevelAdjustment() : transmitter.RetrieveCurrentLevelAdjustment()) != 0;
  // Disconnects whether or not the read succeeded; the result was saved beforehand.
  transmitter.Disconnect();
  return read;
}

} // namespace sorvik_level
