// The control box's packet layer: stuffing, checksums, the command table, value words and the
// decoding of the box's packets.
#include "dovrel/kordel/KordelPackets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

using namespace kordel;
using Bytes = std::vector<std::uint8_t>;

namespace {

// One command and the exact bytes it must become. `data` holds the raw payload, while `wire` is
// the whole stuffed packet from STX to ETX with its length and checksum.
struct WireCase {
  const char* name;
  int command;
  Bytes data;
  Bytes wire;
};

class CommandOnTheWire : public ::testing::TestWithParam<WireCase> {};

// Two routes to the same packet are held to one expected result: FrameCommand, which returns the
// finished bytes, and AssembleCommand followed by RepackageCommand, which work in a caller's
// buffer.
TEST_P(CommandOnTheWire, IsStuffedAsTheBoxReadsIt)
{
  const WireCase& c = GetParam();
  EXPECT_EQ(FrameCommand(c.command, c.data), c.wire);
  // The driver's in-place routine gives the same bytes.
  std::uint8_t packet[kPacketCapacity] = {};
  // An empty payload goes in as a null pointer, so AssembleCommand has to accept null for a
  // command without data.
  AssembleCommand(c.command, c.data.empty() ? nullptr : c.data.data(), packet);
  // Stuffing lengthens the packet where it lies, so the buffer needs room beyond the assembled
  // size. GainOfThree grows from 7 bytes to 10, and the returned count is the stuffed length.
  const unsigned long n = RepackageCommand(packet, kPacketCapacity);
  EXPECT_EQ(Bytes(packet, packet + n), c.wire);
}

// The checksum is the low byte of the sum of id, length and data, taken before stuffing.
// GainOfThree gives 0x17 + 0x02 + 0x03 + 0x00 = 0x1C, and ChecksumTwo gives 0x34 + 0x02 + 0xCC =
// 0x102, which keeps 0x02.
INSTANTIATE_TEST_SUITE_P(
    Stuffing, CommandOnTheWire,
    ::testing::Values(
        // A data byte 0x03 (a gain of 3) travels as 0E A3, as do the length and the zero byte.
        WireCase{"GainOfThree", KORDEL_SetSlopeGain, {0x03, 0x00}, {0x02, 0x17, 0x0E, 0xA2, 0x0E, 0xA3, 0x0E, 0xA0, 0x1C, 0x03}},
        // 0x10 and above travel unchanged.
        WireCase{"ByteSixteen", KORDEL_SetSlopeGain, {0x10, 0x00}, {0x02, 0x17, 0x0E, 0xA2, 0x10, 0x0E, 0xA0, 0x29, 0x03}},
        // An unstuffed checksum of 0x02 is stuffed as 0E A2.
        WireCase{"ChecksumTwo", KORDEL_SetLEDRange, {0xCC, 0x00}, {0x02, 0x34, 0x0E, 0xA2, 0xCC, 0x0E, 0xA0, 0x0E, 0xA2, 0x03}},
        // The firmware query: the length 0 is stuffed, the checksum 0x13 is not.
        WireCase{"FirmwareQuery", KORDEL_GetFirmwareVersion, {}, {0x02, 0x13, 0x0E, 0xA0, 0x13, 0x03}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KordelPackets, CommandTableHas68RowsWithTheDeadbandAtSixteen)
{
  ASSERT_EQ(CommandTable().size(), 68u);
  EXPECT_EQ(CommandTable()[KORDEL_SetDeadband].id, 0x27);
  EXPECT_EQ(CommandTable()[KORDEL_PositionData].length, 24);
  EXPECT_EQ(CommandTable()[KORDEL_GetMachineOptions].id, 0x65);
  // Valid indices run from 0 to 67, so the first one past the end and a negative one must both
  // yield no row.
  EXPECT_FALSE(CommandFor(68));
  EXPECT_FALSE(CommandFor(-1));
}

TEST(KordelPackets, EveryCommandRoundTripsWithAwkwardBytes)
{
  for (int index = 0; index < KORDEL_CommandCount; ++index) {
    const CommandRow row = *CommandFor(index);
    Bytes data;
    for (std::size_t i = 0; i < row.length; ++i)
      data.push_back(std::uint8_t((i * 7 + index) % 20)); // many bytes below 0x10, 0x02 and 0x03 among them
    // Because 7 and 20 share no factor, any 20 consecutive data bytes take each value from 0x00 to
    // 0x13 once. The starting value shifts with the command index.
    const Bytes wire = FrameCommand(index, data);
    // The first and last bytes are the real STX and ETX. Between them neither value may appear, or
    // a reader scanning for packet limits would split the packet in the wrong place.
    for (std::size_t i = 1; i + 1 < wire.size(); ++i) {
      EXPECT_NE(wire[i], kSTX) << index;
      EXPECT_NE(wire[i], kETX) << index;
    }
    // The second argument is the index of the ETX, not the number of bytes, hence the size less
    // one.
    const auto packet = Unframe(wire.data(), wire.size() - 1);
    ASSERT_TRUE(packet) << index;
    EXPECT_EQ(packet->id, row.id);
    EXPECT_EQ(packet->data, data) << index;
  }
}

TEST(KordelPackets, AnEscapeBeforeAnyByteOfLowNibbleTwoIsAChecksumOfTwo)
{
  // The sum here is 0x34 + 0x02 + 0xCC = 0x102, so the checksum is 0x02. Only the low nibble of
  // the byte after the escape counts, so 0x12 or 0xF2 must be read just as 0xA2 is.
  for (std::uint8_t second : {0xA2, 0x12, 0x52, 0xF2}) {
    Bytes wire{0x02, 0x34, 0x0E, 0xA2, 0xCC, 0x0E, 0xA0, 0x0E, second, 0x03};
    const auto packet = Unframe(wire.data(), wire.size() - 1);
    ASSERT_TRUE(packet) << int(second);
    EXPECT_EQ(packet->data, (Bytes{0xCC, 0x00}));
  }
}

struct BadCase {
  const char* name;
  Bytes wire;
};

class BadPacket : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadPacket, IsDropped)
{
  const Bytes& wire = GetParam().wire;
  EXPECT_FALSE(Unframe(wire.data(), wire.size() - 1));
}

// The length byte 0xC8 announces 200 data bytes and 200 follow, which makes 205 bytes in all with
// STX, id, length, checksum and ETX.
Bytes Overlong()
{
  Bytes wire{0x02, 0x51, 0xC8};
  wire.insert(wire.end(), 200, 0x20);
  wire.push_back(0x00);
  wire.push_back(0x03);
  return wire;
}

// In WrongChecksum the unstuffed bytes add up to 0x4D but 0x4C is sent. In LengthPastTheEnd the
// checksum 0x48 does fit, so the packet must be refused because it announces 32 data bytes and
// carries one.
INSTANTIATE_TEST_SUITE_P(
    Framing, BadPacket,
    ::testing::Values(BadCase{"NoStx", {0x15, 0x0E, 0xA4, 0x13, 0x01, 0x10, 0x10, 0x4B, 0x03}},
                      BadCase{"NoEtx", {0x02, 0x15, 0x0E, 0xA4, 0x13, 0x01, 0x10, 0x10, 0x4B, 0x04}},
                      BadCase{"WrongChecksum", {0x02, 0x15, 0x0E, 0xA4, 0x13, 0x0E, 0xA1, 0x10, 0x10, 0x4C, 0x03}},
                      BadCase{"LengthPastTheEnd", {0x02, 0x15, 0x20, 0x13, 0x48, 0x03}},
                      BadCase{"LongerThanTheBuffer", Overlong()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KordelPackets, AGoodAcknowledgementDecodes)
{
  const Bytes wire = Frame(0x15, {0x13, 0x01, 0xD7, 0x00});
  const auto packet = Unframe(wire.data(), wire.size() - 1);
  ASSERT_TRUE(packet);
  EXPECT_EQ(packet->id, 0x15);
  // Words travel low byte first: 0xD7 then 0x00 is 215.
  EXPECT_EQ(U16(&packet->data[2]), 215);
}

struct WordCase {
  const char* name;
  std::uint16_t got;
  std::uint16_t expected;
};

class ValueWord : public ::testing::TestWithParam<WordCase> {};

TEST_P(ValueWord, EncodesAsTheBoxExpects) { EXPECT_EQ(GetParam().got, GetParam().expected); }

// Negative values are rounded, then masked with 0x7FFF: -0.0123 m is -12 mm, 0xFFF4, sent as
// 0x7FF4. A slope is its tangent times the scale, held to the limit, so 45 degrees gives 999 at
// scale 1000 but 4000 at scale 4000. A slope of -12.5 counts becomes -13. An unlisted baud rate
// falls back to 7, and switch 5 is bit value 1 << 4 while 9 comes back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Words, ValueWord,
    ::testing::Values(WordCase{"ElevationMinus12mm", MillimetreWord(-0.0123), 0x7FF4},
                      WordCase{"ElevationUnset", MillimetreWord(kUnset), 0xFFFF},
                      WordCase{"ElevationClamped", MillimetreWord(12.0), 9999},
                      WordCase{"ElevationNaN", MillimetreWord(std::nan("")), 0xFFFF},
                      WordCase{"SlopeA45Degrees", SlopeWord(M_PI / 4, 1000.0, 999), 999},
                      WordCase{"SlopeB45Degrees", SlopeWord(M_PI / 4, 4000.0, 9999), 4000},
                      WordCase{"SlopeNegative", SlopeWord(-std::atan(0.0125), 1000.0, 999), std::uint16_t(0x7FFF & -13)},
                      WordCase{"Baud38400", BaudCode(38400, true), 7},
                      WordCase{"Baud115200Pipe", BaudCode(115200, false), 7},
                      WordCase{"Baud115200SerialOne", BaudCode(115200, true), 9},
                      WordCase{"BaudOdd", BaudCode(1234, true), 7},
                      WordCase{"SwitchFive", SwitchConfigurationBit(5), 0x10},
                      WordCase{"SwitchNine", SwitchConfigurationBit(9), 9}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KordelPackets, SwitchBitsMapBack)
{
  for (unsigned long c = 0; c <= 8; ++c)
    EXPECT_EQ(SwitchConfigurationFromBit(SwitchConfigurationBit(c)), c);
  // 0x03 has two bits set and so names no single switch; it maps to 0.
  EXPECT_EQ(SwitchConfigurationFromBit(0x03), 0u);
}

TEST(KordelPackets, SensorDataScalesAndLeavesAnInvalidElevationUnset)
{
  Bytes d;
  PutU16(d, 0x0007);      // cross, main, rotation valid
  PutU16(d, 400);         // cross slope 0.1 rad
  PutU16(d, std::uint16_t(-800));
  PutU16(d, 90);          // degrees
  PutU16(d, 0x0200);      // bit 25 (right elevation valid), bit 24 clear
  PutU16(d, 1000);
  PutU16(d, 1000);
  kordel_SensorData s;
  ASSERT_TRUE(DecodeSensorData(d, s));
  EXPECT_EQ(s.flags, 0x02000007u);
  EXPECT_DOUBLE_EQ(s.crossSlope, 0.1);
  EXPECT_DOUBLE_EQ(s.mainSlope, -0.2);
  EXPECT_DOUBLE_EQ(s.rotation, M_PI / 2);
  EXPECT_TRUE(IsUnset(s.leftElevation));
  // An elevation count is 0.0025 ft and its sign is reversed on decoding, so 1000 counts become
  // -0.762 m.
  EXPECT_NEAR(s.rightElevation, -1000 * 0.0025 * 0.3048, 1e-12);
  // One byte short of the full 14, the packet must be refused.
  d.pop_back();
  EXPECT_FALSE(DecodeSensorData(d, s));
}

// With its valid bit set, an elevation word of 0x7FFF (the masked no-value word) is no reading
// and clears the bit; 0xFFFF is one count, a real reading at grade.
TEST(KordelPackets, AnElevationOfTheMaskedNoValueWordIsNoReading)
{
  // The last row takes the neighbours of 0x7FFF on both sides: 0x7FFE is the largest positive
  // count still accepted and 0x8000 the most negative, so the test for no value must match one
  // word exactly.
  const struct {
    std::uint16_t left, right;
    bool leftValid, rightValid;
  } cases[] = {
      {0x7FFF, 0x0010, false, true},
      {0x0010, 0x7FFF, true, false},
      {0xFFFF, 0xFFFF, true, true},
      {0x7FFE, 0x8000, true, true},
  };
  for (const auto& c : cases) {
    Bytes d;
    PutU16(d, 0);
    PutU16(d, 0);
    PutU16(d, 0);
    PutU16(d, 0);
    PutU16(d, 0x0300); // bits 24 and 25
    PutU16(d, c.left);
    PutU16(d, c.right);
    kordel_SensorData s;
    ASSERT_TRUE(DecodeSensorData(d, s));
    SCOPED_TRACE(testing::Message() << std::hex << c.left << " " << c.right);
    EXPECT_EQ((s.flags & KORDEL_LeftElevationValid) != 0, c.leftValid);
    EXPECT_EQ((s.flags & KORDEL_RightElevationValid) != 0, c.rightValid);
    EXPECT_EQ(IsUnset(s.leftElevation), !c.leftValid);
    EXPECT_EQ(IsUnset(s.rightElevation), !c.rightValid);
    if (c.leftValid) {
      // The int16_t is promoted to int before the minus sign applies, so 0x8000 (-32768) negates
      // to 32768 without overflow and gives about 24.97 m.
      EXPECT_DOUBLE_EQ(s.leftElevation, -std::int16_t(c.left) * 0.0025 * 0.3048);
    }
  }
}

TEST(KordelPackets, AdvancedDozerDataStartsAtItsDefaultsAndSkipsTwoBytes)
{
  kordel_AdvDozerData record;
  EXPECT_EQ(record.Word(18), 10000);
  EXPECT_EQ(record.Word(34), -2549);
  EXPECT_EQ(record.Word(68), -1000);
  EXPECT_EQ(record.Word(0), 0);
  Bytes d(70);
  // Each data byte holds its own index, so a record byte shows directly which data byte it was
  // copied from. Record bytes 2 to 53 lie two places ahead of their source; from 56 on the
  // positions agree again.
  for (std::size_t i = 0; i < d.size(); ++i)
    d[i] = std::uint8_t(i);
  ASSERT_TRUE(DecodeAdvDozerData(d, record));
  EXPECT_EQ(record.bytes[1], 1);
  EXPECT_EQ(record.bytes[2], 4); // data bytes 2-3 are not used
  EXPECT_EQ(record.bytes[53], 55);
  EXPECT_EQ(record.bytes[54], 0); // record bytes 54-55 take nothing
  EXPECT_EQ(record.bytes[56], 56);
  EXPECT_EQ(record.bytes[69], 69);
}

// The framer of the read thread: what a stream of packets, noise and broken packets gives, read
// as one block and cut into blocks at every place (two reads) and byte by byte.
struct FramingCase {
  const char* name;
  Bytes stream;
  std::vector<Bytes> packets; // the packets that come out, in order
  std::vector<PacketFramer::Event> drops; // Overlong and CutShort, in order
};

Bytes Join(std::initializer_list<Bytes> parts)
{
  Bytes out;
  for (const Bytes& p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Packets and drops from `stream` read in blocks: the first `split` bytes, then blocks of `step`.
std::pair<std::vector<Bytes>, std::vector<PacketFramer::Event>> ReadInBlocks(const Bytes& stream, std::size_t split,
                                                                             std::size_t step)
{
  std::pair<std::vector<Bytes>, std::vector<PacketFramer::Event>> out;
  // One framer serves the whole stream, since a packet begun in one block has to be finished from
  // the next.
  PacketFramer framer;
  std::size_t from = 0;
  while (from < stream.size()) {
    // `split` sizes only the first block, and 0 turns it off. The minimum trims the last block to
    // what is left of the stream.
    const std::size_t block = std::min(stream.size() - from, from == 0 && split > 0 ? split : step);
    std::size_t at = 0;
    // A block can hold several packets, so Next is called until it reports None. `at` keeps the
    // place within the block between calls and starts at 0 for each new block.
    for (auto e = framer.Next(stream.data() + from, block, at); e != PacketFramer::Event::None;
         e = framer.Next(stream.data() + from, block, at)) {
      if (e == PacketFramer::Event::Packet)
        out.first.emplace_back(framer.Bytes(), framer.Bytes() + framer.Etx() + 1);
      else if (e == PacketFramer::Event::Overlong || e == PacketFramer::Event::CutShort)
        out.second.push_back(e);
    }
    from += block;
  }
  return out;
}

TEST(KordelFraming, ThePacketsAndDropsDoNotDependOnHowTheReadsCutTheStream)
{
  const Bytes a = Frame(PACKET_SensorData, Bytes(14, 0x11));
  const Bytes b = Frame(PACKET_Acknowledge, {0x10, 0x00, 0x01, 0x00});
  // 201 bytes with STX and ETX is the longest packet the framer passes on; one more byte makes it
  // Overlong. Its length byte 0x41 does not match its contents, yet it is expected out: the framer
  // goes by STX, ETX and size, and leaves length and checksum to Unframe.
  Bytes longest{kSTX, 0x51};
  longest.insert(longest.end(), 198, 0x41);
  longest.push_back(kETX);
  Bytes overlong{kSTX, 0x51};
  overlong.insert(overlong.end(), 199, 0x41);
  overlong.push_back(kETX);
  // Six bytes end inside the data of `a`, so this piece has an STX but no ETX.
  const Bytes cut(a.begin(), a.begin() + 6);
  const Bytes noise{0x00, 0x41, kETX, 0xFF};
  using E = PacketFramer::Event;
  // An STX inside an open packet drops that packet and starts the next, so `a` survives after
  // `cut`. A piece still open when the stream ends gives neither a packet nor a drop.
  const FramingCase cases[] = {
    {"two packets", Join({a, b}), {a, b}, {}},
    {"noise between and around", Join({noise, a, noise, b, noise}), {a, b}, {}},
    {"a packet at the bound", Join({longest, b}), {longest, b}, {}},
    {"over the bound: dropped, its ETX taken for noise", Join({overlong, b}), {b}, {E::Overlong}},
    {"cut short by the next STX", Join({cut, a, b}), {a, b}, {E::CutShort}},
    {"an unended packet at the end", Join({a, cut}), {a}, {}},
  };
  for (const FramingCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto whole = ReadInBlocks(c.stream, 0, c.stream.size());
    EXPECT_EQ(whole.first, c.packets);
    EXPECT_EQ(whole.second, c.drops);
    // The single read is checked against the expected lists first and then serves as the
    // reference. Every cut from 1 to size - 1 is tried, including those between an escape and its
    // byte and just before an ETX.
    for (std::size_t split = 1; split < c.stream.size(); ++split) {
      const auto two = ReadInBlocks(c.stream, split, c.stream.size());
      ASSERT_EQ(two, whole) << "split at " << split;
    }
    EXPECT_EQ(ReadInBlocks(c.stream, 0, 1), whole) << "byte by byte";
  }
}

} // namespace
