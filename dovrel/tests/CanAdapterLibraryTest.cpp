#include "dovrel/can/CanLibraryApi.h"
#include "dovrel/tests/support/CanEmulatorPeer.h"
#include "dovrel/tests/support/CanTestLink.h"
#include "dovrel/tests/support/FakeCanLibraries.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <unistd.h>

using namespace halvex_can;
using namespace std::chrono_literals;

namespace {

// A link whose adapter libraries are the stand-ins a test places in a folder of its own; the
// emulator, should every adapter refuse, binds ports the system found free.
class CanAdapterLibrary : public ::testing::Test {
protected:
  void Use(const std::vector<std::string>& names)
  {
    fakes_ = std::make_unique<FakeCanLibraries>(names);
    link_.SetAdapterLibraryFolder(fakes_->Folder());
    link_.SetEmulatorPortBase(CanEmulatorPeer::FreePortBase());
  }

  std::string Calls(const std::string& name) { return fakes_->Calls(name); }

  std::unique_ptr<FakeCanLibraries> fakes_;
  CanTestLink link_;
};

TEST_F(CanAdapterLibrary, IxxatCallsRecordsAndShutDown)
{
  Use({"vcinpl"});
  link_.SetBitRate(5);
  ASSERT_TRUE(link_.OpenComms());
  EXPECT_EQ(link_.CANInterfaceType(), CANInterfaceIXXAT);
  const tagCAN_PACKET frame = CanFrame(0x123, CAN_FLAG_EXTENDED | CAN_FLAG_REMOTE2, 2, {1, 2});
  EXPECT_TRUE(link_.WriteCANPacket(&frame));
  link_.CloseComms();
  EXPECT_EQ(Calls("vcinpl"), "vciEnumDeviceOpen()\n"
                             "vciEnumDeviceNext(0x10)\n"
                             "vciEnumDeviceClose(0x10)\n"
                             "vciDeviceOpen(0x1234)\n"
                             "canChannelOpen(0x20, 0, 0)\n"
                             "canChannelInitialize(0x30, 1024, 1, 128, 1)\n"
                             "canChannelActivate(0x30, 1)\n"
                             "canControlOpen(0x20, 0)\n"
                             "canControlInitialize(0x40, 1, 0x03, 0x1c)\n"
                             "canControlSetAccFilter(0x40, 0, 0, 0)\n"
                             "canControlStart(0x40, 1)\n"
                             // time, id, type, length, flags (extended, remote), data
                             "canChannelSendMessage(0x30, 50, 0000000023010000000203000102000000000000)\n"
                             "canChannelClose(0x30)\n"
                             "canControlClose(0x40)\n"
                             "vciDeviceClose(0x20)\n");
}

TEST_F(CanAdapterLibrary, SystecCallsRecordsAndShutDown)
{
  Use({"usbcan32"});
  link_.SetBitRate(4);
  ASSERT_TRUE(link_.OpenComms());
  EXPECT_EQ(link_.CANInterfaceType(), CANInterfaceSystecUSB);
  const tagCAN_PACKET frame =
      CanFrame(0x7FF, CAN_FLAG_EXTENDED | CAN_FLAG_REMOTE1, 10, {1, 2, 3, 4, 5, 6, 7, 8});
  EXPECT_TRUE(link_.WriteCANPacket(&frame));
  link_.CloseComms();
  EXPECT_EQ(Calls("usbcan32"),
            "UcanInitHardware(0, null)\n"
            // size 24, normal mode, BTR0/BTR1, output control, mask, code, baud-rate word, buffers
            "UcanInitCanEx(7, 18000000"
            "00013a1a"
            "ffffffff"
            "00000000"
            "00000000"
            "0010"
            "0010)\n"
            // id, frame format (extended, remote), 8 bytes of data
            "UcanWriteCanMsg(7, ff070000c0080102030405060708000000000000)\n"
            "UcanDeinitCan(7)\n"
            "UcanDeinitHardware(7)\n");
}

TEST_F(CanAdapterLibrary, KvaserCallsAndShutDown)
{
  Use({"canlib32"});
  link_.SetBitRate(3);
  link_.SetChannel(2);
  ASSERT_TRUE(link_.OpenComms());
  EXPECT_EQ(link_.CANInterfaceType(), CANInterfaceKVaser);
  const tagCAN_PACKET extended = CanFrame(0x18FEF100, CAN_FLAG_EXTENDED | CAN_FLAG_REMOTE1, 1, {9});
  const tagCAN_PACKET standard = CanFrame(0x10, 0, 0, {});
  EXPECT_TRUE(link_.WriteCANPacket(&extended));
  EXPECT_TRUE(link_.WriteCANPacket(&standard));
  link_.CloseComms();
  EXPECT_EQ(Calls("canlib32"), "canInitializeLibrary()\n"
                               "canOpenChannel(2, 0)\n"
                               "canSetBusParams(0, 500000, 0, 0, 0, 0, 0)\n"
                               "canBusOn(0)\n"
                               "canWrite(0, 0x18fef100, 0900000000000000, 1, 5)\n"
                               "canWrite(0, 0x10, 0000000000000000, 0, 2)\n"
                               "canBusOff(0)\n"
                               "canClose(0)\n");
}

TEST_F(CanAdapterLibrary, PeakCallsRecordsAndClose)
{
  Use({"Pcan_usb"});
  link_.SetExtendedIds(true);
  ASSERT_TRUE(link_.OpenComms());
  EXPECT_EQ(link_.CANInterfaceType(), CANInterfacePeakCAN);
  const tagCAN_PACKET frame =
      CanFrame(0x1234, CAN_FLAG_EXTENDED | CAN_FLAG_REMOTE2, 9, {1, 2, 3, 4, 5, 6, 7, 8});
  EXPECT_TRUE(link_.WriteCANPacket(&frame));
  link_.CloseComms();
  EXPECT_EQ(Calls("Pcan_usb"), "GetUSBDeviceNr()\n"
                               "CAN_Init(0x031c, 1)\n"
                               // id, message type (extended, remote), length cut to 8, data
                               "CAN_Write(34120000030801020304050607080000)\n"
                               "CAN_Close()\n");
}

TEST_F(CanAdapterLibrary, WelbarnCallsRecordsAndClose)
{
  Use({"zazivad"});
  fakes_->Set("zazivad", "channels", 2);
  link_.SetChannel(1);
  ASSERT_TRUE(link_.OpenComms());
  EXPECT_EQ(link_.CANInterfaceType(), CANInterfaceWelbarn);
  const tagCAN_PACKET frame = CanFrame(0x0CFF42F6, CAN_FLAG_EXTENDED | CAN_FLAG_REMOTE1, 2, {1, 2});
  EXPECT_TRUE(link_.WriteCANPacket(&frame));
  link_.CloseComms();
  EXPECT_EQ(Calls("zazivad"),
            "zazivadGetChannelCount()\n"
            "zazivadOpenChannel(1)\n"
            "zazivadSetBitrate(0x50, 125000, 75)\n"
            "zazivadBusOn(0x50)\n"
            "zazivadWrite(0x50, 00040002f642ff0c000000000000000000000000000000000102000000000000)\n"
            "zazivadCloseChannel(0x50)\n");
}

TEST_F(CanAdapterLibrary, BackEndsAreTriedInTheirOrder)
{
  // Each row removes the back-end that won the row before; the Welbarn library comes after
  // Kvaser although its number is 4.
  struct Row {
    std::vector<std::string> present;
    HalvexCANInterface chosen;
  };
  const Row rows[] = {
      {{"vcinpl", "usbcan32", "canlib32", "Pcan_usb", "zazivad"}, CANInterfaceSystecUSB},
      {{"vcinpl", "canlib32", "Pcan_usb", "zazivad"}, CANInterfaceKVaser},
      {{"vcinpl", "Pcan_usb", "zazivad"}, CANInterfaceWelbarn},
      {{"vcinpl", "Pcan_usb"}, CANInterfacePeakCAN},
      {{"vcinpl"}, CANInterfaceIXXAT},
      {{}, CANInterfaceUDPEmulator},
  };
  for (const Row& row : rows) {
    // A new link each time: the PEAK library stays loaded once a link has loaded it.
    Use(row.present);
    CanTestLink link;
    link.SetAdapterLibraryFolder(fakes_->Folder());
    link.SetEmulatorPortBase(CanEmulatorPeer::FreePortBase());
    EXPECT_TRUE(link.OpenComms());
    EXPECT_EQ(link.CANInterfaceType(), row.chosen);
  }
}

TEST_F(CanAdapterLibrary, PeakRefusesItsMissingRateAndOtherAdapters)
{
  struct Row {
    int bitRate;
    long long deviceNumber;
    BYTE channel;
    HalvexCANInterface chosen;
    const char* peakCalls;
  };
  const Row rows[] = {
      // 800 kbit/s: PEAK refuses before it loads anything, IXXAT takes the link.
      {2, 255, 0, CANInterfaceIXXAT, ""},
      // Another adapter plugged in (its number is neither unset nor this link's).
      {5, 3, 0, CANInterfaceIXXAT, "GetUSBDeviceNr()\n"},
      {5, 3, 3, CANInterfacePeakCAN, "GetUSBDeviceNr()\nCAN_Init(0x031c, 0)\n"},
      {5, 255, 3, CANInterfacePeakCAN, "GetUSBDeviceNr()\nCAN_Init(0x031c, 0)\n"},
  };
  for (const Row& row : rows) {
    Use({"Pcan_usb", "vcinpl"});
    fakes_->Set("Pcan_usb", "deviceNr", row.deviceNumber);
    link_.SetBitRate(row.bitRate);
    link_.SetChannel(row.channel);
    EXPECT_TRUE(link_.OpenComms());
    EXPECT_EQ(link_.CANInterfaceType(), row.chosen);
    EXPECT_EQ(Calls("Pcan_usb"), row.peakCalls);
    link_.CloseComms();
  }
}

TEST_F(CanAdapterLibrary, WelbarnWithTooFewChannelsOpensNone)
{
  Use({"zazivad"});
  fakes_->Set("zazivad", "channels", 1);
  link_.SetChannel(1);
  EXPECT_TRUE(link_.OpenComms());
  EXPECT_EQ(link_.CANInterfaceType(), CANInterfaceUDPEmulator);
  EXPECT_EQ(Calls("zazivad"), "zazivadGetChannelCount()\n");
}

TEST_F(CanAdapterLibrary, WelbarnLibraryIsTakenFromTheProgramFolderOnly)
{
  // A channel library in the current folder is not loaded: only the program's folder counts.
  Use({"zazivad"});
  link_.SetAdapterLibraryFolder(CString());
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(std::string(CT2A(fakes_->Folder())));
  const bool opened = link_.OpenComms();
  std::filesystem::current_path(previous);
  EXPECT_TRUE(opened);
  EXPECT_EQ(link_.CANInterfaceType(), CANInterfaceUDPEmulator);
  EXPECT_EQ(Calls("zazivad"), "");
}

TEST_F(CanAdapterLibrary, LibraryWithoutTheFunctionsRefuses)
{
  // A file under the SYS TEC name that lacks its functions makes that back-end refuse.
  Use({});
  fakes_->Link("canlib32", "usbcan32");
  EXPECT_TRUE(link_.OpenComms());
  EXPECT_EQ(link_.CANInterfaceType(), CANInterfaceUDPEmulator);
}

TEST_F(CanAdapterLibrary, FailedStepsReleaseWhatWasOpened)
{
  // A back-end that fails part-way closes what it had opened before the next one is tried.
  struct Row {
    std::string library;
    std::string failing;
    std::string lastCalls;
  };
  const Row rows[] = {
      {"usbcan32", "UcanInitCanEx", "UcanDeinitHardware(7)\n"},
      {"canlib32", "canBusOn", "canBusOn(0)\ncanBusOff(0)\ncanClose(0)\n"},
      {"zazivad", "zazivadBusOn", "zazivadBusOn(0x50)\nzazivadCloseChannel(0x50)\n"},
      {"vcinpl", "canControlStart",
       "canControlStart(0x40, 1)\ncanChannelClose(0x30)\ncanControlClose(0x40)\nvciDeviceClose(0x20)\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.library);
    Use({row.library});
    fakes_->Set(row.library, ("result:" + row.failing).c_str(), 1);
    EXPECT_TRUE(link_.OpenComms());
    EXPECT_EQ(link_.CANInterfaceType(), CANInterfaceUDPEmulator);
    const std::string calls = Calls(row.library);
    ASSERT_GE(calls.size(), row.lastCalls.size());
    EXPECT_EQ(calls.substr(calls.size() - row.lastCalls.size()), row.lastCalls);
    link_.CloseComms();
  }
}

TEST_F(CanAdapterLibrary, OverlongWritesAreRefusedByWelbarnAndIxxat)
{
  const tagCAN_PACKET frame = CanFrame(0x1, 0, 9, {});
  for (const char* library : {"zazivad", "vcinpl"}) {
    SCOPED_TRACE(library);
    Use({library});
    ASSERT_TRUE(link_.OpenComms());
    EXPECT_FALSE(link_.WriteCANPacket(&frame));
    EXPECT_EQ(Calls(library).find("Write"), std::string::npos);
    EXPECT_EQ(Calls(library).find("SendMessage"), std::string::npos);
    link_.CloseComms();
  }
}

TEST_F(CanAdapterLibrary, FramesReadThroughEachLibrary)
{
  // A remote frame with an extended identifier, and one with 12 data bytes, in each library's
  // own layout; then a plain frame that shows the reads went on.
  constexpr WORD E = CAN_FLAG_EXTENDED;
  struct Row {
    std::string library;
    std::vector<BYTE> remote, overlong, plain;
    WORD remoteFlags;
    int overlongDlc; // -1: dropped
  };
  auto vci = [](DWORD id, BYTE dlc, BYTE flags) {
    VciCanMessage m;
    m.id = id, m.dlc = dlc, m.flags = flags, m.data[0] = 0x5A;
    return std::vector<BYTE>(reinterpret_cast<BYTE*>(&m), reinterpret_cast<BYTE*>(&m) + sizeof m);
  };
  auto ucan = [](DWORD id, BYTE dlc, BYTE format) {
    UcanMessage m;
    m.id = id, m.dlc = dlc, m.frameFormat = format, m.data[0] = 0x5A;
    return std::vector<BYTE>(reinterpret_cast<BYTE*>(&m), reinterpret_cast<BYTE*>(&m) + sizeof m);
  };
  auto kvaser = [](DWORD id, UINT dlc, UINT flag) {
    FakeKvaserFrame m{static_cast<LONG>(id), dlc, flag, {0x5A}};
    return std::vector<BYTE>(reinterpret_cast<BYTE*>(&m), reinterpret_cast<BYTE*>(&m) + sizeof m);
  };
  auto peak = [](DWORD id, BYTE dlc, BYTE type) {
    PeakMessage m;
    m.id = id, m.length = dlc, m.messageType = type, m.data[0] = 0x5A;
    return std::vector<BYTE>(reinterpret_cast<BYTE*>(&m), reinterpret_cast<BYTE*>(&m) + sizeof m);
  };
  auto welbarn = [](DWORD id, BYTE dlc, BYTE flags) {
    ZaziVADRecord m;
    m.id = id, m.length = dlc, m.flags = flags, m.data[0] = 0x5A;
    return std::vector<BYTE>(reinterpret_cast<BYTE*>(&m), reinterpret_cast<BYTE*>(&m) + sizeof m);
  };
  const Row rows[] = {
      {"vcinpl", vci(0x100, 0, VCI_MSGFLAG_EXTENDED | VCI_MSGFLAG_REMOTE), vci(0x101, 12, 0),
       vci(0x102, 1, 0), E | CAN_FLAG_REMOTE1, 8},
      {"usbcan32", ucan(0x100, 0, UCAN_FRAME_EXTENDED | UCAN_FRAME_REMOTE), ucan(0x101, 12, 0),
       ucan(0x102, 1, 0), E | CAN_FLAG_REMOTE2, -1},
      {"canlib32", kvaser(0x100, 0, KVASER_MSG_EXTENDED | KVASER_MSG_REMOTE), kvaser(0x101, 12, 2),
       kvaser(0x102, 1, 2), E | CAN_FLAG_REMOTE2, -1},
      {"Pcan_usb", peak(0x100, 0, PEAK_MSGTYPE_EXTENDED | PEAK_MSGTYPE_REMOTE), peak(0x101, 12, 0),
       peak(0x102, 1, 0), E | CAN_FLAG_REMOTE2, -1},
      {"zazivad", welbarn(0x100, 0, 0x07), welbarn(0x101, 12, 0), welbarn(0x102, 1, 0), E, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.library);
    Use({row.library});
    CanTestLink link;
    link.SetAdapterLibraryFolder(fakes_->Folder());
    link.SetEmulatorPortBase(CanEmulatorPeer::FreePortBase());
    // Reopened after a close: the stop of the first receive thread must not end the second.
    ASSERT_TRUE(link.OpenComms());
    link.CloseComms();
    ASSERT_TRUE(link.OpenComms());
    for (const auto* record : {&row.remote, &row.overlong, &row.plain})
      fakes_->Queue(row.library, record->data(), static_cast<int>(record->size()));
    const size_t expected = row.overlongDlc < 0 ? 2 : 3;
    ASSERT_TRUE(testsupport::WaitForQuickly([&] { return link.ReceivedCount() == expected; }, 10s));
    const std::vector<tagCAN_PACKET> received = link.Received();
    EXPECT_EQ(received[0].id, 0x100u);
    EXPECT_EQ(received[0].flags, row.remoteFlags);
    if (row.overlongDlc >= 0) {
      EXPECT_EQ(received[1].id, 0x101u);
      EXPECT_EQ(received[1].dlc, row.overlongDlc);
    }
    EXPECT_EQ(received.back().id, 0x102u);
    EXPECT_EQ(received.back().dlc, 1);
    EXPECT_EQ(received.back().data[0], 0x5A);
    link.CloseComms();
  }
}

} // namespace
