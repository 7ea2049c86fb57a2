/*
 * Checks how controller-settings records are created, read, changed and removed in the machine
 * file's XML. The fixture tests put a hand-written body under the Machine element with Machine(),
 * or let CreateRecord build it, then run the record operations on file_ and judge them by child
 * names, joined texts, counts, field values and the last-error text. Steps within a test build on
 * the document and the record objects left by earlier steps, so their order matters. The last test
 * leaves the XML aside and checks the hub's default address against a registry file set up by its
 * own fixture.
 */
#include "MachineFileControllerSupport.h"
#include "platform/base/Registry.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

using machinefile_test::ChildNames;
using machinefile_test::ExpectClosedTexts;
using machinefile_test::W;

namespace {

using MachineFileControllerSettings = machinefile_test::MachineTest;

// Holds five of the six required children. ElevationRear is left out so that a test can append it
// for a complete record or omit it to make the read fail.
const wchar_t* kSixMultipliers = L"<SteeringFront>1</SteeringFront><SteeringRear>2</SteeringRear>"
                                 L"<CrossTrackFront>3</CrossTrackFront><CrossTrackRear>4</CrossTrackRear>"
                                 L"<ElevationFront>5</ElevationFront>";

// The mode doubles as a marker: it fills Mode and starts PwmFreq, so Valve(2) has Mode 2 and
// PwmFreq 21, while the other values are the same for each valve. Joining the Mode texts of a
// document therefore shows which valves it holds and in what order.
std::wstring Valve(int mode)
{
  const std::wstring m = std::to_wstring(mode);
  return L"<VALVE><Mode>" + m + L"</Mode><PwmFreq>" + m +
         L"1</PwmFreq><DitherFreq>2</DitherFreq>"
         L"<DitherAmp>3</DitherAmp><MaxCurrent>4</MaxCurrent><ValveOffset>5</ValveOffset></VALVE>";
}

} // namespace

// The four texts of each kind stand in the order create, extract, modify, remove. Their wording
// differs from kind to kind, so they are spelled out in full instead of being built from the
// element name.
TEST(MachineFileControllerSettingTexts, ClosedDocumentTexts)
{
  ExpectClosedTexts<XMLMultipliers>(
      {L"CreateRecord (Multipliers): No DOM Document open", L"Multipliers: No DOM Document open",
       L"Multipliers: No DOM Document open", L"Remove Multipliers Record: No DOM Document open"},
      "multipliers");
  ExpectClosedTexts<XMLReverseSwitch>(
      {L"CreateRecord (ReverseSwitch): No DOM Document open", L"ReverseSwitch: No DOM Document open",
       L"ReverseSwitch: No DOM Document open", L"Remove ReverseSwitch Record: No DOM Document open"},
      "reverse switch");
  ExpectClosedTexts<XMLDostrelPID>({L"CreateRecord (Dostrel-PID): No DOM Document open",
                                    L"ExtractRecord (Dostrel-PID): No DOM Document open",
                                    L"ModifyRecord (Dostrel-PID): No DOM Document open",
                                    L"Remove Record (Dostrel-PID): No DOM Document open"},
                                   "pid");
  ExpectClosedTexts<XMLDostrelPlus1>({L"CreateRecord (Dostrel-PLUS1): No DOM Document open",
                                      L"ExtractRecord (Dostrel-PLUS1): No DOM Document open",
                                      L"ModifyRecord (Dostrel-PLUS1): No DOM Document open",
                                      L"Remove Record (Dostrel-PLUS1): No DOM Document open"},
                                     "plus1");
  ExpectClosedTexts<XMLDostrelPlus1::ValveParameters>(
      {L"CreateRecord (VALVE): No DOM Document open", L"ExtractRecord (VALVE): No DOM Document open",
       L"ModifyRecord (VALVE): No DOM Document open", L"Remove Record (VALVE): No DOM Document open"},
      "valve");
  // The create and extract texts use one name and the modify and remove texts another. The
  // comparison is exact, so unifying the names in the record code would break this test.
  ExpectClosedTexts<XMLDostrelTervascLPS>({L"CreateRecord (DOSTREL-TERVASC-LPS): No DOM Document open",
                                           L"DOSTREL-TERVASC-LPS: No DOM Document open",
                                           L"DOSTREL-LL-LPS: No DOM Document open",
                                           L"RemoveRecord (Dostrel-LL-LPS): No DOM Document open"},
                                          "long-range link");
  ExpectClosedTexts<XMLVendrak>({L"CreateRecord (Vendrak): No DOM Document open",
                                 L"Vendrak: No DOM Document open", L"Vendrak: No DOM Document open",
                                 L"Remove Vendrak Record: No DOM Document open"},
                                "sensor hub");
  ExpectClosedTexts<XMLJDID>({L"CreateRecord (VAVO): No DOM Document open", L"VAVO: No DOM Document open",
                              L"VAVO: No DOM Document open", L"Remove VAVO Record: No DOM Document open"},
                             "machine id");
  ExpectClosedTexts<XMLVodozori>(
      {L"CreateRecord (KomatsuAdvanced): No DOM Document open", L"KomatsuAdvanced: No DOM Document open",
       L"KomatsuAdvanced: No DOM Document open", L"Remove KomatsuAdvanced Record: No DOM Document open"},
      "dozer controller");
}

