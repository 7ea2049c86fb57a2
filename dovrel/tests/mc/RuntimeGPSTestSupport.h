// The control-box GNSS receivers on the fake runtime: a receiver component "gps" with its local
// position, WGS and satellite ports, the attitude component "ostrevel", records of each built
// field by field, receivers that record what they post and deliver, a stepped clock for their
// monitor threads and the operation calls the runtime heard.
#pragma once

#include "dovrel/mc/AuxGPS.h"
#include "dovrel/mc/GPS.h"
#include "dovrel/tests/mc/McTestSupport.h"
#include "dovrel/tests/mc/RuntimeFixture.h"
#include "dovrel/tests/support/SteppedClock.h"
#include "morvath/StdTransform.h"
#include "pemrin/XMLMachineFile.h"
#include "project/SiteParameters.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace gpstest {

inline const char* const kLocalSpec = R"([{"name": "timestamp", "type": "uint64"}, {"name": "data_id", "type": "uint8"},
  {"name": "x", "type": "float64"}, {"name": "y", "type": "float64"}, {"name": "z", "type": "float64"},
  {"name": "h_rms", "type": "float32"}, {"name": "v_rms", "type": "float32"},
  {"name": "status", "type": "bitfield", "bits": 32, "fields": [{"name": "solution", "bits_from": 0, "bits_to": 7}]}])";
inline const char* const kWgsSpec = R"([{"name": "timestamp", "type": "uint64"}, {"name": "data_id", "type": "uint8"},
  {"name": "latitude", "type": "float64"}, {"name": "longitude", "type": "float64"}, {"name": "height", "type": "float64"},
  {"name": "status", "type": "bitfield", "bits": 32, "fields": [{"name": "solution", "bits_from": 0, "bits_to": 7}]}])";
inline const char* const kSatelliteSpec = R"([{"name": "timestamp", "type": "uint64"}, {"name": "data_id", "type": "uint8"},
  {"name": "num_sats", "type": "uint8"},
  {"name": "satellites", "type": "array", "array_size": 16, "data_type": [{"name": "index", "type": "uint8"},
    {"name": "azimuth", "type": "int32"}, {"name": "elevation", "type": "int32"}, {"name": "sat_in_use", "type": "bool"}]}])";
inline const char* const kAttitudeSpec = R"([{"name": "timestamp", "type": "uint64"}, {"name": "data_id", "type": "uint8"},
  {"name": "heading", "type": "float32"}, {"name": "roll", "type": "float32"}])";

inline const char* const kSelectorSpec = R"([{"name": "timestamp", "type": "uint64"}, {"name": "data_id", "type": "uint8"},
  {"name": "x", "type": "float64"}, {"name": "y", "type": "float64"}, {"name": "z", "type": "float64"},
  {"name": "h_rms", "type": "float32"}, {"name": "v_rms", "type": "float32"},
  {"name": "status", "type": "bitfield", "bits": 32, "fields": [{"name": "solution", "bits_from": 0, "bits_to": 7},
    {"name": "valid", "bits_from": 8, "bits_to": 8}]}])";
inline const char* const kSelectorWgsSpec = R"([{"name": "timestamp", "type": "uint64"}, {"name": "data_id", "type": "uint8"},
  {"name": "x", "type": "float64"}, {"name": "y", "type": "float64"}, {"name": "z", "type": "float64"},
  {"name": "status", "type": "bitfield", "bits": 32, "fields": [{"name": "solution", "bits_from": 0, "bits_to": 7}]}])";

inline constexpr const char* kReceiver = "gps";
inline const std::string kLocalPort = std::string(kReceiver) + ".localPositionOutput";
inline const std::string kLlhPort = std::string(kReceiver) + ".llhPositionOutput";
inline const std::string kWgsPort = std::string(kReceiver) + ".wgsPositionOutput";
inline const std::string kSatellitePort = std::string(kReceiver) + ".satelliteDataOutput";
inline const std::string kAttitudePort = "ostrevel.attitudeOutput";

inline std::vector<unsigned char> Local(double x, double y, double z, int solution, unsigned long long time = 1,
                                        float hrms = 0.01f, float vrms = 0.02f)
{
  return mctest::RecordBuilder(kLocalSpec)
      .Set<unsigned long long>("timestamp", time)
      .Set<double>("x", x)
      .Set<double>("y", y)
      .Set<double>("z", z)
      .Set<float>("h_rms", hrms)
      .Set<float>("v_rms", vrms)
      .Set<int>("status.solution", solution)
      .Bytes();
}

