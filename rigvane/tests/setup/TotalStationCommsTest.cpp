// The total-station radio page and the long-range Bluetooth station page in a running setup
// wizard, with real clicks and keys: what they show for stored and missing records, what leaving
// them writes, the checks on Next and whether the wizard must rebuild the machine.
#include "rigvane/setup/LPSCommsDlg.h"
#include "rigvane/tests/setup/SitePagesTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace sitepagestest;

// Fills in only what the tests vary plus a serial connection. Mount and baud rates keep the
// record's defaults, so the page's first write can add to such a record.
XMLTotalStation Station(const wchar_t* name, int channel, int port, bool inUse = true)
{
  XMLTotalStation s;
  s.Name = name;
  s.Type = L"TotalStation";
  s.Channel = channel;
  s.Comms.ConnectionType = L"Serial Cable";
  s.Comms.ComPortNum = static_cast<BYTE>(port);
  s.InUse = inUse;
  return s;
}

class TotalStationCommsTest : public SitePageFixture {
protected:
  // Name and type are set before the call because they select the record, which is how the primary
  // and the secondary are told apart. The check is EXPECT since ASSERT cannot be used in a
  // function that returns a value; if the record is missing, the test goes on with default values.
  XMLTotalStation Read(const wchar_t* name)
  {
    XMLTotalStation s;
    s.Name = name;
    s.Type = L"TotalStation";
    EXPECT_TRUE(file->ExtractRecord(s, 0)) << "no record " << CStringA(name).GetString();
    return s;
  }
  // Call it before Open, because the page must know that it has two stations when it is first
  // shown. The fixture owns the page, so the reference is good only until the next Make.
  CLPSCommsDlg& TwoStations()
  {
    auto& page = Make<CLPSCommsDlg>();
    page.m_singleStation = false;
    page.m_titleId = 14168;
    return page;
  }
};

TEST_F(TotalStationCommsTest, NewMachineShowsChannelSixOnComOneAndWritesBothStations)
{
  CLPSCommsDlg& page = TwoStations();
  Open(true);
  EXPECT_EQ(Chosen(Page(), CLPSCommsDlg::kConnection), L"Serial Port");
  EXPECT_EQ(Chosen(Page(), CLPSCommsDlg::kPort), L"COM1:");
  EXPECT_EQ(Chosen(Page(), CLPSCommsDlg::kChannel), L"6");
  EXPECT_EQ(Chosen(Page(), CLPSCommsDlg::kSecondaryConnection), L"Not Used");
  EXPECT_FALSE(Shown(CLPSCommsDlg::kSecondaryPort));
  EXPECT_FALSE(Shown(CLPSCommsDlg::kSecondaryChannelLabel));
  // The secondary's connection list stays visible while its other controls are hidden, as it is
  // the way to switch that station on again.
  EXPECT_TRUE(Shown(CLPSCommsDlg::kSecondaryConnection));
  EXPECT_EQ(Text(SheetHwnd()), L"LPS Radio (Left)");

  Next();
  EXPECT_EQ(Active(), 2);
  EXPECT_TRUE(boxes.empty());
  const XMLTotalStation primary = Read(L"Implement Left");
  EXPECT_EQ(primary.Channel, 6);
  EXPECT_EQ(primary.Comms.ComPortNum, 1);
  EXPECT_EQ(primary.Comms.ConnectionType, L"Serial Cable");
  EXPECT_EQ(primary.Comms.BaudRate[0], 38400u);
  EXPECT_EQ(primary.Comms.BaudRate[1], 0u);
  EXPECT_EQ(primary.MountedOn, L"Implement Left");
  EXPECT_TRUE(primary.InUse);
  // The secondary is written even though it is not used: its record exists with InUse false and
  // carries the primary's channel 6.
  const XMLTotalStation secondary = Read(L"Implement Left Secondary");
  EXPECT_FALSE(secondary.InUse);
  EXPECT_EQ(secondary.Channel, 6);
  // Without a secondary record its first values were the primary's, in use: "Not Used" differs.
  EXPECT_TRUE(page.ReloadRequired());
}

TEST_F(TotalStationCommsTest, StoredChannelAndPortOutOfRangeShowChannelSixAndNoPort)
{
  // Channels 1 and 20 are the ends of the accepted range, so 0 and 21 both turn into 6. Port 9 is
  // the last one listed; port 10 selects "(none)" and is written as 0.
  const struct {
    int channel, port;
    const wchar_t* shownChannel;
    const wchar_t* shownPort;
    int writtenChannel, writtenPort;
  } cases[] = {
      {0, 3, L"6", L"COM3:", 6, 3},
      {21, 9, L"6", L"COM9:", 6, 9},
      {20, 1, L"20", L"COM1:", 20, 1},
      {1, 10, L"1", L"(none)", 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "channel " << c.channel << " port " << c.port);
    NewFile();
    ASSERT_TRUE(file->CreateRecord(Station(L"Implement Left", c.channel, c.port)));
    Make<CLPSCommsDlg>();
    Open();
    EXPECT_EQ(Chosen(Page(), CLPSCommsDlg::kChannel), c.shownChannel);
    EXPECT_EQ(Chosen(Page(), CLPSCommsDlg::kPort), c.shownPort);
    EXPECT_FALSE(Shown(CLPSCommsDlg::kSecondaryConnection)) << "a single station hides the secondary";
    Back();
    EXPECT_EQ(Active(), 0) << "Back leaves too";
    const XMLTotalStation s = Read(L"Implement Left");
    EXPECT_EQ(s.Channel, c.writtenChannel);
    EXPECT_EQ(s.Comms.ComPortNum, c.writtenPort);
    // The wizard has to be closed before the next round, since Make destroys the previous page and
    // the sheet must not hold it by then.
    Close();
  }
}

