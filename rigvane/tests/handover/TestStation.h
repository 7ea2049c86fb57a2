// A robotic total station whose tracking state, position, slope distance, channel and standby
// flag a test or demo sets: the hand-over dialogs only read these, and the take-over itself is
// the station's own. Closing marks it disconnected; opening runs the connect thread, which
// records the flag and marks it connected.
#pragma once

#include "dovrel/totalstation/HalvexRoboticTS.h"
#include "pemrin/XMLMachineFile.h"
#include "tessam/GeoPoint.h"

#include <atomic>

namespace handovertest {

class TestStation : public CHalvexRoboticTS {
public:
  TestStation(const wchar_t* name, CXMLMachineFile& file) : CHalvexRoboticTS(CString(name), file, nullptr) {}
  ~TestStation() override { WaitForConnectThread(); }

  // Connected, tracking its prism at `grid`.
  void Track(const geo_nee& grid)
  {
    SetCommsState(COMMS_CONNECTED);
    SetCurrentGrid(grid);
    m_bPositionValid.store(true);
    m_bTrackingActive.store(true);
    m_bTargetLocked.store(true);
  }
  void MoveTo(const geo_nee& grid) { SetCurrentGrid(grid); }
  // Tracking switched on, prism not locked.
  void Search()
  {
    m_bTrackingActive.store(true);
    m_bTargetLocked.store(false);
  }
  void LoseTracking()
  {
    m_bTrackingActive.store(false);
    m_bTargetLocked.store(false);
  }
  void LosePosition() { m_bPositionValid.store(false); }
  void SetChannel(int channel) { m_nChannel.store(channel); }
  void SetSlopeDistance(double metres) { SetTargetHVD({0.0, 1.5, metres}); }
  void SetStandby(bool on) { SetNoChangeEvent(on); }
  // The position a transition has travelled to, as the station's read thread applies it.
  void Travel(const geo_nee& grid)
  {
    CGeoPoint p;
    p.SetGrid(grid);
    applyCurrentTransitionOffset(p);
  }

  bool CloseComms() override
  {
    closes.fetch_add(1);
    SetCommsState(COMMS_DISCONNECTED);
    return true;
  }
  std::atomic<int> closes{0};
  std::atomic<int> opens{0};
  std::atomic<bool> lastOpenFlag{false};

protected:
  bool OpenSensorComms(bool flag) override
  {
    lastOpenFlag.store(flag);
    opens.fetch_add(1);
    SetCommsState(COMMS_CONNECTED);
    return true;
  }
};

} // namespace handovertest
