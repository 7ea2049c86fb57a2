// The runtime-driven total station on the fake runtime: a component "total_station" with its
// position port ("positionOutput") and metadata port ("metaDataOutput"), records of both built
// field by field, a station that records what it posts, a clock that records its pauses and
// takes none, and the operation calls the runtime heard.
#pragma once

#include "dovrel/mc/LPS.h"
#include "dovrel/tests/mc/McTestSupport.h"
#include "dovrel/tests/mc/RuntimeFixture.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace lpstest {

inline const char* const kPositionSpec = R"([{"name": "timestamp", "type": "uint64"}, {"name": "data_id", "type": "uint8"},
  {"name": "x", "type": "float64"}, {"name": "y", "type": "float64"}, {"name": "z", "type": "float64"},
  {"name": "h_rms", "type": "float64"}, {"name": "v_rms", "type": "float64"},
  {"name": "status", "type": "bitfield", "bits": 32, "fields": [{"name": "solution", "bits_from": 0, "bits_to": 3}]}])";
inline const char* const kMetaSpec = R"([{"name": "timestamp", "type": "uint64"}, {"name": "data_id", "type": "uint8"},
  {"name": "current_horizontal_angle", "type": "float32"}, {"name": "distance", "type": "float32"},
  {"name": "current_vertical_angle", "type": "float32"}, {"name": "tracking_status", "type": "int32"},
  {"name": "error_flags", "type": "int32"}, {"name": "station_northing", "type": "float64"},
  {"name": "station_easting", "type": "float64"}, {"name": "station_elevation", "type": "float64"},
  {"name": "instrument_height", "type": "float64"}, {"name": "vertical_search_window", "type": "float32"},
  {"name": "horizontal_search_window", "type": "float32"}])";

inline constexpr const char* kComponent = "total_station";
inline const std::string kPositionPort = std::string(kComponent) + ".positionOutput";
inline const std::string kMetaPort = std::string(kComponent) + ".metaDataOutput";

// One metadata record of the component.
struct Meta {
  unsigned long long timestamp = 1;
  float horizontal = 0.0f; // degrees
  float vertical = 90.0f;  // degrees
  float distance = 0.0f;
  int tracking = 1;
  int errors = 0;
  double stationN = 1000.0;
  double stationE = 2000.0;
  double stationZ = 100.0;
  double height = 1.5;
  float windowV = 10.0f; // degrees
  float windowH = 20.0f; // degrees

  std::vector<unsigned char> Bytes() const
  {
    return mctest::RecordBuilder(kMetaSpec)
        .Set<unsigned long long>("timestamp", timestamp)
        .Set<float>("current_horizontal_angle", horizontal)
        .Set<float>("distance", distance)
        .Set<float>("current_vertical_angle", vertical)
        .Set<int>("tracking_status", tracking)
        .Set<int>("error_flags", errors)
        .Set<double>("station_northing", stationN)
        .Set<double>("station_easting", stationE)
        .Set<double>("station_elevation", stationZ)
        .Set<double>("instrument_height", height)
        .Set<float>("vertical_search_window", windowV)
        .Set<float>("horizontal_search_window", windowH)
        .Bytes();
  }
};

inline std::vector<unsigned char> Position(double x, double y, double z, int solution, unsigned long long time = 1)
{
  return mctest::RecordBuilder(kPositionSpec)
      .Set<unsigned long long>("timestamp", time)
      .Set<double>("x", x)
      .Set<double>("y", y)
      .Set<double>("z", z)
      .Set<double>("h_rms", 0.01)
      .Set<double>("v_rms", 0.02)
      .Set<int>("status.solution", solution)
      .Bytes();
}

// Pauses are counted by length and last at most a millisecond (a loop paced by them neither
// spins nor takes its real time); the tick counter and the waits are the system's.
class PauseRecordingClock : public CStationClock {
public:
  void Sleep(DWORD ms) const override
  {
    {
      std::lock_guard<std::mutex> hold(m_lock);
      ++m_pauses[ms];
    }
    CStationClock::Sleep(std::min<DWORD>(ms, 1));
  }
  size_t Count(DWORD ms) const
  {
    std::lock_guard<std::mutex> hold(m_lock);
    const auto found = m_pauses.find(ms);
    return found == m_pauses.end() ? 0 : found->second;
  }

private:
  mutable std::mutex m_lock;
  mutable std::map<DWORD, size_t> m_pauses;
};