TEST_F(MachineFileControllerSettings, MultipliersGainsAreOptionalAndTheSixFirstRequired)
{
  XMLMultipliers record;
  EXPECT_EQ(record.SteeringFront, 1000.0);
  EXPECT_EQ(record.ElevationGainRear, 1.0);
  Machine(std::wstring(L"<Multipliers>") + kSixMultipliers +
          L"<ElevationRear>6</ElevationRear></Multipliers>");
  // A value that differs from the default is preset, because the body has no gain children.
  // Finding 7 afterwards shows that a missing optional child leaves the caller's value alone
  // instead of resetting it to 1.
  record.SteeringGainFront = 7.0;
  ASSERT_TRUE(file_.ExtractRecord(record));
  EXPECT_EQ(record.SteeringFront, 1.0);
  EXPECT_EQ(record.ElevationRear, 6.0);
  EXPECT_EQ(record.SteeringGainFront, 7.0);

  // Without ElevationRear the read reports failure, yet the five children that are present have
  // been stored in the record. The missing one keeps its initial 1000, so a caller must not take a
  // false result to mean an unchanged record.
  Machine(std::wstring(L"<Multipliers>") + kSixMultipliers + L"</Multipliers>");
  XMLMultipliers partial;
  EXPECT_FALSE(file_.ExtractRecord(partial));
  EXPECT_EQ(partial.ElevationFront, 5.0);
  EXPECT_EQ(partial.ElevationRear, 1000.0);
}

TEST_F(MachineFileControllerSettings, MultipliersModifyAppendsOrReplacesGains)
{
  Machine(std::wstring(L"<Multipliers>") + kSixMultipliers +
          L"<ElevationRear>6</ElevationRear></Multipliers>");
  XMLMultipliers record;
  record.CrossTrackGainRear = 0.25;
  ASSERT_TRUE(file_.ModifyRecord(record, false));
  // The six stored children are rewritten where they stand and the eight gains follow them, which
  // makes fourteen. The create flag is false here: it is not needed for adding children to a
  // record that exists.
  EXPECT_EQ(ChildNames(file_, L"Machine/Multipliers"),
            L"SteeringFront,SteeringRear,CrossTrackFront,CrossTrackRear,ElevationFront,ElevationRear,"
            L"SteeringGainFront,SteeringGainRear,CrossTrackGainFront,CrossTrackGainRear,"
            L"InRadiusCrossTrackGainFront,InRadiusCrossTrackGainRear,ElevationGainFront,ElevationGainRear");
  XMLMultipliers read;
  ASSERT_TRUE(file_.ExtractRecord(read));
  EXPECT_EQ(read, record);

  // A gain that cannot be rewritten gives way to a fresh child, which is the one read back.
  Machine(std::wstring(L"<Multipliers>") + kSixMultipliers +
          L"<ElevationRear>6</ElevationRear><SteeringGainFront><x/></SteeringGainFront></Multipliers>");
  record.SteeringGainFront = 3.5;
  ASSERT_TRUE(file_.ModifyRecord(record, false));
  // A count of one shows that the unusable child was removed and not just followed by a second
  // one. Again this happens without the create flag.
  EXPECT_EQ(file_.Count(L"Machine/Multipliers/SteeringGainFront"), 1);
  ASSERT_TRUE(file_.ExtractRecord(read));
  EXPECT_EQ(read.SteeringGainFront, 3.5);
}

