#include "dovrel/tests/vendrak/HubBytes.h"
#include "dovrel/vendrak/ControlMessages.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace vendraktest;
using namespace vendrak;

namespace {

Bytes Serialized(BaseMessage& message)
{
  Bytes bytes;
  EXPECT_TRUE(message.Serialize(bytes));
  EXPECT_EQ(bytes.size(), message.GetFrameSize());
  return bytes;
}

// Parses `frame` into a fresh message of the same class and serializes it again.
void ExpectRoundTrip(BaseMessage& fresh, const Bytes& frame)
{
  ASSERT_EQ(fresh.Parse(frame.data(), frame.size()), kParseOk);
  EXPECT_EQ(Serialized(fresh), frame);
}

struct ControlGolden {
  const char* name;
  std::function<std::unique_ptr<BaseMessage>()> make;
  Bytes frame;
};

template <class M, class... A>
std::function<std::unique_ptr<BaseMessage>()> Make(A... args)
{
  return [=] { return std::make_unique<M>(args...); };
}

} // namespace

TEST(HubControlMessages, RequestsAndRepliesHaveTheirBytes)
{
  auto fwAck = [] {
    auto m = std::make_unique<GetFWVersionAckMessage>();
    m->version = "2.4.1";
    return std::unique_ptr<BaseMessage>(std::move(m));
  };
  const ControlGolden cases[] = {
    {"enable data frame", Make<SetEnableDataFrameMessage>(std::uint16_t(1001), std::uint8_t(7), true, std::uint8_t(0)),
      ControlFrame(2, 0, 0, Le().u16(1001).u8(7).u8(1).bytes)},
    {"get sensor", Make<GetSensorMessage>(std::uint8_t(5)), ControlFrame(3, 1, 0, {5})},
    {"get sensor list", Make<GetSensorListMessage>(), ControlFrame(3, 2, 0, Le().u64(~0ull).bytes)},
    {"add new sensors", Make<SetAddNewSensorsMessage>(), ControlFrame(2, 3, 0, {0})},
    {"get inclinometer config", Make<GetInclinometerConfigMessage>(std::uint8_t(4)), ControlFrame(3, 4, 0, {4})},
    {"enable sensor", Make<EnableSensorMessage>(std::uint8_t(6)), ControlFrame(2, 7, 0, {6})},
    {"disable sensor", Make<DisableSensorMessage>(std::uint8_t(6)), ControlFrame(2, 8, 0, {6})},
    {"firmware version", Make<GetFWVersionMessage>(), ControlFrame(3, 9, 0, {})},
    {"set ack", Make<SetAckMessage>(std::uint8_t(0), std::uint8_t(0)), ControlFrame(0, 0, 0, {})},
    {"firmware version reply", fwAck, ControlFrame(0, 9, 0, Le().u8(5).text("2.4.1").bytes)},
  };
  const std::size_t sizes[] = {14, 11, 18, 11, 11, 11, 11, 10, 10, 16};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const ControlGolden& c = cases[i];
    SCOPED_TRACE(c.name);
    auto message = c.make();
    EXPECT_EQ(Serialized(*message), c.frame);
    EXPECT_EQ(c.frame.size(), sizes[i]);
    ExpectRoundTrip(*c.make(), c.frame);
    Seed(std::string("control-") + c.name, c.frame);
  }
}

TEST(HubControlMessages, FirmwareReplyNeedsItsText)
{
  GetFWVersionAckMessage reply;
  // An empty text is a well-formed reply that carries no version.
  const Bytes empty = ControlFrame(0, 9, 0, {0});
  EXPECT_EQ(reply.Parse(empty.data(), empty.size()), kParseOk);
  EXPECT_FALSE(reply.GetVersion());
  const Bytes noPayload = ControlFrame(0, 9, 0, {});
  EXPECT_EQ(reply.Parse(noPayload.data(), noPayload.size()), kParseFailed);
  const Bytes wrongCount = ControlFrame(0, 9, 0, Le().u8(4).text("2.4.1").bytes);
  EXPECT_EQ(reply.Parse(wrongCount.data(), wrongCount.size()), kParseFailed);
  const Bytes five = ControlFrame(0, 9, 0, Le().u8(5).text("2.4.1").bytes);
  ASSERT_EQ(reply.Parse(five.data(), five.size()), kParseOk);
  EXPECT_EQ(reply.GetVersion(), "2.4.1");
}

