#include "dovrel/can/CanLibraryApi.h"
#include "dovrel/can/CanPacket.h"
#include "dovrel/can/CanRecords.h"
#include "dovrel/tests/support/HexBytes.h"

#include <gtest/gtest.h>

#include <string>

using namespace halvex_can;

namespace {

template <class Record> std::string Hex(const Record& record)
{
  std::string text;
  char two[3];
  for (size_t i = 0; i < sizeof record; ++i) {
    std::snprintf(two, sizeof two, "%02x", reinterpret_cast<const unsigned char*>(&record)[i]);
    text += two;
  }
  return text;
}

TEST(CanBackendRecords, ControllerDriverConfigurationRecords)
{
  const std::string head = "ffff0000ffff000078563412";
  const std::string objects = "000000001d010000"                                                  // 0
                              "000100001d000000000200001d000000000300001d000000"                  // 1-3
                              "000400001d000000000500001d000000"                                  // 4-5
                              "000000000b000000010000000b000000020000000b000000030000000b000000"  // 6-9
                              "000000001d000000010000001d000000020000001d000000030000001d000000"; // 10-13
  const std::string tail = "05000000"
                           "01000000"
                           "40000000"
                           "40000000";
  EXPECT_EQ(Hex(Make82527Config(0x12345678, 5, false)), head + objects + "000000000b020000" + tail);
  EXPECT_EQ(Hex(Make82527Config(0x12345678, 5, true)), head + objects + "000000001d020000" + tail);

  EXPECT_EQ(Hex(MakeSJA1000Config(0x11223344, 0x55667788, 9)), "44332211"
                                                               "88776655"
                                                               "ffff0000"
                                                               "00000100"
                                                               "09000000"
                                                               "00000000"
                                                               "40000000"
                                                               "40000000");
}

TEST(CanBackendRecords, BitRatesAndBusTimingByIndex)
{
  struct Row {
    int index;
    DWORD bitRate;
    int ixxat; // BTR0 << 8 | BTR1, -1: refused
    int systec;
    int peak;
  };
  const Row rows[] = {
      {0, 0, -1, -1, -1},
      {1, 1000000, 0x0014, 0x0014, 0x0014},
      {2, 800000, 0x0016, 0x0016, -1},
      {3, 500000, 0x001C, 0x003A, 0x001C},
      {4, 250000, 0x011C, 0x013A, 0x011C},
      {5, 125000, 0x031C, 0x033A, 0x031C},
      {6, 100000, 0x041C, 0x434D, 0x432F},
      {7, 50000, 0x091C, 0x474D, 0x472F},
      {8, 20000, 0x181C, 0x534D, 0x532F},
      {9, 10000, 0x311C, 0x674D, 0x672F},
      {10, 0, -1, -1, -1},
      {-1, 0, -1, -1, -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.index);
    EXPECT_EQ(BitRateOfIndex(r.index), r.bitRate);
    BusTiming timing;
    EXPECT_EQ(IxxatBusTiming(r.index, timing) ? timing.btr0 << 8 | timing.btr1 : -1, r.ixxat);
    EXPECT_EQ(SystecBusTiming(r.index, timing) ? timing.btr0 << 8 | timing.btr1 : -1, r.systec);
    WORD word = 0;
    EXPECT_EQ(PeakBusTimingWord(r.index, word) ? static_cast<int>(word) : -1, r.peak);
  }
}

TEST(CanBackendRecords, FlagsWrittenToEachBackEnd)
{
  constexpr WORD E = CAN_FLAG_EXTENDED, R1 = CAN_FLAG_REMOTE1, R2 = CAN_FLAG_REMOTE2;
  struct Row {
    WORD flags;
    BYTE zazivad, welbarn, systec;
    UINT kvaser;
    BYTE peak, ixxat;
  };
  const Row rows[] = {
      {0, 0x00, 0x00, 0x00, 2, 0x00, 0x00},
      {E, 0x04, 0x04, 0x80, 4, 0x02, VCI_MSGFLAG_EXTENDED},
      {R1, 0x02, 0x00, 0x40, 3, 0x00, 0x00},
      {R2, 0x01, 0x00, 0x00, 2, 0x01, VCI_MSGFLAG_REMOTE},
      {E | R1 | R2, 0x07, 0x04, 0xC0, 5, 0x03, VCI_MSGFLAG_EXTENDED | VCI_MSGFLAG_REMOTE},
      {0xFFF8, 0x00, 0x00, 0x00, 2, 0x00, 0x00}, // bits that mean nothing are not passed on
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.flags);
    EXPECT_EQ(ZaziVADFlagsOf(r.flags), r.zazivad);
    EXPECT_EQ(WelbarnFlagsOf(r.flags), r.welbarn);
    EXPECT_EQ(SystecFrameFormatOf(r.flags), r.systec);
    EXPECT_EQ(KvaserFlagOf(r.flags), r.kvaser);
    EXPECT_EQ(PeakMessageTypeOf(r.flags), r.peak);
    EXPECT_EQ(IxxatMessageFlagsOf(r.flags), r.ixxat);
  }
}

TEST(CanBackendRecords, FlagsReadFromEachBackEnd)
{
  // A remote frame comes back as bit 2, except through IXXAT (bit 1) and the Welbarn library
  // (not mapped); the zazivad driver keeps both remote bits apart.
  constexpr WORD E = CAN_FLAG_EXTENDED, R1 = CAN_FLAG_REMOTE1, R2 = CAN_FLAG_REMOTE2;
  EXPECT_EQ(FlagsOfZaziVAD(0x04), E);
  EXPECT_EQ(FlagsOfZaziVAD(0x02), R1);
  EXPECT_EQ(FlagsOfZaziVAD(0x01), R2);
  EXPECT_EQ(FlagsOfZaziVAD(0xFF), E | R1 | R2);
  EXPECT_EQ(FlagsOfWelbarn(0xFF), E);
  EXPECT_EQ(FlagsOfSystecFrameFormat(0x80), E);
  EXPECT_EQ(FlagsOfSystecFrameFormat(0x40), R2);
  EXPECT_EQ(FlagsOfKvaserFlag(4), E);
  EXPECT_EQ(FlagsOfKvaserFlag(2), 0);
  EXPECT_EQ(FlagsOfKvaserFlag(1 | 4), E | R2);
  EXPECT_EQ(FlagsOfPeakMessageType(0x02), E);
  EXPECT_EQ(FlagsOfPeakMessageType(0x01), R2);
  EXPECT_EQ(FlagsOfIxxatMessageFlags(VCI_MSGFLAG_EXTENDED), E);
  EXPECT_EQ(FlagsOfIxxatMessageFlags(VCI_MSGFLAG_REMOTE), R1);
}

TEST(CanBackendRecords, ZaziVADFrameRecordLayout)
{
  ZaziVADRecord record;
  record.flags = 0x05;
  record.length = 3;
  record.id = 0x18FEF100;
  record.data[0] = 0xAA;
  record.data[7] = 0xBB;
  EXPECT_EQ(Hex(record), "00050003"
                         "00f1fe18"
                         "00000000000000000000000000000000"
                         "aa000000000000bb");
}

} // namespace
