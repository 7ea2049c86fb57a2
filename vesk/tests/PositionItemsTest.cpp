// Position, correction, as-built, proxy and camera messages: their bytes on the wire and what
// the receive factories build from received bytes.
#include "vesk/protocol/PositionItems.h"
#include "vesk/data/VeskMachinePosition.h"
#include "vesk/fuzz/ReadReceivedItem.h"
#include "vesk/protocol/WorkItemFactory.h"
#include "vesk/tests/support/ItemBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace qelv_vesk;
using qelv_vesk::test::Build;
using qelv_vesk::test::Bytes;

namespace {

// The getters' sums land here so an optimising build cannot drop the reads.
volatile std::uint32_t g_readSink;

VeskMachinePosition SamplePosition()
{
  VeskMachinePosition p{};
  p.clientId = 0x01020304;
  p.timeStamp = 0x0000018A2B3C4D5EULL;
  p.statusFlags = 0x2000;
  p.logFlags = 7;
  p.delayId = 11;
  p.operatorId = 12;
  p.activityId = 13;
  p.materialId = 14;
  p.assignedTaskId = 15;
  p.easting = 512345.25;
  p.northing = 6123456.5;
  p.elevation = 101.125;
  for (int i = 0; i < 9; ++i)
    p.machineValues[i] = 0.5f * static_cast<float>(i + 1);
  p.poiEasting = 1;
  p.poiNorthing = 2;
  p.poiElevation = 3;
  p.finalValue = -5;
  return p;
}

} // namespace

TEST(PositionUpdate, FormFollowsTheProtocolVersion)
{
  struct Case {
    std::uint16_t version;
    std::uint16_t type;
    std::uint16_t length;
  };
  for (const Case& c : {Case{13, 100, 100}, Case{8, 100, 100}, Case{7, 6, 92}, Case{0, 6, 92}}) {
    CWIOrvanPositionUpdate update(c.version);
    EXPECT_EQ(update.GetType(), c.type) << c.version;
    EXPECT_EQ(update.GetLength(), c.length) << c.version;
  }
}

TEST(PositionUpdate, TimeStampAndEastingTravelBigEndian)
{
  CWIOrvanPositionUpdate update(13);
  update.SetPosition(SamplePosition());
  const auto bytes = Bytes(update);
  ASSERT_EQ(bytes.size(), 100u);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 4),
            (std::vector<std::uint8_t>{0x01, 0x02, 0x03, 0x04}));
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 4, bytes.begin() + 12),
            (std::vector<std::uint8_t>{0x00, 0x00, 0x01, 0x8A, 0x2B, 0x3C, 0x4D, 0x5E}));
  std::uint64_t bits;
  const double easting = 512345.25;
  std::memcpy(&bits, &easting, 8);
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(bytes[32 + i], static_cast<std::uint8_t>(bits >> (56 - 8 * i))) << "easting byte " << i;
  // 0x2000 status flags at 12, float 0.5 (3F000000) as the first machine value at 56,
  // final value -5 at 92 and the task id at 96.
  EXPECT_EQ(bytes[14], 0x20);
  EXPECT_EQ(bytes[56], 0x3F);
  EXPECT_EQ(bytes[57], 0x00);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 92, bytes.end()),
            (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFB, 0, 0, 0, 15}));
}

TEST(PositionUpdate, ReaderFillsTheCarriedFieldsForEitherForm)
{
  const VeskMachinePosition sent = SamplePosition();
  for (std::uint16_t version : {13, 7}) {
    CWIOrvanPositionUpdate update(version);
    update.SetPosition(sent);
    const auto bytes = Bytes(update);
    auto received = Build(update.GetType(), bytes);
    ASSERT_NE(received, nullptr) << version;
    VeskMachinePosition got{};
    got.materialId = 99; // not carried: kept
    got.poiEasting = 42;
    got.finalValue = 77; // cleared before reading
    got.assignedTaskId = 78;
    static_cast<CWIOrvanPositionUpdate&>(*received).GetPosition(got);
    EXPECT_EQ(got.clientId, sent.clientId);
    EXPECT_EQ(got.timeStamp, sent.timeStamp);
    EXPECT_EQ(got.statusFlags, sent.statusFlags);
    EXPECT_EQ(got.activityId, sent.activityId);
    EXPECT_EQ(got.easting, sent.easting);
    EXPECT_EQ(got.elevation, sent.elevation);
    EXPECT_EQ(got.machineValues[8], sent.machineValues[8]);
    EXPECT_EQ(got.materialId, 99u);
    EXPECT_EQ(got.poiEasting, 42);
    EXPECT_EQ(got.finalValue, version >= 8 ? sent.finalValue : 0) << version;
    EXPECT_EQ(got.assignedTaskId, version >= 8 ? sent.assignedTaskId : 0u) << version;
  }
}