TEST(HubControlMessages, AckAcceptsAnyTenByteFrame)
{
  SetAckMessage ack;
  const Bytes negative = ControlFrame(1, 0, 4, {});
  ASSERT_EQ(ack.Parse(negative.data(), negative.size()), kParseOk);
  EXPECT_EQ(ack.GetMessageID(), 1);
  EXPECT_EQ(ack.GetSequence(), 4);
  const Bytes longer = ControlFrame(0, 0, 0, {1});
  EXPECT_EQ(ack.Parse(longer.data(), longer.size()), kParseFailed);
  EXPECT_EQ(ack.Parse(negative.data(), 9), kParseFailed);
}

namespace {

// One sensor-list entry: UID, length, enabled, capabilities, name, type, then `tail` (online
// flag, node id, or nothing). `lengthDelta` shifts the entry length byte from the true size.
Bytes Entry(std::uint8_t uid, const std::string& name, const std::string& type, const Bytes& tail, int lengthDelta = 0)
{
  const std::size_t length = 13 + name.size() + type.size() + tail.size();
  return Le()
    .u8(uid)
    .u8(length + lengthDelta)
    .u8(1)
    .u64(0x3)
    .u8(name.size())
    .text(name)
    .u8(type.size())
    .text(type)
    .raw(tail)
    .bytes;
}

Bytes ListFrame(std::uint8_t count, const std::vector<Bytes>& entries)
{
  Le payload;
  payload.u8(count);
  for (const Bytes& e : entries)
    payload.raw(e);
  return ControlFrame(0, 2, 0, payload.bytes);
}

} // namespace

