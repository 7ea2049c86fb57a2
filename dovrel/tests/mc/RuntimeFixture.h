// The fixture of the runtime sensor tests: the fake runtime on loopback (REST over HTTP, port
// records over UDP) and a deployment manager connected to it with short passes, plus records of
// a port data type built field by field.
#pragma once

#include "dovrel/mc/DeploymentManager.h"
#include "dovrel/tests/support/NullFileTransfer.h"

#include "runtime_client/Component.h"
#include "runtime_client/DataFieldLoader.h"
#include "runtime_client/DataTypeSpec.h"
#include "runtime_client/tests/support/FakeRuntime.h"
#include "runtime_client/tests/support/JsonText.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace mctest {

constexpr std::chrono::seconds kPatience{20};

// A record of a data type, with the named fields set.
class RecordBuilder {
public:
  explicit RecordBuilder(const std::string& spec)
  {
    m_spec.Load(spec);
    m_record.assign(static_cast<std::size_t>(m_spec.RecordSize()), 0);
  }
  template <class T> RecordBuilder& Set(const char* field, T value)
  {
    McLib::CreateDataFieldLoader<T>(m_spec, field, 0)->Set(m_record, value, 0);
    return *this;
  }
  std::vector<unsigned char> Bytes() const { return m_record; }

private:
  McLib::DataTypeSpec m_spec;
  std::vector<unsigned char> m_record;
};

// The distance records of the sonic and distance components.
inline const char* const kDistanceSpec = R"([{"name": "timestamp", "type": "uint64"}, {"name": "data_id", "type": "uint8"},
  {"name": "distance", "type": "float64"}])";

inline std::vector<unsigned char> Distance(double distance)
{
  return RecordBuilder(kDistanceSpec).Set<double>("distance", distance).Bytes();
}

// Datagrams the managers of this program have handled, each with all its handlers returned.
inline std::atomic<std::uint64_t>& HandledDatagrams()
{
  static std::atomic<std::uint64_t> handled{0};
  return handled;
}

// A datagram handled: counted, and the waits of the test told.
inline void CountHandledDatagram()
{
  HandledDatagrams().fetch_add(1);
  testsupport::NotifyWaiters();
}

// The manager's passes and handled datagrams end the waits of the test (WaitForNotified) at once:
// a condition on what a pass or a record sets is looked at when the whole of it is done. Plain
// functions as the slots: GCC took a lambda's empty state, copied into the signal's slot, as
// read uninitialized where it compiled this function on its own.
inline void TellWaiters(mc::DeploymentManager& manager)
{
  manager.StatusUpdated.connect(&testsupport::NotifyWaiters);
  manager.DatagramHandled.connect(&CountHandledDatagram);
}

// A deployment manager connected to `runtime` with short passes, a refused request asked again
// after `retryMs` (also for fixtures of another kind, such as the dialogs').
// `restTimeoutMs` bounds each REST request (the manager's own limit when not given): a test of a
// request the runtime leaves unanswered sets it to milliseconds.
inline std::unique_ptr<mc::DeploymentManager> ConnectedManager(rctest::FakeRuntime& runtime, int retryMs = 20,
                                                               int restTimeoutMs = 0)
{
  mc::DeploymentManager::Settings settings;
  if (restTimeoutMs > 0)
    settings.restTimeoutMs = restTimeoutMs;
  settings.address = "127.0.0.1";
  settings.restPort = static_cast<std::uint16_t>(runtime.HttpPort());
  settings.receiverPort = 0;
  settings.senderPort = static_cast<std::uint16_t>(runtime.UdpPort());
  settings.passMs = 5;
  settings.retryMs = retryMs;
  settings.selectMs = 5;
  auto manager = std::make_unique<mc::DeploymentManager>(settings, std::make_unique<dovreltest::NullFileTransfer>());
  TellWaiters(*manager);
  EXPECT_TRUE(testsupport::WaitForNotified(
      [&] { return manager->GetState() == mc::DeploymentManager::Connected; }, kPatience));
  return manager;
}

// The box streaming one record on a port, over and over from a thread of its own, from its
// construction until its destruction (also when an assertion ends the test early): the records
// that flow while a test deletes a device.
class RecordStream {
public:
  RecordStream(rctest::FakeRuntime& runtime, std::string port, std::vector<unsigned char> record)
      : m_thread([this, &runtime, port = std::move(port), record = std::move(record)] {
          while (!m_stop.load())
            runtime.SendRecord("orvan", port, record);
        })
  {
  }
  ~RecordStream()
  {
    m_stop.store(true);
    m_thread.join();
  }
  RecordStream(const RecordStream&) = delete;
  RecordStream& operator=(const RecordStream&) = delete;

private:
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

class RuntimeFixture : public ::testing::Test {
protected:
  std::unique_ptr<mc::DeploymentManager> Connect() { return ConnectedManager(runtime); }

