#include "dovrel/tests/vendrak/HubBytes.h"
#include "dovrel/vendrak/DataMessages.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace vendraktest;
using namespace vendrak;

namespace {

constexpr std::uint64_t kTime = 0x0102030405060708ull;
constexpr std::uint8_t kUid = 6;

template <class M>
std::unique_ptr<M> Stamped()
{
  auto m = std::make_unique<M>();
  m->SetTimestamp(kTime);
  m->SetSensorUID(kUid);
  return m;
}

struct DataGolden {
  const char* name;
  std::function<std::unique_ptr<BaseDataMessage>()> make; // filled as `frame` carries it
  std::function<std::unique_ptr<BaseDataMessage>()> fresh;
  Bytes frame;
  std::size_t size;
};

template <class M>
std::function<std::unique_ptr<BaseDataMessage>()> Fresh()
{
  return [] { return std::make_unique<M>(); };
}

template <class M>
std::function<std::unique_ptr<BaseDataMessage>()> Filled(std::function<void(M&)> fill)
{
  return [fill] {
    auto m = Stamped<M>();
    fill(*m);
    return std::unique_ptr<BaseDataMessage>(std::move(m));
  };
}

std::vector<DataGolden> GoldenFrames()
{
  return {
    {"position", Filled<PositionDataMessageT<double>>([](auto& m) {
       m.north = 5000000.25;
       m.east = 600000.5;
       m.elevation = 312.75;
       m.horizontalRms = 0.02f;
       m.verticalRms = 0.03f;
       m.fixType = 4;
     }),
      Fresh<PositionDataMessageT<double>>(),
      DataFrame(1000, kTime, kUid, Le().f64(5000000.25).f64(600000.5).f64(312.75).f32(0.02f).f32(0.03f).u32(4).bytes), 53},
    {"attitude", Filled<AttitudeDataMessageT<float>>([](auto& m) {
       m.heading = 1.25f;
       m.pitch = 0.10202f;
       m.roll = -0.5f;
       m.status = 0x3500;
     }),
      Fresh<AttitudeDataMessageT<float>>(), DataFrame(1001, kTime, kUid, Le().f32(1.25f).f32(0.10202f).f32(-0.5f).u32(0x3500).bytes), 33},
    {"satellites", Filled<SatellitesDataMessage>([](auto& m) {
       m.satellites = {{12, 45, 270, 1}, {31, -3, 359, 0}};
     }),
      Fresh<SatellitesDataMessage>(), DataFrame(1003, kTime, kUid, Le().u8(2).u8(12).u8(45).u16(270).u8(1).u8(31).u8(0xFD).u16(359).u8(0).bytes), 28},
    {"ammann compaction", Filled<AmmannCompactionDataMessage>([](auto& m) {
       m.value1 = 1;
       m.value2 = 65535;
       m.value3 = 300;
       m.value4 = -2;
       m.value5 = 32767;
     }),
      Fresh<AmmannCompactionDataMessage>(), DataFrame(1004, kTime, kUid, Le().u16(1).u16(65535).u16(300).u16(0xFFFE).u16(32767).bytes), 27},
    {"direction", Filled<DirectionDataMessage>([](auto& m) { m.direction = 1; }), Fresh<DirectionDataMessage>(),
      DataFrame(1005, kTime, kUid, {1}), 18},
    {"true north", Filled<TrueNorthDataMessage>([](auto& m) {
       m.tiltX = 16384.0f;
       m.tiltY = -8192.0f;
       m.magneticX = 0.25f;
       m.magneticY = -0.5f;
       m.magneticZ = 0.75f;
     }),
      Fresh<TrueNorthDataMessage>(), DataFrame(1006, kTime, kUid, Le().f32(16384.0f).f32(-8192.0f).f32(0.25f).f32(-0.5f).f32(0.75f).bytes), 37},
    {"accelerometer", Filled<AccelerometerDataMessage>([](auto& m) {
       m.channel = 2;
       m.samples = {-1, 70000};
     }),
      Fresh<AccelerometerDataMessage>(), DataFrame(1007, kTime, kUid, Le().u8(2).u16(2).u32(0xFFFFFFFF).u32(70000).bytes), 28},
    {"laser receiver", Filled<HobriskDataMessage>([](auto& m) {
       m.value1 = static_cast<std::int16_t>(0xF2A4);
       m.value2 = 0x5000;
     }),
      Fresh<HobriskDataMessage>(), DataFrame(1008, kTime, kUid, Le().u16(0xF2A4).u16(0x5000).bytes), 21},
    {"asphalt compaction", Filled<AsphaltCompactionDataMessage>([](auto& m) {
       m.temperature = 140.5f;
       m.compaction = 55.0f;
       m.frequency = 42.0f;
       m.amplitude = 0.75f;
       m.speed = 1.25f;
       m.direction = 1;
       m.supportedMask = 0xFF;
       m.validMask = 0x0F;
       m.rearTemperature = 120.0f;
       m.jump = 0.5f;
     }),
      Fresh<AsphaltCompactionDataMessage>(),
      DataFrame(1009, kTime, kUid, Le().f32(140.5f).f32(55.0f).f32(42.0f).f32(0.75f).f32(1.25f).u8(1).u32(0xFF).u32(0x0F).f32(120.0f).f32(0.5f).bytes), 54},
    {"total station meta", Filled<TotalStationMetaDataMessage>([](auto& m) {
       m.position = {10.5, 20.25, 3.125};
       m.instrumentHeight = 1.6f;
       m.slopeDistance = 87.5f;
       m.batteryLevel = 77;
       m.errorFlags = 0x8001;
       m.angle1 = 1.0f;
       m.angle2 = 2.0f;
       m.status = 3;
     }),
      Fresh<TotalStationMetaDataMessage>(),
      DataFrame(1013, kTime, kUid, Le().f64(10.5).f64(20.25).f64(3.125).f32(1.6f).f32(87.5f).u32(77).u16(0x8001).f32(1.0f).f32(2.0f).u8(3).bytes), 64},
    {"distance", Filled<DistanceDataMessage>([](auto& m) { m.distance = 12.345; }), Fresh<DistanceDataMessage>(),
      DataFrame(1014, kTime, kUid, Le().f64(12.345).u32(0).bytes), 29},
  };
}

} // namespace

