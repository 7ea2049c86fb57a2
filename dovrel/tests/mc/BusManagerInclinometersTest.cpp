/*
 * Checks how inclinometer sources turn stored records and live device lists into factories, and
 * how those factories write records and deployment specifications. The record tests need no
 * manager: BusRecord builds a record, a source with a null manager makes the factory, and its node
 * id, name or deployed JSON is compared. The fixture tests connect a manager to a fake runtime
 * with several bus monitors, then list, write and rebuild devices. Expected hashes come from zlib,
 * independently of the code under test. The last test goes through the process-wide sensor factory
 * to a test hub, and has to destroy that factory and restore its settings at the end.
 */
#include "dovrel/mc/BusManagerInclinometers.h"
#include "dovrel/mc/InclinometerEnumerator.h"
#include "dovrel/tests/mc/McTestSupport.h"
#include "dovrel/tests/mc/RuntimeFixture.h"
#include "dovrel/tests/support/hub/TestHub.h"

#include "dovrel/vendrak/AttitudeSensor.h"
#include "dovrel/vendrak/ControlMessages.h"
#include "dovrel/vendrak/DataMessages.h"
#include "dovrel/vendrak/SensorConfig.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "runtime_client/DeploymentSpecification.h"

#include "platform/base/CodePage.h"

#include <zlib.h>

using mc::BusManagerInclinometers;
using mc::InclinometerFactoryPtr;
using mctest::SameJson;
using testsupport::WaitFor;
using testsupport::WaitForNotified;

namespace {

// The factory of a stored bus-monitor record.
XMLInclinometer BusRecord(const char* connectionType, const char* connection, const char* type = "kelvrun",
                          const char* monitor = "canbus")
{
  // The connection is stored as plain text and not parsed here, so tests can pass malformed JSON
  // and see how the source copes. NodeID, Orientation and FilterLevel keep their defaults unless
  // the test sets them.
  XMLInclinometer record;
  record.Name = L"boom";
  record.FactoryType = L"mclib:bus_monitor";
  record.Config[L"component_type"] = platform::FromUtf8(type);
  record.Config[L"connection_type"] = platform::FromUtf8(connectionType);
  record.Config[L"bus_monitor"] = platform::FromUtf8(monitor);
  record.Config[L"connection"] = platform::FromUtf8(connection);
  // The '\0' separators are added as characters, so they really end up in the seed; a "\0" literal
  // would append nothing. The order of the fields matches the seeds left by the test of written
  // records.
  testsupport::LeaveFuzzSeed("inclinometer-config", std::string(connectionType) + "-" + std::to_string(std::hash<std::string>()(connection)),
                             std::string(connection) + '\0' + connectionType + '\0' + type + '\0' + monitor);
  return record;
}

int Zlib(const std::string& text)
{
  // The mask clears bit 30, so the result can never be 0xFFFFFFFF, which is -1 as an int. Bit 31
  // is kept, so many hashes are negative node ids.
  return static_cast<int>(crc32(0L, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())) &
                          0xBFFFFFFFu);
}

