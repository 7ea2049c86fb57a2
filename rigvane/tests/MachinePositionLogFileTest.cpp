// The machine position log file: its head and records byte for byte, the older record layouts,
// the embedded machine configuration, the seeks by time, and files that are truncated or
// hostile.
#include "rigvane/machine/MachinePositionLogFile.h"

#include "pemrin/XMLMachineFile.h"
#include "platform/base/Process.h"
#include "rigvane/machine/CustomMachine.h"
#include "rigvane/machine/VirtualMachine.h"
#include "rigvane/tests/support/CustomMachineTestSupport.h"
#include "rigvane/tests/support/MachineTestSupport.h"
#include "rigvane/tests/support/PositionLogTestSupport.h"
#include "tessam/GeoPoint.h"
#include "zentha/Paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sys/stat.h>

using namespace positionlogtest;

namespace position_log_file_test {
namespace {

// Angles are stored in steps of pi/32768, so pi/2 comes out as 16384 and kPi / 32768 serves below
// as the tolerance of one step.
constexpr double kPi = 3.14159265358979323846;
// Creating empties an existing file, so a name can be used again on the next pass of a loop.
// Reading is included because several tests read back through the object that wrote.
constexpr UINT kWrite = CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive;
constexpr UINT kRead = CFile::modeRead | CFile::shareDenyWrite;
// Where the first record of a new file lies: 28 bytes of head (a 4-byte length and the 24 bytes it
// counts) plus the 51200-byte area for the machine configuration, 28 + 51200 = 51228. Record i
// starts at kFirst + 48 * i.
constexpr std::size_t kFirst = 51228;

// Gives a test its own scratch folder and two views of a file in it: Path for the class under
// test, and FileBytes for the raw bytes, so that the stored layout is checked without going
// through the class's own reader.
class PositionLogFile : public ::testing::Test {
protected:
  PositionLogFile() : folder("positionlogfile") {}
  CString Path(const std::string& name) const { return folder.PathText(name); }
  std::string FileBytes(const std::string& name) const { return Bytes(folder.Path(name)); }