TEST_F(MachineFileControllerSettings, ReverseSwitchPortIsWrittenOnlyAboveZero)
{
  XMLReverseSwitch none{L"Button", 0};
  ASSERT_TRUE(file_.CreateRecord(none));
  EXPECT_EQ(ChildNames(file_, L"Machine/ReverseSwitch"), L"Type");
  // Both fields start with values that the file does not hold, so the checks below can tell a
  // field that was read from one that was skipped.
  XMLReverseSwitch read{L"", 9};
  ASSERT_TRUE(file_.ExtractRecord(read));
  EXPECT_EQ(W(read.Type), L"Button");
  EXPECT_EQ(read.ComPort, 9); // no "ComPort": the previous port stays

  // Modify and create give the same file: a port is added, and removed again at 0 or below.
  XMLReverseSwitch port{L"Serial", 3};
  ASSERT_TRUE(file_.ModifyRecord(port, false));
  EXPECT_EQ(ChildNames(file_, L"Machine/ReverseSwitch"), L"Type,ComPort");
  ASSERT_TRUE(file_.ExtractRecord(read));
  EXPECT_EQ(read, port);
  XMLReverseSwitch negative{L"Serial", -1};
  ASSERT_TRUE(file_.ModifyRecord(negative, false));
  EXPECT_EQ(ChildNames(file_, L"Machine/ReverseSwitch"), L"Type");
  // The whole document text is kept so that a record reached through modify steps can be compared
  // with one made afresh. The two agree only if the dropped port leaves nothing behind in the
  // element.
  const std::wstring modified = file_.Text();
  ASSERT_TRUE(file_.RemoveRecord(negative));
  ASSERT_TRUE(file_.CreateRecord(negative));
  EXPECT_EQ(file_.Text(), modified);
}

TEST_F(MachineFileControllerSettings, ValveListIsReadAsTheCallerSizedIt)
{
  XMLDostrelPlus1 box;
  // The sixth value of each valve is MinCurrent, which is not written to the file. The 99 serves
  // as a marker: it occurs in none of the other values, so finding it in the document text would
  // mean that the field had been stored.
  box.Valves = {{1, 2, 3, 4, 5, 99, 6}, {7, 8, 9, 10, 11, 99, 12}, {13, 14, 15, 16, 17, 99, 18}};
  ASSERT_TRUE(file_.CreateRecord(box));
  EXPECT_EQ(file_.Count(L"Machine/Dostrel-PLUS1/VALVE"), 3);
  EXPECT_EQ(ChildNames(file_, L"Machine/Dostrel-PLUS1/VALVE[3]"),
            L"Mode,PwmFreq,DitherFreq,DitherAmp,MaxCurrent,ValveOffset");
  EXPECT_EQ(file_.Text().find(L"99"), std::wstring::npos);

  // The caller's vector size decides how many valves are read. With three stored, size 2 reads the
  // first two, size 4 fails at the fourth after filling three, and size 0 succeeds without reading
  // a valve.
  struct Case {
    std::size_t size;
    bool result;
  };
  for (const Case c : {Case{2, true}, Case{4, false}, Case{0, true}}) {
    XMLDostrelPlus1 read;
    read.Valves.resize(c.size);
    EXPECT_EQ(file_.ExtractRecord(read), c.result) << c.size;
    // The limit of 3 keeps the loop within the stored valves in the size 4 case, where the fourth
    // element has nothing to be compared with.
    for (std::size_t k = 0; k < std::min<std::size_t>(c.size, 3); ++k) {
      EXPECT_EQ(read.Valves[k].Mode, box.Valves[k].Mode) << c.size;
      EXPECT_EQ(read.Valves[k].ValveOffset, box.Valves[k].ValveOffset) << c.size;
      EXPECT_EQ(read.Valves[k].MinCurrent, 0) << c.size; // not stored
    }
    EXPECT_EQ(read.Valves.size(), c.size);
  }
  // The text comes from the size 4 case, where offset 3 is the fourth valve counted from zero. The
  // size 0 case that runs after it succeeds and leaves the earlier text in place, so the order of
  // the cases matters here.
  EXPECT_EQ(W(file_.LastError()), L"Extract Record (VALVE): Could not find DOM Node <VALVE> offset 3");
}

