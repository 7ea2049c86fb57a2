// The GNSS receiver communications page: the connection type chosen from the record, the
// layout each type shows, what leaving the page stores for each type, the machine network's
// secondary receiver link, the handheld's daisy-chained port, the serial ports an antenna model
// allows (probed on pseudo-terminals), and the address and password edits' safety.
#include "rigvane/setup/GPSCommsDlg.h"

#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/setup/MachineNetworkSettings.h"
#include "rigvane/tests/setup/GnssPagesTestSupport.h"
#include "testsupport/PtyLine.h"
#include "testsupport/TempFolder.h"

#include <algorithm>
#include <array>
#include <memory>

namespace gpscommstest {

using gnsspagetest::LogCapture;

constexpr UINT kConnection = 13314;
constexpr UINT kComLabel = 14248;
constexpr UINT kPort = 13391;
// The four octet edits from left to right. Their ids are not consecutive (13726 is followed by
// 13729), so they are looked up here and not counted up from the first.
constexpr UINT kOctets[4] = {13724, 13725, 13726, 13729};
constexpr UINT kIpPort = 13733;
constexpr UINT kPassword = 13732;
constexpr UINT kPortLabel = 14158;

// Unwraps the parse result without a check, so it is only for well-formed addresses; the texts
// that must be refused are typed into the edits instead.
DWORD Address(const wchar_t* text) { return gnss_page::AddressValue(text).value(); }

class GPSCommsPage : public gnsspagetest::GnssPageFixture<CGPSCommsDlg> {
protected:
  // Platform codes 12 and 1 are the baseline: the Bluetooth entry exists and port 7 is an ordinary
  // port. A test that needs other codes has to set them after this call, or they are put back.
  void Fresh() override
  {
    GnssPageFixture::Fresh();
    page->SetPlatformCodes(12, 1);
  }
  // Stores the record under the page's own name, the one Stored() reads back. It comes before
  // Open() so that the page finds the record when it fills its controls.
  void CreateRecord(const XMLComms& comms, const XMLComms& aux = XMLComms())
  {
    Create(page->m_gpsName, [&](XMLGPS& gps) {
      gps.Comms = comms;
      gps.AuxComms = aux;
    });
  }
  XMLGPS Stored()
  {
    XMLGPS gps;
    // A non-fatal check, since a function that returns a value cannot use ASSERT. After a failed
    // read the caller goes on with whatever gps holds, so look at this failure first.
    EXPECT_TRUE(Read(gps, page->m_gpsName));
    return gps;
  }
  // Only fills the edits; nothing reaches the record until the test calls Leave(). The password
  // edit is left alone.
  void TypeAddress(const std::array<const wchar_t*, 4>& octets, const wchar_t* port)
  {
    for (int i = 0; i < 4; ++i)
      SetText(kOctets[i], octets[i]);
    SetText(kIpPort, port);
  }
  bool AnyEntryControlShown()
  {
    for (UINT id : {kPort, kOctets[0], kOctets[3], kIpPort, kPassword, kPortLabel})
      if (Shown(id))
        return true;
    // The Defaults button is reached through a pointer and not a control id, and may be null,
    // which counts as not shown.
    return page->DefaultsButton() && ::IsWindowVisible(page->DefaultsButton()->m_hWnd);
  }
};

XMLComms Tcp(const wchar_t* address, WORD port, const wchar_t* password)
{
  XMLComms c;
  c.ConnectionType = L"TCP";
  c.IPAddress = Address(address);
  c.Port = port;
  c.Password = password;
  return c;
}

XMLComms Serial(BYTE port)
{
  XMLComms c;
  c.ConnectionType = L"Serial Cable";
  c.ComPortNum = port;
  return c;
}

TEST_F(GPSCommsPage, EachConnectionTypeOpensOnItsEntryWithItsLayout)
{
  struct Case {
    const char* name;
    XMLComms comms;
    int index;
    const wchar_t* label;
    // The address flag covers the octets, the IP port and the Defaults button together, while the
    // password edit has its own flag because TCP shows it and UDP does not.
    bool port, address, password;
  };
  XMLComms udp;
  udp.ConnectionType = L"UDP";
  // UDP keeps its peer in the destination fields, not in IPAddress and Port as TCP does.
  udp.DestinationIPAddress = Address(L"10.0.0.9");
  udp.DestinationPort = 5017;
  XMLComms bluetooth;
  bluetooth.ConnectionType = L"Bluetooth";
  const Case cases[] = {
      {"serial", Serial(4), 0, L"Com Port", true, false, false},
      {"TCP", Tcp(L"10.1.2.3", 8010, L"pw"), 1, L"IP Address", false, true, true},
      {"UDP", udp, 2, L"IP Address", false, true, false},
      {"Bluetooth", bluetooth, 3, L"", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts over, so the layout seen belongs to this record and is not left from the
    // case before.
    Fresh();
    CreateRecord(c.comms);
    Open();
    EXPECT_EQ(page->ConnectionCombo().GetCurSel(), c.index);
    EXPECT_EQ(TextOf(kComLabel), c.label);
    EXPECT_EQ(Shown(kPort), c.port);
    EXPECT_EQ(Shown(kOctets[2]), c.address);
    EXPECT_EQ(Shown(kIpPort), c.address);
    EXPECT_EQ(Shown(kPassword), c.password);
    ASSERT_NE(page->DefaultsButton(), nullptr);
    EXPECT_EQ(::IsWindowVisible(page->DefaultsButton()->m_hWnd) != FALSE, c.address);
    EXPECT_TRUE(page->ConnectionCombo().IsWindowEnabled());
  }
  // The last case's picture; the first three's show their own.
  EXPECT_EQ(page->CurrentBitmapId(), 13239u);
}

TEST_F(GPSCommsPage, TcpAndUdpEntriesShowTheRecordsAddressOctetsPortAndPassword)
{
  CreateRecord(Tcp(L"192.168.7.40", 8020, L"gate"));
  Open();
  EXPECT_NE(TextOfSheet().find(L"GPS Comms Configuration"), std::wstring::npos) << "the page's title";
  EXPECT_EQ(TextOf(kOctets[0]), L"192");
  EXPECT_EQ(TextOf(kOctets[1]), L"168");
  EXPECT_EQ(TextOf(kOctets[2]), L"7");
  EXPECT_EQ(TextOf(kOctets[3]), L"40");
  EXPECT_EQ(TextOf(kIpPort), L"8020");
  EXPECT_EQ(CString(page->PasswordEdit().Value()), CString(L"gate"));
}

TEST_F(GPSCommsPage, BluetoothOnAnOlderSystemHasNoEntryShowsNothingAndStoresSerialCable)
{
  // Set before Open(), so that the list is built for the older system: three entries where code 12
  // gives four. The record's Bluetooth type then matches no entry and the selection is -1.
  page->SetPlatformCodes(9, 1);
  XMLComms bluetooth;
  bluetooth.ConnectionType = L"Bluetooth";
  bluetooth.ComPortNum = 5;
  CreateRecord(bluetooth);
  Open();
  EXPECT_EQ(page->ConnectionCombo().GetCount(), 3);
  EXPECT_EQ(page->ConnectionCombo().GetCurSel(), -1);
  EXPECT_FALSE(AnyEntryControlShown());
  EXPECT_EQ(TextOf(kComLabel), L"");
  EXPECT_EQ(TextOf(kPortLabel), L"");
  Leave();
  const XMLGPS gps = Stored();
  EXPECT_EQ(gps.Comms.ConnectionType, CString(L"Serial Cable"));
  // The record's port 5 is not carried over. With no connection type selected the page stores a
  // serial connection and takes the port from the port list, which gives 1.
  EXPECT_EQ(gps.Comms.ComPortNum, 1) << "the serial list's selection: its first entry";
}

TEST_F(GPSCommsPage, BluetoothOnANewerSystemIsKeptAsItIs)
{
  XMLComms bluetooth;
  bluetooth.ConnectionType = L"Bluetooth";
  bluetooth.ComPortNum = 5;
  CreateRecord(bluetooth);
  Open();
  EXPECT_EQ(page->ConnectionCombo().GetCount(), 4);
  Leave();
  const XMLGPS gps = Stored();
  EXPECT_EQ(gps.Comms.ConnectionType, CString(L"Bluetooth"));
  // Unlike on the older system, the port number survives although the page shows no port for
  // Bluetooth.
  EXPECT_EQ(gps.Comms.ComPortNum, 5);
}

TEST_F(GPSCommsPage, TcpToTheDefaultReceiverAddressAlsoSetsTheSecondaryLinkOnThePortAfter)
{
  const CString receiver = machine_network::FirstReceiverAddress();
  struct Case {
    const char* name;
    CString address;
    bool secondary;
  };
  const Case cases[] = {{"the default receiver", receiver, true}, {"another address", L"10.20.30.40", false}};
  XMLComms aux;
  aux.ConnectionType = L"Serial Cable";
  aux.Port = 7000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    // The record starts with an address, port and password that differ from everything typed
    // below, so a match afterwards can only come from the edits.
    CreateRecord(Tcp(L"10.9.9.9", 1, L"old"), aux);
    Open();
    const std::array<int, 4> octets = gnss_page::Octets(Address(c.address));
    std::array<CString, 4> texts;
    for (int i = 0; i < 4; ++i)
      texts[i].Format(L"%i", octets[i]);
    // The array passed on holds pointers into these strings, so texts has to outlive the call.
    TypeAddress({texts[0], texts[1], texts[2], texts[3]}, L"8002");
    SetText(kPassword, L"secret");
    Leave();
    const XMLGPS gps = Stored();
    EXPECT_EQ(gps.Comms.ConnectionType, CString(L"TCP"));
    EXPECT_EQ(gps.Comms.IPAddress, Address(c.address));
    EXPECT_EQ(gps.Comms.Port, 8002);
    EXPECT_EQ(gps.Comms.Password, CString(L"secret"));
    if (c.secondary) {
      EXPECT_EQ(gps.AuxComms.ConnectionType, CString(L"TCP"));
      EXPECT_EQ(gps.AuxComms.IPAddress, Address(c.address));
      EXPECT_EQ(gps.AuxComms.Port, 8003);
      EXPECT_EQ(gps.AuxComms.Password, CString(L"secret"));
    } else {
      EXPECT_EQ(gps.AuxComms.ConnectionType, CString(L"Serial Cable"));
      EXPECT_EQ(gps.AuxComms.Port, 7000);
    }
  }
}

TEST_F(GPSCommsPage, UdpAlwaysStoresTheMachineNetworksListenAddressAndPort423)
{
  XMLComms udp;
  udp.ConnectionType = L"UDP";
  udp.DestinationIPAddress = Address(L"10.0.0.9");
  udp.DestinationPort = 5017;
  udp.ListenIPAddress = Address(L"172.16.0.1");
  udp.ListenPort = 9999;
  CreateRecord(udp);
  Open();
  TypeAddress({L"10", L"0", L"0", L"12"}, L"5018");
  Leave();
  const XMLGPS gps = Stored();
  EXPECT_EQ(gps.Comms.ConnectionType, CString(L"UDP"));
  EXPECT_EQ(gps.Comms.DestinationIPAddress, Address(L"10.0.0.12"));
  EXPECT_EQ(gps.Comms.DestinationPort, 5018);
  EXPECT_EQ(gps.Comms.ListenIPAddress, Address(machine_network::ListenAddress()));
  EXPECT_EQ(gps.Comms.ListenPort, 423);
}

TEST_F(GPSCommsPage, OnlyUdpAllowedOpensOnUdpWithTheChoiceDisabledWhateverTheRecordHolds)
{
  // A static member, so it applies to the page class and not to this one page. It is set before
  // Open(), where the entry is chosen and the list disabled.
  CRigvanePage::m_onlyCommsAllowed = L"UDP";
  CreateRecord(Serial(3));
  Open();
  EXPECT_EQ(page->ConnectionCombo().GetCurSel(), 2);
  EXPECT_FALSE(page->ConnectionCombo().IsWindowEnabled());
  Leave();
  // Leaving converts the record as well: the serial connection on port 3 is stored as UDP without
  // the user choosing anything.
  EXPECT_EQ(Stored().Comms.ConnectionType, CString(L"UDP"));
}

// Both conditions are needed, port 7 and handheld code 7; the second and third cases each drop one
// of them. The daisy chain stores DaisyPort 0, a plain cable 3.
TEST_F(GPSCommsPage, PortSevenOfTheDaisyHandheldIsStoredAsTheDaisyChain)
{
  struct Case {
    const char* name;
    int handheld;
    int port;
    const wchar_t* type;
    int daisy;
  };
  const Case cases[] = {{"port 7 on model 7", 7, 7, L"Serial Daisy", 0},
                        {"another port on model 7", 7, 6, L"Serial Cable", 3},
                        {"port 7 on a PC", 1, 7, L"Serial Cable", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    // Has to follow Fresh(), which sets the handheld code back to 1.
    page->SetPlatformCodes(12, c.handheld);
    XMLComms serial = Serial(2);
    // Unusual line settings, to show that leaving a serial connection resets them whatever the
    // record held: baud index 4 becomes 0 and stop bits 2 become 0.
    serial.BaudRateIndex = 4;
    serial.StopBits = 2;
    CreateRecord(serial);
    Open();
    // Rows count from 0 and ports from 1, so port 7 is row 6.
    ChooseItem(kPort, c.port - 1);
    Leave();
    const XMLComms stored = Stored().Comms;
    EXPECT_EQ(stored.ConnectionType, CString(c.type));
    EXPECT_EQ(stored.ComPortNum, c.port);
    EXPECT_EQ(stored.DaisyPort, c.daisy);
    EXPECT_EQ(stored.BaudRateIndex, 0);
    EXPECT_EQ(stored.BaudRate[0], 115200u);
    EXPECT_EQ(stored.StopBits, 0);
    EXPECT_EQ(stored.DataBits, 8);
  }
}

TEST_F(GPSCommsPage, ASerialRecordFillsTheTcpEditsOnTheFirstEntryOnlyAndTheUsersTypingStays)
{
  XMLComms serial = Serial(2);
  serial.IPAddress = Address(L"10.4.5.6");
  serial.Port = 8100;
  serial.Password = L"first";
  CreateRecord(serial);
  Open();
  EXPECT_EQ(TextOf(kOctets[3]), L"6");
  EXPECT_EQ(TextOf(kIpPort), L"8100");
  EXPECT_EQ(CString(page->PasswordEdit().Value()), CString(L"first"));
  SetText(kOctets[3], L"77");
  // The page leaves as a serial connection, so the typed 77 stays in the edit but does not become
  // the record's address; otherwise choosing TCP/IP below would show 77 and not 6.
  Leave();
  Enter();
  EXPECT_EQ(TextOf(kOctets[3]), L"77") << "a later entry keeps what the user typed";
  ChooseItem(kConnection, 1);
  EXPECT_EQ(TextOf(kOctets[3]), L"6") << "choosing TCP/IP shows the record's own address";
}

TEST_F(GPSCommsPage, AnEmptyOrOutOfRangeOctetKeepsTheStoredAddress)
{
  struct Case {
    const char* name;
    std::array<const wchar_t*, 4> octets;
  };
  const Case cases[] = {{"empty", {L"10", L"", L"3", L"4"}},
                        {"256", {L"10", L"2", L"256", L"4"}},
                        {"negative", {L"-1", L"2", L"3", L"4"}},
                        {"not a number", {L"10", L"2", L"3", L"x"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    CreateRecord(Tcp(L"10.1.1.1", 8002, L"pw"));
    Open();
    TypeAddress(c.octets, L"abc");
    Leave();
    const XMLGPS gps = Stored();
    EXPECT_EQ(gps.Comms.IPAddress, Address(L"10.1.1.1")) << "never 255.255.255.255";
    EXPECT_EQ(gps.Comms.Port, 0) << "a port that is not a number stores 0";
  }
}

// A port beyond the 16 bits a port has, or below zero, is no port, as text that is no number is:
// it stores 0 and never another port that the number wraps round to (70000 is not 4464).
TEST_F(GPSCommsPage, APortTypedOutsideThePortRangeStoresNoPort)
{
  XMLComms udp;
  udp.ConnectionType = L"UDP";
  udp.DestinationIPAddress = Address(L"10.0.0.9");
  udp.DestinationPort = 5017;
  const struct {
    const wchar_t* typed;
    // Some of these would pass for real ports if cut to size: 4294967297 is 2^32 + 1 and would
    // become port 1, and -1 would become 65535. The first case pins the highest valid port.
    int port;
  } cases[] = {{L"65535", 65535}, {L"65536", 0}, {L"70000", 0}, {L"4294967297", 0}, {L"-1", 0}};
  // Both types are run because each stores the typed port in a different field.
  for (const bool tcp : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << (tcp ? "TCP " : "UDP ") << CStringA(c.typed).GetString());
      Fresh();
      CreateRecord(tcp ? Tcp(L"10.1.1.1", 8002, L"pw") : udp);
      Open();
      TypeAddress({L"10", L"1", L"1", L"2"}, c.typed);
      Leave();
      const XMLGPS gps = Stored();
      EXPECT_EQ(tcp ? gps.Comms.Port : gps.Comms.DestinationPort, c.port);
    }
  }
}

TEST_F(GPSCommsPage, AMissingRecordStartsFromTheSharedDefaultsAndIsCreatedOnLeaving)
{
  CRigvanePage::m_primaryCommsDefault = Tcp(L"10.3.3.3", 8030, L"one");
  CRigvanePage::m_secondaryCommsDefault = Tcp(L"10.4.4.4", 8040, L"two");
  page->m_secondary = true;
  Open();
  EXPECT_EQ(page->ConnectionCombo().GetCurSel(), 1);
  EXPECT_EQ(TextOf(kOctets[3]), L"4");
  EXPECT_EQ(TextOf(kIpPort), L"8040");
  SetText(kOctets[0], L"");
  ChooseItem(kConnection, 1);
  ClickButton(13101);
  EXPECT_EQ(TextOf(kOctets[0]), L"10") << "Defaults puts the secondary default back";
  Leave();
  // No record was created in this test, so the read inside Stored() succeeds only if leaving the
  // page made one.
  const XMLGPS gps = Stored();
  EXPECT_EQ(gps.Comms.ConnectionType, CString(L"TCP"));
  EXPECT_EQ(gps.Comms.IPAddress, Address(L"10.4.4.4"));
  EXPECT_EQ(gps.Comms.Port, 8040);
}

TEST_F(GPSCommsPage, ThePasswordIsTypedMaskedStoredAsTheFileHoldsItAndNeverLogged)
{
  // Made before the record and the page are used, so that both the old and the new password would
  // be caught if either were logged at any step.
  LogCapture log;
  CreateRecord(Tcp(L"10.1.1.1", 8002, L"before"));
  Open();
  EXPECT_TRUE(Masked(kPassword));
  SetText(kPassword, L"Sesame-4711");
  Leave();
  // A second round trip: the stored password is loaded into the masked edit and stored again, and
  // has to come out unchanged.
  Enter();
  Leave();
  EXPECT_EQ(Stored().Comms.Password, CString(L"Sesame-4711"));
  EXPECT_TRUE(NoLineHolds(log, "Sesame-4711"));
  EXPECT_TRUE(NoLineHolds(log, "before"));
}

// The serial ports a receiver's antenna model allows, probed on pseudo-terminals: COM3 and COM5
// are lines, every other port is mapped to a device that does not exist.
class GPSCommsPorts : public GPSCommsPage {
protected:
  // Maps ports 1 to 40, so that within this range the result does not depend on the serial ports
  // of the machine running the test. The missing path lies in the fresh temporary folder and is
  // never created.
  void SetUp() override
  {
    GPSCommsPage::SetUp();
    ASSERT_TRUE(temp.Made());
    const std::string missing = (temp.Path() / "missing").string();
    for (int n = 1; n <= 40; ++n)
      names.push_back(std::make_unique<testsupport::ScopedComName>(
          n, n == 3 ? three.SlavePath() : n == 5 ? five.SlavePath() : missing));
  }
  void TearDown() override
  {
    GPSCommsPage::TearDown();
    // The mappings are dropped only after the base teardown, so the names still lead to the test's
    // lines while it runs.
    names.clear();
  }
  // Reads the port number each row carries as item data, in row order, and so does not depend on
  // the row's text.
  std::vector<int> Listed()
  {
    std::vector<int> ports;
    for (int i = 0; i < page->PortCombo().GetCount(); ++i)
      ports.push_back(static_cast<int>(page->PortCombo().GetItemData(i)));
    return ports;
  }
  testsupport::TempFolder temp{"gnss-comms-ports"};
  testsupport::PtyLine three, five;
  std::vector<std::unique_ptr<testsupport::ScopedComName>> names;
};

// The restriction needs an antenna entry of the expected name: under "Other" the same type has no
// effect. A requested port that is not listed falls back to the first, as 9 gives 3. A restricted
// model lists its port 6 without probing deciding it, since COM6 is missing here, and selects it
// over the requested 3.
TEST_F(GPSCommsPorts, TheListHoldsThePortsThatExistOrOnlyThePortTheAntennaModelAllows)
{
  struct Case {
    const char* name;
    const wchar_t* antennaName;
    const wchar_t* antennaType;
    unsigned char select;
    std::vector<int> listed;
    int selected;
  };
  const Case cases[] = {
      {"no antenna entry of that name", L"Other", L"Halvex Ivrosk", 5, {3, 5}, 5},
      {"a model without restriction", L"Antenna", L"", 9, {3, 5}, 3},
      {"a model restricted to port 6", L"Antenna", L"Halvex Ivrosk", 3, {6}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Create(page->m_gpsName, [&](XMLGPS& gps) {
      gps.Antenna.Name = c.antennaName;
      gps.Antenna.Type = c.antennaType;
    });
    page->PortCombo().SetHandheldModel(1);
    Open();
    page->DetermineAvailableCOMPorts(c.select);
    EXPECT_EQ(Listed(), c.listed);
    // Stops the test if nothing is selected, because the next line uses the selection as a row
    // index.
    ASSERT_GE(page->PortCombo().GetCurSel(), 0);
    EXPECT_EQ(static_cast<int>(page->PortCombo().GetItemData(page->PortCombo().GetCurSel())), c.selected);
  }
}

// A logger first made while a capture lives leaves it with what its parent holds afterwards, not
// with the capture's channel and trace level (which a later test would otherwise inherit).
TEST(GnssPagesLogCapture, ALoggerMadeDuringTheCaptureTakesItsParentsStateAfterIt)
{
  Poco::Logger& parent = Poco::Logger::get("GnssPagesLogCapture");
  parent.setLevel(Poco::Message::PRIO_WARNING);
  // The second argument makes the pointer take its own reference; without it, its destructor would
  // release one it never acquired. Holding the channel also keeps the address compared below
  // valid.
  Poco::AutoPtr<Poco::Channel> before(parent.getChannel(), true);
  {
    LogCapture log;
    // Poco gives a new logger its parent's level and channel at the moment it is first requested,
    // so this name must not be used earlier in the program. The dots in the name make it a
    // descendant of the logger above.
    Poco::Logger& child = Poco::Logger::get("GnssPagesLogCapture.Made.During");
    child.debug("kept while the capture lives");
    // The parent's warning level would drop a debug message, so the one line shows that the child
    // took the capture's level.
    EXPECT_EQ(log.Lines().size(), 1u);
  }
  for (const char* name : {"GnssPagesLogCapture", "GnssPagesLogCapture.Made.During"}) {
    Poco::Logger& logger = Poco::Logger::get(name);
    EXPECT_EQ(logger.getLevel(), Poco::Message::PRIO_WARNING) << name;
    EXPECT_EQ(logger.getChannel(), before.get()) << name;
  }
}

} // namespace gpscommstest
