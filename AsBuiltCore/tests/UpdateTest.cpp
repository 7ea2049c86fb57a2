/*
 * Checks the update objects: the length of their bodies, their round trip, older and newer
 * versions, conversion from client updates, joining and bounds. RoundTrip writes an object, reads
 * it and writes it again, so a lost field shows as a byte difference. Segment supplies a machine
 * update that can be joined, and tests alter one property of it at a time. A machine update's body
 * has two parts, each with its own version: the common part takes the first 48 bytes and the
 * machine part follows.
 */
#include "AsBuiltCore/ClientUpdate.h"
#include "AsBuiltCore/InterleavedCellDescription.h"
#include "AsBuiltCore/IntermediateUpdate.h"
#include "AsBuiltCore/StreamIo.h"
#include "AsBuiltCore/TINMesh.h"
#include "AsBuiltCore/tests/support/Bytes.h"
#include "AsBuiltCore/tests/support/LogRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace asbuilt_core;
using asbuilt_test::Bytes;
using asbuilt_test::LogRecorder;
using Point = IntermediateUpdateMachine::Point;

namespace {

// The bytes are compared only if the cast worked, since EXPECT_NE lets the function go on. On a
// wrong class the caller gets null.
template <typename T> Ptr<T> RoundTrip(const T& object)
{
  Bytes bytes = asbuilt_test::WriteWhole(object);
  auto read = asbuilt_test::ReadWhole(bytes);
  Ptr<T> typed(dynamic_cast<T*>(read.get()));
  EXPECT_NE(typed, nullptr);
  if (typed) {
    EXPECT_EQ(asbuilt_test::WriteWhole(*typed), bytes) << object.GetClassName();
  }
  return typed;
}

// A joinable machine update with one segment (code 0) from a to b.
IntermediateUpdateMachine Segment(Point a, Point b)
{
  IntermediateUpdateMachine update;
  update.flags = 1;
  update.machineKey = 4;
  // The shape code sets how many points belong to a shape: two for code 0, four for code 1. Codes
  // and points have to be kept in step by whoever changes either.
  update.shapeCodes = {0};
  update.points = {a, b};
  return update;
}

} // namespace

TEST(UpdateSizes, BodiesHaveTheirAnnouncedLengths)
{
  TINMesh mesh;
  // An empty mesh is 12 bytes of version and extra block and three counts of 4 bytes, for
  // vertices, heights and indices.
  EXPECT_EQ(asbuilt_test::WriteBody(mesh).size(), 24u);
  EXPECT_EQ(mesh.GetSerializedSize(), 24u);
  MachineConfig config;
  EXPECT_EQ(asbuilt_test::WriteBody(config).size(), 38u);
  ClientUpdatePointCloud cloud;
  cloud.points.resize(10);
  EXPECT_EQ(cloud.GetSerializedSize(), 129u);
  EXPECT_EQ(asbuilt_test::WriteBody(cloud).size(), 129u);
  ClientUpdateMachine machine;
  EXPECT_EQ(asbuilt_test::WriteBody(machine).size(), 132u);
  IntermediateUpdateMachine intermediate = Segment({1, 2, 3}, {4, 5, 6});
  // One shape code takes 2 bytes, and two points of three doubles take 48, on top of the fixed 96.
  EXPECT_EQ(asbuilt_test::WriteBody(intermediate).size(), 96u + 2 + 48);
  IntermediateUpdatePointCloud blocks;
  blocks.blocks.resize(2);
  // Each block adds 264 bytes to the fixed 76, used or not, as its cells are not counted
  // separately.
  EXPECT_EQ(asbuilt_test::WriteBody(blocks).size(), 76u + 528);
  IntermediateUpdateTINMesh tin;
  tin.vertexOffsets.resize(3);
  tin.heights.resize(3);
  tin.indices = {0, 1, 2};
  EXPECT_EQ(asbuilt_test::WriteBody(tin).size(), tin.GetSerializedSize());
}

