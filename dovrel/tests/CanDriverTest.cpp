#include "dovrel/can/CanRecords.h"
#include "dovrel/tests/support/CanEmulatorPeer.h"
#include "dovrel/tests/support/CanTestLink.h"
#include "dovrel/tests/support/HexBytes.h"
#include "platform/base/Device.h"
#include "platform/base/Sync.h"
#include "platform/base/WinError.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

// What the stand-in CAN drivers were asked, and what they answer. One test at a time uses it.
struct DriverState {
  std::mutex lock;
  std::set<std::wstring> present;     // device names the system has
  std::vector<std::string> calls;     // "open", "ioctl", "write" and "close" lines
  std::set<DWORD> failingCodes;       // control codes the driver refuses
  std::map<DWORD, DWORD> answerSizes; // bytes a read code returns (default: the buffer)
  std::deque<std::vector<BYTE>> frames;
  HANDLE receiveEvent = nullptr; // the event the link handed over for frames

  void Log(const std::string& line)
  {
    std::lock_guard<std::mutex> guard(lock);
    calls.push_back(line);
  }
};

DriverState* g_driver = nullptr;
platform::DeviceOpener g_previousOpener = nullptr;

// A CAN driver's device as the link reaches it through the file and device-control calls.
class FakeDriverDevice : public platform::DeviceObject {
public:
  BOOL Read(void* buffer, DWORD toRead, DWORD& done) override
  {
    std::lock_guard<std::mutex> guard(g_driver->lock);
    done = 0;
    if (!g_driver->frames.empty()) {
      const std::vector<BYTE> frame = g_driver->frames.front();
      g_driver->frames.pop_front();
      done = std::min<DWORD>(toRead, static_cast<DWORD>(frame.size()));
      std::memcpy(buffer, frame.data(), done);
    }
    return TRUE;
  }
  BOOL Write(const void* buffer, DWORD toWrite, DWORD& done) override
  {
    g_driver->Log("write " + HexBytes(buffer, toWrite));
    done = toWrite;
    return TRUE;
  }
  BOOL Flush() override { return TRUE; }
  BOOL IoControl(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize, DWORD& returned) override
  {
    char line[64];
    std::snprintf(line, sizeof line, "ioctl 0x%x ", code);
    g_driver->Log(line + HexBytes(in, inSize));
    std::lock_guard<std::mutex> guard(g_driver->lock);
    returned = 0;
    if (g_driver->failingCodes.count(code)) {
      SetLastError(ERROR_GEN_FAILURE);
      return FALSE;
    }
    DWORD value = 0;
    if ((code == 0x22201C || code == 0x80002008) && inSize == 4 && (std::memcpy(&value, in, 4), value != 0))
      g_driver->receiveEvent = reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(value));
    if (out) {
      const auto answer = g_driver->answerSizes.find(code);
      returned = answer == g_driver->answerSizes.end() ? outSize : std::min(outSize, answer->second);
      std::memset(out, 0xA5, returned);
    }
    return TRUE;
  }
  void OnLastHandleClosed() override { g_driver->Log("close"); }
};

HANDLE OpenFakeDriver(LPCWSTR name, DWORD access, DWORD share, DWORD disposition, bool& claimed)
{
  if (g_driver && g_driver->present.count(name)) {
    claimed = true;
    g_driver->Log("open " + std::string(CT2A(name)) + " share " + std::to_string(share));
    return platform::RegisterHandle(std::make_shared<FakeDriverDevice>());
  }
  return g_previousOpener ? g_previousOpener(name, access, share, disposition, claimed)
                          : INVALID_HANDLE_VALUE;
}

class CanDriver : public ::testing::Test {
protected:
  void SetUp() override
  {
    g_driver = &driver_;
    g_previousOpener = platform::SetDeviceOpener(&OpenFakeDriver);
    link_ = std::make_unique<CanTestLink>();
    link_->SetEmulatorPortBase(CanEmulatorPeer::FreePortBase());
  }
  void TearDown() override
  {
    link_.reset();
    platform::SetDeviceOpener(g_previousOpener);
    g_driver = nullptr;
  }

