// The device id: the first PCI Ethernet adapter's permanent address or a handheld's serial from
// the SMBIOS table, on sysfs trees of the test's own, and the process's cache.
#include "pemrin/enrolment/BootstrapErrors.h"
#include "pemrin/enrolment/DeviceId.h"
#include "pemrin/enrolment/NdisLanDevice.h"
#include "platform/net/HardwareAdapters.h"
#include "testsupport/FakeSysfs.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/SmbiosTableBuilder.h"

#include <gtest/gtest.h>

using testsupport::SmbiosTableBuilder;

namespace {

// The sysfs root is one setting for the whole process, so it is pointed at this test's tree before
// the test and away from it afterwards, when the tree goes with the fixture.
class DeviceId : public ::testing::Test {
protected:
  void SetUp() override { platform::net::SetSysfsRoot(m_tree.Root().string()); }
  void TearDown() override { platform::net::SetSysfsRoot(""); }
  testsupport::FakeSysfs m_tree{"deviceid"};
};

// System information naming manufacturer (1), serial (4) and family (6) the usual way.
SmbiosTableBuilder& Handheld(SmbiosTableBuilder& t, const char* maker, const char* serial, const char* family)
{
  // The bytes after the structure's four-byte header, so index 22 is offset 26, the family. Each
  // string field holds the number of a string in the list that follows, counted from 1, with 0 for
  // none: n[3] = 4 picks the serial. The table is left without End() so that a caller can cut it
  // short.
  std::vector<std::uint8_t> n(23, 0);
  n[0] = 1;
  n[1] = 2;
  n[2] = 3;
  n[3] = 4;
  n[21] = 5;
  n[22] = 6;
  return t.Add(0, {1, 2, 0, 0}, {"Firmware"}).System(n, {maker, "Tablet", "1.0", serial, "SKU", family});
}

} // namespace

TEST_F(DeviceId, UsbOnlyComputerHasNoId)
{
  m_tree.Adapter("usbeth0", "usb", "1-2:1.0", "00:50:b6:00:00:01");
  m_tree.Adapter("br0", "", "", "00:50:b6:00:00:02");
  std::wstring id = L"untouched";
  EXPECT_EQ(GetUniqueId(id, false, L"Kvor_"), ClientEnrolmentNoPermanentAdapter);
  // On failure the output keeps its old value, so a caller has to go by the return code.
  EXPECT_EQ(id, L"untouched");
  std::vector<std::string> addresses;
  GetPermanentAdapterAddresses(addresses);
  EXPECT_TRUE(addresses.empty());
}

TEST_F(DeviceId, LowerPciAddressWinsOnEveryRun)
{
  // The expected winner, eth-a, is added second and has a higher MAC address than eth-b, so
  // neither creation order nor MAC order can explain the result. Bus 0 device 19 comes before bus
  // 5 device 0.
  m_tree.Adapter("eth-b", "pci", "0000:05:00.0", "00:1b:21:00:00:05");
  m_tree.Adapter("eth-a", "pci", "0000:00:19.0", "00:1b:21:00:00:19");
  m_tree.Adapter("eth-r", "pci", "0000:00:03.0", "02:1b:21:00:00:03", "1"); // no burnt-in address
  m_tree.Adapter("usb0", "usb", "1-1:1.0", "00:1b:21:00:00:01");
  // Passing false bypasses the cached id, so each round looks at the adapters afresh.
  for (int run = 0; run < 3; ++run) {
    std::vector<std::string> addresses;
    GetPermanentAdapterAddresses(addresses);
    EXPECT_EQ(addresses, (std::vector<std::string>{"00:1B:21:00:00:19", "00:1B:21:00:00:05"}));
    std::wstring id;
    ASSERT_EQ(GetUniqueId(id, false, L"Kvor_"), ClientEnrolmentOk);
    EXPECT_EQ(id, L"Kvor_00:1B:21:00:00:19");
  }
}