TEST(UpdateSizes, EveryClassRoundTripsByteIdentical)
{
  TINMesh mesh;
  mesh.vertices = {{1.5, 2.5}, {3, 4}, {5, 6}, {7, 8}};
  // Three heights for four vertices: the sequences carry separate counts, so unequal lengths have
  // to survive the trip.
  mesh.heights = {1, 2, 3};
  mesh.indices = {0, 1, 2, 1, 2, 3};
  auto readMesh = RoundTrip(mesh);
  EXPECT_EQ(readMesh->vertices, mesh.vertices);

  MachineConfig config;
  // Both keys have the top bit set, and keyB also the lowest, so a detour through a signed, 32-bit
  // or floating type would alter them.
  config.keyA = 0xFFFFFFFFFFFFFFFFull;
  config.keyB = 0x8000000000000001ull;
  config.code = 7;
  EXPECT_EQ(RoundTrip(config)->keyB, config.keyB);

  ClientUpdateMachine machine;
  machine.key = 99;
  machine.readings[4] = 12.5f;
  machine.position = {1e6, -2e6, 300};
  RoundTrip(machine);

  ClientUpdatePointCloud cloud;
  cloud.points = {{1, 2, 3}, {65535, 0, 7}};
  cloud.option = 3;
  RoundTrip(cloud);

  auto intermediate = Segment({1, 2, 3}, {4, 5, 6});
  intermediate.density = 77;
  intermediate.vibrationAmplitude = 5;
  EXPECT_EQ(RoundTrip(intermediate)->points, intermediate.points);

  IntermediateUpdatePointCloud blocks;
  blocks.cellSize = 0.25;
  blocks.blocks.resize(1);
  // The empty marker is copied as bits, and the byte comparison in RoundTrip then shows that it
  // comes back unaltered.
  std::memcpy(&blocks.blocks[0].heights[3], &kNoHeightBits, 4);
  blocks.options = IntermediateUpdatePointCloud::kLowerOnly;
  RoundTrip(blocks);

  IntermediateUpdateTINMesh tin;
  tin.originX = 100;
  tin.vertexOffsets = {{1, 2}, {3, 4}};
  tin.writeHeight = tin.writeFlag = true;
  RoundTrip(tin);
}

TEST(IntermediateUpdateMachine, VersionZeroWidensShapeCodesAndKeepsLaterFields)
{
  IntermediateUpdateMachine update;
  Bytes body;
  {
    StreamBufferWriteVector writer(body);
    IntermediateUpdateMachine base;
    base.key = 5;
    // The base body, then a version-0 machine part: two byte codes, no points.
    Bytes whole = asbuilt_test::WriteBody(base);
    // Takes just the common part from a current body; the machine part that follows is written by
    // hand in the old form.
    writer.Write(whole.data(), 48);
    Serializable::WriteVersion(writer, 0);
    WriteLE<std::uint32_t>(writer, 2);
    WriteLE<std::uint8_t>(writer, 1);
    WriteLE<std::uint8_t>(writer, 0);
    WriteLE<std::uint32_t>(writer, 0);
    // The second word is the machine key, expected as 9 below.
    for (std::uint32_t word : {1u, 9u, 3u})
      WriteLE<std::uint32_t>(writer, word);
    for (int i = 0; i < 4; ++i)
      WriteLE<std::uint16_t>(writer, 0);
  }
  // Version 0 does not carry these two fields. Setting them before the read shows that the reader
  // leaves them as they were instead of clearing them.
  update.density = 11;
  update.vibrationAmplitude = 22;
  serial::StreamBufferReadMemory<unsigned char> stream(body.data(), body.data() + body.size());
  update.Read(stream);
  EXPECT_EQ(stream.readPos, stream.readEnd);
  EXPECT_EQ(update.shapeCodes, (std::vector<std::uint16_t>{1, 0}));
  EXPECT_EQ(update.machineKey, 9u);
  EXPECT_EQ(update.density, 11);
  EXPECT_EQ(update.vibrationAmplitude, 22);
  Bytes written = asbuilt_test::WriteBody(update);
  // The two codes were one byte each when read and are written as two, hence 4 bytes over the
  // fixed 96.
  EXPECT_EQ(written.size(), 96u + 4);
  EXPECT_EQ(written[48], 3) << "written back as version 3";
}