class BusManagerTest : public mctest::RuntimeFixture {
protected:
  void SetUp() override
  {
    runtime.AddComponent("canbus", "bus_monitor", "canopen");
    runtime.AddComponent("blebus", "bus_monitor", "ble");
    runtime.AddComponent("quiet", "bus_monitor", "canopen");
    runtime.AddComponent("other", "acs80", "canopen");
    // The connection argument only picks the first byte of the seed, 1 for ble and 0 for canopen.
    // The component's own connection was set by AddComponent.
    const auto status = [&](const char* name, const char* connection, const char* text) {
      testsupport::LeaveFuzzSeed("bus-monitor-status", name, std::string(1, connection[0] == 'b' ? '\x01' : '\0') + text);
      runtime.SetComponentStatus(name, rctest::JsonOf(text));
    };
    // Of these five devices only nodes 12 and 16 are to be listed; the others have a foreign or
    // empty type. The two statuses below add a number among the devices, a type that is not a
    // text, and an object where the list belongs.
    status("canbus", "canopen", R"({"online": true, "devices": [
        {"type": "kelvrun", "connection": {"node_id": 12, "sn": 4711}},
        {"type": "acs80", "connection": {"node_id": 13}},
        {"type": "tilt", "connection": {"node_id": 14}},
        {"type": "", "connection": {"node_id": 15}},
        {"type": "kelvrund", "connection": {"node_id": 16, "sn": 5}}]})");
    status("blebus", "ble", R"({"devices": [
        {"type": "kelvrund", "connection": {"mac_address": "00:11:22:33:AA:BB"}}, 7, {"type": 3}]})");
    status("quiet", "canopen", R"({"devices": {"not": "a list"}})");
    manager = Connect();
    // Statuses reach the manager some time after it connects. Without this wait a test could list
    // the devices before there are any.
    ASSERT_TRUE(testsupport::WaitForNotified(
        [&] { return manager->GetComponent("blebus")->GetStatus().isMember("devices"); }, mctest::kPatience));
  }

  std::unique_ptr<mc::DeploymentManager> manager;
};

} // namespace

TEST(BusNodeIds, CrcOfTheTextWithBit30Cleared)
{
  for (const std::string text : {"bm:ble 00:11:22:33:AA:BB", "", "bm:serial canbus kelvrun null\n", "\xff\x00x"})
    EXPECT_EQ(mc::BusNodeIdHash(text), Zlib(text)) << text;
  // The check value of the common CRC-32, 0xCBF43926, with bit 30 cleared; never -1.
  EXPECT_EQ(mc::BusNodeIdHash("123456789"), static_cast<int>(0x8BF43926u));
}

TEST(BusManagerRecords, NodeIdsAndNamesByConnection)
{
  BusManagerInclinometers source(nullptr);
  InclinometerFactoryPtr canopen = source.FactoryFromConfig(BusRecord("canopen", R"({"node_id": 12, "sn": 4711})"));
  ASSERT_TRUE(canopen);
  // A CANopen device uses its node_id directly, without a hash; the serial number plays no part in
  // the id or the name.
  EXPECT_EQ(canopen->GetNodeID(), 12);
  EXPECT_EQ(canopen->GetDisplayName(), "kelvrun 12");

  InclinometerFactoryPtr ble =
      source.FactoryFromConfig(BusRecord("ble", R"({"mac_address": "00:11:22:33:AA:BB"})", "kelvrund", "blebus"));
  ASSERT_TRUE(ble);
  // Only the address enters the hash, not the monitor or the type. The name takes the last four
  // characters of the address, "A:BB"; one shorter than that, such as "A:B", is shown whole.
  EXPECT_EQ(ble->GetNodeID(), Zlib("bm:ble 00:11:22:33:AA:BB"));
  EXPECT_EQ(ble->GetDisplayName(), "kelvrund A:BB");
  InclinometerFactoryPtr shortMac = source.FactoryFromConfig(BusRecord("ble", R"({"mac_address": "A:B"})"));
  EXPECT_EQ(shortMac->GetDisplayName(), "kelvrun A:B");

  // Another connection hashes its whole text form, the connection written in the styled form.
  const char* const connection = R"({"port": "/dev/ttyS1", "baud": 9600})";
  InclinometerFactoryPtr serial = source.FactoryFromConfig(BusRecord("serial", connection));
  // The text is connection type, monitor and component type, then the connection as it is written
  // back after parsing: baud comes before port although the record has them the other way round.
  // Any change to this layout, even a tab, would change the node ids of such devices.
  const std::string text = "bm:serial canbus kelvrun {\n\t\"baud\" : 9600,\n\t\"port\" : \"/dev/ttyS1\"\n}\n";
  EXPECT_EQ(dynamic_cast<mc::BusManagerInclinometerFactory&>(*serial).NodeIdText(), text);
  EXPECT_EQ(serial->GetNodeID(), Zlib(text));
  EXPECT_EQ(serial->GetDisplayName(), "kelvrun");

  // No Config at all: empty texts, a null connection; never throws.
  XMLInclinometer bare;
  bare.FactoryType = L"mclib:bus_monitor";
  InclinometerFactoryPtr empty = source.FactoryFromConfig(bare);
  ASSERT_TRUE(empty);
  // The three spaces are the separators after the empty connection type, monitor and component
  // type.
  EXPECT_EQ(empty->GetNodeID(), Zlib("bm:   null\n"));
  mc::DeploymentSpecification specification;
  empty->AddToDeployment("boom", specification);
  // The peer is named monitor, dash, component, so an empty monitor leaves "-boom". The empty
  // connection type is left out of the component altogether, while the null connection stays among
  // the properties.
  EXPECT_TRUE(SameJson(specification.Spec(), R"({"components": {"boom": {"type": "",
      "properties": {"connection": null, "orientation": 16, "filter_level": 5}}}, "peers": ["-boom"]})"));

  // Connections of the wrong shape read as no value.
  for (const char* hostile : {R"({"node_id": "twelve"})", R"([12])", R"({"node_id": 1e300})", "{", "12"})
    EXPECT_EQ(source.FactoryFromConfig(BusRecord("canopen", hostile))->GetNodeID(), 0) << hostile;
  // Nesting 5000 deep must also end as node id 0 and not exhaust the stack while the text is
  // parsed.
  const std::string deep = std::string(5000, '[') + std::string(5000, ']');
  EXPECT_EQ(source.FactoryFromConfig(BusRecord("canopen", deep.c_str()))->GetNodeID(), 0);

  // The trailing space is the point: the factory type has to match exactly, and a record of
  // another type gives a null factory.
  XMLInclinometer other = BusRecord("canopen", "{}");
  other.FactoryType = L"mclib:bus_monitor ";
  EXPECT_FALSE(source.FactoryFromConfig(other));
}