inline std::vector<unsigned char> Selected(double x, double y, double z, int solution, bool valid,
                                           unsigned long long time)
{
  return mctest::RecordBuilder(kSelectorSpec)
      .Set<unsigned long long>("timestamp", time)
      .Set<double>("x", x)
      .Set<double>("y", y)
      .Set<double>("z", z)
      .Set<float>("h_rms", 0.01f)
      .Set<float>("v_rms", 0.02f)
      .Set<int>("status.solution", solution)
      .Set<int>("status.valid", valid ? 1 : 0)
      .Bytes();
}

inline std::vector<unsigned char> SelectedWgs(double x, double y, double z, int solution)
{
  return mctest::RecordBuilder(kSelectorWgsSpec)
      .Set<double>("x", x)
      .Set<double>("y", y)
      .Set<double>("z", z)
      .Set<int>("status.solution", solution)
      .Bytes();
}

inline std::vector<unsigned char> Wgs(double latitude, double longitude, double height, int solution)
{
  return mctest::RecordBuilder(kWgsSpec)
      .Set<double>("latitude", latitude)
      .Set<double>("longitude", longitude)
      .Set<double>("height", height)
      .Set<int>("status.solution", solution)
      .Bytes();
}

struct Satellite {
  int number;
  int azimuth;   // degrees
  int elevation; // degrees
  bool used;
};

// `count` < 0: the record counts its entries.
inline std::vector<unsigned char> Satellites(const std::vector<Satellite>& list, int count = -1)
{
  mctest::RecordBuilder record(kSatelliteSpec);
  record.Set<int>("num_sats", count < 0 ? static_cast<int>(list.size()) : count);
  McLib::DataTypeSpec spec;
  spec.Load(kSatelliteSpec);
  std::vector<unsigned char> bytes = record.Bytes();
  for (std::size_t i = 0; i < list.size(); ++i) {
    const int index = static_cast<int>(i);
    McLib::CreateDataFieldLoader<int>(spec, "satellites.index", 0)->Set(bytes, list[i].number, index);
    McLib::CreateDataFieldLoader<int>(spec, "satellites.azimuth", 0)->Set(bytes, list[i].azimuth, index);
    McLib::CreateDataFieldLoader<int>(spec, "satellites.elevation", 0)->Set(bytes, list[i].elevation, index);
    McLib::CreateDataFieldLoader<bool>(spec, "satellites.sat_in_use", 0)->Set(bytes, list[i].used, index);
  }
  return bytes;
}

inline std::vector<unsigned char> Attitude(float heading, float roll)
{
  return mctest::RecordBuilder(kAttitudeSpec).Set<float>("heading", heading).Set<float>("roll", roll).Bytes();
}

// A receiver that records the messages it posts, the positions it delivers and its trace lines.
template <class Base> class Recording : public Base {
public:
  template <class... Args> explicit Recording(Args&&... args) : Base(std::forward<Args>(args)...)
  {
    Base::SetTraceSink([this](const CString& line) {
      std::lock_guard<std::mutex> hold(m_lock);
      m_traces.push_back(line);
    });
  }
  ~Recording() override { Base::CloseComms(); }
  using Base::UTCReceived;

  void NotifyAll(UINT message, WPARAM wParam, LPARAM lParam) override
  {
    {
      std::lock_guard<std::mutex> hold(m_lock);
      m_notes.push_back(message);
    }
    Base::NotifyAll(message, wParam, lParam);
  }
  void NewPosition(const CGeoPoint& position) override
  {
    Base::NewPosition(position);
    std::lock_guard<std::mutex> hold(m_lock);
    m_delivered.push_back(position);
  }
  std::size_t Notified(UINT message) const
  {
    std::lock_guard<std::mutex> hold(m_lock);
    return static_cast<std::size_t>(std::count(m_notes.begin(), m_notes.end(), message));
  }
  std::vector<CGeoPoint> Delivered() const
  {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_delivered;
  }
  std::vector<CString> Traces() const
  {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_traces;
  }
  void Clear()
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_notes.clear();
    m_delivered.clear();
    m_traces.clear();
  }