TEST(IntermediateUpdateMachine, VersionFourIsRefused)
{
  LogRecorder log({"AsBuiltCore.Serializable.IntermediateUpdate"});
  Bytes body = asbuilt_test::WriteBody(IntermediateUpdateMachine());
  // Byte 0 belongs to the version of the common part; byte 48 is the low byte of the machine
  // part's own, so it is the second check that has to refuse.
  body[48] = 4;
  IntermediateUpdateMachine update;
  serial::StreamBufferReadMemory<unsigned char> stream(body.data(), body.data() + body.size());
  EXPECT_THROW(update.Read(stream), std::exception);
  EXPECT_TRUE(log.Has("version mismatch reading object IntermediateUpdateMachine, read 4, expected 0 .. 3",
                      Poco::Message::PRIO_CRITICAL));
}

TEST(IntermediateUpdateMachine, FromClientUpdateConvertsReadings)
{
  // Negative, NaN and infinite readings become 0xFFFF, while others lose their fraction, 12.9
  // giving 12. A finite reading too large for 16 bits is wrapped and not capped: 65537 - 65536 =
  // 1.
  const struct {
    float reading;
    std::uint16_t value;
  } cases[] = {{-1.5f, 0xFFFF}, {NAN, 0xFFFF}, {12.9f, 12}, {65537.0f, 1}, {INFINITY, 0xFFFF}, {0.0f, 0}};
  for (const auto& c : cases) {
    ClientUpdateMachine client;
    client.key = 3;
    client.timeMs = 86400000;
    client.valueC = 8;
    client.codes = {1, 2, 3, 4};
    client.readings[4] = client.readings[5] = client.readings[6] = c.reading;
    // This reading is scaled, unlike the three above: 0.55 comes out as 5, in tenths with the rest
    // cut off.
    client.readings[7] = 0.55f;
    IntermediateUpdateMachine update;
    // Both fields are set beforehand to tell them apart: the conversion resets auxA to 0 but must
    // not touch the machine key.
    update.auxA = 9;
    update.machineKey = 42;
    update.FromClientUpdate(client);
    EXPECT_EQ(update.density, c.value) << c.reading;
    EXPECT_EQ(update.temperature, c.value) << c.reading;
    EXPECT_EQ(update.vibrationFrequency, c.value) << c.reading;
    EXPECT_EQ(update.vibrationAmplitude, 5);
    EXPECT_EQ(update.timeMs, 86400000u);
    EXPECT_EQ(update.auxA, 0u);
    EXPECT_EQ(update.machineKey, 42u) << "filled by the producer, not the client update";
    EXPECT_EQ(update.codes, client.codes);
  }
  IntermediateUpdateMachine update;
  // A machine update needs the fields of a client machine update and throws on another kind. The
  // point cloud update below does accept one, and takes over its key.
  EXPECT_THROW(update.FromClientUpdate(ClientUpdatePointCloud()), std::invalid_argument);
  IntermediateUpdatePointCloud cloud;
  ClientUpdateMachine client;
  client.key = 12;
  cloud.FromClientUpdate(client);
  EXPECT_EQ(cloud.key, 12u);
}