TEST(BusManagerRecords, DeploysAsAPeerOfItsMonitor)
{
  BusManagerInclinometers source(nullptr);
  XMLInclinometer record = BusRecord("canopen", R"({"node_id": 12})");
  record.FilterLevel = 5.9;
  record.Orientation = 3;
  mc::DeploymentSpecification specification;
  ASSERT_TRUE(source.AddToDeployment(record, specification));
  // The filter level is cut, not rounded: 5.9 becomes 5. The outer "connection" is the bus type,
  // the inner one the address of the device on that bus.
  EXPECT_TRUE(SameJson(specification.Spec(), R"({"components": {"boom": {"type": "kelvrun", "connection": "canopen",
      "properties": {"connection": {"node_id": 12}, "orientation": 3, "filter_level": 5}}},
      "peers": ["canbus-boom"]})"));
  // Converting NaN or a double beyond the range of int is undefined in C++, so such a level has to
  // be caught before the conversion. The test asks only that an integer comes out, not which one.
  for (const double hostile : {std::nan(""), 1e300, -1e300}) {
    record.FilterLevel = hostile;
    mc::DeploymentSpecification again;
    source.AddToDeployment(record, again);
    EXPECT_TRUE(again.Spec()["components"]["boom"]["properties"]["filter_level"].isInt());
  }
}

TEST_F(BusManagerTest, ListsOnlyKelvrunDevicesOfBusMonitors)
{
  BusManagerInclinometers source(manager.get());
  const auto list = source.AvailableInclinometers();
  std::vector<std::string> names;
  for (const auto& item : list.items)
    names.push_back(item->GetDisplayName());
  // blebus comes before canbus although SetUp adds canbus first. The next test builds on this
  // order: index 0 is the BLE device, index 1 is node 12.
  EXPECT_EQ(names, (std::vector<std::string>{"kelvrund A:BB", "kelvrun 12", "kelvrund 16"}));
  ASSERT_EQ(list.items.size(), 3u);
  EXPECT_EQ(list.items[0]->GetNodeID(), Zlib("bm:ble 00:11:22:33:AA:BB"));
  EXPECT_EQ(list.items[1]->GetNodeID(), 12);
}