TEST_F(TotalStationCommsTest, NextRefusesOnePortOrOneChannelUntilTheSecondaryIsNotUsed)
{
  // Both stations share port 2 and channel 4, so two checks would fail at once. Next reports the
  // port first; moving the secondary to COM5 leaves the equal channels as the only clash, and the
  // second message is about them.
  ASSERT_TRUE(file->CreateRecord(Station(L"Implement Left", 4, 2)));
  ASSERT_TRUE(file->CreateRecord(Station(L"Implement Left Secondary", 4, 2)));
  TwoStations();
  Open();
  EXPECT_EQ(Chosen(Page(), CLPSCommsDlg::kSecondaryConnection), L"Serial Port");
  EXPECT_TRUE(Shown(CLPSCommsDlg::kSecondaryPort));
  Next();
  EXPECT_EQ(Active(), 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Serial port is in use !");
  EXPECT_EQ(boxes[0].type & 0xF0u, static_cast<UINT>(MB_ICONSTOP));

  Pick(Page(), CLPSCommsDlg::kSecondaryPort, 4); // COM5:
  Next();
  EXPECT_EQ(Active(), 1);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, L"Channels :");

  Pick(Page(), CLPSCommsDlg::kSecondaryConnection, 1);
  EXPECT_EQ(Chosen(Page(), CLPSCommsDlg::kSecondaryConnection), L"Not Used");
  EXPECT_FALSE(Shown(CLPSCommsDlg::kSecondaryPort));
  EXPECT_FALSE(Shown(CLPSCommsDlg::kSecondaryChannel));
  EXPECT_FALSE(Shown(CLPSCommsDlg::kSecondaryPortLabel));
  Next();
  EXPECT_EQ(Active(), 2) << "a station not used is not checked";
  EXPECT_EQ(boxes.size(), 2u);
  EXPECT_FALSE(Read(L"Implement Left Secondary").InUse);
  // Port 5, picked before the station was switched off, is still written although its list is
  // hidden, so the setting is not lost.
  EXPECT_EQ(Read(L"Implement Left Secondary").Comms.ComPortNum, 5);
}

TEST_F(TotalStationCommsTest, ReloadIsRequiredOnlyWhenAPortChannelOrUseChanged)
{
  // The values are chosen so that Next's checks pass throughout: the ports are 3 and 4, and the
  // primary's channel goes from 7 to 11 and back to 7 without meeting the secondary's 8.
  ASSERT_TRUE(file->CreateRecord(Station(L"Implement Left", 7, 3)));
  ASSERT_TRUE(file->CreateRecord(Station(L"Implement Left Secondary", 8, 4)));
  CLPSCommsDlg& page = TwoStations();
  Open();
  NextAndBack();
  EXPECT_FALSE(page.ReloadRequired()) << "left unchanged";
  // List index 10 is channel 11, as the list starts at channel 1.
  Pick(Page(), CLPSCommsDlg::kChannel, 10);
  Next();
  EXPECT_TRUE(page.ReloadRequired());
  Back();
  Pick(Page(), CLPSCommsDlg::kChannel, 6); // back to channel 7
  Next();
  // The file holds channel 11 from the previous departure, so a comparison with the last written
  // value would report a change here.
  EXPECT_FALSE(page.ReloadRequired()) << "compared with the values first shown";
  Back();
  Pick(Page(), CLPSCommsDlg::kSecondaryConnection, 1);
  Next();
  EXPECT_TRUE(page.ReloadRequired()) << "the secondary is no longer used";
}

TEST_F(TotalStationCommsTest, LeavingTwiceWritesTheSameBytes)
{
  ASSERT_TRUE(file->CreateRecord(Station(L"Implement Left", 7, 3)));
  std::string written[3];
  for (std::string& bytes : written) {
    TwoStations();
    Open();
    Next();
    bytes = Bytes();
    Close();
    // Reading the bytes into a new file object makes each round start from what was stored, not
    // from values left in memory. It follows Close because it replaces the file the wizard was
    // started on.
    Reload(bytes);
  }
  // The first write completes the record the test made; from then on a write changes nothing.
  EXPECT_EQ(written[2], written[1]);
}

class BluetoothStationTest : public TotalStationCommsTest {
protected:
  // The address edits have consecutive ids, so group i is the first id plus i, with i from 0 to 5.
  // The mc qualifier matters: the unqualified name is the radio page.
  std::wstring Group(int i) const { return ItemText(mc::CLPSCommsDlg::kFirstGroup + static_cast<UINT>(i)); }
};