  std::vector<std::string> Calls()
  {
    std::lock_guard<std::mutex> guard(driver_.lock);
    return driver_.calls;
  }
  void ClearCalls()
  {
    std::lock_guard<std::mutex> guard(driver_.lock);
    driver_.calls.clear();
  }
  // Hands the link a frame the way the driver does: queued, then the receive event.
  void Deliver(const void* record, size_t size)
  {
    HANDLE event = nullptr;
    {
      std::lock_guard<std::mutex> guard(driver_.lock);
      const auto* bytes = static_cast<const BYTE*>(record);
      driver_.frames.emplace_back(bytes, bytes + size);
      event = driver_.receiveEvent;
    }
    SetEvent(event);
  }

  DriverState driver_;
  std::unique_ptr<CanTestLink> link_;
};

TEST_F(CanDriver, ControllerDriverConfiguresRegistersAndCarriesTheFrameRecord)
{
  driver_.present = {L"\\\\.\\CAN82527_0000"};
  link_->SetAcceptanceFilters(0x12345678, 0);
  ASSERT_TRUE(link_->OpenComms());
  EXPECT_EQ(link_->CANInterfaceType(), CANInterface82527);
  const halvex_can::CAN82527Config config = halvex_can::Make82527Config(0x12345678, 5, false);
  std::vector<std::string> calls = Calls();
  ASSERT_EQ(calls.size(), 7u);
  EXPECT_EQ(calls[0], "open \\\\.\\CAN82527_0000 share 0");
  EXPECT_EQ(calls[1], "ioctl 0x22200c " + HexBytes(&config, sizeof config));
  const char* registration[] = {"0x22201c", "0x222024", "0x222020", "0x222028", "0x22202c"};
  std::set<std::string> events;
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(calls[2 + i].substr(0, 15), std::string("ioctl ") + registration[i] + " ");
    events.insert(calls[2 + i].substr(15));
  }
  EXPECT_EQ(events.size(), 5u) << "five different events";
  EXPECT_EQ(events.count("00000000"), 0u);

  ClearCalls();
  const tagCAN_PACKET out = CanFrame(0x18FEF100, CAN_FLAG_EXTENDED, 2, {1, 2});
  EXPECT_TRUE(link_->WriteCANPacket(&out));
  EXPECT_EQ(Calls(), std::vector<std::string>{"write 00f1fe18"
                                              "0100"
                                              "0200"
                                              "0102000000000000"});

  const tagCAN_PACKET in = CanFrame(0x123, 0, 3, {7, 8, 9});
  const tagCAN_PACKET overlong = CanFrame(0x124, 0, 9, {});
  Deliver(&overlong, sizeof overlong);
  Deliver(&in, sizeof in);
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return link_->ReceivedCount() == 1; }, 10s));
  EXPECT_TRUE(SameFrame(link_->Received()[0], in));

  ClearCalls();
  link_->CloseComms();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"ioctl 0x22201c 00000000", "ioctl 0x222024 00000000",
                                               "ioctl 0x222020 00000000", "ioctl 0x222028 00000000",
                                               "ioctl 0x22202c 00000000", "ioctl 0x222004 ", "close"}));
}

TEST_F(CanDriver, ControllerInformationAndRegistersCountOnlyWhole)
{
  driver_.present = {L"\\\\.\\CAN82527_0000"};
  ASSERT_TRUE(link_->OpenComms());
  tagCAN82527_INFO info{};
  BYTE registers[256] = {};
  EXPECT_TRUE(link_->GetCAN82527Info(info));
  EXPECT_EQ(info.bytes[127], 0xA5);
  EXPECT_TRUE(link_->GetCAN82527Registers(registers));
  EXPECT_EQ(registers[255], 0xA5);
  driver_.answerSizes = {{0x222000, 100}, {0x222014, 255}};
  EXPECT_FALSE(link_->GetCAN82527Info(info));
  EXPECT_FALSE(link_->GetCAN82527Registers(registers));
}