  custommachinetest::ScratchFolder folder;
};

// ---- The head and the records, byte for byte ----

TEST_F(PositionLogFile, ANewFileIsItsHeadAloneThenItsConfigurationThenRecordsAfterTheArea)
{
  CMachinePositionLogFile file;
  ASSERT_EQ(file.Open(Path("a.ml3"), kWrite), 1);
  EXPECT_EQ(file.GetFileVersion(), 7u);
  EXPECT_EQ(file.GetFirstPosRecordTime(), 0u);
  // The position already stands behind the information area although the file is only 28 bytes
  // long. The first record written there leaves a gap that later reads as zeros.
  EXPECT_EQ(file.GetPosition(), kFirst);
  EXPECT_TRUE(FileBytes("a.ml3") == Head(7, 51200, 0, 0, 48));

  const std::string xml = "<HalvexMachinery><Machine name=\"M\"/></HalvexMachinery>";
  ASSERT_TRUE(file.SetMachineInfo(xml));
  // Storing the configuration must put the position back behind the area; otherwise the next
  // record would be written into the document.
  EXPECT_EQ(file.GetPosition(), kFirst);
  EXPECT_EQ(FileBytes("a.ml3"), Head(7, 51200, static_cast<std::uint32_t>(xml.size()), 0, 48) + xml);
  std::string back;
  ASSERT_TRUE(file.GetMachineInfo(back));
  EXPECT_EQ(back, xml);

  ASSERT_EQ(file.WritePosition(PositionAt(kT0)), 1);
  ASSERT_EQ(file.WritePosition(PositionAt(kT0 + 1234)), 1);
  // The bytes are fetched while the log is still open, so both records have to be in the file
  // without a Close.
  const std::string bytes = FileBytes("a.ml3");
  ASSERT_EQ(bytes.size(), kFirst + 2 * 48);
  // The first record also fills in the head: its time becomes the base from which record times are
  // stored, so kT0 itself is stored as 0 and kT0 + 1234 as 1234.
  EXPECT_EQ(bytes.substr(0, 28), Head(7, 51200, static_cast<std::uint32_t>(xml.size()), kT0, 48));
  // Zeros up to the first record's easting (its offset and flags are 0 too).
  EXPECT_EQ(bytes.find_first_not_of('\0', 28 + xml.size()), kFirst + 8);
  EXPECT_EQ(At<std::uint32_t>(bytes, kFirst), 0u);
  EXPECT_EQ(At<std::uint32_t>(bytes, kFirst + 48), 1234u);
  EXPECT_EQ(file.GetFirstPosRecordTime(), kT0);
}

TEST_F(PositionLogFile, EachFieldIsScaledTruncatedAndStoredInItsPlace)
{
  // One field set to one value, and the integer expected at its offset inside the 48-byte record.
  // The sign of size picks the signed or unsigned read in the switch below: -4 reads an int32, 4 a
  // uint32, 1 a single unsigned byte.
  struct Case {
    void (*set)(mblog_Position&);
    std::size_t offset;
    int size; // bytes; negative: signed
    long long stored;
    const char* what;
  };
  // The fields round differently. Lengths round to the nearest unit: -1.235 m is -123.5 cm and
  // gives -124. Body angles add a half and truncate: -pi/2 is -16384 + 0.5 = -16383.5 and gives
  // -16383. Component angles keep -16384 for the same angle. Speed is in tenths and keeps one
  // byte: 30.0 gives 300, and 300 - 256 = 44.
  const Case cases[] = {
      {[](mblog_Position& p) { p.easting = -0.004; }, 8, -4, 0, "easting -0.004 m: 0 cm"},
      {[](mblog_Position& p) { p.easting = 1.234; }, 8, -4, 123, "easting 1.234 m: 123 cm"},
      {[](mblog_Position& p) { p.northing = -2.5; }, 12, -4, -250, "northing -2.5 m: -250 cm"},
      {[](mblog_Position& p) { p.northing = -1.235; }, 12, -4, -124, "northing -1.235 m: half away from zero"},
      {[](mblog_Position& p) { p.elevation = 10.0006; }, 16, -4, 10001, "elevation 10.0006 m: 10001 mm"},
      {[](mblog_Position& p) { p.mainSlope = kPi / 2; }, 20, -2, 16384, "pitch pi/2"},
      {[](mblog_Position& p) { p.crossSlope = -kPi / 2; }, 22, -2, -16383, "roll -pi/2: truncated toward 0"},
      {[](mblog_Position& p) { p.heading = -kPi / 2; }, 26, -2, -16383, "heading -pi/2"},
      {[](mblog_Position& p) { p.componentAngles[0] = kPi / 2; }, 36, -2, 16384, "machine angle pi/2"},
      {[](mblog_Position& p) { p.componentAngles[4] = -kPi / 2; }, 44, -2, -16384, "machine angle -pi/2"},
      {[](mblog_Position& p) { p.velocity = 12.34; }, 46, 1, 123, "speed 12.34"},
      {[](mblog_Position& p) { p.velocity = 30.0; }, 46, 1, 44, "speed 30: the low byte of 300"},
      {[](mblog_Position& p) { p.flags = 0x3F1FE7 | 0x8000; }, 4, 4, 0x3F9FE7, "flags copied"},
      {[](mblog_Position& p) { p.activity = 513; }, 28, 2, 513, "activity"},
      {[](mblog_Position& p) { p.material = 65535; }, 34, 2, 65535, "material"},
  };
  CMachinePositionLogFile file;
  ASSERT_EQ(file.Open(Path("fields.ml3"), kWrite), 1);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Each case gets a record of its own, 100 ms after the one before, with zero coordinates.
    // Record i can then be found at kFirst + 48 * i and recognised by its stored offset of 100 *
    // i.
    mblog_Position p = PositionAt(kT0 + 100 * i, 0.0, 0.0, 0.0);
    cases[i].set(p);
    ASSERT_EQ(file.WritePosition(p), 1) << cases[i].what;
  }
  const std::string bytes = FileBytes("fields.ml3");
  ASSERT_EQ(bytes.size(), kFirst + 48 * std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    const std::size_t at = kFirst + 48 * i;
    EXPECT_EQ(At<std::uint32_t>(bytes, at), 100 * i);
    // Byte 47 follows the one-byte speed and ends the record. It has to stay zero even for speed
    // 30, whose scaled value 300 does not fit in byte 46.
    EXPECT_EQ(bytes[at + 47], '\0');
    long long stored = 0;
    switch (c.size) {
    case -4: stored = At<std::int32_t>(bytes, at + c.offset); break;
    case -2: stored = At<std::int16_t>(bytes, at + c.offset); break;
    case 4: stored = At<std::uint32_t>(bytes, at + c.offset); break;
    case 2: stored = At<std::uint16_t>(bytes, at + c.offset); break;
    default: stored = static_cast<unsigned char>(bytes[at + c.offset]);
    }
    EXPECT_EQ(stored, c.stored);
  }
}

// Rounding may change a value on the first write only. Whatever is decoded from the file must
// encode to the same integers again, or copying a log would shift its positions a little each
// time.
TEST_F(PositionLogFile, WhatIsReadBackAndWrittenAgainGivesTheSameBytes)
{
  std::vector<mblog_Position> positions;
  for (int i = 0; i < 5; ++i) {
    mblog_Position p = PositionAt(kT0 + 250 * i, 1000.0 + 0.37 * i, -20.0 - i, 300.123 + i);
    p.flags = 0x21u * i;
    p.mainSlope = 0.1 * i;
    // Body angles truncate toward zero after adding a half: a negative one would move a step
    // on each write.
    p.crossSlope = 0.05 * i;
    p.heading = 0.5 * i;
    p.velocity = 2.5 * i;
    p.activity = static_cast<std::uint16_t>(i);
    p.operatorId = 7;
    p.delay = 8;
    p.material = 9;
    // These run from -2.4 to 2.4 rad (0.3 * 2 * 4), inside half a turn, so they fit the signed
    // 16-bit field. Unlike the body angles above, they may be negative and still come back
    // unchanged.
    for (int a = 0; a < 5; ++a)
      p.componentAngles[a] = 0.3 * (a - 2) * i;
    positions.push_back(p);
  }
  {
    // The inner scope ends the writer before the reader opens the same file with a mode that
    // denies other writers.
    CMachinePositionLogFile first;
    ASSERT_EQ(first.Open(Path("one.ml3"), kWrite), 1);
    ASSERT_TRUE(first.SetMachineInfo(std::string("<m/>")));
    for (const auto& p : positions)
      ASSERT_EQ(first.WritePosition(p), 1);
  }
  CMachinePositionLogFile reader;
  ASSERT_EQ(reader.Open(Path("one.ml3"), kRead), 1);
  EXPECT_EQ(reader.GetFirstPosRecordTime(), kT0);
  CMachinePositionLogFile second;
  ASSERT_EQ(second.Open(Path("two.ml3"), kWrite), 1);
  ASSERT_TRUE(second.SetMachineInfo(std::string("<m/>")));
  for (const auto& written : positions) {
    mblog_Position read;
    ASSERT_EQ(reader.ReadPosition(read), 1);
    EXPECT_EQ(read.time, written.time);
    EXPECT_EQ(read.flags, written.flags);
    // The tolerances are the rounding errors of the stored units: half a centimetre, half a
    // millimetre, one angle step, and half of a tenth for the speed.
    EXPECT_NEAR(read.easting, written.easting, 0.005);
    EXPECT_NEAR(read.northing, written.northing, 0.005);
    EXPECT_NEAR(read.elevation, written.elevation, 0.0005);
    EXPECT_NEAR(read.heading, written.heading, kPi / 32768);
    EXPECT_NEAR(read.velocity, written.velocity, 0.05);
    EXPECT_EQ(read.material, 9);
    for (int a = 0; a < 5; ++a)
      EXPECT_NEAR(read.componentAngles[a], written.componentAngles[a], kPi / 32768);
    ASSERT_EQ(second.WritePosition(read), 1);
  }
  mblog_Position past;
  EXPECT_EQ(reader.ReadPosition(past), 0);
  // The copy is closed before the comparison, so that its whole content counts. Equal files mean
  // equal heads too: same configuration length, first time and record size.
  second.Close();
  EXPECT_TRUE(FileBytes("two.ml3") == FileBytes("one.ml3"));
}

// With a machine passed in, the component angles go through that machine's own conversion in both
// directions. The read must be given the machine as well as the write.
TEST_F(PositionLogFile, TheMachineEncodesAndDecodesItsOwnAngles)
{
  auto machineFile = rigvanetest::PlainMachineFile();
  rigvanetest::RecordingMachine machine(L"Test", *machineFile);
  mblog_Position p = PositionAt(kT0);
  // Unwrapped, 3 * pi / 2 would be 49152 steps, more than the 32767 a signed 16-bit field holds.
  // Wrapped to -pi/2 it is stored as -16384.
  p.componentAngles[0] = 3 * kPi / 2; // the machine wraps it to -pi/2
  CMachinePositionLogFile file;
  ASSERT_EQ(file.Open(Path("angles.ml3"), kWrite), 1);
  ASSERT_EQ(file.WritePosition(p, &machine), 1);
  // After the write the position stands behind the record, so the read needs this seek first.
  ASSERT_EQ(file.SeekToFirstPosition(), 1);
  mblog_Position read;
  ASSERT_EQ(file.ReadPosition(read, &machine), 1);
  EXPECT_NEAR(read.componentAngles[0], -kPi / 2, 1e-12);
  EXPECT_EQ(At<std::int16_t>(FileBytes("angles.ml3"), kFirst + 36), -16384);
}

// ---- What a file refuses to hold ----

TEST_F(PositionLogFile, APositionTheRecordCannotHoldIsRefusedAndNothingIsWritten)
{
  struct Case {
    mblog_Position position;
    int written;
    const char* what;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The limits come from the stored integers. A northing of 3.0e7 m is 3.0e9 cm and an elevation
  // of -3.0e6 m is -3.0e9 mm, both outside the signed 32-bit range of about 2.147e9. Times are
  // unsigned 32-bit offsets from the first record, so neither kT0 - 1 nor kT0 + 2^32 can be
  // expressed.
  const Case cases[] = {
      {PositionAt(kT0 + 0xFFFFFFFFull), 1, "the last millisecond a 32-bit offset holds"},
      {PositionAt(kT0 + 0x100000000ull), 0, "2^32 ms after the first record"},
      {PositionAt(kT0 - 1), 0, "before the first record"},
      {PositionAt(kT0 + 5, nan), 0, "an easting that is not a number"},
      {PositionAt(kT0 + 5, 100.0, 3.0e7), 0, "a northing beyond 32 bits of centimetres"},
      {PositionAt(kT0 + 5, 100.0, 200.0, -3.0e6), 0, "an elevation beyond 32 bits of millimetres"},
      {PositionAt(0), 0, "time 0, the mark of an empty file"},
  };
  CMachinePositionLogFile file;
  ASSERT_EQ(file.Open(Path("refused.ml3"), kWrite), 1);
  // This record fixes kT0 as the base time in the head; the time cases above are measured against
  // it.
  ASSERT_EQ(file.WritePosition(PositionAt(kT0)), 1);
  std::size_t records = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(file.WritePosition(c.position), c.written);
    // The expected result is 1 or 0, so it also tells by how much the record count may grow. A
    // refused position must leave the count as it was.
    records += c.written;
    EXPECT_EQ(file.GetRecordCount(), records);
  }
  // On an object that was never opened the calls answer 0 or false.
  CMachinePositionLogFile closed;
  EXPECT_EQ(closed.WritePosition(PositionAt(kT0)), 0);
  mblog_Position p;
  EXPECT_EQ(closed.ReadPosition(p), 0);
  EXPECT_EQ(closed.SeekToPosition(kT0, 0), 0);
  EXPECT_FALSE(closed.SetMachineInfo(std::string("<m/>")));
}

TEST_F(PositionLogFile, AConfigurationLongerThanTheAreaEnlargesItUntilARecordLiesBehind)
{
  const std::string big = "<m>" + std::string(60000, 'x') + "</m>";
  {
    CMachinePositionLogFile file;
    ASSERT_EQ(file.Open(Path("big.ml3"), kWrite), 1);
    ASSERT_TRUE(file.SetMachineInfo(big));
    // The document has 3 + 60000 + 4 = 60007 bytes, more than the 51200 of the default area. The
    // area grows to exactly that size, and the first record moves to 28 + 60007 = 60035. This is
    // possible only while no record has been written.
    EXPECT_EQ(file.GetFirstRecordOffset(), static_cast<std::int32_t>(28 + big.size()));
    EXPECT_EQ(file.GetPosition(), 28 + big.size());
    ASSERT_EQ(file.WritePosition(PositionAt(kT0, 1.0)), 1);
    // With a record behind the area a longer document would overwrite it; a shorter one fits.
    EXPECT_FALSE(file.SetMachineInfo(big + "yy"));
    EXPECT_TRUE(file.SetMachineInfo(std::string("<short/>")));
    // The second record must land behind the first even though the document was rewritten in
    // between. The reader below proves it by finding easting 1.0 and then 2.0.
    ASSERT_EQ(file.WritePosition(PositionAt(kT0 + 100, 2.0)), 1);
  }
  const std::string bytes = FileBytes("big.ml3");
  // The area keeps its enlarged size of 60007, because the record's place depends on it. Only the
  // document length drops, to the 8 bytes of the short text.
  EXPECT_EQ(bytes.substr(0, 28), Head(7, static_cast<std::uint32_t>(big.size()), 8, kT0, 48));
  // The rest of the longer document reads as unused bytes.
  EXPECT_EQ(bytes.find_first_not_of('\0', 28 + 8), 28 + big.size() + 8);
  CMachinePositionLogFile reader;
  ASSERT_EQ(reader.Open(Path("big.ml3"), kRead), 1);
  std::string xml;
  ASSERT_TRUE(reader.GetMachineInfo(xml));
  EXPECT_EQ(xml, "<short/>");
  mblog_Position p;
  ASSERT_EQ(reader.ReadPosition(p), 1);
  EXPECT_EQ(p.easting, 1.0);
  ASSERT_EQ(reader.ReadPosition(p), 1);
  EXPECT_EQ(p.easting, 2.0);
}

// ---- Older layouts ----

// Version 1 record: 31 bytes, body angles as signed bytes of 256 steps.
std::string Version1Record(std::uint32_t offset, std::int32_t east)
{
  // The angle bytes count 256 steps to a turn: 0x40 is 64 steps or pi/2, 0xC0 is -64 or -pi/2,
  // 0x20 is 32 or pi/4. The speed byte 0x37 is 55 tenths, 5.5. The parts add up to 20 + 4 + 4 + 3
  // = 31 bytes, the last three being filler that must not reach a field.
  return LE(offset) + LE<std::uint32_t>(0x21) + LE(east) + LE<std::int32_t>(-500) + LE<std::int32_t>(10001) +
         std::string{'\x40', '\xC0', '\x00', '\x20'} + std::string{'\x37', '\x03', '\x04', '\x05'} +
         std::string(3, '\xEE');
}

// Version 2 to 6 record: 44 bytes, then `extra` bytes of a longer stride.
std::string Version2Record(std::uint32_t offset, std::int32_t east, std::size_t extra = 0)
{
  // The same position as in the version 1 record, with body angles of 16 bits: 16384 is pi/2 and
  // 8192 is pi/4. Speed, activity, operator and delay take one byte each, so the component angles
  // start at byte 32.
  std::string r = LE(offset) + LE<std::uint32_t>(0x21) + LE(east) + LE<std::int32_t>(-500) + LE<std::int32_t>(10001) +
                  LE<std::int16_t>(16384) + LE<std::int16_t>(-16384) + LE<std::int16_t>(0) + LE<std::int16_t>(8192) +
                  std::string{'\x37', '\x03', '\x04', '\x05'};
  for (std::int16_t angle : {100, -100, 0, 0, 16384})
    r += LE(angle);
  // The material is two bytes, low byte first, and completes the 44 known bytes (20 + 8 + 4 + 10 +
  // 2). The 0x77 filler would show up in the second record if the reader stepped by 44 instead of
  // the stride in the head.
  return r + std::string{'\x09', '\x00'} + std::string(extra, '\x77');
}

TEST_F(PositionLogFile, OlderLayoutsDecodeIntoTheSameFields)
{
  struct Case {
    std::uint32_t version;
    std::uint32_t recordSize;
    std::string records;
    bool machineAngles;
    const char* what;
  };
  // The records of a case differ only in time and easting, so one set of expectations serves all
  // layouts. Version 1 has no material and no component angles; these must read as 0.
  const Case cases[] = {
      {1, 31, Version1Record(0, 12345) + Version1Record(250, 12346), false, "version 1"},
      {2, 44, Version2Record(0, 12345) + Version2Record(250, 12346), true, "version 2"},
      {6, 44, Version2Record(0, 12345) + Version2Record(250, 12346), true, "version 6"},
      {2, 50, Version2Record(0, 12345, 6) + Version2Record(250, 12346, 6), true,
       "a longer stride: the known part read, the rest stepped over"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A small information area: the header's size places the records.
    WriteBytes(folder.Path("old.ml3"), Head(c.version, 16, 0, kT0, c.recordSize) + std::string(16, '\0') + c.records);
    CMachinePositionLogFile file;
    ASSERT_EQ(file.Open(Path("old.ml3"), kRead), 1);
    EXPECT_EQ(file.GetFileVersion(), c.version);
    EXPECT_EQ(file.GetRecordCount(), 2u);
    mblog_Position p;
    ASSERT_EQ(file.ReadPosition(p), 1);
    // The second record is the one checked, since it is reached only if the reader advanced by the
    // right stride.
    ASSERT_EQ(file.ReadPosition(p), 1);
    EXPECT_EQ(p.time, kT0 + 250);
    EXPECT_EQ(p.flags, 0x21u);
    EXPECT_DOUBLE_EQ(p.easting, 123.46);
    EXPECT_DOUBLE_EQ(p.northing, -5.0);
    EXPECT_DOUBLE_EQ(p.elevation, 10.001);
    EXPECT_DOUBLE_EQ(p.mainSlope, kPi / 2);
    EXPECT_DOUBLE_EQ(p.crossSlope, -kPi / 2);
    EXPECT_DOUBLE_EQ(p.heading, kPi / 4);
    EXPECT_DOUBLE_EQ(p.velocity, 5.5);
    EXPECT_EQ(p.activity, 3);
    EXPECT_EQ(p.operatorId, 4);
    EXPECT_EQ(p.delay, 5);
    EXPECT_EQ(p.material, c.machineAngles ? 9 : 0);
    EXPECT_DOUBLE_EQ(p.componentAngles[0], c.machineAngles ? 100 * kPi / 32768 : 0.0);
    EXPECT_DOUBLE_EQ(p.componentAngles[4], c.machineAngles ? kPi / 2 : 0.0);
    EXPECT_EQ(file.ReadPosition(p), 0);
    // An old file takes no new record.
    file.Close();
    // Opened without modeCreate, so the old content stays. The open for writing succeeds, and it
    // is WritePosition that refuses, because a record of the current layout would not match the
    // older stride.
    ASSERT_EQ(file.Open(Path("old.ml3"), CFile::modeReadWrite | CFile::shareExclusive), 1);
    EXPECT_EQ(file.WritePosition(PositionAt(kT0 + 300)), 0);
  }
}

// ---- Truncated and hostile files ----

TEST_F(PositionLogFile, ATruncatedOrHostileHeadIsRefusedAtTheOpen)
{
  const std::string record(48, '\0');
  struct Case {
    std::string bytes;
    int opened;
    const char* what;
  };
  // The sizes in the head decide where the records are read, so they are checked at the open. The
  // smallest record size depends on the version: 44 for version 3, 48 for version 7. The last two
  // cases carry a full area and one record and must open. Version 0 has to stay last, as the check
  // behind the loop uses its file.
  const Case cases[] = {
      {"", 0, "an empty file"},
      {std::string("\x18\x00\x00", 3), 0, "part of the header length"},
      {Head(7, 51200, 0, kT0, 48).substr(0, 14), 0, "part of the header"},
      {Head(7, 51200, 0, kT0, 48).replace(0, 4, LE<std::uint32_t>(20)), 0, "a header length under 24"},
      {Head(7, 51200, 0, kT0, 48).replace(0, 4, LE<std::uint32_t>(1u << 30)), 0, "a huge header length"},
      {Head(8, 16, 0, kT0, 48), 0, "version 8"},
      {Head(7, 16, 0, kT0, 40), 0, "a record size under the version's"},
      {Head(7, 16, 0, kT0, 0), 0, "a record size of 0"},
      {Head(7, 16, 0, kT0, 1u << 20), 0, "a huge record size"},
      {Head(3, 16, 0, kT0, 43), 0, "a version-3 record size under 44"},
      {Head(7, 0x80000000u, 0, kT0, 48), 0, "a huge information area"},
      {Head(7, 16, 0, kT0, 48) + std::string(16, '\0') + record, 1, "a sound small file"},
      {Head(0, 16, 0, kT0, 48) + std::string(16, '\0') + record, 1, "version 0 opens"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(folder.Path("h.ml3"), c.bytes);
    CMachinePositionLogFile file;
    EXPECT_EQ(file.Open(Path("h.ml3"), kRead), c.opened);
    EXPECT_EQ(file.IsOpen(), c.opened == 1);
  }
  // Version 0 refuses every record.
  CMachinePositionLogFile file;
  // Opens the file the loop's last pass left on disk, the version 0 one.
  ASSERT_EQ(file.Open(Path("h.ml3"), kRead), 1);
  mblog_Position p;
  EXPECT_EQ(file.ReadPosition(p), 0);
  EXPECT_EQ(file.SeekToPosition(kT0 + 10, 0), 0);
  EXPECT_EQ(file.SeekToPositionBinarySearch(kT0 + 10, 0), 0);
}

TEST_F(PositionLogFile, ALongerHeaderAndStrideAreReadForTheirKnownPart)
{
  // The head announces 32 bytes instead of 24 and a stride of 56 instead of 48. The first record
  // therefore starts at 4 + 32 + 8 = 44 and the second at 100; an offset computed from the usual
  // sizes would miss both.
  std::string bytes = Head(7, 8, 0, kT0, 56, 32) + std::string(8, '\0');
  for (std::uint32_t offset : {0u, 500u}) {
    // The time offset is also used as the easting in centimetres, so the record at 500 ms reads
    // back as 5.0 m and a misplaced read shows in either field.
    std::string r = LE(offset) + LE<std::uint32_t>(0) + LE<std::int32_t>(static_cast<std::int32_t>(offset)) +
                    std::string(36, '\0');
    bytes += r + std::string(8, '\x66');
  }
  WriteBytes(folder.Path("long.ml3"), bytes);
  CMachinePositionLogFile file;
  ASSERT_EQ(file.Open(Path("long.ml3"), kRead), 1);
  EXPECT_EQ(file.GetFirstRecordOffset(), 4 + 32 + 8);
  EXPECT_EQ(file.GetRecordCount(), 2u);
  ASSERT_EQ(file.SeekToLastPosition(), 1);
  mblog_Position p;
  ASSERT_EQ(file.ReadPosition(p), 1);
  EXPECT_EQ(p.time, kT0 + 500);
  EXPECT_DOUBLE_EQ(p.easting, 5.0);
  ASSERT_EQ(file.SeekToFirstPosition(), 1);
  ASSERT_EQ(file.ReadPosition(p), 1);
  EXPECT_EQ(p.time, kT0);
  ASSERT_EQ(file.ReadPosition(p), 1);
  EXPECT_EQ(p.time, kT0 + 500);
  EXPECT_EQ(file.ReadPosition(p), 0);
}

TEST_F(PositionLogFile, ATruncatedLastRecordEndsTheReadsAndTheSeeksCountOnlyWholeRecords)
{
  CMachinePositionLogFile writer;
  ASSERT_EQ(writer.Open(Path("cut.ml3"), kWrite), 1);
  ASSERT_EQ(writer.WritePosition(PositionAt(kT0, 1.0)), 1);
  ASSERT_EQ(writer.WritePosition(PositionAt(kT0 + 100, 2.0)), 1);
  // Leaves 20 of the second record's 48 bytes. That is enough for its time, so a reader that did
  // not check for a whole record could still take it for one.
  writer.SetLength(kFirst + 48 + 20);
  writer.Close();
  CMachinePositionLogFile file;
  ASSERT_EQ(file.Open(Path("cut.ml3"), kRead), 1);
  EXPECT_EQ(file.GetRecordCount(), 1u);
  mblog_Position p;
  ASSERT_EQ(file.ReadPosition(p), 1);
  EXPECT_EQ(file.ReadPosition(p), 0);
  // The last position means the last whole record, here the first and only one.
  ASSERT_EQ(file.SeekToLastPosition(), 1);
  ASSERT_EQ(file.ReadPosition(p), 1);
  EXPECT_EQ(p.easting, 1.0);
  // The truncated record is never found.
  EXPECT_EQ(file.SeekToPosition(kT0 + 100, 2), 0);
  // The binary seek accepts the remaining whole record, as it lies 100 ms from the target and so
  // within 60 s. The linear seek for the same time found nothing.
  ASSERT_EQ(file.SeekToPositionBinarySearch(kT0 + 100, 2), 1);
  ASSERT_EQ(file.ReadPosition(p), 1);
  EXPECT_EQ(p.easting, 1.0);
}

TEST_F(PositionLogFile, RecordsOutOfTimeOrderNeverKeepALinearSeekGoing)
{
  std::string bytes = Head(7, 0, 0, kT0, 48);
  // Neighbouring offsets jump far forward and back in turn. A seek that chose its direction anew
  // at each record could swing between two of them without end.
  for (std::uint32_t offset : {0u, 900000u, 5u, 800000u, 7u, 700000u})
    bytes += LE(offset) + std::string(44, '\0');
  WriteBytes(folder.Path("hostile.ml3"), bytes);
  CMachinePositionLogFile file;
  ASSERT_EQ(file.Open(Path("hostile.ml3"), kRead), 1);
  for (UINT origin : {0u, 1u, 2u}) {
    for (std::uint64_t target : {kT0 + 1, kT0 + 300000, kT0 + 850000, kT0 + 5000000}) {
      // The results are not checked; the test passes by coming to its end. With origin 1 a seek
      // starts wherever the one before it left the file, which adds further starting points.
      file.SeekToPosition(target, origin);
      file.SeekToPositionBinarySearch(target, origin);
    }
  }
  SUCCEED();
}

TEST_F(PositionLogFile, AnEmbeddedConfigurationLongerThanItsAreaIsNotRead)
{
  // The head claims 17 bytes of configuration in an area of 16. Reading them would take in the
  // first byte of the record behind the area.
  WriteBytes(folder.Path("x.ml3"), Head(7, 16, 17, kT0, 48) + std::string(16, 'x') + std::string(48, '\0'));
  CMachinePositionLogFile file;
  ASSERT_EQ(file.Open(Path("x.ml3"), kRead), 1);
  std::string xml;
  EXPECT_FALSE(file.GetMachineInfo(xml));
  CXMLMachineFile document;
  EXPECT_FALSE(file.GetMachineXML(document));
  EXPECT_EQ(file.GetMachineInfo(), nullptr);
  CString name = L"kept";
  std::uint64_t first = 0;
  // The file information does not depend on the configuration: the call succeeds, takes the first
  // time from the head and leaves the caller's name as it was.
  EXPECT_TRUE(file.GetFileInfo(name, first));
  EXPECT_EQ(name, CString(L"kept"));
  EXPECT_EQ(first, kT0);
}

// ---- Seeking by time ----

// Records at these offsets from the first: small steps, then gaps of over 60 s.
constexpr std::uint32_t kSeekOffsets[] = {0, 1000, 2000, 3000, 5000, 200000, 400000};

// Holds an open log with one record per entry of kSeekOffsets. A seek is judged by the record the
// next read returns, which NextOffset gives as milliseconds from the first record.
class PositionLogSeek : public PositionLogFile {
protected:
  void SetUp() override
  {
    ASSERT_EQ(file.Open(Path("seek.ml3"), kWrite), 1);
    for (std::uint32_t offset : kSeekOffsets)
      ASSERT_EQ(file.WritePosition(PositionAt(kT0 + offset, offset / 1000.0)), 1);
  }
  // The offset the next read returns; -1 when none can be read.
  long long NextOffset()
  {
    mblog_Position p;
    return file.ReadPosition(p) ? static_cast<long long>(p.time - kT0) : -1;
  }
  // Places the file so that the next read returns the record of this index.
  void StandAt(int index) { file.Seek(kFirst + 48 * index, CFile::begin); }

  CMachinePositionLogFile file;
};

// One seek and its expected outcome, shared by the linear and the binary test. The field next is
// compared only when the result is 1.
struct SeekCase {
  long long target; // from the first record; negative: before it
  UINT origin;
  int standAt; // for origin 1
  int result;
  long long next;
  const char* what;
};

TEST_F(PositionLogSeek, TheLinearSeekEndsAtARecordWithin60sNoFartherThanTheOneBefore)
{
  // With records more than 60 s away on both sides the nearer one wins: 100000 is 95000 after 5000
  // and 100000 before 200000, while 110000 is 105000 after the one and 90000 before the other.
  // Behind the last record there is no such choice: 430000 is 30 s past it and is accepted, 500000
  // is 100 s past it and fails. The origin matters too: 2500 gives 2000 from the front but 5000
  // from the back.
  const SeekCase cases[] = {
      {-5, 0, 0, 1, 0, "before the first record: the first"},
      {0, 0, 0, 1, 0, "the first record's time from the first: no read"},
      {2500, 0, 0, 1, 2000, "between two records: the one before"},
      {1000, 0, 0, 1, 0, "the first record never serves as the previous one"},
      {4500, 1, 3, 1, 5000, "from here, a record after the target"},
      {2500, 2, 0, 1, 5000, "from the last, walking back"},
      {150000, 0, 0, 1, 200000, "a record after the target within 60 s"},
      {100000, 0, 0, 1, 5000, "a gap of over 60 s on both sides: the nearer before"},
      {110000, 0, 0, 1, 200000, "a gap of over 60 s on both sides: the nearer after"},
      {430000, 0, 0, 1, 400000, "after the last within 60 s"},
      {500000, 0, 0, 0, -1, "after the last by over 60 s"},
  };
  for (const SeekCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Set before each seek, because the previous case's read has moved the position. Only origin 1
    // starts from here.
    StandAt(c.standAt);
    EXPECT_EQ(file.SeekToPosition(static_cast<std::uint64_t>(static_cast<long long>(kT0) + c.target), c.origin),
              c.result);
    if (c.result == 1) {
      EXPECT_EQ(NextOffset(), c.next);
    }
  }
}

TEST_F(PositionLogSeek, TheBinarySeekTakesTheFirstProbeWithin60s)
{
  // Of the seven records the middle one, 3000, is probed first, so targets 0 and 2500 both end
  // there. For 150000 it is 147 s away; the upper half's middle, 200000, is 50 s away and is
  // taken. For 100000 the probes 3000, 200000 and 5000 all miss by more than 60 s, and the seek
  // fails where the linear one would settle for the nearer record. A target before the first
  // record gives the first record, not the middle probe.
  const SeekCase cases[] = {
      {-5, 0, 0, 1, 0, "before the first record: the first"},
      {0, 0, 0, 1, 3000, "the first probe wins, not the nearest record"},
      {2500, 2, 0, 1, 3000, "the origin changes nothing"},
      {150000, 0, 0, 1, 200000, "halving to a record within 60 s"},
      {100000, 0, 0, 0, -1, "a gap of over 60 s on both sides"},
      {430000, 1, 2, 1, 400000, "after the last within 60 s"},
      {500000, 0, 0, 0, -1, "after the last by over 60 s"},
  };
  for (const SeekCase& c : cases) {
    SCOPED_TRACE(c.what);
    StandAt(c.standAt);
    EXPECT_EQ(file.SeekToPositionBinarySearch(static_cast<std::uint64_t>(static_cast<long long>(kT0) + c.target),
                                              c.origin),
              c.result);
    if (c.result == 1) {
      EXPECT_EQ(NextOffset(), c.next);
    }
  }
}

TEST_F(PositionLogSeek, TheFirstAndLastRecordsAndAFileWithoutPositions)
{
  ASSERT_EQ(file.SeekToLastPosition(), 1);
  EXPECT_EQ(NextOffset(), 400000);
  ASSERT_EQ(file.SeekToFirstPosition(), 1);
  EXPECT_EQ(NextOffset(), 0);

  CMachinePositionLogFile empty;
  ASSERT_EQ(empty.Open(Path("empty.ml3"), kWrite), 1);
  EXPECT_EQ(empty.SeekToFirstPosition(), 0);
  EXPECT_EQ(empty.SeekToLastPosition(), 0);
  // The failed seeks must leave the position where the first record belongs.
  EXPECT_EQ(empty.GetPosition(), kFirst);
  EXPECT_EQ(empty.SeekToPosition(kT0, 0), 0);
  EXPECT_EQ(empty.SeekToPositionBinarySearch(kT0, 0), 0);
  mblog_Position p;
  EXPECT_EQ(empty.ReadPosition(p), 0);
}

// ---- The embedded machine ----

std::string MachineXML(const CString& name, const CString& type)
{
  rigvanetest::MachineFileSpec spec;
  spec.header.Name = name;
  spec.header.Type = type;
  // The text is copied by its byte length, so it goes into the log exactly as the machine file
  // wrote it in UTF-8.
  const CStringA text = rigvanetest::MakeMachineFile(spec)->WriteToStringUtf8(false);
  return std::string(text.GetString(), static_cast<std::size_t>(text.GetLength()));
}

TEST_F(PositionLogFile, TheEmbeddedMachineGivesAVirtualMachineOfItsClassAndName)
{
  CMachinePositionLogFile file;
  ASSERT_EQ(file.Open(Path("m.ml3"), kWrite), 1);
  ASSERT_TRUE(file.SetMachineInfo(MachineXML(L"Rig 4", CCustomMachine::StaticIdentifier())));
  ASSERT_EQ(file.WritePosition(PositionAt(kT0)), 1);
  // The caller owns the returned machine, hence the unique_ptr around the plain pointer.
  std::unique_ptr<CVirtualMachine> virtualMachine(file.GetMachineInfo());
  ASSERT_NE(virtualMachine, nullptr);
  ASSERT_NE(virtualMachine->Machine(), nullptr);
  EXPECT_EQ(virtualMachine->Machine()->Identifier(), CCustomMachine::StaticIdentifier());
  EXPECT_EQ(virtualMachine->Machine()->Name(), CString(L"Rig 4"));
  CString name;
  std::uint64_t first = 0;
  ASSERT_TRUE(file.GetFileInfo(name, first));
  EXPECT_EQ(name, CString(L"Rig 4"));
  EXPECT_EQ(first, kT0);
  // The reading goes back where it stood.
  EXPECT_EQ(file.GetPosition(), kFirst + 48);
}

TEST_F(PositionLogFile, TheTemporaryMachineFileIsCreatedAfreshForTheOwnerAndGoesAfterwards)
{
  CMachinePositionLogFile file;
  ASSERT_EQ(file.Open(Path("t.ml3"), kWrite), 1);
  ASSERT_TRUE(file.SetMachineInfo(MachineXML(L"Rig 4", L"Custom Machine")));
  CString temp;
  // This repeats the name under which GetMachineXML puts the document on disk: the temporary path,
  // "_mobj_", the process id and ".mx3". If that name changes, this line must follow, or the check
  // that the file is gone would pass without testing anything.
  temp.Format(L"%s_mobj_%i.mx3", _tempFilePath().GetString(), static_cast<int>(::GetCurrentProcessId()));
  const std::filesystem::path tempPath(temp.GetString());
  // A leftover file of this name would make the next call fail, as the second half of this test
  // shows.
  std::filesystem::remove(tempPath);
  CXMLMachineFile document;
  ASSERT_TRUE(file.GetMachineXML(document));
  EXPECT_FALSE(std::filesystem::exists(tempPath));

  // A file planted under the name is neither written through nor removed: the read fails.
  WriteBytes(tempPath, "planted");
  EXPECT_FALSE(file.GetMachineXML(document));
  EXPECT_EQ(Bytes(tempPath), "planted");
  // The name stays the same for the life of the process, so a planted file left here would also
  // make later reads of an embedded machine fail.
  std::filesystem::remove(tempPath);
}

TEST_F(PositionLogFile, AnEmbeddedConfigurationThatDoesNotLoadAnswersFalse)
{
  struct Case {
    std::string xml;
    bool loads;
    const char* what;
  };
  const Case cases[] = {
      {MachineXML(L"Rig 4", L"Custom Machine"), true, "a machine file"},
      {"<HalvexMachinery><Machine", false, "cut short"},
      {"not XML at all", false, "no XML"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CMachinePositionLogFile file;
    ASSERT_EQ(file.Open(Path("bad.ml3"), kWrite), 1);
    // Storing does not parse the text: all three documents are accepted here, and a bad one is
    // noticed only when it is loaded.
    ASSERT_TRUE(file.SetMachineInfo(c.xml));
    CXMLMachineFile document;
    EXPECT_EQ(file.GetMachineXML(document), c.loads);
    // A document that does not load gives a null pointer rather than an empty virtual machine.
    std::unique_ptr<CVirtualMachine> machine(file.GetMachineInfo());
    EXPECT_EQ(machine != nullptr, c.loads);
  }
}

// ---- Helpers on a position ----

class FixedPointMachine : public rigvanetest::RecordingMachine {
public:
  using RecordingMachine::RecordingMachine;
  bool PrimaryPointOfInterest(CGeoPoint& point, bool) override
  {
    point.SetGrid(2.0, 1.0, 3.0); // north, east, elevation in machine coordinates
    return true;
  }
};

TEST(PositionLogHelpers, APositionMovesAlongABearingAndInTimeAndCarriesAPointOfInterest)
{
  mblog_Position p = PositionAt(kT0, 100.0, 200.0, 30.0);
  // The arguments are bearing, distance and slope. A bearing of pi/2 points east, so the easting
  // grows by 10; the elevation grows by 10 * 0.1 = 1. The distance is measured horizontally, since
  // the slope does not shorten the move east.
  CMachinePositionLogFile::MovePosition(p, kPi / 2, 10.0, 0.1);
  EXPECT_NEAR(p.easting, 110.0, 1e-9);
  EXPECT_NEAR(p.northing, 200.0, 1e-9);
  EXPECT_NEAR(p.elevation, 31.0, 1e-9);
  CMachinePositionLogFile::MovePosition(p, 0.0, 5.0, 0.0);
  EXPECT_NEAR(p.northing, 205.0, 1e-9);
  EXPECT_NEAR(p.elevation, 31.0, 1e-9);
  CMachinePositionLogFile::MovePositionTime(p, 1500);
  EXPECT_EQ(p.time, kT0 + 1500);

  CGeoPoint untouched(7.0, 8.0, 9.0);
  // Without a machine there is no point to reduce to, and the caller's point keeps its values.
  CMachinePositionLogFile::ReduceToPrimaryPointOfInterest(nullptr, p, untouched);
  EXPECT_EQ(untouched.Northing(), 7.0);

  auto machineFile = rigvanetest::PlainMachineFile();
  FixedPointMachine machine(L"Test", *machineFile);
  CGeoPoint point;
  // With all angles 0 the machine's offsets are simply added: 100 + 1 east, 200 + 2 north, 30 + 3
  // up.
  CMachinePositionLogFile::ReduceToPrimaryPointOfInterest(&machine, PositionAt(kT0, 100.0, 200.0, 30.0), point);
  EXPECT_NEAR(point.Easting(), 101.0, 1e-9);
  EXPECT_NEAR(point.Northing(), 202.0, 1e-9);
  EXPECT_NEAR(point.Elevation(), 33.0, 1e-9);
  // A heading turns the point about the position; its distance stays.
  mblog_Position turned = PositionAt(kT0, 100.0, 200.0, 30.0);
  turned.heading = 1.0;
  CMachinePositionLogFile::ReduceToPrimaryPointOfInterest(&machine, turned, point);
  // The point lies 2 ahead and 1 to the side, so its horizontal distance is sqrt(4 + 1) for any
  // heading. With pitch and roll at 0 the height does not change either.
  EXPECT_NEAR(std::hypot(point.Easting() - 100.0, point.Northing() - 200.0), std::sqrt(5.0), 1e-9);
  EXPECT_NEAR(point.Elevation(), 33.0, 1e-9);
}

} // namespace
} // namespace position_log_file_test
