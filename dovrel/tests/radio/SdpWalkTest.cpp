// The walk of a service's SDP record: its elements, its service class list in each UUID and
// integer form, and records that are cut short or lie about their sizes; and the discovery's
// answer on a machine without a Bluetooth adapter.
#include "dovrel/radio/BluetoothDiscovery.h"

#include "platform/net/BluetoothServices.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Bytes = std::string;

Bytes Uuid16(WORD v) { return Bytes{'\x19', static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)}; }
Bytes Uuid32(DWORD v)
{
  return Bytes{'\x1A', static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
               static_cast<char>(v)};
}
// A 128-bit UUID on the Bluetooth base UUID (0000xxxx-0000-1000-8000-00805F9B34FB).
Bytes Uuid128(WORD v)
{
  Bytes b{'\x1C', 0, 0, static_cast<char>(v >> 8), static_cast<char>(v & 0xFF), 0, 0, '\x10', 0,
          '\x80', 0, 0, '\x80', '\x5F', '\x9B', '\x34', '\xFB'};
  return b;
}
Bytes Attribute(WORD id) { return Bytes{'\x09', static_cast<char>(id >> 8), static_cast<char>(id & 0xFF)}; }
Bytes Sequence(const Bytes& content)
{
  if (content.size() < 256)
    return Bytes{'\x35', static_cast<char>(content.size())} + content;
  return Bytes{'\x36', static_cast<char>(content.size() >> 8), static_cast<char>(content.size() & 0xFF)} + content;
}
// A record: a handle attribute, the class list, and a protocol list naming RFCOMM channel 3.
Bytes Record(const Bytes& classes)
{
  const Bytes handle = Attribute(0) + Bytes{'\x0A', 0, 1, 0, 5};
  const Bytes protocols = Attribute(4) + Sequence(Sequence(Uuid16(0x0100)) + Sequence(Uuid16(0x0003) + Bytes{'\x08', 3}));
  return Sequence(handle + Attribute(1) + Sequence(classes) + protocols);
}

bool HasSerial(const Bytes& record)
{
  return sdp_walk::SdpRecordHasServiceClass(reinterpret_cast<const BYTE*>(record.data()),
                                            static_cast<ULONG>(record.size()), kSerialPortServiceClass);
}

} // namespace

TEST(SdpWalk, ServiceClassIsFoundInEachOfItsForms)
{
  struct Case {
    const char* name;
    Bytes classes;
    bool serial;
  };
  const Case cases[] = {
      {"16-bit", Uuid16(0x1101), true},
      {"32-bit", Uuid32(0x00001101), true},
      {"128-bit on the base", Uuid128(0x1101), true},
      {"unsigned 16", Bytes{'\x09', '\x11', '\x01'}, true},
      {"signed 32", Bytes{'\x12', 0, 0, '\x11', '\x01'}, true},
      {"second of two", Uuid16(0x1200) + Uuid16(0x1101), true},
      {"another class", Uuid16(0x1105), false},
      {"empty list", Bytes{}, false},
      {"text only", Bytes{'\x25', 2, '\x11', '\x01'}, false},
  };
  for (const Case& c : cases) {
    const Bytes record = Record(c.classes);
    EXPECT_EQ(HasSerial(record), c.serial) << c.name;
    testsupport::LeaveFuzzSeed("sdprecord", c.name, record);
  }
}

TEST(SdpWalk, MalformedRecordsListNoClass)
{
  const Bytes good = Record(Uuid16(0x1101));
  ASSERT_TRUE(HasSerial(good));
  for (std::size_t cut = 0; cut < good.size(); ++cut)
    EXPECT_FALSE(HasSerial(good.substr(0, cut))) << cut;
  Bytes lying = good;
  lying[1] = static_cast<char>(good.size()); // the top sequence claims more than there is
  EXPECT_FALSE(HasSerial(lying));
  EXPECT_FALSE(HasSerial(Uuid16(0x1101)));            // not a sequence
  EXPECT_FALSE(HasSerial(Sequence(Attribute(1))));     // an attribute without a value
  EXPECT_FALSE(HasSerial(Sequence(Uuid16(1) + Sequence(Uuid16(0x1101))))); // id not an integer
  EXPECT_FALSE(HasSerial(Bytes{'\xF8'}));              // no such type
  // A class list that is no container ends the walk with nothing found.
  EXPECT_FALSE(HasSerial(Sequence(Attribute(1) + Uuid16(0x1101))));
  testsupport::LeaveFuzzSeed("sdprecord", "lying", lying);
}

