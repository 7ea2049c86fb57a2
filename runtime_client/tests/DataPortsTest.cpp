#include "runtime_client/DataPorts.h"
#include "runtime_client/DataTypeSpecLoader.h"
#include "runtime_client/PortPacket.h"
#include "runtime_client/RestClient.h"
#include "runtime_client/tests/support/HttpPeer.h"

#include "AsBuiltCore/tests/support/AllocationCount.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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

TEST(InputPort, AFieldWrittenAsSeveralTypesAndItsErrorsStayTheSameAtEveryWrite)
{
  InputPort port("bladeInput");
  ASSERT_TRUE(port.SetDataType(kSample));
  port.ResetPacket();
  const auto written = [&] {
    double value = 0;
    std::memcpy(&value, port.Packet().data() + 6 + 9, 8);
    return value;
  };
  // One field written through the loaders of three value types, in turn and again.
  port.SetField<int>("value", 3);
  EXPECT_EQ(written(), 3.0);
  port.SetField<double>("value", 2.5);
  EXPECT_EQ(written(), 2.5);
  port.SetField<int>("value", -4);
  EXPECT_EQ(written(), -4.0);
  port.SetField<unsigned long long>("value", 9);
  EXPECT_EQ(written(), 9.0);
  port.SetField<double>("value", -0.5);
  EXPECT_EQ(written(), -0.5);
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(ErrorOf([&] { port.SetField<double>("speed", 1); }), "Port field not found:bladeInput.speed");
  // A new layout: the field is looked up in it, not written where the old one had it.
  ASSERT_TRUE(port.SetDataType(R"([{"name": "value", "type": "uint8"}, {"name": "data_id", "type": "uint8"}])"));
  port.ResetPacket();
  port.SetField<int>("value", 7);
  EXPECT_EQ(port.Packet()[6], 7);
  EXPECT_EQ(ErrorOf([&] { port.SetField<int>("timestamp", 1); }), "Port field not found:bladeInput.timestamp");
  // A layout the loader refuses reports why at every write, not as a missing field after the first.
  InputPort odd("oddInput");
  ASSERT_TRUE(odd.SetDataType(R"([{"name": "data_id", "type": "uint8"}, {"name": "b", "type": "int24"}])"));
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(ErrorOf([&] { odd.SetField<int>("b", 1); }), "Type not supported: int24");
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

namespace {

// The position record: the data id at byte 8 and three coordinates behind it.
const char* const kPosition = R"([{"name": "timestamp", "type": "uint64"}, {"name": "data_id", "type": "uint8"},
  {"name": "x", "type": "float64"}, {"name": "y", "type": "float64"}, {"name": "z", "type": "float64"}])";

Record Position(double x, double y, double z)
{
  Record record(8 + 1 + 24, 0);
  const double xyz[3] = {x, y, z};
  std::memcpy(record.data() + 9, xyz, sizeof xyz);
  return record;
}

} // namespace

TEST(OutputPort, AResolvedFieldFollowsANewLayoutAndAnotherPort)
{
  OutputPort a("a"), b("b");
  ASSERT_TRUE(a.SetDataType(kPosition));
  // The same names, laid out the other way round.
  ASSERT_TRUE(b.SetDataType(R"([{"name": "z", "type": "float64"}, {"name": "y", "type": "float64"},
    {"name": "x", "type": "float64"}])"));
  McLib::PortField<double> x("x");
  McLib::PortField<int> missing("w");
  EXPECT_EQ(a.GetField(x), 0.0) << "no record yet";
  a.PushData(Position(1.5, 2.5, 3.5));
  const double zyx[3] = {-3.0, -2.0, -1.0};
  Record reversed(24);
  std::memcpy(reversed.data(), zyx, sizeof zyx);
  b.PushData(reversed);
  const struct {
    OutputPort* port;
    double x;
  } reads[] = {{&a, 1.5}, {&b, -1.0}, {&a, 1.5}, {&b, -1.0}};
  for (const auto& r : reads)
    EXPECT_EQ(r.port->GetField(x), r.x) << r.port->Name();
  EXPECT_EQ(a.GetField(missing), 0);
  // A new layout of the same port: the field is looked up again.
  ASSERT_TRUE(a.SetDataType(R"([{"name": "x", "type": "float64"}])"));
  EXPECT_EQ(a.GetField(x), 0.0) << "the first 8 bytes of the record are the zero time stamp";
  const Record seven = Position(7.0, 0, 0);
  a.PushData(Record(seven.begin() + 9, seven.end()));
  EXPECT_EQ(a.GetField(x), 7.0);
  // A layout that does not parse leaves none: the field reads as missing.
  EXPECT_FALSE(a.SetDataType("not json ["));
  EXPECT_EQ(a.GetField(x), 0.0);
  EXPECT_EQ(a.GetField<double>("x"), 0.0);
}

