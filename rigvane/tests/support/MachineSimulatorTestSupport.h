// What the simulator and playback tests share: a position log held in memory, a position sensor
// that records what the simulator side of a machine asks of it, and a machine whose simulator
// start a test watches.
#pragma once

#include "rigvane/machine/MachineLogOutput.h"
#include "rigvane/machine/MachinePlayback.h"
#include "rigvane/tests/support/MachineGuidanceTestSupport.h"
#include "rigvane/tests/support/MachineTestSupport.h"

#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace rigvanetest {

// One position-log record at `time` with its pose.
inline mblog_Position PlaybackRecordAt(ULONGLONG time, double north, double east, double elevation,
                                       double heading = 0.0, double mainSlope = 0.0, double crossSlope = 0.0,
                                       bool reversing = false)
{
  mblog_Position record;
  record.time = time;
  record.northing = north;
  record.easting = east;
  record.elevation = elevation;
  record.heading = heading;
  record.mainSlope = mainSlope;
  record.crossSlope = crossSlope;
  record.flags = reversing ? kMachineLogReversing : 0;
  return record;
}

// A position log in memory, in time order; its start is its first record's time. A seek lands
// on the first record at or after the time, as the log file's seek does for evenly spaced
// records. It counts its reads and seeks (read by the test once playback has ended).
class MemoryPlaybackLog : public CMachinePlaybackLog {
public:
  explicit MemoryPlaybackLog(std::vector<mblog_Position> records) : m_records(std::move(records)) {}

  ULONGLONG StartTime() override { return m_records.empty() ? 0 : m_records.front().time; }
  bool SeekToFirstPosition() override
  {
    m_next = 0;
    return !m_records.empty();
  }
  bool SeekToLastPosition() override
  {
    if (m_records.empty())
      return false;
    m_next = m_records.size() - 1;
    return true;
  }
  bool SeekToPosition(ULONGLONG time) override
  {
    seeks.push_back(time);
    if (m_records.empty())
      return false;
    m_next = 0;
    while (m_next + 1 < m_records.size() && m_records[m_next].time < time)
      ++m_next;
    return true;
  }
  bool ReadPosition(mblog_Position& record) override
  {
    if (m_next >= m_records.size())
      return false;
    record = m_records[m_next++];
    ++reads;
    return true;
  }

  int reads = 0;
  std::vector<ULONGLONG> seeks;

private:
  std::vector<mblog_Position> m_records;
  std::size_t m_next = 0;
};

// A position sensor that records the simulator calls a machine makes on it, from any thread,
// and answers speed changes as a simulated sensor does (the speed moves by a fifth of the
// asked change, within -1..+1).
class SimulatorCallSensor : public ScriptedPositionSensor {
public:
  struct Placed {
    double north, east, elevation;
  };

  bool CloseComms() override
  {
    closes.fetch_add(1);
    return true;
  }
  void ChangeSimulatorPos(CGeoPoint& p) override
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_placed.push_back({p.Northing(), p.Easting(), p.Elevation()});
  }
  void SetSimulatorHeightOffset(double offset) override { heightOffset.store(offset); }
  void SetSimHeading(double heading) override { simHeading.store(heading); }
  bool KeyPressed(BYTE) override
  {
    keys.fetch_add(1);
    return false;
  }
  void SetElevationSurface(CGeoSurface*, bool) override { surfaces.fetch_add(1); }

  std::vector<Placed> PlacedAt()
  {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_placed;
  }
  std::size_t PlacedCount()
  {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_placed.size();
  }

  std::atomic<int> closes{0};
  std::atomic<int> keys{0};
  std::atomic<int> surfaces{0};
  std::atomic<double> heightOffset{-1.0};
  std::atomic<double> simHeading{-1.0};

private:
  std::mutex m_lock;
  std::vector<Placed> m_placed;
};

// A machine whose simulator start and played records note whether another thread could have run
// an event pass meanwhile, with the simulator and playback state opened for the tests. Its destructor ends
// playback before any part of the machine goes.
class SimulatorMachine : public RecordingMachine {
public:
  using RecordingMachine::RecordingMachine;
  ~SimulatorMachine() override { EndSimulatorPlayback(); }

  bool StartSimulator() override
  {
    starts.fetch_add(1);
    passPossibleDuringStart.store(EventPassPossible());
    return true;
  }
  // Each played record lands while no event pass can run.
  void OnSimulatorPlaybackUpdate() override
  {
    applied.fetch_add(1);
    if (EventPassPossible())
      appliedDuringPossiblePass.fetch_add(1);
    CMachine::OnSimulatorPlaybackUpdate();
  }

  bool SimulatorWasActive() const { return m_simulatorWasActive; }
  double Heading()
  {
    CSingleLock hold(&m_positionLock, TRUE);
    return m_heading;
  }
  double MainSlope() const { return m_mainSlope; }
  double CrossSlope() const { return m_crossSlope; }
  const CString& PlaybackFile() const { return m_simulatorPlaybackFile; }
  void SetHeadingForTest(double heading)
  {
    CSingleLock hold(&m_positionLock, TRUE);
    m_heading = heading;
  }

  // The event passes read the slopes, as machine families do in their hooks: each pass notes
  // whether the two it saw belong to one record of a log whose record i carries main slope
  // 0.001 i and cross slope 0.002 i (this machine's passes compute no slopes of their own).
  void OnPositionSensorChange() override { SamplePose(); }
  void EventFailedConditions() override
  {
    RecordingMachine::EventFailedConditions();
    SamplePose();
  }

  std::atomic<int> starts{0};
  std::atomic<bool> passPossibleDuringStart{true};
  std::atomic<int> applied{0};
  std::atomic<int> appliedDuringPossiblePass{0};
  std::atomic<int> poseSamples{0};
  std::atomic<int> mixedPoses{0};

private:
  // Another thread could enter the event-processing lock now (the caller's own hold does not
  // count, the lock being recursive).
  bool EventPassPossible()
  {
    bool entered = true;
    std::thread other([&] {
      entered = ::TryEnterCriticalSection(m_eventProcessingLock) != FALSE;
      if (entered)
        ::LeaveCriticalSection(m_eventProcessingLock);
    });
    other.join();
    return entered;
  }
  void SamplePose()
  {
    const double index = std::round(m_mainSlope / 0.001);
    const bool whole =
        std::fabs(m_mainSlope - 0.001 * index) < 1e-12 && std::fabs(m_crossSlope - 0.002 * index) < 1e-12;
    poseSamples.fetch_add(1);
    if (!whole)
      mixedPoses.fetch_add(1);
  }
};

} // namespace rigvanetest