TEST_F(CanDriver, SJA1000DriverByChannelNumber)
{
  driver_.present = {L"\\\\.\\CANSJA1000_0012"};
  link_->SetChannel(12);
  link_->SetBitRate(9);
  link_->SetAcceptanceFilters(0x11223344, 0x55667788);
  ASSERT_TRUE(link_->OpenComms());
  EXPECT_EQ(link_->CANInterfaceType(), CANInterfaceSJA1000);
  const halvex_can::CANSJA1000Config config = halvex_can::MakeSJA1000Config(0x11223344, 0x55667788, 9);
  const std::vector<std::string> calls = Calls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0], "open \\\\.\\CANSJA1000_0012 share 0");
  EXPECT_EQ(calls[1], "ioctl 0x22200c " + HexBytes(&config, sizeof config));
}

TEST_F(CanDriver, RefusedRegistrationUndoesItselfAndClosesTheDevice)
{
  driver_.present = {L"\\\\.\\CAN82527_0000"};
  driver_.failingCodes = {0x222020};
  ASSERT_TRUE(link_->OpenComms());
  EXPECT_EQ(link_->CANInterfaceType(), CANInterfaceUDPEmulator);
  const std::vector<std::string> calls = Calls();
  ASSERT_EQ(calls.size(), 11u);
  EXPECT_EQ(calls[4].substr(0, 14), "ioctl 0x222020");
  for (int i = 5; i < 10; ++i)
    EXPECT_EQ(calls[i].substr(calls[i].size() - 8), "00000000");
  EXPECT_EQ(calls[10], "close");
}

TEST_F(CanDriver, RatesTheDriversCannotTakeOpenNothing)
{
  driver_.present = {L"\\\\.\\CAN82527_0000", L"\\\\.\\zazivad0"};
  link_->SetBitRate(0);
  EXPECT_FALSE(link_->OpenComms());
  EXPECT_TRUE(Calls().empty());
  link_->SetBitRate(10);
  ASSERT_TRUE(link_->OpenComms());
  EXPECT_EQ(link_->CANInterfaceType(), CANInterfaceUDPEmulator);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"open \\\\.\\CAN82527_0000 share 0", "close",
                                               "open \\\\.\\zazivad0 share 3", "close"}));
}

TEST_F(CanDriver, ZaziVADDriverStartsAndMapsItsRecord)
{
  driver_.present = {L"\\\\.\\zazivad3"};
  link_->SetChannel(3);
  ASSERT_TRUE(link_->OpenComms());
  EXPECT_EQ(link_->CANInterfaceType(), CANInterfaceZaziVAD);
  std::vector<std::string> calls = Calls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0], "open \\\\.\\zazivad3 share 3");
  EXPECT_EQ(calls[1].substr(0, 17), "ioctl 0x80002008 ");
  EXPECT_NE(calls[1].substr(17), "00000000");
  EXPECT_EQ(calls[2], "ioctl 0x80002018 48e80100"
                      "4b000000"); // 125000 bit/s, sample point 75
  EXPECT_EQ(calls[3], "ioctl 0x80002010 ");

  ClearCalls();
  const tagCAN_PACKET out =
      CanFrame(0x7FF, CAN_FLAG_EXTENDED | CAN_FLAG_REMOTE2, 10, {1, 2, 3, 4, 5, 6, 7, 8});
  EXPECT_TRUE(link_->WriteCANPacket(&out));
  EXPECT_EQ(Calls(), std::vector<std::string>{"write 00050008"
                                              "ff070000" +
                                              std::string(32, '0') + "0102030405060708"});

  halvex_can::ZaziVADRecord record;
  record.flags = 0x03;
  record.length = 12;
  record.id = 0x55;
  record.data[7] = 0x77;
  Deliver(&record, sizeof record);
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return link_->ReceivedCount() == 1; }, 10s));
  const tagCAN_PACKET in = link_->Received()[0];
  EXPECT_EQ(in.id, 0x55u);
  EXPECT_EQ(in.flags, CAN_FLAG_REMOTE1 | CAN_FLAG_REMOTE2);
  EXPECT_EQ(in.dlc, 8);
  EXPECT_EQ(in.data[7], 0x77);
}

} // namespace
