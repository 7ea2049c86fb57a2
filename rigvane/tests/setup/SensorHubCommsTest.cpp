// The sensor hub's network page in a running setup wizard, with real clicks and keys: the octet
// check, what leaving the page writes for valid and invalid input, and what a stored record shows.
#include "rigvane/setup/MachineNetworkSettings.h"
#include "rigvane/setup/VendrakCommsDlg.h"
#include "rigvane/tests/setup/SitePagesTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace sitepagestest;

// Drives the network page through typing, Next and Back, then compares the fields on screen with
// the record in the machine file. Each pass needs a file first, then the page through Make, then
// Open; Store comes before Open, because the page fills its fields from the record. The page sits
// at index 1, so Next leads to 2 and Back to 0, and leaving either way writes the record that
// Stored reads back. Expected defaults are split from ControlBoxAddress instead of being spelled
// out, so they follow that function.
class SensorHubCommsTest : public SitePageFixture {
protected:
  std::vector<std::wstring> Octets() const
  {
    std::vector<std::wstring> octets;
    for (UINT id : CVendrakCommsDlg::kOctets)
      octets.push_back(ItemText(id));
    return octets;
  }
  static std::vector<std::wstring> DefaultOctets()
  {
    std::vector<std::wstring> octets;
    std::wstring address = machine_network::ControlBoxAddress().GetString();
    for (size_t start = 0;;) {
      const size_t dot = address.find(L'.', start);
      octets.push_back(address.substr(start, dot == std::wstring::npos ? dot : dot - start));
      if (dot == std::wstring::npos)
        return octets;
      start = dot + 1;
    }
  }
  XMLVendrak Stored()
  {
    XMLVendrak record;
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(file->ExtractRecord(record, 0));
    return record;
  }
  void Store(const wchar_t* address, int tcp, int udp)
  {
    XMLVendrak record;
    record.IpAddr = address;
    record.TcpPort = tcp;
    record.UdpPort = udp;
    ASSERT_TRUE(file->CreateRecord(record));
  }
};

// The number is written even when the text is refused, so "256" fails with 256. Zero passes only
// as "0", which is why "00" fails while "007" passes as 7. Too many digits stop at the largest
// int, 2147483647.
TEST(OctetText, LeadingNumberFromZeroTo255WithZeroOnlyAsItself)
{
  const struct {
    const wchar_t* text;
    bool valid;
    int value;
  } cases[] = {
      {L"0", true, 0},
      {L"255", true, 255},
      {L"192", true, 192},
      {L"256", false, 256},
      {L"-1", false, -1},
      {L"", false, 0},
      {L"00", false, 0},
      {L"1a", true, 1},
      {L"a1", false, 0},
      {L"007", true, 7},
      {L"99999999999", false, 2147483647},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CStringA(c.text).GetString());
    // A start value that no row expects, so a call that left it untouched would be noticed.
    int value = -99;
    EXPECT_EQ(CVendrakCommsDlg::octetStringToInt(c.text, value), c.valid);
    EXPECT_EQ(value, c.value);
  }
}

TEST_F(SensorHubCommsTest, WithoutARecordTheDefaultsShowAndLeavingWritesThem)
{
  Make<CVendrakCommsDlg>();
  Open(true);
  EXPECT_EQ(Octets(), DefaultOctets());
  EXPECT_EQ(ItemText(CVendrakCommsDlg::kTcpPort), L"3000");
  EXPECT_EQ(ItemText(CVendrakCommsDlg::kUdpPort), L"3001");
  EXPECT_EQ(ItemText(CVendrakCommsDlg::kDotLabels[1]), L".");
  EXPECT_EQ(Text(SheetHwnd()), L"Vendrak Comms Config");
  Next();
  EXPECT_EQ(Active(), 2);
  EXPECT_EQ(Stored().IpAddr, machine_network::ControlBoxAddress());
  EXPECT_EQ(Stored().TcpPort, 3000);
  EXPECT_EQ(Stored().UdpPort, 3001);
}