  // A manager that talks to the runtime only when asked: no control thread, so no pass saves or
  // drops pending properties behind a test's back.
  std::unique_ptr<mc::DeploymentManager> Quiet()
  {
    mc::DeploymentManager::Settings settings;
    settings.address = "127.0.0.1";
    settings.restPort = static_cast<std::uint16_t>(runtime.HttpPort());
    settings.open = false;
    return std::make_unique<mc::DeploymentManager>(settings, std::make_unique<dovreltest::NullFileTransfer>());
  }

  // Waits until the manager's proxy of `name` has the runtime's description.
  bool Described(mc::DeploymentManager& manager, const std::string& name, const std::string& type)
  {
    return testsupport::WaitForNotified([&] { return manager.GetComponent(name)->Type() == type; }, kPatience);
  }

  // Sets properties on the runtime, through the manager's proxy, and waits until they are there.
  bool StoreProperties(mc::DeploymentManager& manager, const std::string& name, const Json::Value& properties)
  {
    auto component = manager.GetComponent(name);
    for (const std::string& member : properties.getMemberNames())
      component->SetPropertyValue(member, properties[member]);
    return component->SaveProperties();
  }

  // Sends a record of a stream port until `delivered` holds, as the box streams its ports: a
  // datagram that arrives before the sensor's stream is enabled is dropped. With the record's
  // data type given, the record is left as a seed of the runtime sensors' fuzz target.
  template <class Condition>
  bool SendUntil(const std::string& port, const std::vector<unsigned char>& record, Condition delivered,
                 const char* spec = nullptr)
  {
    if (spec)
      LeaveRecordSeed(port, spec, record);
    testsupport::Wakeups& wakeups = testsupport::Wakeups::Program();
    const auto end = std::chrono::steady_clock::now() + kPatience;
    const std::uint64_t first = HandledDatagrams().load();
    std::uint64_t sent = 0;
    // Returns once every copy sent has been handled too: a copy still on its way would count
    // as a record of the test's next step.
    const auto allHandled = [&] {
      return testsupport::WaitForNotified([&] { return HandledDatagrams().load() >= first + sent; }, kPatience);
    };
    for (;;) {
      if (delivered())
        return allHandled();
      if (std::chrono::steady_clock::now() >= end)
        return false;
      const std::uint64_t handled = HandledDatagrams().load();
      std::uint64_t seen = wakeups.Count();
      if (runtime.SendRecord("orvan", port, record)) {
        ++sent;
        // Looked at once the record's handlers have returned, not while they set its fields.
        testsupport::WaitForNotified([&] { return HandledDatagrams().load() > handled; }, testsupport::kPollInterval);
        if (delivered())
          return allHandled();
        seen = wakeups.Count();
      }
      // Not taken yet (a stream this side or the runtime routes at its next pass): sent again
      // after the next step of the manager, at most one poll period later.
      wakeups.Pause(seen, testsupport::kPollInterval);
    }
  }

  void LeaveRecordSeed(const std::string& port, const char* spec, const std::vector<unsigned char>& record)
  {
    testsupport::LeaveFuzzSeed("inclinometer-properties", port + "-" + std::to_string(m_seeds++),
                               std::string(1, '\x01') + spec + '\0' + std::string(record.begin(), record.end()));
  }

  // Whether `condition` holds once a datagram the manager received after `handled` (the count
  // HandledDatagrams gave before a send) has been handled whole: a condition on what a record
  // sets is accepted only after all the record's handlers returned, never part-way through
  // them. It is looked at meanwhile too (a test may count its looks).
  template <class Condition> static bool HandledAnd(std::uint64_t handled, Condition condition)
  {
    return testsupport::WaitForNotified(
        [&] {
          const bool holds = condition();
          return holds && HandledDatagrams().load() > handled;
        },
        kPatience);
  }

  // Sends one record once the stream carries the port.
  bool SendOnce(const std::string& port, const std::vector<unsigned char>& record)
  {
    return testsupport::WaitForNotified([&] { return runtime.SendRecord("orvan", port, record); }, kPatience);
  }

  void SetOnline(const std::string& name, bool online, const std::string& state = std::string())
  {
    Json::Value status;
    status["online"] = online;
    if (!state.empty())
      status["state"] = state;
    runtime.SetComponentStatus(name, status);
  }

  rctest::FakeRuntime runtime;
  int m_seeds = 0;
};

} // namespace mctest