TEST(HubDataMessages, EveryMessageHasItsBytesAndRoundTrips)
{
  for (const DataGolden& g : GoldenFrames()) {
    SCOPED_TRACE(g.name);
    Bytes bytes;
    ASSERT_TRUE(g.make()->Serialize(bytes));
    EXPECT_EQ(bytes, g.frame);
    EXPECT_EQ(bytes.size(), g.size);
    auto back = g.fresh();
    ASSERT_EQ(back->Parse(g.frame.data(), g.frame.size()), kParseOk);
    EXPECT_EQ(back->GetTimestamp(), kTime);
    EXPECT_EQ(back->GetSensorUID(), kUid);
    Bytes again;
    ASSERT_TRUE(back->Serialize(again));
    EXPECT_EQ(again, g.frame);
    Seed(std::string("data-") + g.name, g.frame);
  }
}

TEST(HubDataMessages, FramesTooShortForTheirFieldsFail)
{
  for (const DataGolden& g : GoldenFrames()) {
    SCOPED_TRACE(g.name);
    // A frame needs room for its fields; only the CRC may be missing. The asphalt message's
    // shortest form has no optional values.
    const std::size_t smallest = g.size == 54 ? 46 : g.size;
    const Bytes body(g.frame.begin() + 6, g.frame.begin() + 6 + (smallest - 11));
    const Bytes shorter = Frame(static_cast<std::uint16_t>(g.frame[2] | g.frame[3] << 8), body);
    EXPECT_EQ(g.fresh()->Parse(shorter.data(), shorter.size()), kParseFailed);
    EXPECT_EQ(g.fresh()->Parse(g.frame.data(), g.frame.size() - 1), kParseFailed);
  }
}

TEST(HubDataMessages, PositionSizeTest)
{
  // The size test only asks that the fields fit; 51 bytes pass, 50 fail.
  const Bytes body = Le().u64(1).u8(2).f64(1).f64(2).f64(3).f32(4).f32(5).u32(6).bytes;
  for (std::size_t total : {50u, 51u}) {
    Bytes frame = Le().u8(0xA5).u8(0xA5).u16(1000).u16(total - 8).raw(body).bytes;
    frame.resize(total);
    PositionDataMessageT<double> position;
    EXPECT_EQ(position.Parse(frame.data(), frame.size()), total == 51 ? kParseOk : kParseFailed) << total;
  }
}

