/*
 * Checks the byte layout of the inclinometer and total station records in both directions.
 * Expected bytes are spelled out by hand with Le, compared with what Serialize writes, and then
 * given to Parse, whose result is written out again for comparison. A record is a short header,
 * with its whole length in the second byte, followed by optional items of tag, value length and
 * value. Malformed lengths and the conversion from a machine file entry are covered too.
 */
#include "dovrel/tests/vendrak/HubBytes.h"
#include "dovrel/vendrak/SensorConfig.h"
#include "pemrin/machinefile/XMLMountedSensorRecords.h"

#include <gtest/gtest.h>

using namespace vendraktest;
using namespace vendrak;

namespace {

// The buffer has four spare bytes filled with 0xEE, so a Serialize that reports more than it wrote
// leaves a visible mismatch. The parameter is not const because writing also stores the length in
// the record.
Bytes Written(SensorConfigBase& record)
{
  Bytes bytes(record.GetRecordLength() + 4, 0xEE);
  const std::size_t written = record.Serialize(bytes.data(), bytes.size());
  bytes.resize(written);
  return bytes;
}

} // namespace

TEST(HubSensorConfig, InclinometerRecordFullAndEmpty)
{
  InclinometerConfig full;
  full.uid = 7;
  full.nodeId = 2;
  full.flag = 1;
  full.serialNumber = 0x01020304;
  full.filterLevel = 1.5f;
  full.orientation = 23;
  full.weight = 500;
  full.pitchOffset = -0.25f;
  full.rollOffset = 0.125f;
  const Bytes fullBytes = Le()
                            .u8(7).u8(33).u8(2).u8(1).u32(0x01020304)
                            .u8(0).u8(4).f32(1.5f)
                            .u8(1).u8(1).u8(23)
                            .u8(2).u8(2).u16(500)
                            .u8(3).u8(4).f32(-0.25f)
                            .u8(4).u8(4).f32(0.125f)
                            .bytes;
  EXPECT_EQ(Written(full), fullBytes);
  // 8 bytes of header plus items of 6, 3, 4, 6 and 6 bytes.
  EXPECT_EQ(full.recordLength, 33);
  InclinometerConfig back;
  ASSERT_EQ(back.Parse(fullBytes.data(), fullBytes.size()), 33u);
  EXPECT_EQ(Written(back), fullBytes);

  InclinometerConfig empty;
  const Bytes emptyBytes = Le().u8(255).u8(8).u8(0).u8(0).u32(0).bytes;
  EXPECT_EQ(Written(empty), emptyBytes);
  EXPECT_FALSE(empty.HasItems());
  // The same object held five items from the parse above, so this also checks that Parse clears
  // what the new record lacks.
  ASSERT_EQ(back.Parse(emptyBytes.data(), emptyBytes.size()), 8u);
  EXPECT_FALSE(back.HasItems());
  EXPECT_EQ(back.uid, 255);

  Bytes small(16, 0);
  EXPECT_EQ(full.Serialize(small.data(), small.size()), 0u);
}

TEST(HubSensorConfig, InclinometerParseCases)
{
  const Bytes head = Le().u8(1).u8(0).u8(2).u8(0).u32(9).bytes;
  auto withLength = [&](std::uint8_t length, const Bytes& items) {
    Bytes b = head;
    b[1] = length;
    b.insert(b.end(), items.begin(), items.end());
    return b;
  };
  struct Case {
    const char* name;
    Bytes data;
    std::size_t result;
    bool orientation;
  };
  // In the second case 11 bytes are claimed but 10 given, so nothing is read. In the fourth the
  // value 5 is in the data, but the record ends at byte 10, just before it: the item is dropped
  // and the record still counts as read.
  const Case cases[] = {
    {"seven bytes", Bytes(head.begin(), head.end() - 1), 0, false},
    {"length beyond the data", withLength(11, {1, 1}), 0, false},
    {"unknown tag skipped by its length", withLength(16, {9, 3, 0, 0, 0, 1, 1, 5}), 16, true},
    {"value past the record", withLength(10, {1, 1, 5}), 10, false},
    {"zero record length", withLength(0, {}), 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InclinometerConfig record;
    EXPECT_EQ(record.Parse(c.data.data(), c.data.size()), c.result);
    if (c.result) {
      EXPECT_EQ(record.orientation.has_value(), c.orientation);
    }
  }
}

TEST(HubSensorConfig, TotalStationRecordRoundTrips)
{
  TotalStationConfig full;
  full.uid = 4;
  full.enabled = 1;
  full.coordinates = std::array<double, 3>{1.5, -2.5, 100.25};
  full.pair2 = std::array<float, 2>{0.5f, 1.5f};
  full.pair3 = std::array<float, 2>{2.5f, 3.5f};
  full.pair4 = std::array<float, 2>{4.5f, 5.5f};
  const Bytes bytes = Le()
                        .u8(4).u8(61)
                        .u8(0).u8(1).u8(1)
                        .u8(1).u8(24).f64(1.5).f64(-2.5).f64(100.25)
                        .u8(2).u8(8).f32(0.5f).f32(1.5f)
                        .u8(3).u8(8).f32(2.5f).f32(3.5f)
                        .u8(4).u8(8).f32(4.5f).f32(5.5f)
                        .bytes;
  EXPECT_EQ(Written(full), bytes);
  TotalStationConfig back;
  // 2 bytes of header, 3 for the enabled item, 26 for the coordinates and 10 for each of the three
  // pairs.
  ASSERT_EQ(back.Parse(bytes.data(), bytes.size()), 61u);
  EXPECT_EQ(Written(back), bytes);
  EXPECT_EQ(back.Parse(bytes.data(), 1), 0u);
  // The item claims 24 bytes where 8 are left. The coordinates from the earlier parse must not
  // survive either.
  const Bytes cut = Le().u8(4).u8(12).u8(1).u8(24).f64(1.5).bytes; // coordinates past the record
  ASSERT_EQ(back.Parse(cut.data(), cut.size()), 12u);
  EXPECT_FALSE(back.coordinates);
}

TEST(HubSensorConfig, InclinometerRecordFromMachineFile)
{
  XMLInclinometer entry;
  // Only the low byte of the node id fits the record, so 0x105 is written as 5. The length is 8 +
  // 6 + 3 = 17.
  entry.NodeID = 0x105;
  entry.SerialNumber = 123456;
  entry.FilterLevel = 2.5;
  entry.Orientation = 23;
  entry.PitchOffset = 1.0; // not part of the record
  InclinometerConfig record(entry);
  EXPECT_EQ(Written(record), Le().u8(255).u8(17).u8(5).u8(0).u32(123456).u8(0).u8(4).f32(2.5f).u8(1).u8(1).u8(23).bytes);
}