private:
  mutable std::mutex m_lock;
  std::vector<UINT> m_notes;
  std::vector<CGeoPoint> m_delivered;
  std::vector<CString> m_traces;
};

// Closes a receiver, then deletes it: the owner closes first, so that no port handler runs while
// the most-derived part is taken apart.
template <class R> void CloseAndDelete(std::unique_ptr<R>& receiver)
{
  if (receiver)
    receiver->CloseComms();
  receiver.reset();
}

using RecordingGPS = Recording<mc::CGPS>;
using RecordingPomvera = Recording<mc::CPomvera>;
using RecordingAuxPomvera = Recording<mc::CAuxPomvera>;
using RecordingAuxGPS = Recording<mc::CAuxGPS>;

// The waits of a receiver under test: no pauses while connecting (the runtime answers at once),
// the monitor paced by the stepped clock.
inline mc::RuntimeGPSWaits TestWaits()
{
  mc::RuntimeGPSWaits waits;
  waits.SettlePause = 0;
  waits.RestartPause = 0;
  waits.ConnectPoll = 0;
  return waits;
}

// A seed of the receivers' fuzz target: a status (4), a link reply (5) or an almanac reply (6).
inline void LeaveJsonSeed(int kind, const std::string& json)
{
  const std::string bytes = std::string(1, static_cast<char>(kind)) + json;
  testsupport::LeaveFuzzSeed("runtime-gnss", std::to_string(std::hash<std::string>()(bytes)), bytes);
}

inline void SetReceiverStatus(rctest::FakeRuntime& runtime, bool online, int gpsState,
                              Json::Value extra = Json::Value(Json::objectValue))
{
  extra["online"] = online;
  extra["gpsState"] = gpsState;
  LeaveJsonSeed(4, extra.toStyledString());
  runtime.SetComponentStatus(kReceiver, extra);
}

// A receiver component with its ports; ready (gpsState 2, online).
inline void AddReceiver(rctest::FakeRuntime& runtime, const std::string& name)
{
  runtime.AddComponent(name, "gnss_receiver", "serial",
                       {{"localPositionOutput", {"GpsLocal", false}},
                        {"llhPositionOutput", {"GpsWgs", false}},
                        {"wgsPositionOutput", {"GpsWgs", false}},
                        {"satelliteDataOutput", {"GpsSatellites", false}}});
  Json::Value status;
  status["online"] = true;
  status["gpsState"] = 2;
  runtime.SetComponentStatus(name, status);
}

// The receiver and attitude components with their ports and data types, the receiver ready; the
// heading filter's and the selector's components beside them.
inline void AddReceiverComponents(rctest::FakeRuntime& runtime)
{
  AddReceiver(runtime, kReceiver);
  runtime.AddComponent("ostrevel", "ostrevel", "internal", {{"attitudeOutput", {"GpsAttitude", false}}});
  runtime.AddComponent("position_extrapolator", "extrapolator", "internal", {{"positionOutput", {"GpsLocal", false}}});
  runtime.AddComponent("selector", "selector", "internal",
                       {{"positionOutput", {"GpsSelected", false}},
                        {"llhPositionOutput", {"GpsSelectedWgs", false}},
                        {"satelliteOutput", {"GpsSatellites", false}}});
  runtime.SetDataSpec("GpsLocal", kLocalSpec);
  runtime.SetDataSpec("GpsWgs", kWgsSpec);
  runtime.SetDataSpec("GpsSatellites", kSatelliteSpec);
  runtime.SetDataSpec("GpsAttitude", kAttitudeSpec);
  runtime.SetDataSpec("GpsSelected", kSelectorSpec);
  runtime.SetDataSpec("GpsSelectedWgs", kSelectorWgsSpec);
}