TEST_F(BusManagerTest, WrittenRecordsRebuildToTheSameDevice)
{
  BusManagerInclinometers source(manager.get());
  const auto list = source.AvailableInclinometers();
  ASSERT_EQ(list.items.size(), 3u);
  for (std::size_t i = 0; i < list.items.size(); ++i) {
    XMLInclinometer record;
    // The serial number and the stale key are planted to show what WriteConfig touches: Config is
    // replaced as a whole, while the serial number is overwritten only when the device supplies
    // one over CANopen, as node 12 does with 4711.
    record.SerialNumber = 77;
    record.Config[L"stale"] = L"x";
    const std::string name = "bm_written_" + std::to_string(i);
    list.items[i]->WriteConfig(name, record);
    testsupport::LeaveFuzzSeed("inclinometer-config", name,
                               platform::ToUtf8(record.Config[L"connection"]) + '\0' +
                                   platform::ToUtf8(record.Config[L"connection_type"]) + '\0' +
                                   platform::ToUtf8(record.Config[L"component_type"]) + '\0' +
                                   platform::ToUtf8(record.Config[L"bus_monitor"]));
    EXPECT_EQ(record.Name, platform::FromUtf8(name));
    EXPECT_EQ(record.FactoryType, L"mclib:bus_monitor");
    // A hash with bit 31 set is negative as an int, so the stored id is cast back before the two
    // are compared.
    EXPECT_EQ(static_cast<int>(record.NodeID), list.items[i]->GetNodeID());
    EXPECT_EQ(record.Config.count(L"stale"), 0u);
    EXPECT_EQ(record.Termination, 0u);
    // The runtime inclinometer of that name knows no filter level yet: its stored 0.
    EXPECT_EQ(record.FilterLevel, 0.0);
    // The record alone must be enough to get the device back, since a stored configuration is read
    // when the device may not be on the bus.
    InclinometerFactoryPtr rebuilt = source.FactoryFromConfig(record);
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(rebuilt->GetNodeID(), list.items[i]->GetNodeID());
    EXPECT_EQ(rebuilt->GetDisplayName(), list.items[i]->GetDisplayName());
    if (i == 1) {
      EXPECT_EQ(record.Type, L"kelvrun");
      EXPECT_EQ(record.SerialNumber, 4711u);
      EXPECT_EQ(record.Config[L"connection_type"], L"canopen");
      EXPECT_EQ(record.Config[L"bus_monitor"], L"canbus");
    } else if (i == 0) {
      EXPECT_EQ(record.SerialNumber, 77u); // not CANopen: kept
    }
  }
  // Configured but switched off: offered once more at the end.
  mc::CombinedInclinometerEnumerator combined(new mc::UnconfiguredInclinometer, new BusManagerInclinometers(manager.get()));
  XMLInclinometer gone = BusRecord("canopen", R"({"node_id": 40})");
  gone.NodeID = 40;
  // No monitor reports node 40, and it is passed twice. The five items are the "?" entry, the
  // three live devices and node 40 once, so duplicates among the configured records collapse.
  const auto offered = combined.AvailableInclinometers(std::vector<XMLInclinometer>{gone, gone});
  ASSERT_EQ(offered.items.size(), 5u);
  EXPECT_EQ(offered.items.front()->GetDisplayName(), "?");
  EXPECT_EQ(offered.items.back()->GetNodeID(), 40);
}