TEST_F(MachineFileControllerSettings, SecondControlBoxReadsAndRewritesItsOwnValves)
{
  Machine(L"<Dostrel-PLUS1>" + Valve(1) + L"</Dostrel-PLUS1><Dostrel-PLUS1>" + Valve(2) + Valve(3) +
          L"</Dostrel-PLUS1>");
  XMLDostrelPlus1 read;
  read.Valves.resize(2);
  // Index 1 is the second box. Its valves have to be looked up inside that box: a search over the
  // whole machine would give mode 1 first instead of 2.
  ASSERT_TRUE(file_.ExtractRecord(read, 1));
  EXPECT_EQ(read.Valves[0].Mode, 2);
  EXPECT_EQ(read.Valves[1].Mode, 3);
  read.Valves[1].Mode = 30;
  ASSERT_TRUE(file_.ModifyRecord(read, false, 1));
  // The joined modes are 1, 2 and 30, so only the second valve of the second box changed and the
  // first box was left alone.
  EXPECT_EQ(Text(L"Machine/Dostrel-PLUS1/VALVE/Mode/text()"), L"1230");
}

TEST_F(MachineFileControllerSettings, UnwritableValveIsRebuiltInItsPlace)
{
  Machine(L"<Dostrel-PLUS1>" + Valve(1) + L"<VALVE><Mode><x/></Mode></VALVE>" + Valve(3) +
          L"</Dostrel-PLUS1>");
  IXMLDOMNodePtr box = file_.Node(L"Machine/Dostrel-PLUS1");
  // MinCurrent, the sixth value, is 0 because it is not stored. Another value would make the
  // comparison with the valve read back fail.
  XMLDostrelPlus1::ValveParameters valve{20, 21, 22, 23, 24, 0, 25};
  EXPECT_FALSE(file_.ModifyRecord(valve, false, 1, box));
  ASSERT_TRUE(file_.ModifyRecord(valve, true, 1, box));
  // The joined modes are 1, 20 and 3. The rebuilt valve stands between its neighbours and not at
  // the end, which matters because valves are told apart by position alone.
  EXPECT_EQ(Text(L"Machine/Dostrel-PLUS1/VALVE/Mode/text()"), L"1203");
  XMLDostrelPlus1::ValveParameters read;
  ASSERT_TRUE(file_.ExtractRecord(read, 1, box));
  EXPECT_EQ(read, valve);

  // Its removal takes the first valve, whatever the index.
  ASSERT_TRUE(file_.RemoveRecord(valve, 2, box));
  EXPECT_EQ(Text(L"Machine/Dostrel-PLUS1/VALVE/Mode/text()"), L"203");
}

TEST_F(MachineFileControllerSettings, LongRangeLinkKeepsItsElementAndItsPinOutOfErrors)
{
  XMLDostrelTervascLPS link{L"00:11:22:33:44:55", L""};
  XMLDostrelTervascLPS read{L"x", L"stale"};
  EXPECT_FALSE(file_.ExtractRecord(read));
  EXPECT_EQ(W(file_.LastError()),
            L"Extract Record DOSTREL-TERVASC-LPS: Could not find DOM Node <DOSTREL-TERVASC-LPS>");
  EXPECT_FALSE(file_.ModifyRecord(link, false));
  EXPECT_EQ(W(file_.LastError()),
            L"Modify Record DOSTREL-LL-LPS: Could not find DOM Node <DOSTREL-TERVASC-LPS>");
  ASSERT_TRUE(file_.ModifyRecord(link, true));
  EXPECT_EQ(ChildNames(file_, L"Machine/DOSTREL-TERVASC-LPS"), L"MacAddress,Pin");
  ASSERT_TRUE(file_.ExtractRecord(read));
  EXPECT_EQ(read, link); // an empty PIN reads back empty

  link.Pin = L"8472";
  ASSERT_TRUE(file_.ModifyRecord(link, false));
  EXPECT_EQ(Text(L"Machine/DOSTREL-TERVASC-LPS/Pin/text()"), L"8472");
  // This adds a second link, so indexes 0 and 1 exist and index 2 is the first one that cannot be
  // read.
  ASSERT_TRUE(file_.CreateRecord(link));
  EXPECT_FALSE(file_.ExtractRecord(read, 2));
  // With two links stored, removing at index 1 works twice. The second call could not succeed if
  // the index were honoured, since just one link is left by then; each call takes the first link.
  ASSERT_TRUE(file_.RemoveRecord(link, 1));
  ASSERT_TRUE(file_.RemoveRecord(link, 1));
  EXPECT_FALSE(file_.RemoveRecord(link, 1));
  EXPECT_EQ(W(file_.LastError()),
            L"Remove Record (Dostrel-LL-LPS): Could not find DOM Node <DOSTREL-TERVASC-LPS>");
  EXPECT_EQ(W(file_.LastError()).find(L"8472"), std::wstring::npos);
}