TEST(GpsCorrection, TypeAndDataFromTheReceivedBytes)
{
  struct Case {
    std::vector<std::uint8_t> payload;
    GpsCorrectionType type;
    std::uint16_t dataLength;
  };
  const Case cases[] = {
      {{2, 0xD3, 0x00, 0x13}, Correction2, 3},
      {{9, 0xAA}, NoCorrection, 1}, // an unknown type reads as 0
      {{4}, Correction4, 0},        // no data: built, the receiver does not queue it
  };
  for (const Case& c : cases) {
    auto item = Build(32, c.payload); // the case outlives the item
    ASSERT_NE(item, nullptr);
    auto& g = static_cast<CWIGpsCorrection&>(*item);
    EXPECT_EQ(g.GetCorrectionType(), c.type);
    EXPECT_EQ(g.GetDataLength(), c.dataLength);
    if (c.dataLength)
      EXPECT_EQ(g.GetCorrectionData()[0], c.payload[1]);
    else
      EXPECT_EQ(g.GetCorrectionData(), nullptr);
  }
}

TEST(AsBuiltCellUpdate, SixFieldsAtTheirOffsets)
{
  const std::vector<std::uint8_t> payload = {7,    0,    0,    1,    2,    0,    0,    0,    0, 0, 0,
                                             0x10, 0x20, 0x12, 0x34, 0xAB, 0xCD, 0x3F, 0xC0, 0, 0};
  auto item = Build(45, payload);
  ASSERT_NE(item, nullptr);
  auto& a = static_cast<CWIAsBuiltCellUpdate&>(*item);
  EXPECT_EQ(a.GetSurfaceHandle(), 7);
  EXPECT_EQ(a.GetFirstValue(), 0x102u);
  EXPECT_EQ(a.GetSecondValue(), 0x1020u);
  EXPECT_EQ(a.GetFirstCellValue(), 0x1234);
  EXPECT_EQ(a.GetSecondCellValue(), 0xABCD);
  EXPECT_EQ(a.GetCellMeasure(), 1.5f);
  EXPECT_EQ(Bytes(CWIAsBuiltCellUpdate()), std::vector<std::uint8_t>(21, 0));
}

TEST(AsBuiltData, SetterKeepsItsBoundsAndLengthFollowsTheData)
{
  CWIAsBuiltData data;
  EXPECT_EQ(data.GetLength(), 2);
  const std::vector<std::uint8_t> big(1201, 0x5A);
  EXPECT_FALSE(data.SetData(big.data(), 1201));
  EXPECT_FALSE(data.SetData(big.data(), 0));
  EXPECT_EQ(data.GetDataLength(), 0);
  EXPECT_EQ(data.GetLength(), 2);
  ASSERT_TRUE(data.SetData(big.data(), 1200));
  EXPECT_EQ(data.GetLength(), 1202);
  ASSERT_TRUE(data.SetData(big.data(), 3));
  EXPECT_EQ(Bytes(data), (std::vector<std::uint8_t>{0, 3, 0x5A, 0x5A, 0x5A}));
  EXPECT_EQ(data.GetData()[5], 0); // the rest of the data area is cleared

  const auto sent = Bytes(data);
  auto received = Build(63, sent);
  ASSERT_NE(received, nullptr);
  EXPECT_EQ(static_cast<CWIAsBuiltData&>(*received).GetAsBuiltData()[2], 0x5A);
}

TEST(IpProxyRequest, UdpRequestBytes)
{
  CWIIpProxyRequest request;
  EXPECT_EQ(Bytes(request), std::vector<std::uint8_t>(13, 0));
  request.SetProtocol(1);
  request.SetTargetAddress(0x0A000005); // 10.0.0.5
  request.SetTargetPort(502);
  EXPECT_EQ(Bytes(request),
            (std::vector<std::uint8_t>{0x01, 0x0A, 0x00, 0x00, 0x05, 0x01, 0xF6, 0, 0, 0, 0, 0, 0}));

  const std::vector<std::uint8_t> answerBytes = {1, 10, 0, 0, 5, 1, 0xF6, 192, 168, 1, 2, 0x1F, 0x90};
  auto answer = Build(46, answerBytes);
  ASSERT_NE(answer, nullptr);
  auto& a = static_cast<CWIIpProxyRequest&>(*answer);
  EXPECT_EQ(a.GetTargetAddress(), 0x0A000005u);
  EXPECT_EQ(a.GetProxyAddress(), 0xC0A80102u);
  EXPECT_EQ(a.GetProxyPort(), 8080);
}

