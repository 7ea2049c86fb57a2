// CGPSLiveSimulator: a real, connected GNSS receiver whose positions are displaced by an offset
// that the operator drives with the arrow keys, so that a machine standing in a yard can be
// driven, in the software, along a design elsewhere. The receiver works as usual (link, read
// thread, quality, corrections); every position it delivers moves the offset one step along the
// offset's heading and reaches the machine displaced by it.
//
// Threads: the receiver's read thread delivers positions (NewPosition) while the UI thread
// presses keys and reads the heading and speed: the offset, speed and heading sit under one
// lock of their own.
#pragma once

#include "dovrel/gnss/GPS.h"

#include <mutex>

class CGPSLiveSimulator : public virtual CGPS {
public:
  CGPSLiveSimulator(const CString& name, CXMLMachineFile& file, HANDLE positionEvent);
  // The connect and read threads end before this class's members go (they call its overrides).
  ~CGPSLiveSimulator() override { StopThreads(); }

  // Moves the offset one step and passes the displaced position on.
  void NewPosition(const CGeoPoint& position) override;
  bool GetHeading(double& heading) override;
  // Only the four arrow keys act; false for every key.
  bool KeyPressed(BYTE key) override;
  double Velocity() override;
  // The grid offset (northing, easting) reached so far.
  void GetOffset(double& north, double& east) const;

protected:
  // WGS84 of the displaced position: the calibrated localization's reverse transformation, the
  // simulator's fixed position with an uncalibrated one, unchanged without a localization.
  void GetWGS84(geo_llh& out) override;

protected:
  mutable std::mutex m_offsetLock; // the four values below
  double m_dOffsetEast = 0.0;
  double m_dOffsetNorth = 0.0;
  double m_dVelocity = 0.0;
  double m_dHeading = 0.0;
};