// A site localization that reports itself calibrated, or the uncalibrated one, for one test;
// the previous one comes back after it. The site keeps a pointer: both live for the program.
class ScopedSiteLocalization {
public:
  explicit ScopedSiteLocalization(bool calibrated)
  {
    CSiteParameters* site = CSiteParameters::Instance();
    m_previous = site->Localization();
    site->SetLocalization(calibrated ? Calibrated() : Uncalibrated());
  }
  ~ScopedSiteLocalization()
  {
    if (m_previous)
      CSiteParameters::Instance()->SetLocalization(*m_previous);
  }
  ScopedSiteLocalization(const ScopedSiteLocalization&) = delete;
  ScopedSiteLocalization& operator=(const ScopedSiteLocalization&) = delete;

private:
  class CalibratedTransform : public jp_Calvoro::CStdTransform {
  public:
    int IsCalibrated() override { return 1; }
  };
  static jp_Calvoro::CStdTransform& Calibrated()
  {
    static auto* localization = new CalibratedTransform();
    return *localization;
  }
  static jp_Calvoro::CStdTransform& Uncalibrated()
  {
    static auto* localization = new jp_Calvoro::CStdTransform();
    return *localization;
  }
  jp_Calvoro::CStdTransform* m_previous = nullptr;
};

// The test's waits and clock for a receiver.
template <class R> void PrepareReceiver(R& receiver, dovreltest::SteppedClock& clock)
{
  receiver.SetRuntimeWaits(TestWaits());
  receiver.SetClock(&clock);
}

// Connects the receiver and waits until its monitor is in its first wait.
template <class R> bool ConnectReceiver(R& receiver, dovreltest::SteppedClock& clock)
{
  const std::size_t waits = clock.WaitCount();
  receiver.OpenComms(true);
  return testsupport::WaitForNotified([&] { return receiver.CommsConnected() && !receiver.Connecting(); },
                                     mctest::kPatience) &&
         clock.AwaitWaits(waits + 1);
}

class RuntimeGPSFixture : public mctest::RuntimeFixture {
protected:
  void SetUp() override
  {
    AddReceiverComponents(runtime);
    manager = Connect();
    ASSERT_TRUE(Described(*manager, kReceiver, "gnss_receiver"));
    ASSERT_TRUE(Described(*manager, "ostrevel", "ostrevel"));
    file.NewDocument();
  }

  void SetReceiverStatus(bool online, int gpsState, Json::Value extra = Json::Value(Json::objectValue))
  {
    gpstest::SetReceiverStatus(runtime, online, gpsState, std::move(extra));
  }
  template <class R> void Prepare(R& receiver) { PrepareReceiver(receiver, clock); }
  template <class R> bool ConnectReceiver(R& receiver) { return gpstest::ConnectReceiver(receiver, clock); }

  // Streams a record until `taken` holds; the record is left as a seed of the receivers' fuzz
  // target (its port number, the data type, a NUL, the record).
  template <class Condition>
  bool Stream(int port, const std::string& name, const char* spec, const std::vector<unsigned char>& record,
              Condition taken)
  {
    LeaveSeed(port, spec, record);
    return SendUntil(name, record, taken);
  }
  // The same record sent exactly once, as soon as both ends route the port (this program's
  // stream and the runtime's), then `taken` waited for: for a test that counts what each record
  // sets off, which a copy sent again while the first was still on its way would count twice.
  template <class Condition>
  bool StreamOnce(int port, const std::string& name, const char* spec, const std::vector<unsigned char>& record,
                  Condition taken)
  {
    LeaveSeed(port, spec, record);
    const std::size_t dot = name.find('.');
    const auto routed = [&] { return manager->DataStreamRouted(name.substr(0, dot), name.substr(dot + 1)); };
    if (!testsupport::WaitForNotified(routed, mctest::kPatience))
      return false;
    const std::uint64_t handled = mctest::HandledDatagrams().load();
    return SendOnce(name, record) && HandledAnd(handled, taken);
  }

  // The operation calls of the receiver component the runtime heard, by name.
  std::size_t Calls(const std::string& operation) const
  {
    const std::string target = std::string("components/") + kReceiver + "/call/" + operation;
    std::size_t count = 0;
    for (const auto& request : runtime.RequestsOf("POST"))
      if (request.target == target)
        ++count;
    return count;
  }

  // A record left as a seed of the receivers' fuzz target.
  static void LeaveSeed(int port, const char* spec, const std::vector<unsigned char>& record)
  {
    const std::string bytes = std::string(1, static_cast<char>(port)) + spec + '\0' +
                              std::string(record.begin(), record.end());
    testsupport::LeaveFuzzSeed("runtime-gnss", std::to_string(std::hash<std::string>()(bytes)), bytes);
  }

  std::unique_ptr<mc::DeploymentManager> manager;
  CXMLMachineFile file;
  dovreltest::SteppedClock clock;
};

} // namespace gpstest