TEST(CameraListAddUpdate, TextsBackToBackAfterTheFixedPart)
{
  EXPECT_EQ(CWICameraListAddUpdate().GetLength(), 16);
  std::vector<std::uint8_t> payload = {0, 0, 0, 0, 9, 0, 0, 0, 3, 5, 14, 0, 0, 0, 'g', 'a', 't', 'e', 0};
  const char address[] = "10.1.2.3:8554";
  payload.insert(payload.end(), address, address + sizeof(address));
  auto item = Build(54, payload);
  ASSERT_NE(item, nullptr);
  auto& c = static_cast<CWICameraListAddUpdate&>(*item);
  EXPECT_EQ(c.GetCameraId(), 9u);
  EXPECT_EQ(c.GetClientId(), 3u);
  EXPECT_STREQ(c.GetCameraName(), "gate");
  EXPECT_STREQ(c.GetAddressText(), address);
  EXPECT_EQ(c.GetLength(), payload.size());

  payload[10] = 40; // an address claimed longer than what arrived
  EXPECT_EQ(Build(54, payload), nullptr);
}

// Every row of the table, for every payload length up to past its accept limit and with
// bytes that make every length field claim as much as it can: an item is built exactly when
// the row's rule allows it, and every getter of a built item stays within the received bytes
// (the vectors are sized exactly, so the address sanitizer sees any read beyond them).
TEST(ReceiveFactories, EveryRowIsSafeOnEveryPayloadLength)
{
  for (const ReceiveFactory& f : ReceiveFactories()) {
    const unsigned top = f.kind == ReceiveFactoryKind::LengthMinusOne ? f.acceptLimit + 2u
                         : f.acceptLimit                              ? f.acceptLimit + 1u
                                                                      : 130u;
    for (std::uint8_t fill : {0x00, 0x01, 0xFF}) {
      for (unsigned n = 0; n <= top; ++n) {
        std::vector<std::uint8_t> payload(n, fill);
        std::unique_ptr<CProtoWorkItem> item(
            CreateReceivedWorkItem(f, static_cast<std::uint16_t>(n), payload.data()));
        if (!item)
          continue;
        EXPECT_LE(item->GetLength(), n) << f.className << " with " << n;
        EXPECT_GE(n, f.fixedPart) << f.className;
        if (f.kind == ReceiveFactoryKind::CapacityCheck || f.kind == ReceiveFactoryKind::Copy) {
          EXPECT_LE(n, f.acceptLimit) << f.className;
        }
        g_readSink = fuzz::ReadEveryGetter(*item);
      }
    }
  }
}

TEST(ReceiveFactories, PositionFamilyAtItsAcceptLimits)
{
  std::vector<std::uint8_t> asBuiltFull(1202, 0);
  asBuiltFull[0] = 0x04;
  asBuiltFull[1] = 0xB0; // 1200 bytes of data
  std::vector<std::uint8_t> asBuiltOver = asBuiltFull;
  asBuiltOver.push_back(0);
  std::vector<std::uint8_t> asBuiltClaim(100, 0);
  asBuiltClaim[1] = 99; // 99 bytes claimed, 98 present
  std::vector<std::uint8_t> camera(110, 0);
  camera[9] = 48;
  camera[10] = 48;
  camera[14 + 47] = 0;
  std::vector<std::uint8_t> cameraOver(111, 0);
  cameraOver[9] = 48;
  cameraOver[10] = 49;
  test::ExpectAccepted({
      {100, std::vector<std::uint8_t>(100, 1), true},
      {100, std::vector<std::uint8_t>(101, 1), false},
      {100, std::vector<std::uint8_t>(99, 1), false},
      {6, std::vector<std::uint8_t>(92, 1), true},
      {6, std::vector<std::uint8_t>(100, 1), true}, // both forms are accepted up to 100 bytes
      {6, std::vector<std::uint8_t>(101, 1), false},
      {6, std::vector<std::uint8_t>(91, 1), false},
      {32, std::vector<std::uint8_t>(513, 1), true},
      {32, std::vector<std::uint8_t>(514, 1), false},
      {32, {}, false},
      {45, std::vector<std::uint8_t>(21, 1), true},
      {45, std::vector<std::uint8_t>(22, 1), false},
      {45, std::vector<std::uint8_t>(20, 1), false},
      {46, std::vector<std::uint8_t>(13, 1), true},
      {46, std::vector<std::uint8_t>(14, 1), false},
      {46, std::vector<std::uint8_t>(12, 1), false},
      {63, asBuiltFull, true},
      {63, asBuiltOver, false},
      {63, asBuiltClaim, false},
      {63, {0, 0}, true},
      {63, {0}, false},
      // Data lengths whose sum with the length field passes 16 bits must not wrap to a small
      // length that looks received.
      {63, {0xFF, 0xFF}, false},
      {63, {0xFF, 0xFE, 0}, false},
      {54, camera, true},
      {54, cameraOver, false},
      {54, std::vector<std::uint8_t>(13, 1), false},
  });
}