TEST_F(DeviceId, DevicesReportBusAddressAndType)
{
  m_tree.Adapter("eth0", "pci", "0000:02:1f.3", "00:1b:21:00:00:05");
  m_tree.Adapter("usb0", "usb", "1-1:1.0", "00:1b:21:00:00:01");
  m_tree.Adapter("tap0", "", "", "00:1b:21:00:00:02");
  // The test relies on the order PCI, USB, virtual. That is not name order, since tap0 sorts
  // before usb0.
  NdisLanDeviceInfoEnumerator devices;
  auto pci = devices.GetNext();
  auto usb = devices.GetNext();
  auto virt = devices.GetNext();
  ASSERT_TRUE(pci && usb && virt);
  EXPECT_FALSE(devices.GetNext());
  DWORD address = 0;
  DeviceBusType type = DeviceBusTypeUnknown;
  ASSERT_TRUE(pci->GetBusAddress(address));
  // The device number is in the high word and the function in the low word: 02:1f.3 gives
  // 0x001F0003, and the bus number 02 is not part of it.
  EXPECT_EQ(address, (0x1fu << 16) | 3u);
  ASSERT_TRUE(pci->GetBusType(type));
  EXPECT_EQ(type, DeviceBusTypePci);
  ASSERT_TRUE(usb->GetBusType(type));
  EXPECT_EQ(type, DeviceBusTypeUsb);
  EXPECT_FALSE(virt->GetBusType(type)) << "a virtual adapter has no bus";
  EXPECT_FALSE(virt->GetBusAddress(address));
  auto interfaces = pci->GetInterfaceEnumerator();
  auto first = interfaces->GetNext();
  ASSERT_TRUE(first);
  EXPECT_FALSE(interfaces->GetNext());
  BYTE mac[6] = {};
  EXPECT_FALSE(first->GetMacAddress(mac, 5)) << "a buffer too small for the address";
  ASSERT_TRUE(first->GetMacAddress(mac, 6));
  EXPECT_EQ(mac[5], 0x05);
  EXPECT_STREQ(GetBusTypeDescription(DeviceBusTypePcmcia), L"PCMCI");
  EXPECT_STREQ(GetBusTypeDescription(DeviceBusTypeIrda), L"IRDA");
  EXPECT_STREQ(GetBusTypeDescription(static_cast<DeviceBusType>(17)), L"UNKNOWN");
}

TEST_F(DeviceId, HandheldSerialIsTheIdPaddedToEightCharacters)
{
  // The adapter alone would yield an id, so the results below show that a handheld's serial takes
  // precedence over it.
  m_tree.Adapter("eth0", "pci", "0000:00:19.0", "00:1b:21:00:00:19");
  SmbiosTableBuilder t;
  Handheld(t, "Halvex", "12345", "Velsmark").End();
  m_tree.SmbiosTable(t.Text());
  std::wstring id;
  ASSERT_EQ(GetUniqueId(id, false, L"Kvor_"), ClientEnrolmentOk);
  EXPECT_EQ(id, L"Kvor_12345000");
  SmbiosTableBuilder unknown;
  Handheld(unknown, "Halvex", "Unknown", "Velsmark").End();
  m_tree.SmbiosTable(unknown.Text());
  // The call still succeeds, so a caller can be given a prefix with nothing after it.
  ASSERT_EQ(GetUniqueId(id, false, L"Kvor_"), ClientEnrolmentOk);
  EXPECT_EQ(id, L"Kvor_") << "a handheld without a serial has the prefix alone, not the adapter";
}

TEST(HandheldSerial, RecognisesMakersModelsAndSerialLimits)
{
  // The return value and the serial are separate answers: `handheld` says whether the model is
  // listed, while `expected` may be empty even then. A serial of eight characters is kept as it
  // is, a shorter one is filled with zeros on the right, and one of nine is dropped, not
  // shortened.
  struct Case {
    const char* maker;
    const char* serial;
    const char* family;
    bool handheld;
    const char* expected;
  };
  const Case cases[] = {
      {"Halvex", "12345", "Velsmark", true, "12345000"},
      {"Juniper Systems, Inc.", "A1", "Mesa2", true, "A1000000"},
      {"Halvex", "87654321", "Wolbrenn", true, "87654321"},
      {"Halvex", "unknown", "Yandrosk", true, ""},
      {"Halvex", "123456789", "Velsmark", true, ""},
      {"Someone", "12345", "Velsmark", true, ""}, // a listed model of an unlisted maker: no serial
      {"Halvex", "12345", "velsmark", false, ""}, // model names compare exactly
      {"Halvex", "12345", "Laptop", false, ""},
  };
  for (const Case& c : cases) {
    SmbiosTableBuilder t;
    Handheld(t, c.maker, c.serial, c.family).End();
    testsupport::LeaveFuzzSeed("pemrin-smbios", std::string(c.serial) + c.family, t.Text());
    // The marker tells two outcomes apart: an unlisted model leaves the string alone, while a
    // listed one without a usable serial clears it.
    std::string serial = "before";
    EXPECT_EQ(HandheldSerialFromSmbiosTable(t.Bytes().data(), t.Bytes().size(), serial), c.handheld) << c.serial;
    EXPECT_EQ(serial, c.handheld ? c.expected : "before") << c.maker << " " << c.serial << " " << c.family;
  }
}