TEST(OutputPort, AHandlerReadsTheRecordItWasCalledFor)
{
  OutputPort port("localPositionOutput");
  ASSERT_TRUE(port.SetDataType(kPosition));
  McLib::PortField<double> x("x"), y("y"), z("z");
  std::vector<std::string> seen;
  int depth = 0;
  auto reader = port.ConnectUpdated([&] {
    // The first record's handler pushes a second one before it reads: it still reads its own.
    if (depth++ == 0)
      port.PushData(Position(4, 5, 6));
    OutputPort::Reading reading(port);
    seen.push_back(std::to_string(reading.Get(x)) + "," + std::to_string(reading.Get(y)) + "," +
                   std::to_string(reading.Get(z)));
  });
  port.PushData(Position(1, 2, 3));
  EXPECT_EQ(seen, (std::vector<std::string>{"4.000000,5.000000,6.000000", "1.000000,2.000000,3.000000"}));
  // Outside a handler a reading takes the latest record.
  OutputPort::Reading latest(port);
  EXPECT_EQ(latest.Get(x), 4.0);
}

TEST(OutputPort, HandlersAreCalledInOrderUntilTheirConnectionGoes)
{
  OutputPort port("p");
  std::string calls;
  auto first = port.ConnectUpdated([&] { calls += "1"; });
  std::optional<boost::signals2::scoped_connection> second(port.ConnectUpdated([&] { calls += "2"; }));
  auto third = port.ConnectUpdated([&] { calls += "3"; });
  port.PushData(Record{1});
  second.reset(); // a scoped connection that goes disconnects
  port.PushData(Record{2});
  first.disconnect();
  port.PushData(Record{3});
  auto fourth = port.ConnectUpdated([&] { calls += "4"; });
  port.PushData(Record{4});
  EXPECT_EQ(calls, "123" "13" "3" "34");
  EXPECT_FALSE(first.connected());
  EXPECT_TRUE(third.connected());
  third.disconnect();
  fourth.disconnect();
  port.PushData(Record{5});
  EXPECT_EQ(calls, "123133" "34");
}

TEST(OutputPort, AReceivedDatagramCostsNoAllocation)
{
  OutputPort port("localPositionOutput");
  ASSERT_TRUE(port.SetDataType(kPosition));
  McLib::PortField<double> x("x"), z("z");
  double sum = 0;
  auto reader = port.ConnectUpdated([&] {
    OutputPort::Reading reading(port);
    sum += reading.Get(x) + reading.Get(z);
  });
  const Record record = Position(1, 2, 3);
  port.PushData(record); // resolves the fields and sizes the port's record
  asbuilt_test::AllocationCount count;
  for (int i = 0; i < 100; ++i)
    port.PushData(record);
  EXPECT_EQ(count.Bytes(), 0u);
  EXPECT_EQ(sum, 101 * 4.0);
}

TEST(OutputPort, AFieldReadByNameAgainIsFoundWithoutAllocating)
{
  // A name past the short-string buffer read as two value types, a missing field and a field of a
  // type the loader refuses: each is resolved at its first read, and found by its name alone after.
  OutputPort port("machineStatusOutput");
  ASSERT_TRUE(port.SetDataType(R"([{"name": "data_id", "type": "uint8"},
    {"name": "hydraulic_oil_temperature", "type": "float32"}, {"name": "odd", "type": "float128"}])"));
  Record record(1 + 4 + 16, 0);
  record[0] = 3;
  const float celsius = 61.5f;
  std::memcpy(record.data() + 1, &celsius, 4);
  port.PushData(record);
  const std::string temperature = "hydraulic_oil_temperature", missing = "hydraulic_oil_pressure_front",
                    odd = "odd", dataId = "data_id";
  const auto readAll = [&] {
    return std::to_string(port.GetField<float>(temperature)) + " " +
           std::to_string(port.GetField<double>(temperature)) + " " + std::to_string(port.GetField<int>(missing)) +
           " " + std::to_string(port.GetField<double>(odd)) + " " + std::to_string(port.GetField<int>(dataId));
  };
  EXPECT_EQ(readAll(), "61.500000 61.500000 0 0.000000 3");
  double sum = 0;
  {
    asbuilt_test::AllocationCount count;
    for (int i = 0; i < 100; ++i)
      sum += port.GetField<float>(temperature) + port.GetField<double>(temperature) + port.GetField<int>(missing) +
             port.GetField<double>(odd) + port.GetField<int>(dataId);
    EXPECT_EQ(count.Bytes(), 0u);
  }
  EXPECT_EQ(sum, 100 * (61.5 + 61.5 + 3));
  EXPECT_EQ(readAll(), "61.500000 61.500000 0 0.000000 3") << "the same values after";
}