TEST(VendrakInclinometers, HubInclinometersThroughTheHub)
{
  vendraktest::TestHub hub;
  // This sensor has node id 0 and is not offered as an inclinometer, though the attitude sensor
  // list at the end still counts it.
  hub.SetSensor(vendrak::SensorInfo(1, true, vendrak::kCapAttitude, "bare", "kelvrund", true, 0));
  hub.SetSensor(vendrak::SensorInfo(2, true, vendrak::kCapAttitude, "boom", "kelvrund", true, 7));
  vendrak::InclinometerConfig config;
  config.nodeId = 7;
  config.serialNumber = 1234;
  config.filterLevel = 3.0f;
  config.orientation = 2;
  // The configuration is filed under the sensor id 2, not under the node id 7 it contains.
  hub.SetInclinometerConfig(2, config);
  // The process's factory waits for a datagram a few milliseconds at a time, so its end does not
  // wait out the system's quarter second, and tries the connection again after 5 ms, not 500.
  vendrak::CSensorFactory::Settings quick;
  quick.dataSelectMs = 5;
  quick.connectRetryMs = 5;
  quick.dataIdleMs = 5;
  vendrak::CSensorFactory::SetInstanceSettings(quick);
  auto& factory = vendrak::CSensorFactory::Instance();
  ASSERT_TRUE(factory.UpdateParameters(vendraktest::TestHub::Address(), hub.ControlPort(), vendraktest::FreeUdpPort()));

  mc::VendrakInclinometers source;
  std::vector<std::string> names;
  ASSERT_TRUE(WaitForNotified(
      [&] {
        // The condition runs again until the hub's sensors have arrived, so each round starts from
        // an empty list; otherwise names would pile up.
        names.clear();
        for (const auto& item : source.AvailableInclinometers().items)
          names.push_back(item->GetDisplayName());
        return !names.empty();
      },
      mctest::kPatience));
  EXPECT_EQ(names, (std::vector<std::string>{"kelvrund 7"}));

  XMLInclinometer record;
  record.Config[L"kept"] = L"yes";
  // Serial number, filter level and orientation come from the configuration held by the hub.
  // Unlike the bus monitor factories, this one leaves foreign Config keys in place.
  source.AvailableInclinometers().items[0]->WriteConfig("boom", record);
  EXPECT_EQ(record.Name, L"boom");
  EXPECT_EQ(record.FactoryType, L"vendrak:inclinometer");
  EXPECT_EQ(record.Type, L"kelvrund");
  EXPECT_EQ(record.NodeID, 7u);
  EXPECT_EQ(record.SerialNumber, 1234u);
  EXPECT_EQ(record.FilterLevel, 3.0);
  EXPECT_EQ(record.Orientation, 2u);
  EXPECT_EQ(record.Config[L"kept"], L"yes");

  InclinometerFactoryPtr saved = source.FactoryFromConfig(record);
  ASSERT_TRUE(saved);
  // A factory made from a record is named "Saved 7", even while the hub still offers the same
  // device as "kelvrund 7".
  EXPECT_EQ(saved->GetDisplayName(), "Saved 7");
  mc::DeploymentSpecification specification;
  // Success here means there was nothing to do: hub inclinometers are not deployed as components,
  // so the specification stays unloaded.
  EXPECT_TRUE(source.AddToDeployment(record, specification));
  EXPECT_FALSE(specification.IsLoaded());

  EXPECT_NE(vendrak_common::GetInclinometerByNodeID(L"Vendrak", 7), nullptr);
  // The family name is case sensitive, and an unknown one gives null or, for the list below, no
  // entries.
  EXPECT_EQ(vendrak_common::GetInclinometerByNodeID(L"vendrak", 7), nullptr);
  EXPECT_EQ(vendrak_common::GetInclinometerByNodeID(L"Other", record), nullptr);
  std::vector<vendrak::SensorInfo> list;
  vendrak_common::GetAttitudeSensorInfoList(L"Other", list);
  EXPECT_TRUE(list.empty());
  vendrak_common::GetAttitudeSensorInfoList(L"Vendrak", list);
  EXPECT_EQ(list.size(), 2u);

  // An inclinometer the hub no longer has leaves the record as it was.
  XMLInclinometer untouched;
  mc::VendrakInclinometerFactory(vendrak::SensorInfo(9, true, vendrak::kCapAttitude, "x", "kelvrun", true, 9))
      .WriteConfig("gone", untouched);
  EXPECT_EQ(untouched, XMLInclinometer());
  // The factory goes while the hub it talks to still exists. The settings are shared by the whole
  // process, so the defaults are put back for whatever test creates the next instance.
  vendrak::CSensorFactory::DestroyInstance();
  vendrak::CSensorFactory::SetInstanceSettings({});
}