TEST_F(MachineFileControllerSettings, PIDRemovalTakesTheFirstAndModifyCreatesWithTheFlag)
{
  XMLDostrelPID pid{1, 2, 3, 4};
  EXPECT_FALSE(file_.ModifyRecord(pid, false));
  EXPECT_EQ(W(file_.LastError()), L"Modify Record (Dostrel-PID): Could not find DOM Node <Dostrel-PID>");
  ASSERT_TRUE(file_.ModifyRecord(pid, true));
  EXPECT_EQ(ChildNames(file_, L"Machine/Dostrel-PID"), L"kP,kI,kD,hysteresis");
  XMLDostrelPID second{5, 6, 7, 8};
  ASSERT_TRUE(file_.CreateRecord(second));
  XMLDostrelPID read;
  ASSERT_TRUE(file_.ExtractRecord(read, 1));
  EXPECT_EQ(read, second);
  // Only indexes 0 and 1 exist, yet removal at 2 succeeds and takes the first record. The second
  // one then moves up to index 0.
  ASSERT_TRUE(file_.RemoveRecord(pid, 2));
  ASSERT_TRUE(file_.ExtractRecord(read, 0));
  EXPECT_EQ(read, second);
}

TEST_F(MachineFileControllerSettings, HubAndMachineIdRoundTrip)
{
  XMLVendrak hub{L"192.168.1.50", 3000, 3001};
  XMLJDID id{L"850K"};
  ASSERT_TRUE(file_.ModifyRecord(hub, true));
  ASSERT_TRUE(file_.ModifyRecord(id, true));
  EXPECT_EQ(ChildNames(file_, L"Machine/Vendrak"), L"IpAddr,TcpPort,UdpPort");
  EXPECT_EQ(Text(L"Machine/VAVO/Model/text()"), L"850K");
  XMLVendrak readHub;
  XMLJDID readId;
  ASSERT_TRUE(file_.ExtractRecord(readHub));
  ASSERT_TRUE(file_.ExtractRecord(readId));
  EXPECT_EQ(readHub, hub);
  EXPECT_EQ(readId, id);
  // The port is larger than a 32-bit integer can hold, and UdpPort is absent. readHub still
  // carries the values of the first read, so the 3000 below is that earlier port, while the new
  // IpAddr was stored despite the failure.
  Machine(L"<Vendrak><IpAddr>h</IpAddr><TcpPort>99999999999</TcpPort></Vendrak>");
  EXPECT_FALSE(file_.ExtractRecord(readHub));
  EXPECT_EQ(W(readHub.IpAddr), L"h");
  EXPECT_EQ(readHub.TcpPort, 3000); // out of range: unchanged
}

TEST_F(MachineFileControllerSettings, DozerControllerDefaultsAndRebuildAtAnyIndex)
{
  XMLVodozori record;
  ASSERT_TRUE(file_.CreateRecord(record));
  EXPECT_EQ(file_.Count(L"Machine/KomatsuAdvanced/*"), 27);
  EXPECT_EQ(Text(L"Machine/KomatsuAdvanced/CuttingEdgeLength/text()"), L"NULL");
  EXPECT_EQ(Text(L"Machine/KomatsuAdvanced/TrackShoeWidth/text()"), L"0.500000");
  EXPECT_EQ(Text(L"Machine/KomatsuAdvanced/BladeLoad/text()"), L"1");
  EXPECT_EQ(Text(L"Machine/KomatsuAdvanced/DiggingMode/text()"), L"no");
  XMLVodozori read;
  // UseDefaults is set by hand before and after the read, so the comparison says nothing about
  // that field and covers the others.
  read.UseDefaults = false;
  ASSERT_TRUE(file_.ExtractRecord(read));
  read.UseDefaults = true;
  EXPECT_EQ(read, record);

  // A child that cannot be rewritten: with the create flag every record is replaced, at any index.
  const std::wstring broken = L"<KomatsuAdvanced><BladeLoad><x/></BladeLoad></KomatsuAdvanced>";
  Machine(broken + broken + broken);
  record.BladeLoad = 3;
  // Without the flag the failed call must leave the three records standing. With it, the three are
  // replaced by a single new one, which is then found at index 0 although the call named index 2.
  EXPECT_FALSE(file_.ModifyRecord(record, false, 2));
  EXPECT_EQ(file_.Count(L"Machine/KomatsuAdvanced"), 3);
  ASSERT_TRUE(file_.ModifyRecord(record, true, 2));
  EXPECT_EQ(file_.Count(L"Machine/KomatsuAdvanced"), 1);
  ASSERT_TRUE(file_.ExtractRecord(read));
  EXPECT_EQ(read.BladeLoad, 3);
}