TEST(HubDataMessages, SatelliteCounts)
{
  SatellitesDataMessage none;
  none.SetTimestamp(1);
  Bytes bytes;
  ASSERT_TRUE(none.Serialize(bytes));
  EXPECT_EQ(bytes.size(), 18u);
  SatellitesDataMessage parsed;
  parsed.satellites.resize(3);
  ASSERT_EQ(parsed.Parse(bytes.data(), bytes.size()), kParseOk);
  EXPECT_TRUE(parsed.satellites.empty());

  SatellitesDataMessage twelve;
  twelve.satellites.resize(12);
  ASSERT_TRUE(twelve.Serialize(bytes));
  EXPECT_EQ(bytes.size(), 78u);

  Le four;
  four.u8(3);
  for (int i = 0; i < 4; ++i)
    four.u8(i).u8(10).u16(90).u8(1);
  const Bytes mismatch = DataFrame(1003, 1, 1, four.bytes);
  EXPECT_EQ(parsed.Parse(mismatch.data(), mismatch.size()), kParseFailed);
}

TEST(HubDataMessages, AttitudeStatusWord)
{
  AttitudeDataMessageT<float> attitude;
  attitude.status = 0x3500;
  EXPECT_EQ(attitude.HeadingType(), 5u);
  EXPECT_TRUE(attitude.IsPitchValid());
  EXPECT_TRUE(attitude.IsRollValid());
  attitude.status = 0;
  EXPECT_EQ(attitude.HeadingType(), 0u);
  EXPECT_FALSE(attitude.IsPitchValid());
  EXPECT_FALSE(attitude.IsRollValid());
}

TEST(HubDataMessages, AsphaltOptionalValues)
{
  const Bytes head = Le().f32(1).f32(2).f32(3).f32(4).f32(5).u8(2).u32(0xC3).u32(0x41).bytes;
  AsphaltCompactionDataMessage asphalt;
  asphalt.rearTemperature = 99.0f;
  asphalt.jump = 98.0f;
  const Bytes shortForm = DataFrame(1009, 1, 2, head);
  EXPECT_EQ(shortForm.size(), 46u);
  ASSERT_EQ(asphalt.Parse(shortForm.data(), shortForm.size()), kParseOk);
  EXPECT_EQ(asphalt.rearTemperature, 99.0f);
  EXPECT_EQ(asphalt.jump, 98.0f);
  EXPECT_TRUE(asphalt.IsValid(AsphaltCompactionDataMessage::Compaction));
  EXPECT_FALSE(asphalt.IsValid(AsphaltCompactionDataMessage::Temperature));
  EXPECT_TRUE(asphalt.IsSupported(AsphaltCompactionDataMessage::Temperature));
  EXPECT_TRUE(asphalt.IsValid(AsphaltCompactionDataMessage::RearTemperature));
  EXPECT_FALSE(asphalt.IsValid(AsphaltCompactionDataMessage::Jump));

  const Bytes rearOnly = DataFrame(1009, 1, 2, Le().raw(head).f32(7).bytes);
  ASSERT_EQ(asphalt.Parse(rearOnly.data(), rearOnly.size()), kParseOk);
  EXPECT_EQ(asphalt.rearTemperature, 7.0f);
  EXPECT_EQ(asphalt.jump, 98.0f);

  const Bytes full = DataFrame(1009, 1, 2, Le().raw(head).f32(7).f32(8).bytes);
  ASSERT_EQ(asphalt.Parse(full.data(), full.size()), kParseOk);
  EXPECT_EQ(asphalt.jump, 8.0f);
}

TEST(HubDataMessages, SmallFacts)
{
  DirectionDataMessage direction;
  direction.direction = 2;
  EXPECT_FALSE(direction.IsForward());
  direction.direction = 1;
  EXPECT_TRUE(direction.IsForward());
  EXPECT_EQ(DistanceDataMessage().GetSensorUID(), kNoSensorUID);

  // Laser receiver words travel raw.
  for (std::uint16_t word : {0x1F40, 0x3FFF, 0x8000, 0xF2A4, 0x5000}) {
    const Bytes frame = DataFrame(1008, 1, 3, Le().u16(word).u16(word).bytes);
    HobriskDataMessage laser;
    ASSERT_EQ(laser.Parse(frame.data(), frame.size()), kParseOk);
    EXPECT_EQ(static_cast<std::uint16_t>(laser.value1), word);
    EXPECT_EQ(static_cast<std::uint16_t>(laser.value2), word);
  }
}