TEST(HandheldSerial, UnfilledSystemFieldsDeferToTheBaseboard)
{
  // The system structure names "System manufacturer" once: the baseboard's strings count instead.
  SmbiosTableBuilder t;
  std::vector<std::uint8_t> n(23, 0);
  n[0] = 1;
  t.System(n, {"System manufacturer"});
  t.Add(2, {0, 0, 0}, {"Wolbrenn"}); // string 1 is named by none of bytes 4 to 6
  // The first baseboard is passed over and the walk goes on to this one, whose three bytes pick
  // string 1 as maker, 4 as serial and 6 as family. The serial 777 is then padded to 77700000.
  t.Add(2, {1, 4, 6}, {"Halvex", "-", "-", "777", "-", "Velsmark"});
  std::string serial;
  EXPECT_TRUE(HandheldSerialFromSmbiosTable(t.Bytes().data(), t.Bytes().size(), serial));
  EXPECT_EQ(serial, "77700000");
  SmbiosTableBuilder filled; // without the placeholder the baseboard does not count
  filled.Add(2, {1, 4, 6}, {"Halvex", "-", "-", "777", "-", "Velsmark"});
  EXPECT_FALSE(HandheldSerialFromSmbiosTable(filled.Bytes().data(), filled.Bytes().size(), serial));
  // A table cut inside a structure ends the walk without reading beyond it.
  SmbiosTableBuilder cut;
  // Without End() the handheld's structure is the last in the table, so the three bytes taken off
  // below come from it.
  Handheld(cut, "Halvex", "12345", "Velsmark");
  EXPECT_FALSE(HandheldSerialFromSmbiosTable(cut.Bytes().data(), cut.Bytes().size() - 3, serial));
  EXPECT_FALSE(HandheldSerialFromSmbiosTable(nullptr, 100, serial));
}

TEST_F(DeviceId, CacheKeepsTheFirstIdUntilAskedToRecompute)
{
  m_tree.Adapter("eth0", "pci", "0000:00:19.0", "00:1b:21:00:00:19");
  std::wstring id;
  // The first call recomputes, because an earlier test in the same process may have left its own
  // id in the cache.
  ASSERT_EQ(GetUniqueId(id, false, L"Kvor_"), ClientEnrolmentOk);
  // This adapter has the lower PCI address and would win any new search, so getting the old id
  // back proves that the cache was used.
  m_tree.Adapter("eth1", "pci", "0000:00:01.0", "00:1b:21:00:00:01");
  ASSERT_EQ(GetUniqueId(id, true, L"Kvor_"), ClientEnrolmentOk);
  EXPECT_EQ(id, L"Kvor_00:1B:21:00:00:19") << "the cached id, not the one found now";
  ASSERT_EQ(GetUniqueDeviceId(id, false), ClientEnrolmentOk);
  EXPECT_EQ(id, L"00:1B:21:00:00:01");
  // The cache was refreshed by a call that takes no prefix, yet this result carries one:
  // GetUniqueId puts it in front of the cached id.
  ASSERT_EQ(GetUniqueId(id, true, L"Kvor_"), ClientEnrolmentOk);
  EXPECT_EQ(id, L"Kvor_00:1B:21:00:00:01") << "the recomputed id refreshed the cache";
}

TEST(BootstrapErrors, EveryCodeHasItsText)
{
  EXPECT_EQ(bootstrap::ErrorCodeToString(2), L"Failed to locate any 'permanent' ethernet adapters");
  EXPECT_EQ(bootstrap::ErrorCodeToString(4), L"HTTP POST request failed");
  EXPECT_EQ(bootstrap::ErrorCodeToString(10), L"Failed to write OpenVPN config to disk");
  // 0 and 1 lie just below the lowest code tried above and 11 just past the highest. They and a
  // negative code get one shared text, so these values need no check by the caller.
  for (int code : {0, 1, 11, -1})
    EXPECT_EQ(bootstrap::ErrorCodeToString(code), L"Unidentified bootstrap error code") << code;
}