TEST_F(MachineFileControllerSettings, DozerControllerRemovalTakesItsCompanionElement)
{
  // Removal at an index takes the KomatsuAdvanced there and the Vodozori at the same index, if
  // there is one. Index 1 has no companion, which is not an error; index 0 has one, so both
  // elements go.
  Machine(L"<KomatsuAdvanced/><Vodozori/><KomatsuAdvanced/>");
  XMLVodozori record;
  ASSERT_TRUE(file_.RemoveRecord(record, 1));
  EXPECT_EQ(file_.Count(L"Machine/KomatsuAdvanced"), 1);
  EXPECT_EQ(file_.Count(L"Machine/Vodozori"), 1); // no companion at position 1
  ASSERT_TRUE(file_.RemoveRecord(record));
  EXPECT_EQ(file_.Count(L"Machine/*"), 1); // only the header's "Type" stays
  EXPECT_FALSE(file_.RemoveRecord(record));
  EXPECT_EQ(W(file_.LastError()), L"Remove Record: Could not find DOM Node <KomatsuAdvanced>");
}

namespace {

// The machine network's settings in a registry file of the test's own; the process's comes back.
class HubDefaultAddress : public ::testing::Test {
protected:
  // The variable has to be set before the reload, so that the reload takes up the test's own file.
  // The process id in the name keeps test processes running at the same time apart, and deleting a
  // leftover file first gives an empty start.
  void SetUp() override
  {
    if (const char* old = std::getenv("VELMORA_REGISTRY_FILE"))
      m_saved = old;
    m_file = ::testing::TempDir() + "hub-address-registry-" + std::to_string(::getpid()) + ".dat";
    std::remove(m_file.c_str());
    ::setenv("VELMORA_REGISTRY_FILE", m_file.c_str(), 1);
    platform::RegistryReloadForTest();
  }
  // The environment is restored and the registry reloaded before the file is deleted, so that
  // later tests in this process work with the settings they had before.
  void TearDown() override
  {
    if (m_saved)
      ::setenv("VELMORA_REGISTRY_FILE", m_saved->c_str(), 1);
    else
      ::unsetenv("VELMORA_REGISTRY_FILE");
    platform::RegistryReloadForTest();
    std::remove(m_file.c_str());
  }
  // Creates the key if needed and overwrites the named value. The registry counts data in bytes
  // with the terminating null included, hence size plus one times the character width. A failed
  // ASSERT_EQ leaves only this helper, not the calling test.
  static void Set(const wchar_t* name, const std::wstring& value, DWORD type = REG_SZ)
  {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Halvex\\Orvan\\MachineNetwork", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
  }

private:
  std::string m_file;
  // Empty means that the variable was not set at all, which TearDown must tell apart from a
  // variable set to an empty string.
  std::optional<std::string> m_saved;
};

} // namespace

TEST_F(HubDefaultAddress, IsTheSettingWhenItIsAnAddressElseTheTypicalMachineNetworks)
{
  EXPECT_EQ(W(XMLVendrak::DefaultAddress()), L"192.168.100.1") << "no key at all";
  // Another value of the key does not stand in for the hub's.
  Set(L"FirstReceiverAddress", L"10.1.2.3");
  EXPECT_EQ(W(XMLVendrak::DefaultAddress()), L"192.168.100.1");
  // Only four dot-separated numbers up to 255, with nothing before or after them, are taken over.
  // Each other setting must lead to the same fallback as a missing key.
  const struct {
    const wchar_t* setting;
    const wchar_t* expected;
  } cases[] = {
      {L"10.20.30.40", L"10.20.30.40"},
      {L"127.0.0.1", L"127.0.0.1"},
      {L"", L"192.168.100.1"},
      {L"10.20.30.400", L"192.168.100.1"}, // an octet past 255
      {L"10.20.30", L"192.168.100.1"},
      {L"hub.local", L"192.168.100.1"},
      {L" 10.20.30.40", L"192.168.100.1"},
      {L"10.20.30.40x", L"192.168.100.1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CStringA(c.setting).GetString());
    Set(L"SensorHubAddress", c.setting);
    EXPECT_EQ(W(XMLVendrak::DefaultAddress()), c.expected);
  }
  // A value of another type is no address.
  Set(L"SensorHubAddress", L"10.20.30.40", REG_EXPAND_SZ);
  EXPECT_EQ(W(XMLVendrak::DefaultAddress()), L"192.168.100.1");
}
