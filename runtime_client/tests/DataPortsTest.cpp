#include "runtime_client/DataPorts.h"
#include "runtime_client/DataTypeSpecLoader.h"
#include "runtime_client/PortPacket.h"
#include "runtime_client/RestClient.h"
#include "runtime_client/tests/support/HttpPeer.h"

#include <gtest/gtest.h>

#include <cstring>

using McLib::InputPort;
using McLib::OutputPort;
using McLib::Record;

namespace {

// 17 bytes: the data id at record byte 8, as the runtime's records have it.
const char* const kSample = R"([{"name": "timestamp", "type": "uint64"}, {"name": "data_id", "type": "uint8"},
  {"name": "value", "type": "float64"}])";

std::string ErrorOf(const std::function<void()>& call)
{
  try {
    call();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "no exception";
}

} // namespace

TEST(PortPacket, CrcIsXmodem)
{
  const char* check = "123456789";
  EXPECT_EQ(McLib::Crc16Xmodem(reinterpret_cast<const std::uint8_t*>(check), 9), 0x31C3);
  EXPECT_EQ(McLib::Crc16Xmodem(nullptr, 0), 0);
}

TEST(InputPort, ResetPacketFramesTheRecordAndFinishPacketAddsItsCrc)
{
  InputPort port("valueInput");
  ASSERT_TRUE(port.SetDataType(kSample));
  port.SetDataId(9);
  port.ResetPacket();
  const Record& packet = port.Packet();
  ASSERT_EQ(packet.size(), 25u);
  EXPECT_EQ(Record(packet.begin(), packet.begin() + 6), (Record{0xA5, 0xA5, 0x00, 0x00, 0x11, 0x00}));
  EXPECT_EQ(packet[6 + 8], 9);
  port.SetField<double>("value", 2.5);
  port.SetField<unsigned long long>("timestamp", 0x0102030405060708ull);
  port.FinishPacket();
  const std::uint16_t crc = McLib::Crc16Xmodem(packet.data() + 2, 21);
  EXPECT_EQ(packet[23], crc & 0xFF);
  EXPECT_EQ(packet[24], crc >> 8);
  double value = 0;
  std::memcpy(&value, packet.data() + 6 + 9, 8);
  EXPECT_EQ(value, 2.5);
  EXPECT_EQ(packet[6], 0x08);

  // A second reset keeps the record's bytes and writes the header and data id again.
  port.SetDataId(10);
  port.ResetPacket();
  std::memcpy(&value, packet.data() + 6 + 9, 8);
  EXPECT_EQ(value, 2.5);
  EXPECT_EQ(packet[6 + 8], 10);
}

TEST(InputPort, FieldsNeedALoadedTypeAndAnExistingName)
{
  InputPort port("gyroInput");
  EXPECT_EQ(ErrorOf([&] { port.SetField<int>("value", 1); }), "Port not loaded yet:gyroInput");
  EXPECT_FALSE(port.SetDataType("[{\"name\": \"a\" "));
  EXPECT_FALSE(port.HasDataType());
  ASSERT_TRUE(port.SetDataType(kSample));
  port.ResetPacket();
  EXPECT_EQ(ErrorOf([&] { port.SetField<int>("speed", 1); }), "Port field not found:gyroInput.speed");
}

TEST(InputPort, ARecordBeyondOneDatagramIsRefusedNotAllocated)
{
  InputPort port("big");
  ASSERT_TRUE(port.SetDataType(R"([{"name": "data_id", "type": "uint8"},
    {"name": "blob", "type": "string", "size": 70000}])"));
  EXPECT_EQ(ErrorOf([&] { port.ResetPacket(); }), "Record size beyond one datagram:big");
  EXPECT_TRUE(port.Packet().empty());
  ASSERT_TRUE(port.SetDataType(R"([{"name": "data_id", "type": "uint8"},
    {"name": "n", "type": "uint8"}, {"name": "v", "type": "array", "array_actual_size_field": "n", "data_type": "uint16"}])"));
  EXPECT_THROW(port.ResetPacket("v", -5), std::runtime_error);
  EXPECT_THROW(port.ResetPacket("v", 1LL << 40), std::runtime_error);
  port.ResetPacket("v", 3);
  EXPECT_EQ(port.Packet().size(), 2u + 6u + 8u);
}

