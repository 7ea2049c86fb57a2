// The machine's firmware text: the sensor hub's version (asked of the hub on loopback) and the
// first controller that reports one, and the base machine's firmware check and upgrade answers.
#include "rigvane/tests/support/MachineTestSupport.h"

#include "dovrel/tests/support/hub/TestHub.h"
#include "dovrel/vendrak/SensorFactory.h"

#include <gtest/gtest.h>

using namespace rigvanetest;

namespace {

// A controller that reports a firmware version (empty: none).
class MachineFirmwareController : public CountingController {
public:
  explicit MachineFirmwareController(const wchar_t* version) : m_version(version) {}
  CString FirmwareVersion() override { return m_version; }

private:
  CString m_version;
};

// The process's sensor-hub factory pointed at a hub on loopback for the test's life, and gone
// again afterwards.
class MachineFirmwareHub {
public:
  explicit MachineFirmwareHub(const std::string& version)
  {
    m_hub.SetFirmware(version);
    vendrak::CSensorFactory& factory = vendrak::CSensorFactory::Instance();
    m_ready = factory.UpdateParameters(vendraktest::TestHub::Address(), m_hub.ControlPort(),
                                       vendraktest::FreeUdpPort()) &&
              testsupport::WaitFor([&] { return factory.IsControlConnected(); }, kPatience);
  }
  ~MachineFirmwareHub() { vendrak::CSensorFactory::DestroyInstance(); }
  bool Ready() const { return m_ready; }

private:
  vendraktest::TestHub m_hub;
  bool m_ready = false;
};

class MachineFirmwareTest : public ::testing::Test {
protected:
  MachineFirmwareTest()
      : file(PlainMachineFile()), machine(std::make_unique<RecordingMachine>(L"Test", *file))
  {
    // The process's factory, which the machine asks, waits for its connection and for a
    // datagram a few milliseconds at a time, so neither its start nor its end waits out the
    // system's half and quarter seconds.
    vendrak::CSensorFactory::Settings quick;
    quick.connectRetryMs = 5;
    quick.dataSelectMs = 5;
    vendrak::CSensorFactory::SetInstanceSettings(quick);
  }
  ~MachineFirmwareTest() override { vendrak::CSensorFactory::SetInstanceSettings({}); }

  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<RecordingMachine> machine;
};

TEST_F(MachineFirmwareTest, VersionIsUnknownWithoutAHubOrAControllerVersion)
{
  ASSERT_FALSE(vendrak::CSensorFactory::HasInstance());
  EXPECT_EQ(machine->FirmwareVersion(), CString(L"Firmware version: Unknown"));
  MachineFirmwareController silent(L"");
  machine->AddController(&silent);
  EXPECT_EQ(machine->FirmwareVersion(), CString(L"Firmware version: Unknown"));
  EXPECT_FALSE(vendrak::CSensorFactory::HasInstance()) << "asking for the version starts no hub factory";
}

TEST_F(MachineFirmwareTest, FirstControllerWithAVersionDecides)
{
  MachineFirmwareController silent(L""), first(L"4.12"), second(L"9.9");
  machine->AddController(&silent);
  machine->AddController(&first);
  machine->AddController(&second);
  EXPECT_EQ(machine->FirmwareVersion(), CString(L"Firmware version: 4.12"));
}

TEST_F(MachineFirmwareTest, HubVersionGoesOnItsOwnLineWhenShorterThanSevenCharacters)
{
  struct Case {
    const char* hub;
    const wchar_t* controller; // empty: none reports one
    const wchar_t* text;
  } cases[] = {
      {"1.2.34", L"", L"Firmware version: \r\n1.2.34"},
      {"1.2.345", L"", L"Firmware version: 1.2.345"},
      {"10.20.300", L"", L"Firmware version: 10.20.300"},
      {"1.2.34", L"4.12", L"Firmware Version: 4.12\r\nTeskar: 1.2.34"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hub);
    MachineFirmwareHub hub(c.hub);
    ASSERT_TRUE(hub.Ready());
    MachineFirmwareController controller(c.controller);
    machine->AddController(&controller);
    EXPECT_EQ(machine->FirmwareVersion(), CString(c.text));
    machine = std::make_unique<RecordingMachine>(L"Test", *file);
  }
}

TEST_F(MachineFirmwareTest, HubThatDoesNotAnswerLeavesTheControllerVersion)
{
  vendraktest::TestHub hub;
  hub.SetAnswer(vendraktest::TestHub::Answer::Negative);
  vendrak::CSensorFactory& factory = vendrak::CSensorFactory::Instance();
  ASSERT_TRUE(factory.UpdateParameters(vendraktest::TestHub::Address(), hub.ControlPort(),
                                       vendraktest::FreeUdpPort()));
  ASSERT_TRUE(testsupport::WaitFor([&] { return factory.IsControlConnected(); }, kPatience));
  EXPECT_EQ(machine->FirmwareVersion(), CString(L"Firmware version: Unknown"));
  MachineFirmwareController controller(L"4.12");
  machine->AddController(&controller);
  EXPECT_EQ(machine->FirmwareVersion(), CString(L"Firmware version: 4.12"));
  vendrak::CSensorFactory::DestroyInstance();
}

TEST_F(MachineFirmwareTest, BaseMachineHasNoFirmwareToCheckOrUpgrade)
{
  EXPECT_EQ(static_cast<int>(machine->CheckFirmware()), 0);
  EXPECT_FALSE(machine->UpgradeFirmware(true, nullptr, 0));
  EXPECT_FALSE(machine->UpgradeFirmware(false, nullptr, 0));
  CString name = L"kept";
  int major = 7, minor = 8;
  EXPECT_FALSE(machine->RequiredFirmware(name, major, minor));
  EXPECT_EQ(name, CString(L"kept"));
  EXPECT_EQ(major, 7);
  EXPECT_EQ(minor, 8);
}

} // namespace