// One refused octet empties the whole address, not just its own field. The port is judged
// separately: 65535 is written even beside the refused "256", while 65536, -5 and an empty field
// become 0.
TEST_F(SensorHubCommsTest, TypedOctetsAndPortsAreWrittenAsTyped)
{
  const struct {
    const wchar_t* octet; // typed into the third field
    const wchar_t* tcp;
    const wchar_t* written;
    int writtenTcp;
  } cases[] = {
      {L"7", L"4100", L"10.1.7.9", 4100},
      {L"1a", L"0", L"10.1.1a.9", 0}, // passes as its leading digit, written as typed
      {L"256", L"65535", L"", 65535},
      {L"-1", L"65536", L"", 0},
      {L"00", L"-5", L"", 0},
      {L"", L"", L"", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CStringA(c.octet).GetString());
    // A new file for each row, so that record 0 is the one this row wrote.
    NewFile();
    Make<CVendrakCommsDlg>();
    Open();
    TypeInto(CVendrakCommsDlg::kOctets[0], L"10");
    TypeInto(CVendrakCommsDlg::kOctets[1], L"1");
    TypeInto(CVendrakCommsDlg::kOctets[2], c.octet);
    TypeInto(CVendrakCommsDlg::kOctets[3], L"9");
    TypeInto(CVendrakCommsDlg::kTcpPort, c.tcp);
    Back();
    EXPECT_EQ(Active(), 0);
    EXPECT_EQ(Stored().IpAddr, c.written);
    EXPECT_EQ(Stored().TcpPort, c.writtenTcp);
    // This port was not typed into, so its default must be written unchanged.
    EXPECT_EQ(Stored().UdpPort, 3001);
    Close();
  }
}

TEST_F(SensorHubCommsTest, StoredRecordShowsItsAddressOnlyWhenItHasFourOctets)
{
  const std::vector<std::wstring> defaults = DefaultOctets();
  const struct {
    const wchar_t* stored;
    std::vector<std::wstring> shown;
  } cases[] = {
      {L"1.2.3.4", {L"1", L"2", L"3", L"4"}},
      {L"172.16.200.254", {L"172", L"16", L"200", L"254"}},
      {L"1.2.3.4.5", defaults},
      {L"", defaults},
      {L"1.2.3", defaults},
      {L"10.0.0.00", defaults},
      {L"1.2.3.256", defaults},
      {L"1111.2.3.4", defaults}, // an octet over 255
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CStringA(c.stored).GetString());
    NewFile();
    // 70000 is over the port range and 5 within it, which shows that each port is checked by
    // itself.
    Store(c.stored, 70000, 5);
    Make<CVendrakCommsDlg>();
    Open();
    EXPECT_EQ(Octets(), c.shown);
    EXPECT_EQ(ItemText(CVendrakCommsDlg::kTcpPort), L"0") << "a stored port over 65535 shows 0";
    EXPECT_EQ(ItemText(CVendrakCommsDlg::kUdpPort), L"5");
    Close();
  }
}

TEST_F(SensorHubCommsTest, EmptyAddressComesBackAsTheDefaultAndLeavingTwiceWritesTheSameBytes)
{
  Make<CVendrakCommsDlg>();
  Open();
  // "00" is refused, so the page stores an empty address.
  TypeInto(CVendrakCommsDlg::kOctets[1], L"00");
  Next();
  EXPECT_EQ(Stored().IpAddr, L"");
  Back();
  EXPECT_EQ(Octets(), DefaultOctets()) << "the next visit shows the default address";
  // A typed octet makes the saved address differ from the default, so the second pass has to read
  // it from the file to match.
  TypeInto(CVendrakCommsDlg::kOctets[3], L"77");
  Next();
  const std::string once = Bytes();
  Close();
  Reload(once);
  Make<CVendrakCommsDlg>();
  Open();
  // Nothing is typed on this pass; the page only reads the record and writes it again.
  Next();
  EXPECT_EQ(Bytes(), once) << "write, read, write";
}

} // namespace
