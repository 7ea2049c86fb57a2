// One inclinometer of the test hub, reached through the sensor factory on loopback TCP and UDP,
// for the calibration dialogs' tests: its list entry and configuration record, attitude frames
// sent by UDP, and the configurations the program set on the hub.
#pragma once

#include "dovrel/tests/support/hub/TestHub.h"
#include "dovrel/tests/vendrak/HubBytes.h"
#include "dovrel/vendrak/HubSensors.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vendraktest {

// A combo box item as the dialog tests read it: text and item data.
struct ComboItem {
  std::wstring text;
  DWORD_PTR data = 0;
  bool operator==(const ComboItem&) const = default;
};

inline std::vector<ComboItem> ComboItems(HWND combo)
{
  std::vector<ComboItem> items;
  const int count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    wchar_t text[80] = {};
    ::SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    items.push_back({text, static_cast<DWORD_PTR>(::SendMessageW(combo, CB_GETITEMDATA, i, 0))});
  }
  return items;
}

// The selected item, an empty one without a selection.
inline ComboItem ComboSelected(HWND combo)
{
  const int selection = static_cast<int>(::SendMessageW(combo, CB_GETCURSEL, 0, 0));
  const std::vector<ComboItem> items = ComboItems(combo);
  return selection >= 0 && selection < static_cast<int>(items.size()) ? items[selection] : ComboItem{};
}

class HubInclinometerRig {
public:
  static constexpr std::uint8_t kUid = 2;

  ~HubInclinometerRig() { factory.reset(); }

  struct Record {
    std::string type;
    float pitchOffset = 1.5f;
    float rollOffset = -0.5f;
    std::uint8_t orientation = 2;
    float filterLevel = 130.0f;
  };
  // Lists the sensor, connects the factory and waits until the sensor is online with its record.
  void Start(const Record& r)
  {
    using namespace std::chrono_literals;
    hub.SetSensor(vendrak::SensorInfo(kUid, true, vendrak::kCapAttitude, "tilt", r.type, true, 5));
    vendrak::InclinometerConfig record;
    record.nodeId = 5;
    record.serialNumber = 1234567;
    record.filterLevel = r.filterLevel;
    record.orientation = r.orientation;
    record.pitchOffset = r.pitchOffset;
    record.rollOffset = r.rollOffset;
    hub.SetInclinometerConfig(kUid, record);
    dataPort = FreeUdpPort();
    vendrak::CSensorFactory::Settings settings;
    settings.tickMs = 1;
    settings.dataSelectMs = 10;
    settings.dataIdleMs = 5;
    settings.connectRetryMs = 5;
    factory = std::make_unique<vendrak::CSensorFactory>(settings);
    ASSERT_TRUE(factory->UpdateParameters(TestHub::Address(), hub.ControlPort(), dataPort));
    ASSERT_TRUE(testsupport::WaitForQuickly([&] { return factory->BoundDataPort() == dataPort; }, 20s));
    factory->ForceRefreshSensorList();
    ASSERT_TRUE(testsupport::WaitForQuickly(
        [&] { return factory->GetInclinometerSensor(kUid, false) != nullptr; }, 20s));
    sensor = factory->GetInclinometerSensor(kUid, false);
    ASSERT_TRUE(testsupport::WaitForQuickly(
        [&] { return sensor->GetSerialNumber() == 1234567 && sensor->IsOnline(); }, 20s));
  }
  // An attitude frame of the sensor, and the wait until the sensor took it.
  void Attitude(float pitch, float roll)
  {
    using namespace std::chrono_literals;
    ++time;
    hub.SendData(dataPort, DataFrame(1001, time, kUid, Le().f32(0).f32(pitch).f32(roll).u32(0x3000).bytes));
    ASSERT_TRUE(testsupport::WaitForQuickly([&] { return sensor->GetLastTimestamp() == time; }, 20s));
  }
  // The last configuration the program set on the hub.
  std::optional<vendrak::InclinometerConfig> LastSet() const
  {
    const auto sets = hub.RequestsOf(vendrak::kCmdSetInclinometerConfig);
    for (auto it = sets.rbegin(); it != sets.rend(); ++it)
      if (it->inclinometer)
        return it->inclinometer;
    return std::nullopt;
  }
  vendrak::InclinometerConfig OnHub() const { return hub.InclinometerConfigOf(kUid).value_or(vendrak::InclinometerConfig{}); }

  TestHub hub;
  std::uint16_t dataPort = 0;
  std::unique_ptr<vendrak::CSensorFactory> factory;
  vendrak::CInclinometerSensor* sensor = nullptr;
  std::uint64_t time = 0;
};

} // namespace vendraktest
