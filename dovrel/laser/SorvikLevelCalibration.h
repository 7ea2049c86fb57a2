// The transmitter level calibration's arithmetic and its upload, apart from its wizard pages:
// the beam angle measured on one face for thirty seconds (samples beyond one degree ignored in
// the first ten seconds and fatal afterwards, ten seconds without a usable angle stop it), the
// two axis tilts from the four faces, their whole arc-seconds, the tolerance under which nothing
// is uploaded, and the upload of the adjustment to the transmitter over the receiver's link.
#pragma once

#include "dovrel/laser/SorvikTransmitter.h"
#include "platform/base/WinTypes.h"

#include <functional>

class CPositionSensor;
class CSorvikTransmitterParams;

namespace sorvik_level {

inline constexpr double kOneDegree = 0.017453292519943295;
inline constexpr DWORD kFaceMs = 30000;
inline constexpr DWORD kNoDataMs = 10000;
inline constexpr DWORD kSettleMs = 10000;
inline constexpr int kToleranceArcSeconds = 5;

// The tilt of each axis from the mean beam angles of the faces front, right, back and left:
// axis 1 half of left minus right, axis 2 half of back minus front.
struct Axes {
  double axis1;
  double axis2;
};
Axes AxesFromFaces(double front, double right, double back, double left);
// Whole arc-seconds, truncated toward zero.
int ArcSeconds(double radians);
// Both axes under the tolerance: nothing to upload.
bool WithinTolerance(double axis1, double axis2);

// One face's measurement, fed with each new beam angle (2e-308 or no number: none) and the time
// it came.
class FaceMeasurement {
public:
  enum class Outcome {
    Idle,      // not measuring
    Measuring, // goes on
    TooHigh,   // the sample was beyond one degree above and ignored (first ten seconds)
    TooLow,    // the same below
    NoData,    // ten seconds without a usable angle: stopped
    OutOfRange, // beyond one degree after the first ten seconds: stopped, averages cleared
    Complete,  // thirty seconds and at least one sample: stopped, the mean stands
  };

  void Start(DWORD now);
  void Stop();
  Outcome Add(double angle, DWORD now);
  bool Measuring() const { return m_measuring; }
  int Count() const { return m_count; }
  double Mean() const { return m_count ? m_sum / m_count : 2e-308; }
  // Whole seconds left of the thirty at `now`.
  int SecondsLeft(DWORD now) const;

private:
  bool m_measuring = false;
  DWORD m_start = 0;
  DWORD m_lastData = 0;
  int m_count = 0;
  double m_sum = 0.0;
};

// Sends the adjustment (whole arc-seconds) of both axes to the transmitter of `station` over a
// link made from the receiver's transport settings: the send is tried twice; when the link does
// not open while the receiver holds its own, the receiver's link is closed and the transmitter
// connected once more for a single send. True when the transmitter took it.
bool UploadAdjustment(CPositionSensor& receiver, CSorvikTransmitterParams& station, int axis1, int axis2,
                      const SorvikTransmitterWaits& waits = {});
// Reads the current (or factory) adjustment into `station` over the receiver's transport
// settings on the transmitter port `port`.
bool ReadAdjustment(CPositionSensor& receiver, CSorvikTransmitterParams& station, int port, bool factory,
                    const SorvikTransmitterWaits& waits = {});

} // namespace sorvik_level