TEST(HubControlMessages, SensorListCases)
{
  const Bytes bare = Entry(1, "", "", {});
  struct Case {
    const char* name;
    Bytes frame;
    bool ok;
  };
  const Case cases[] = {
    {"empty", ListFrame(0, {}), true},
    {"count too high", ListFrame(2, {Entry(1, "a", "do1", {1, 9})}), false},
    {"count too low", ListFrame(0, {Entry(1, "a", "do1", {1, 9})}), false},
    {"13 bytes left", ListFrame(1, {Entry(1, "", "", {})}), true},
    {"12 bytes left", ListFrame(1, {Bytes(bare.begin(), bare.end() - 1)}), false},
    {"zero entry length", ListFrame(1, {Entry(1, "", "", {}, -13)}), false},
    {"entry past the payload", ListFrame(1, {Entry(1, "ab", "do1", {1}, 1)}), false},
    {"entry shorter than its name and type", ListFrame(1, {Entry(1, "abcd", "do1", {1}, -5)}), false},
    {"two entries", ListFrame(2, {Entry(1, "left", "acs360", {1, 4}), Entry(2, "gps", "halvex_gps", {0})}), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GetSensorListAckMessage list;
    EXPECT_EQ(list.Parse(c.frame.data(), c.frame.size()), c.ok ? kParseOk : kParseFailed);
    if (c.ok)
      ExpectRoundTrip(list, c.frame);
    Seed(std::string("list-") + c.name, c.frame);
  }
}

TEST(HubControlMessages, SensorListEntryOptionalTail)
{
  const Bytes frame = ListFrame(3, {Entry(1, "x", "do1", {}), Entry(2, "y", "acs80", {1}), Entry(3, "z", "kelvrun", {1, 17})});
  GetSensorAckMessage list;
  ASSERT_EQ(list.Parse(frame.data(), frame.size()), kParseOk);
  ASSERT_EQ(list.sensors.size(), 3u);
  const SensorInfo& noTail = list.sensors[0];
  EXPECT_EQ(noTail.entryLength, 1 + 3 + 13);
  EXPECT_FALSE(noTail.online);
  EXPECT_EQ(noTail.nodeId, 0);
  EXPECT_TRUE(list.sensors[1].online);
  EXPECT_EQ(list.sensors[1].nodeId, 0);
  const SensorInfo& full = list.sensors[2];
  EXPECT_EQ(full.uid, 3);
  EXPECT_TRUE(full.enabled);
  EXPECT_EQ(full.capabilities, 0x3u);
  EXPECT_EQ(full.name, "z");
  EXPECT_EQ(full.type, "kelvrun");
  EXPECT_TRUE(full.online);
  EXPECT_EQ(full.nodeId, 17);
}

TEST(HubControlMessages, SensorInfoFromPartsSizesItsEntry)
{
  const SensorInfo plain(4, true, 0x2, "left", "acs360", true);
  EXPECT_EQ(plain.entryLength, 4 + 6 + 14);
  const SensorInfo addressed(5, false, 0x2, "right", "acs360", false, 9);
  EXPECT_EQ(addressed.entryLength, 5 + 6 + 15);
  const SensorInfo longName(6, false, 0x1, std::string(40, 'n'), "halvex_gps", true);
  EXPECT_EQ(longName.name.size(), 32u);
  EXPECT_EQ(longName.entryLength, 32 + 10 + 14);

  GetSensorListAckMessage list;
  list.sensors = {plain, addressed, longName};
  const Bytes frame = Serialized(list);
  EXPECT_EQ(frame, ListFrame(3, {Le().u8(4).u8(24).u8(1).u64(2).u8(4).text("left").u8(6).text("acs360").u8(1).bytes,
                                  Le().u8(5).u8(26).u8(0).u64(2).u8(5).text("right").u8(6).text("acs360").u8(0).u8(9).bytes,
                                  Le().u8(6).u8(56).u8(0).u64(1).u8(32).text(std::string(32, 'n')).u8(10).text("halvex_gps").u8(1).bytes}));
  GetSensorListAckMessage back;
  ExpectRoundTrip(back, frame);
  EXPECT_EQ(back.sensors[1].nodeId, 9);
}

TEST(HubControlMessages, AddNewSensorsCarriesInclinometerRecords)
{
  SetAddNewSensorsMessage request;
  for (std::uint8_t node : {12, 3}) {
    auto record = std::make_unique<InclinometerConfig>();
    record->nodeId = node;
    record->serialNumber = 1000u + node;
    record->orientation = node;
    request.records[node] = std::move(record);
  }
  const Bytes frame = Serialized(request);
  const Bytes record3 = Le().u8(255).u8(11).u8(3).u8(0).u32(1003).u8(1).u8(1).u8(3).bytes;
  const Bytes record12 = Le().u8(255).u8(11).u8(12).u8(0).u32(1012).u8(1).u8(1).u8(12).bytes;
  EXPECT_EQ(frame, ControlFrame(2, 3, 0, Le().u8(2).raw(record3).raw(record12).bytes));
  SetAddNewSensorsMessage hubSide;
  ExpectRoundTrip(hubSide, frame);
  EXPECT_EQ(hubSide.records.at(12)->serialNumber, 1012u);

  // A second record for the same node replaces the first.
  const Bytes twice = ControlFrame(2, 3, 0, Le().u8(2).raw(record3).raw(record3).bytes);
  ASSERT_EQ(hubSide.Parse(twice.data(), twice.size()), kParseOk);
  EXPECT_EQ(hubSide.records.size(), 1u);
  const Bytes shortRecord = ControlFrame(2, 3, 0, Le().u8(1).u8(255).u8(7).u8(0).u8(0).u8(0).u8(0).u8(0).bytes);
  EXPECT_EQ(hubSide.Parse(shortRecord.data(), shortRecord.size()), kParseFailed);
  Seed("add-new-sensors", frame);
}

TEST(HubControlMessages, ConfigurationMessagesCarryTheirRecord)
{
  SetInclinometerConfigMessage set;
  set.config.uid = 8;
  set.config.nodeId = 2;
  set.config.filterLevel = 0.5f;
  const Bytes frame = Serialized(set);
  EXPECT_EQ(frame, ControlFrame(2, 5, 0, Le().u8(8).u8(14).u8(2).u8(0).u32(0).u8(0).u8(4).f32(0.5f).bytes));
  GetInclinometerConfigAckMessage reply;
  const Bytes replyFrame = ControlFrame(0, 4, 0, Bytes(frame.begin() + 8, frame.end() - 2));
  ExpectRoundTrip(reply, replyFrame);
  EXPECT_EQ(reply.config.filterLevel, 0.5f);
  const Bytes truncated = ControlFrame(0, 4, 0, Le().u8(8).u8(14).u8(2).bytes);
  EXPECT_EQ(reply.Parse(truncated.data(), truncated.size()), kParseFailed);

  SetInclinometerConfigMessage setBack;
  ExpectRoundTrip(setBack, frame);

  SetTotalStationConfigMessage station;
  station.config.uid = 3;
  station.config.enabled = 1;
  const Bytes stationFrame = Serialized(station);
  EXPECT_EQ(stationFrame, ControlFrame(2, 11, 0, Le().u8(3).u8(5).u8(0).u8(1).u8(1).bytes));
  SetTotalStationConfigMessage stationBack;
  ExpectRoundTrip(stationBack, stationFrame);
  Seed("inclinometer-config", replyFrame);
  Seed("station-config", stationFrame);
}
