/*
 * Checks how network adapters are listed from a sysfs tree, using a fake tree in place of the
 * machine's own. The fixture points the library at that tree before each test and sets the root
 * again afterwards. Tests add adapters to the tree first and then read the list, looking at its
 * order, bus details and permanent addresses. The PCI address parser is tested on its own, without
 * a tree.
 */
#include "platform/net/HardwareAdapters.h"
#include "testsupport/FakeSysfs.h"

#include <gtest/gtest.h>

using platform::net::GetHardwareAdapters;
using platform::net::HardwareAdapter;
using testsupport::FakeSysfs;

namespace {

class HardwareAdapters : public ::testing::Test {
protected:
  void SetUp() override { platform::net::SetSysfsRoot(m_tree.Root().string()); }
  // The root is set through a free function and not held by the fixture, so it must be changed
  // here, before m_tree is destroyed.
  void TearDown() override { platform::net::SetSysfsRoot(""); }
  FakeSysfs m_tree{"adapters"};
};

std::vector<std::string> Names(const std::vector<HardwareAdapter>& list)
{
  std::vector<std::string> names;
  for (const auto& a : list)
    names.push_back(a.name);
  return names;
}

} // namespace

// The names run against the expected order: by address meth (00:02.0) precedes zeth (00:1f.6) and
// aeth (03:00.0), whereas by name aeth would lead. can0 has the lowest PCI address, so it would
// come first if it were not left out.
TEST_F(HardwareAdapters, PciComeFirstInAscendingAddressThenOtherBusesThenVirtual)
{
  m_tree.Adapter("br0", "", "", "02:00:00:00:00:01", "3");
  m_tree.Adapter("usb0", "usb", "1-1:1.0", "00:11:22:33:44:55");
  m_tree.Adapter("zeth", "pci", "0000:00:1f.6", "00:aa:00:00:00:02");
  m_tree.Adapter("aeth", "pci", "0000:03:00.0", "00:aa:00:00:00:03");
  m_tree.Adapter("meth", "pci", "0000:00:02.0", "00:aa:00:00:00:01");
  m_tree.Adapter("can0", "pci", "0000:00:01.0", "", "0", "280"); // not Ethernet framing
  const auto list = GetHardwareAdapters();
  EXPECT_EQ(Names(list), (std::vector<std::string>{"meth", "zeth", "aeth", "usb0", "br0"}));
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[0].bus, "pci");
  EXPECT_EQ(list[0].busAddress, "0000:00:02.0");
  EXPECT_EQ(list[0].driver, "fakenic");
  ASSERT_TRUE(list[0].hasPermanentAddress);
  EXPECT_EQ(list[0].permanentAddress[1], 0xaa);
  EXPECT_EQ(list[0].permanentAddress[5], 0x01);
  EXPECT_EQ(list[3].bus, "usb");
  EXPECT_TRUE(list[4].bus.empty());
  EXPECT_TRUE(list[4].busAddress.empty());
  EXPECT_FALSE(list[4].hasPermanentAddress) << "a random address is no permanent one";
}

// Each address fails for its own reason: all zeros, not parsable, well formed but marked as
// randomised, and seven bytes long.
TEST_F(HardwareAdapters, OnlyBurntInValidAddressesArePermanent)
{
  m_tree.Adapter("a", "pci", "0000:01:00.0", "00:00:00:00:00:00");
  m_tree.Adapter("b", "pci", "0000:02:00.0", "not-a-mac");
  m_tree.Adapter("c", "pci", "0000:03:00.0", "00:aa:00:00:00:03", "1"); // randomised
  m_tree.Adapter("d", "pci", "0000:04:00.0", "00:aa:00:00:00:04:ff");
  for (const auto& a : GetHardwareAdapters())
    EXPECT_FALSE(a.hasPermanentAddress) << a.name;
}

TEST_F(HardwareAdapters, MissingTreeGivesNoAdapters)
{
  platform::net::SetSysfsRoot((m_tree.Root() / "nowhere").string());
  EXPECT_TRUE(GetHardwareAdapters().empty());
}

TEST(PciAddress, ParsesOnlyTheFullForm)
{
  unsigned d, b, dev, f;
  ASSERT_TRUE(platform::net::ParsePciAddress("0001:1a:1f.7", d, b, dev, f));
  EXPECT_EQ(d, 1u);
  EXPECT_EQ(b, 0x1au);
  EXPECT_EQ(dev, 0x1fu);
  EXPECT_EQ(f, 7u);
  // The bad forms lack the domain, exceed the largest device (1f) or function (7), carry a
  // trailing character, or contain a digit that is not hexadecimal.
  for (const char* bad : {"", "00:1f.7", "0000:00:20.0", "0000:00:1f.8", "0000:00:1f.6x", "000g:00:00.0"})
    EXPECT_FALSE(platform::net::ParsePciAddress(bad, d, b, dev, f)) << bad;
}