TEST(IntermediateUpdateMachine, CanJoinNearSegmentsOfTheSameMachine)
{
  auto previous = Segment({0, 0, 0}, {2, 0, 0});
  // Each point lies exactly 10 from its counterpart in the previous segment, which still joins; a
  // thousandth more does not.
  auto atTen = Segment({10, 0, 0}, {12, 0, 0});
  EXPECT_TRUE(IntermediateUpdateMachine::CanJoin(previous, atTen));
  auto beyond = Segment({10.001, 0, 0}, {12.001, 0, 0});
  EXPECT_FALSE(IntermediateUpdateMachine::CanJoin(previous, beyond));

  auto notJoinable = atTen;
  notJoinable.flags = 0;
  EXPECT_FALSE(IntermediateUpdateMachine::CanJoin(previous, notJoinable));
  auto otherMachine = atTen;
  otherMachine.machineKey = 5;
  EXPECT_FALSE(IntermediateUpdateMachine::CanJoin(previous, otherMachine));
  // Squaring 1e308 overflows to infinity, and a comparison with NaN is false. The distance test
  // must therefore let a pair through only when it is proved near, since asking whether it is too
  // far would accept NaN.
  for (double bad : {std::numeric_limits<double>::infinity(), std::nan(""), 1e308, -1e308}) {
    auto broken = atTen;
    broken.points[1].z = bad;
    EXPECT_FALSE(IntermediateUpdateMachine::CanJoin(previous, broken)) << bad;
  }
  IntermediateUpdateMachine a, b;
  a.flags = b.flags = 1;
  // With no shape codes on either side the points are not compared, so one stray point does not
  // prevent joining.
  a.points = {{1, 1, 1}};
  EXPECT_TRUE(IntermediateUpdateMachine::CanJoin(a, b)) << "no shapes";
  auto quadOnly = Segment({0, 0, 0}, {2, 0, 0});
  quadOnly.shapeCodes = {1};
  quadOnly.points.resize(4);
  auto farQuad = quadOnly;
  farQuad.points[0].x = 500;
  EXPECT_TRUE(IntermediateUpdateMachine::CanJoin(quadOnly, farQuad)) << "quads are matched, not measured";
}

TEST(IntermediateUpdates, Bounds)
{
  IntermediateUpdatePointCloud cloud;
  cloud.cellSize = 0.25;
  IntermediateUpdatePointCloud::Block block;
  // Column and row count cells, not blocks: 16 x 0.25 = 4 and -8 x 0.25 = -2. A block is 8 cells
  // wide, so 2 is added for the far corner.
  block.column = 16;
  block.row = -8;
  cloud.blocks = {block};
  double minimum[2], maximum[2];
  cloud.GetBounds(minimum, maximum);
  EXPECT_EQ(minimum[0], 4.0);
  EXPECT_EQ(minimum[1], -2.0);
  EXPECT_EQ(maximum[0], 6.0);
  EXPECT_EQ(maximum[1], 0.0);

  auto machine = Segment({3, -1, 0}, {-2, 5, 9});
  machine.GetBounds(minimum, maximum);
  EXPECT_EQ(minimum[0], -2.0);
  EXPECT_EQ(maximum[1], 5.0);
  // The arrays still hold the earlier result, with 3 as the largest x, so the 0 shows that an
  // update without points does write its bounds.
  IntermediateUpdateMachine().GetBounds(minimum, maximum);
  EXPECT_EQ(maximum[0], 0.0);

  IntermediateUpdateTINMesh tin;
  tin.originX = 1000;
  tin.originY = 2000;
  // Vertices are offsets from the origin, which has to be added to get site coordinates: 1000 - 3
  // = 997 and 2000 + 4 = 2004.
  tin.vertexOffsets = {{0.5f, -1}, {-3, 4}};
  tin.GetBounds(minimum, maximum);
  EXPECT_EQ(minimum[0], 997.0);
  EXPECT_EQ(maximum[1], 2004.0);
}

TEST(UpdateSizes, CountsBeyondTheAnnouncedBodyAreRefused)
{
  TINMesh mesh;
  mesh.heights = {1, 2};
  Bytes bytes = asbuilt_test::WriteWhole(mesh);
  // The vertex count (after the 16-byte header, version and extra block) says a million.
  const std::uint32_t huge = 1000000;
  // The mesh has no vertices, so only the count is false, and it must be checked before it is used
  // to size anything.
  std::memcpy(&bytes[16 + 12], &huge, 4);
  EXPECT_EQ(asbuilt_test::Message([&] { asbuilt_test::ReadWhole(bytes); }),
            "sequence count beyond the body of TINMesh");
  // Read without its header the count is bounded by what is left of the message.
  TINMesh direct;
  // Dropping the 16 header bytes also drops the announced body size, so the same count has to be
  // caught by another limit.
  Bytes body(bytes.begin() + 16, bytes.end());
  serial::StreamBufferReadMemory<unsigned char> stream(body.data(), body.data() + body.size());
  EXPECT_EQ(asbuilt_test::Message([&] { direct.Read(stream); }), "sequence count beyond the body of TINMesh");
}
