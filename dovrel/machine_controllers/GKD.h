// CGKD: the GKD slew unit on the CAN bus (250 kbit/s, 11-bit identifiers, channel 1). It reports
// the slew (swing) angle with four status bytes and a second reading in frame 0x1E6, and takes
// two slew limits with two switch flags in frame 0x269.
//
// Threads: HandlePacket runs on the link's receive thread, GetSlewSensorData on the caller's;
// both take the lock, so the values read are always those of one frame. SetSlewLimits builds
// its frame on the calling thread under a lock of its own.
#pragma once

#include "dovrel/can/HalvexCAN.h"

#include <mutex>

class CGKD : public CHalvexCAN {
public:
  static constexpr DWORD kSlewFrameId = 0x1E6;
  static constexpr DWORD kLimitsFrameId = 0x269;

  CGKD();
  // Closes the link: no HandlePacket runs once this object's members go.
  ~CGKD() override;

  void GetSlewSensorData(unsigned char& s0, unsigned char& s1, unsigned char& s2, unsigned char& s3,
                         double& angle, double& reading, int& count);
  // Limits in radians, sent as tenths of a degree truncated towards zero; the adapter's write
  // result, no retry.
  bool SetSlewLimits(double limit1, double limit2, bool flag1, bool flag2);

  // A limit in radians as the frame carries it: tenths of a degree, truncated towards zero and
  // held to the 16-bit range (a value that is not finite gives 0).
  static short LimitTenths(double radians);

protected:
  void HandlePacket(tagCAN_PACKET& packet) override;

private:
  std::mutex m_valuesLock;
  unsigned char m_status[4]{};
  double m_slewAngle = 0.0;
  double m_reading = 0.0;
  int m_framesReceived = 0;
  std::mutex m_limitsLock;
  tagCAN_PACKET m_limitsFrame;
};