TEST(SdpWalk, LongSequencesUseTheirLengthBytes)
{
  Bytes classes;
  for (WORD c = 0x2000; c < 0x2060; ++c)
    classes += Uuid16(c);
  classes += Uuid16(0x1101);
  const Bytes record = Record(classes);
  ASSERT_GT(record.size(), 256u);
  EXPECT_TRUE(HasSerial(record));
  testsupport::LeaveFuzzSeed("sdprecord", "long", record);
}

TEST(SdpWalk, ContainersYieldTheirElements)
{
  const Bytes seq = Sequence(Uuid16(0x0100) + Bytes{'\x08', 3} + Bytes{'\x00'});
  sdp_walk::Element element;
  ULONG used = 0;
  ASSERT_TRUE(sdp_walk::ReadElement(reinterpret_cast<const BYTE*>(seq.data()), static_cast<ULONG>(seq.size()),
                                    element, used));
  EXPECT_EQ(used, seq.size());
  std::vector<sdp_walk::Element> inner;
  ASSERT_TRUE(sdp_walk::GetContainerElements(element, inner));
  ASSERT_EQ(inner.size(), 3u);
  EXPECT_EQ(inner[0].type, sdp_walk::kUuid);
  EXPECT_EQ(inner[1].type, sdp_walk::kUnsigned);
  EXPECT_EQ(inner[1].value[0], 3);
  EXPECT_EQ(inner[2].type, sdp_walk::kNil);
  EXPECT_FALSE(sdp_walk::GetContainerElements(inner[0], inner));
  EXPECT_TRUE(inner.empty());
}

// This machine has no Bluetooth adapter: the inquiry finds nothing and says so.
TEST(BluetoothDiscovery, WithoutAnAdapterNoDeviceIsFound)
{
  std::vector<gps_BTDevice> devices(2);
  EXPECT_FALSE(FindBluetoothDevices(devices));
  EXPECT_TRUE(devices.empty());
  std::vector<int> channels{7};
  EXPECT_FALSE(FindSerialPortChannels(0x11223344, 0x5566, kSerialPortServiceClass, channels));
  EXPECT_EQ(channels, std::vector<int>{7});
}

namespace {

// The device's records as the platform's look-up hands them out, each with its channel.
class SerialPortChannels : public ::testing::Test {
protected:
  void TearDown() override { platform::net::SetBluetoothServiceSource({}); }
  void Device(std::vector<std::pair<Bytes, ULONG>> records, std::vector<int> errors = {})
  {
    platform::net::SetBluetoothServiceSource(
        [this, records, errors](BTH_ADDR address, WORD uuid, std::vector<platform::net::BluetoothServiceRecord>& out) {
          asked_.push_back(address);
          uuids_.push_back(uuid);
          const std::size_t call = asked_.size() - 1;
          if (call < errors.size() && errors[call] != 0)
            return errors[call];
          for (const auto& [record, channel] : records)
            out.push_back({std::vector<BYTE>(record.begin(), record.end()), channel});
          return 0;
        });
  }
  std::vector<BTH_ADDR> asked_;
  std::vector<WORD> uuids_;
};

} // namespace

TEST_F(SerialPortChannels, EverySerialServiceGivesItsChannelInTheLookupsOrder)
{
  Device({{Record(Uuid16(0x1101)), 3}, {Record(Uuid16(0x110A)), 2}, {Record(Uuid128(0x1101)), 1}});
  std::vector<int> channels{7};
  EXPECT_TRUE(FindSerialPortChannels(0x22334455, 0x0011, kSerialPortServiceClass, channels));
  EXPECT_EQ(channels, (std::vector<int>{7, 3, 1})) << "appended, the audio service left out";
  EXPECT_EQ(asked_, (std::vector<BTH_ADDR>{0x001122334455ull}));
  EXPECT_EQ(uuids_, (std::vector<WORD>{0x0100})) << "every service on L2CAP is asked for";
}

TEST_F(SerialPortChannels, ADeviceNotFoundIsAskedOnceMore)
{
  struct Case {
    std::vector<int> errors;
    bool found;
    std::size_t asks;
    std::vector<int> channels;
  };
  const Case cases[] = {{{WSASERVICE_NOT_FOUND}, true, 2, {3}},
                        {{WSASERVICE_NOT_FOUND, WSASERVICE_NOT_FOUND}, false, 2, {}},
                        {{WSAENETDOWN}, false, 1, {}}};
  for (const Case& c : cases) {
    asked_.clear();
    Device({{Record(Uuid16(0x1101)), 3}}, c.errors);
    std::vector<int> channels;
    EXPECT_EQ(FindSerialPortChannels(1, 0, kSerialPortServiceClass, channels), c.found);
    EXPECT_EQ(asked_.size(), c.asks);
    EXPECT_EQ(channels, c.channels);
  }
}