TEST_F(BluetoothStationTest, MissingRecordShowsTheDefaultsAndWritesTheLink)
{
  auto& page = Make<mc::CLPSCommsDlg>();
  page.m_mount = L"Pole";
  Open(true);
  for (int i = 0; i < mc::CLPSCommsDlg::kGroups; ++i)
    EXPECT_EQ(Group(i), L"00");
  EXPECT_EQ(ItemText(mc::CLPSCommsDlg::kPasskey), L"9382");
  EXPECT_FALSE(Shown(mc::CLPSCommsDlg::kSeries));
  EXPECT_EQ(Text(SheetHwnd()), L"LPS Connection");
  // Only the first and last groups are typed; the four between keep their "00", which gives
  // a1:00:00:00:00:ff.
  TypeInto(mc::CLPSCommsDlg::kFirstGroup, L"a1");
  TypeInto(mc::CLPSCommsDlg::kFirstGroup + 5, L"ff");
  Next();
  EXPECT_EQ(Active(), 2);
  EXPECT_TRUE(boxes.empty());
  const XMLTotalStation s = Read(L"Implement Left");
  EXPECT_EQ(s.Comms.ConnectionType, L"LRBluetooth");
  EXPECT_EQ(s.Comms.LRBluetoothMACAddress, L"a1:00:00:00:00:ff");
  EXPECT_EQ(s.Comms.LRBluetoothPIN, L"9382");
  EXPECT_EQ(s.MountedOn, L"Pole");
  EXPECT_EQ(s.McComponentType, 0);
}

TEST_F(BluetoothStationTest, ShortAddressOrNonHexGroupStopsNextWhileBackWritesTheGroups)
{
  XMLTotalStation stored = Station(L"Implement Left", 6, 1);
  stored.Comms.ConnectionType = L"LRBluetooth";
  // An empty group between colons and a missing group differ: this text shows as 1, 2, 00, 4 and
  // two empty edits. Those two empty edits are what stops the first Next.
  stored.Comms.LRBluetoothMACAddress = L"1:2::4";
  stored.Comms.LRBluetoothPIN = L"1234";
  ASSERT_TRUE(file->CreateRecord(stored));
  Make<mc::CLPSCommsDlg>();
  Open();
  EXPECT_EQ(Group(0), L"1");
  EXPECT_EQ(Group(1), L"2");
  EXPECT_EQ(Group(2), L"00");
  EXPECT_EQ(Group(3), L"4");
  EXPECT_EQ(Group(4), L"");
  EXPECT_EQ(Group(5), L"");
  Next();
  EXPECT_EQ(Active(), 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Invalid name!");

  TypeInto(mc::CLPSCommsDlg::kFirstGroup + 4, L"5");
  TypeInto(mc::CLPSCommsDlg::kFirstGroup + 5, L"6");
  // The empty groups are now filled, so "g2" is the only thing left for Next to refuse.
  TypeInto(mc::CLPSCommsDlg::kFirstGroup + 1, L"g2");
  Next();
  EXPECT_EQ(Active(), 1) << "a group must begin with a hexadecimal digit";
  EXPECT_EQ(boxes.size(), 2u);

  TypeInto(mc::CLPSCommsDlg::kFirstGroup, L"");
  TypeInto(mc::CLPSCommsDlg::kFirstGroup + 4, L"");
  Back();
  EXPECT_EQ(Active(), 0);
  EXPECT_EQ(boxes.size(), 2u) << "Back is not checked";
  // The edits held "", g2, 00, 4, "" and 6. The empty first group leaves nothing before the first
  // colon, while the empty fifth one comes back as 00.
  EXPECT_EQ(Read(L"Implement Left").Comms.LRBluetoothMACAddress, L":g2:00:4:00:6");
  EXPECT_EQ(Read(L"Implement Left").Comms.LRBluetoothPIN, L"1234");
}

TEST_F(BluetoothStationTest, SeriesIsShownOnRequestAndStoredAsItsIndex)
{
  XMLTotalStation stored = Station(L"Implement Left", 6, 1);
  stored.McComponentType = 1;
  ASSERT_TRUE(file->CreateRecord(stored));
  auto& page = Make<mc::CLPSCommsDlg>();
  // The list is hidden by default, so the flag has to be set before Open.
  page.m_showSeries = true;
  Open();
  EXPECT_TRUE(Shown(mc::CLPSCommsDlg::kSeries));
  EXPECT_EQ(Chosen(Page(), mc::CLPSCommsDlg::kSeries), L"Quandrel Series");
  Pick(Page(), mc::CLPSCommsDlg::kSeries, 0);
  Next();
  EXPECT_EQ(Read(L"Implement Left").McComponentType, 0);
  const std::string once = Bytes();
  Close();
  Reload(once);
  Make<mc::CLPSCommsDlg>().m_showSeries = true;
  Open();
  Next();
  // The second page is left untouched, so equal bytes show that series index 0 survives being
  // stored and read, and that leaving adds nothing more to the file.
  EXPECT_EQ(Bytes(), once) << "write, read, write";
}

} // namespace