TEST(OutputPort, AFieldOfALayoutTheLoaderRefusesReadsAsMissing)
{
  OutputPort port("hostile");
  ASSERT_TRUE(port.SetDataType(R"([{"name": "data_id", "type": "uint8"}, {"name": "x", "type": "float128"},
    {"name": "flags", "type": "bitfield", "bits": 32, "fields": [{"name": "a", "bits_from": 5, "bits_to": 40}]}])"));
  port.PushData(Record(16, 0xFF));
  EXPECT_EQ(port.GetField<double>("x"), 0.0) << "an unknown type";
  EXPECT_EQ(port.GetField<int>("flags.a"), 0) << "a bit range past 31";
  EXPECT_EQ(port.GetField<double>("x"), 0.0) << "and again";
  EXPECT_EQ(port.GetField<int>("data_id"), 255) << "the fields before it still read";
}

TEST(OutputPort, AHandlerThatCannotReadTheRecordLosesItAlone)
{
  OutputPort port("hostile");
  ASSERT_TRUE(port.SetDataType(R"([{"name": "data_id", "type": "uint8"}, {"name": "name", "type": "string", "size": 4}])"));
  int later = 0;
  auto reader = port.ConnectUpdated([&] { port.GetField<float>("name"); });
  auto counter = port.ConnectUpdated([&] { ++later; });
  EXPECT_NO_THROW(port.PushData(Record(5, 0)));
  EXPECT_EQ(later, 1) << "the handler after the one that threw still got the record";
  EXPECT_THROW(port.GetField<float>("name"), std::exception) << "a text field read as a number throws";
  reader.disconnect();
  counter.disconnect();
}

TEST(OutputPort, PushDataKeepsTheRecordAndSignalsOnce)
{
  OutputPort port("localPositionOutput");
  EXPECT_EQ(port.GetField<double>("value"), 0.0);
  int calls = 0;
  double seen = 0;
  auto connection = port.ConnectUpdated([&] {
    ++calls;
    seen = port.GetField<double>("value");
  });
  ASSERT_TRUE(port.SetDataType(kSample));
  EXPECT_FALSE(port.HasData());
  EXPECT_EQ(port.GetField<int>("data_id"), 0);
  Record record(17, 0);
  const double value = -7.25;
  std::memcpy(record.data() + 9, &value, 8);
  record[8] = 4;
  port.PushData(record);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen, -7.25);
  EXPECT_EQ(port.GetField<int>("data_id"), 4);
  EXPECT_EQ(port.GetField<float>("value"), -7.25f);
  EXPECT_EQ(port.GetField<unsigned char>("value"), 249);
  EXPECT_TRUE(port.GetField<bool>("value"));
  EXPECT_EQ(port.GetField<unsigned long long>("missing"), 0ull);
  connection.disconnect();
  port.PushData(Record(10, 1));
  EXPECT_EQ(calls, 1);
  // A record too short for the field reads as zero.
  EXPECT_EQ(port.GetField<double>("value"), 0.0);
  EXPECT_EQ(port.GetField<int>("data_id"), 1);
}

TEST(OutputPort, ANewDataTypeDropsTheLoadersOfTheOldLayout)
{
  OutputPort port("p");
  ASSERT_TRUE(port.SetDataType(R"([{"name": "a", "type": "uint8"}, {"name": "b", "type": "uint8"}])"));
  port.PushData(Record{1, 2});
  EXPECT_EQ(port.GetField<int>("b"), 2);
  ASSERT_TRUE(port.SetDataType(R"([{"name": "b", "type": "uint8"}])"));
  EXPECT_EQ(port.GetField<int>("b"), 1);
}

TEST(DataTypeSpecLoader, CachesWhatTheRuntimeGaveAndAsksAgainAfterAFailure)
{
  int failures = 1;
  rctest::HttpPeer peer([&](const rctest::HttpRequest& request) {
    if (request.target == "/data_spec/Position" && failures-- > 0)
      return rctest::HttpReply{503, "busy"};
    return rctest::HttpReply{200, "[]"};
  });
  rest::Client client("127.0.0.1", peer.Port());
  McLib::DataTypeSpecLoader loader(&client);
  EXPECT_EQ(loader.Load("Position"), "");
  EXPECT_EQ(loader.Load("Position"), "[]");
  EXPECT_EQ(loader.Load("Position"), "[]");
  const auto requests = peer.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].method, "GET");
  EXPECT_EQ(requests[1].target, "/data_spec/Position");
}