TEST(OutputPort, ReadersOnOtherThreadsSeeWholeRecords)
{
  // One thread pushes records whose three coordinates are equal, its handler reads them, another
  // thread reads the latest record and a third connects and disconnects handlers and loads the
  // layout again: every reading sees the three fields of one record.
  OutputPort port("localPositionOutput");
  ASSERT_TRUE(port.SetDataType(kPosition));
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  McLib::PortField<double> hx("x"), hy("y"), hz("z");
  auto handler = port.ConnectUpdated([&] {
    OutputPort::Reading reading(port);
    const double x = reading.Get(hx);
    if (x != reading.Get(hy) || x != reading.Get(hz))
      torn.fetch_add(1);
  });
  std::thread reader([&] {
    McLib::PortField<double> x("x"), y("y"), z("z");
    while (!done.load()) {
      OutputPort::Reading reading(port);
      const double v = reading.Get(x);
      if (v != reading.Get(y) || v != reading.Get(z))
        torn.fetch_add(1);
    }
  });
  std::thread changer([&] {
    for (int i = 0; !done.load(); ++i) {
      auto extra = port.ConnectUpdated([] {});
      if (i % 8 == 0)
        port.SetDataType(kPosition);
      extra.disconnect();
    }
  });
  for (int i = 0; i < 3000; ++i)
    port.PushData(Position(i, i, i));
  done.store(true);
  reader.join();
  changer.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(port.GetField<double>("z"), 2999.0);
}

TEST(OutputPort, AHandlerReadsThePushedRecordByNameAndAsAWhole)
{
  // The handler of the first record pushes a second one before it reads: by name, through a
  // reading by name, and as the record itself, it still answers for its own record.
  OutputPort port("localPositionOutput");
  ASSERT_TRUE(port.SetDataType(kPosition));
  std::vector<std::string> seen;
  int depth = 0;
  auto reader = port.ConnectUpdated([&] {
    if (depth++ == 0)
      port.PushData(Position(4, 5, 6));
    OutputPort::Reading reading(port);
    double stored = 0;
    const Record data = port.Data();
    std::memcpy(&stored, data.data() + 9, 8);
    seen.push_back(std::to_string(port.HasData()) + " " + std::to_string(port.GetField<int>("x")) + " " +
                   std::to_string(reading.Get<double>("y")) + " " + std::to_string(stored) + " " +
                   std::to_string(port.GetField<int>("w")));
  });
  port.PushData(Position(1, 2, 3));
  EXPECT_EQ(seen, (std::vector<std::string>{"1 4 5.000000 4.000000 0", "1 1 2.000000 1.000000 0"}));
  // An empty record pushed is no data in its handler, whatever the port held before.
  reader.disconnect();
  bool had = true;
  double x = -1;
  auto empty = port.ConnectUpdated([&] {
    had = port.HasData();
    x = port.GetField<double>("x");
  });
  port.PushData(Record());
  EXPECT_FALSE(had);
  EXPECT_EQ(x, 0.0);
  // Outside a handler, by name reads the latest record.
  port.PushData(Position(7, 8, 9));
  EXPECT_EQ(port.GetField<double>("z"), 9.0);
  OutputPort::Reading latest(port);
  EXPECT_EQ(latest.Get<double>("x"), 7.0);
}

TEST(OutputPort, ReadersByNameOnOtherThreadsSeeWholeRecordsWhileFieldsAreFirstLookedUp)
{
  // The pushing thread's handler reads by name; a reader thread reads by name and in turn as other
  // value types (each a first look-up in its layout) while a third loads the layout again, so
  // that fields are looked up in a new layout while the handler finds others in it.
  OutputPort port("localPositionOutput");
  ASSERT_TRUE(port.SetDataType(kPosition));
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  auto handler = port.ConnectUpdated([&] {
    const double x = port.GetField<double>("x");
    if (x != port.GetField<double>("y") || x != port.GetField<double>("z") ||
        static_cast<int>(x) != port.GetField<int>("z"))
      torn.fetch_add(1);
  });
  std::thread reader([&] {
    const char* const names[] = {"x", "y", "z", "timestamp", "data_id", "w"};
    for (int i = 0; !done.load(); ++i) {
      OutputPort::Reading reading(port);
      const double v = reading.Get<double>("x");
      (void)reading.Get<float>(names[i % 6]);
      (void)reading.Get<unsigned long long>(names[(i + 1) % 6]);
      (void)reading.Get<bool>(names[(i + 2) % 6]);
      if (v != reading.Get<double>("y") || v != reading.Get<double>("z") ||
          static_cast<float>(v) != reading.Get<float>("x"))
        torn.fetch_add(1);
    }
  });
  std::thread changer([&] {
    while (!done.load())
      port.SetDataType(kPosition);
  });
  for (int i = 0; i < 3000; ++i)
    port.PushData(Position(i, i, i));
  done.store(true);
  reader.join();
  changer.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(port.GetField<double>("z"), 2999.0);
}