// The station, with what it posts to its windows recorded.
class RecordingLPS : public mc::CLPS {
public:
  using mc::CLPS::CLPS;
  // The most derived class takes the port handlers away first: a handler running while the
  // station's own destructor has begun would call into an object already being taken apart.
  ~RecordingLPS() override { DisconnectSensor(); }
  using mc::CLPS::GetTrackingStatus;

  void NotifyAll(UINT message, WPARAM, LPARAM) override
  {
    std::lock_guard<std::mutex> hold(m_noteLock);
    m_notes.push_back(message);
  }
  size_t Notified(UINT message) const
  {
    std::lock_guard<std::mutex> hold(m_noteLock);
    return static_cast<size_t>(std::count(m_notes.begin(), m_notes.end(), message));
  }
  std::vector<UINT> Notes() const
  {
    std::lock_guard<std::mutex> hold(m_noteLock);
    return m_notes;
  }
  void ClearNotes()
  {
    std::lock_guard<std::mutex> hold(m_noteLock);
    m_notes.clear();
  }

private:
  mutable std::mutex m_noteLock;
  std::vector<UINT> m_notes;
};

// An operation call the runtime heard: its name and its JSON parameter.
struct Call {
  std::string name;
  std::string body;
};

class LPSRuntimeFixture : public mctest::RuntimeFixture {
protected:
  void SetUp() override
  {
    runtime.AddComponent(kComponent, "total_station", "tcp",
                         {{"positionOutput", {"LpsPosition", false}}, {"metaDataOutput", {"LpsMeta", false}}});
    runtime.SetDataSpec("LpsPosition", kPositionSpec);
    runtime.SetDataSpec("LpsMeta", kMetaSpec);
    SetOnline(kComponent, true);
    manager = Connect();
    ASSERT_TRUE(Described(*manager, kComponent, "total_station"));
    file.NewDocument();
    XMLTotalStation record;
    record.Name = L"Implement Left";
    record.ReflectorType = 0x7fffffff;
    file.CreateRecord(record);
    station = MakeStation(L"Implement Left");
  }
  void TearDown() override
  {
    if (station)
      station->CloseComms();
    station.reset();
  }

  std::unique_ptr<RecordingLPS> MakeStation(const CString& name)
  {
    auto made = std::make_unique<RecordingLPS>(name, file, nullptr, manager.get());
    mc::LPSWaits waits;
    waits.ConnectRetry = 5;
    made->SetLPSWaits(waits);
    made->SetStationClock(&clock);
    return made;
  }

  // Connects the station: its connect thread waits for the component and for its first
  // metadata record, which the test streams meanwhile.
  bool ConnectStation(RecordingLPS& lps, const Meta& first = Meta())
  {
    lps.OpenComms(true);
    return SendMeta(first, [&] { return lps.CommsConnected() && !lps.Connecting(); });
  }

  // Streams a metadata record until the station has taken it (`taken` holds); the record is
  // left as a seed of the station's fuzz target.
  template <class Condition> bool SendMeta(const Meta& meta, Condition taken)
  {
    const std::vector<unsigned char> record = meta.Bytes();
    LeaveLpsSeed(false, kMetaSpec, record);
    return SendUntil(kMetaPort, record, taken);
  }
  // The same for a position record.
  template <class Condition> bool SendPosition(const std::vector<unsigned char>& record, Condition taken)
  {
    LeaveLpsSeed(true, kPositionSpec, record);
    return SendUntil(kPositionPort, record, taken);
  }

  // A seed of the fuzz target: the port (0 metadata, 1 position), the data type, a NUL, the record.
  void LeaveLpsSeed(bool position, const char* spec, const std::vector<unsigned char>& record)
  {
    const std::string bytes =
        std::string(1, position ? '\x01' : '\x00') + spec + '\0' + std::string(record.begin(), record.end());
    // Named by content: every test leaves its own records, the same record once.
    testsupport::LeaveFuzzSeed("lps-record", std::to_string(std::hash<std::string>()(bytes)), bytes);
  }

  // The operation calls the runtime heard, in order.
  std::vector<Call> Calls() const
  {
    std::vector<Call> calls;
    const std::string prefix = std::string("components/") + kComponent + "/call/";
    for (const auto& request : runtime.RequestsOf("POST"))
      if (request.target.rfind(prefix, 0) == 0)
        calls.push_back({request.target.substr(prefix.size()), request.body});
    return calls;
  }

  std::unique_ptr<mc::DeploymentManager> manager;
  CXMLMachineFile file;
  PauseRecordingClock clock;
  std::unique_ptr<RecordingLPS> station;
};

} // namespace lpstest
