// The GNSS radio page: the radio record read on entry (its defaults when the file has no GPS
// record), the control groups the catalogue's answers show, the checks that keep the page,
// the network base list, what leaving writes into the page's own and the further GPS records,
// and when the machine must be rebuilt.
#include "rigvane/setup/GNSSRadioDlg.h"

#include "dovrel/comms/NetworkCorrectionsDlg.h"
#include "dovrel/radio/ExternalRadioDlg.h"
#include "dovrel/radio/GNSSRadio.h"
#include "dovrel/radio/RadioFactory.h"
#include "pemrin/KeypadIds.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSPrecisionsDlg.h"
#include "rigvane/tests/setup/GnssPagesTestSupport.h"
#include "rigvane/tests/setup/SetupTestSupport.h"
#include "testsupport/ModalScript.h"

#include <climits>
#include <functional>
#include <memory>

namespace gnssradiotest {

using gnsspagetest::LogCapture;

constexpr UINT kRadioType = CGNSSRadioDlg::kRadioType;
constexpr UINT kBaud = CGNSSRadioDlg::kBaud;
constexpr UINT kFormat = CGNSSRadioDlg::kFormat;
constexpr UINT kBaseStation = CGNSSRadioDlg::kBaseStation;
constexpr UINT kPCSerialPort = CGNSSRadioDlg::kPCSerialPort;
constexpr UINT kBaseAddress = CGNSSRadioDlg::kBaseAddress;
constexpr UINT kUdpPort = CGNSSRadioDlg::kUdpPort;
constexpr UINT kGsmPin = CGNSSRadioDlg::kGsmPin;
constexpr UINT kGsmNumber = CGNSSRadioDlg::kGsmNumber;

// What the catalogue says of a radio-type item.
struct Traits {
  CString identifier;
  bool udpSerial = false, dialup = false, network = false, network2 = false, configurable = false;
  CString caption;
  bool combos = false;
};

// The return value is the identifier; the other answers come back through the arguments. Five of
// them are adjacent bools, so a changed order would still compile and quietly mix up the traits.
Traits TraitsOf(DWORD item)
{
  Traits t;
  t.identifier = CRadioFactory::Instance()->RadioIdentifier(item, t.udpSerial, t.dialup, t.network, t.network2,
                                                            t.configurable, t.caption, t.combos);
  return t;
}

// Radios are chosen here by what the catalogue says of them and not by position or name, so the
// tests hold when the order of the list changes. Tests that need a certain kind assert that one
// was found.
class GNSSRadioPage : public gnsspagetest::GnssPageFixture<CGNSSRadioDlg> {
protected:
  // The index of the first offered radio type the predicate accepts (-1 when none).
  int FindRadio(const std::function<bool(const Traits&)>& accept)
  {
    VU21ComboBox& combo = page->RadioTypeCombo();
    for (int i = 0; i < combo.GetCount(); ++i)
      if (accept(TraitsOf(static_cast<DWORD>(combo.GetItemData(i)))))
        return i;
    return -1;
  }
  // Looks up the item selected now, so after Leave() it can be compared with the stored record.
  Traits Selected() { return TraitsOf(page->RadioTypeCombo().GetCurSelItemData()); }
  // Chooses the first radio the predicate accepts; false when none is offered.
  bool ChooseRadio(const std::function<bool(const Traits&)>& accept)
  {
    const int index = FindRadio(accept);
    if (index < 0)
      return false;
    ChooseItem(kRadioType, index);
    return true;
  }
  XMLGPS Stored(const CString& name = L"Implement Left")
  {
    XMLGPS gps;
    // EXPECT and not ASSERT, because an ASSERT can't be used in a function that returns a value.
    // When the record is missing the test fails with its name and goes on with a default record.
    EXPECT_TRUE(Read(gps, name)) << CStringA(name).GetString();
    return gps;
  }
};

// Conditions for FindRadio() and ChooseRadio(), each testing one trait.
bool DialUp(const Traits& t) { return t.dialup; }
bool UdpSerial(const Traits& t) { return t.udpSerial; }
bool Network(const Traits& t) { return t.network; }

TEST_F(GNSSRadioPage, WithoutAGPSRecordTheRadioDefaultsShowAndLeavingCreatesTheRecordWithTheImplement)
{
  Open();
  EXPECT_NE(TextOfSheet().find(L"GPS radio configuration"), std::wstring::npos) << "the page's title";
  // Compared with a default-constructed record and not a literal, so the test follows the default
  // if that is changed.
  EXPECT_EQ(Selected().identifier, XMLGNSSRadio().RadioType);
  EXPECT_EQ(TextOf(kGsmPin), L"");
  EXPECT_EQ(page->BaseStationCombo().GetCurSel(), 0) << "\"Closest\"";
  EXPECT_FALSE(Shown(kBaseAddress));
  Leave();
  const XMLGPS gps = Stored();
  EXPECT_EQ(gps.MountedOn, CString(L"Blade"));
  EXPECT_EQ(gps.Radio.RadioType, XMLGNSSRadio().RadioType);
  EXPECT_EQ(gps.Radio.GSMModemPIN, CString());
  EXPECT_FALSE(page->ReloadRequired()) << "nothing was changed";
}

TEST_F(GNSSRadioPage, ADialUpModemShowsItsGsmFieldsAndRefusesAnEmptyPin)
{
  Open();
  EXPECT_FALSE(Shown(kGsmPin));
  ASSERT_TRUE(ChooseRadio(DialUp)) << "the catalogue offers a dial-up modem";
  EXPECT_TRUE(Shown(kGsmPin));
  EXPECT_TRUE(Shown(kGsmNumber));
  // The handlers are called directly: -1 from Next and FALSE from Finish keep the wizard where it
  // is. Each refusal shows its own box, hence two boxes below.
  EXPECT_EQ(page->OnWizardNext(), -1);
  EXPECT_EQ(page->OnWizardFinish(), FALSE);
  ASSERT_EQ(boxes.size(), 2u);
  for (const auto& box : boxes) {
    EXPECT_EQ(box.text, L"Null value not allowed");
    // The mask 0xF0 leaves only the icon bits of the box type, so the button flags don't matter.
    EXPECT_EQ(box.type & 0xF0, static_cast<UINT>(MB_ICONSTOP));
  }
  SetText(kGsmPin, L"4321");
  SetText(kGsmNumber, L"0170 555");
  EXPECT_EQ(page->OnWizardNext(), 1);
  // Still the two boxes of the refusals above: the accepted Next added none.
  EXPECT_EQ(boxes.size(), 2u);
  Leave();
  const XMLGNSSRadio radio = Stored().Radio;
  EXPECT_EQ(radio.RadioType, Selected().identifier);
  EXPECT_EQ(radio.GSMModemPIN, CString(L"4321"));
  EXPECT_EQ(radio.GSMModemNumber, CString(L"0170 555"));
}

TEST_F(GNSSRadioPage, TheGsmPinIsTypedMaskedStoredAsTheFileHoldsItAndNeverLogged)
{
  // The capture starts before the page opens, so it covers reading, typing, writing and reading
  // back. The PIN's digits don't occur in the GSM number typed below, so a logged number can't be
  // mistaken for the PIN.
  LogCapture log;
  Open();
  ASSERT_TRUE(ChooseRadio(DialUp));
  EXPECT_TRUE(Masked(kGsmPin));
  EXPECT_FALSE(Masked(kGsmNumber));
  SetText(kGsmPin, L"9087");
  SetText(kGsmNumber, L"0170 1");
  Leave();
  Enter();
  // Leaving and entering again makes the page show the PIN from the record, so this checks that
  // masking changes only the display and not the value that is kept.
  EXPECT_EQ(CString(page->GSMPinEdit().Value()), CString(L"9087"));
  Leave();
  EXPECT_EQ(Stored().Radio.GSMModemPIN, CString(L"9087"));
  EXPECT_TRUE(NoLineHolds(log, "9087"));
}

TEST_F(GNSSRadioPage, AUdpBridgedRadioOnTheReceiversOwnPortIsRefused)
{
  Open();
  if (FindRadio(UdpSerial) < 0) {
    // The catalogue lists no UDP-bridged radio for these antennas: its entry is added as the
    // catalogue would list it.
    const std::unique_ptr<CGNSSRadio> bridge(CRadioFactory::Instance()->CreateRadio(CString(L"UDP/IP To Serial")));
    ASSERT_TRUE(bridge && bridge->IsUDPSerial());
    // The last argument is the item data, the string ID by which TraitsOf() looks a radio up. With
    // it, the ChooseRadio() call below finds the added entry like any other.
    page->RadioTypeCombo().AddString(L"UDP/IP To Serial", 0, bridge->StringID());
  }
  ASSERT_TRUE(ChooseRadio(UdpSerial));
  EXPECT_TRUE(Shown(kPCSerialPort));
  EXPECT_TRUE(Shown(kUdpPort));
  EXPECT_FALSE(::IsWindowEnabled(Control(kUdpPort)));
  const int receiverPort = CRadioFactory::PortIdentifier(page->ConnectedToCombo().GetCurSelItemData());
  // The port is turned into a list index below, so it must lie between 1 and 9 before it is used.
  ASSERT_GE(receiverPort, 1);
  ASSERT_LE(receiverPort, 9);
  // The list starts at port 1 with index 0, so a port is chosen by its number less one: port 3 is
  // item 2.
  ChooseItem(kPCSerialPort, receiverPort - 1);
  EXPECT_EQ(page->OnWizardNext(), -1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"UDP serial port can not be same as the current communications port !");
  EXPECT_EQ(boxes[0].type & 0xF0, static_cast<UINT>(MB_ICONSTOP));
  // Any other port that stays in the list: 3 gives 4, while 9 has no successor and gives 8.
  const int other = receiverPort == 9 ? 8 : receiverPort + 1;
  ChooseItem(kPCSerialPort, other - 1);
  EXPECT_EQ(page->OnWizardNext(), 1);
  Leave();
  EXPECT_EQ(Stored().Radio.UDPComPortNum, other);
}

TEST_F(GNSSRadioPage, TheServerListOffersAtLeastTenEntriesThePaddedOnesAtNoAddress)
{
  Create(L"Implement Left", [](XMLGPS& gps) {
    // Two servers, the second being the current one. The page has to fill indices 2 to 9 itself
    // and find the current server at index 1.
    gps.Radio.IPModem.Servers = {{L"10.0.0.1", 2101}, {L"base.example", 2102}};
    gps.Radio.IPModem.ServerName = L"base.example";
    gps.Radio.IPModem.ServerPort = 2102;
  });
  Open();
  VU21ComboBox& servers = page->BaseAddressCombo();
  ASSERT_EQ(servers.GetCount(), 10);
  CString text;
  servers.GetLBText(0, text);
  EXPECT_EQ(text, CString(L"10.0.0.1/2101"));
  for (int i = 2; i < 10; ++i) {
    servers.GetLBText(i, text);
    EXPECT_EQ(text, CString(L"0.0.0.0/0")) << i;
  }
  EXPECT_EQ(servers.GetCurSel(), 1) << "the current server's entry";
  ASSERT_TRUE(ChooseRadio(Network)) << "the catalogue offers a network modem";
  EXPECT_TRUE(Shown(kBaseAddress));
  ASSERT_NE(page->SetButton(), nullptr);
  EXPECT_TRUE(::IsWindowVisible(page->SetButton()->m_hWnd));
  EXPECT_TRUE(::IsWindowVisible(page->NetworkButton()->m_hWnd));
  Leave();
  const XMLIPModem stored = Stored().Radio.IPModem;
  // The padding is written to the file too: two servers were read and ten are stored, the last
  // with the name 0.0.0.0.
  ASSERT_EQ(stored.Servers.size(), 10u);
  EXPECT_EQ(stored.Servers[9].Name, CString(L"0.0.0.0"));
}

TEST_F(GNSSRadioPage, TheBaseStationIsOfferedOnlyForAUhfRadioWithAFormatThatUsesOne)
{
  Open();
  // Both outcomes are counted, because the comparison inside the loops would also pass if the
  // catalogue never offered a base station or always did.
  int shown = 0, hidden = 0;
  for (int r = 0; r < page->RadioTypeCombo().GetCount(); ++r) {
    // The radio is chosen before the formats are walked, since a change of radio can refill the
    // format list. The inner loop therefore reads the count anew for each radio.
    ChooseItem(kRadioType, r);
    const CString transport =
        CRadioFactory::Instance()->TransportIdentifier(page->RadioTypeCombo().GetCurSelItemData());
    for (int f = 0; f < page->FormatCombo().GetCount(); ++f) {
      ChooseItem(kFormat, f);
      bool usesBase = false;
      // Only the flag set through the second argument is wanted here; the returned identifier is
      // dropped.
      CRadioFactory::CorrectionIdentifier(page->FormatCombo().GetCurSelItemData(), usesBase);
      const bool expected = usesBase && transport == L"UHF";
      EXPECT_EQ(Shown(kBaseStation), expected) << "radio " << r << " format " << f;
      (expected ? shown : hidden) += 1;
    }
  }
  EXPECT_GT(shown, 0) << "some UHF radio has a format with a base station";
  EXPECT_GT(hidden, 0);
}

TEST_F(GNSSRadioPage, OnlyTheRadioTypePortBaudRateOrFormatMakeAReloadRequired)
{
  // A first run stores a dial-up modem as the page saves it.
  Open();
  ASSERT_TRUE(ChooseRadio(DialUp));
  const CString identifier = Selected().identifier;
  SetText(kGsmPin, L"1111");
  SetText(kGsmNumber, L"555 0100");
  Leave();
  EXPECT_TRUE(page->ReloadRequired()) << "the radio type changed";
  // The sheet is closed before the page is replaced, as it still refers to the old page object.
  // The new page has no memory of the first run and knows only what the file holds.
  CloseSheet();
  page = std::make_unique<CGNSSRadioDlg>();
  Open();
  ASSERT_EQ(Selected().identifier, identifier);
  Leave();
  EXPECT_FALSE(page->ReloadRequired()) << "the values found are the values saved";
  Enter();
  // One digit differs from the stored number, so the record does change and the page must tell
  // this change from one that needs a rebuild.
  SetText(kGsmNumber, L"555 0101");
  Leave();
  EXPECT_EQ(Stored().Radio.GSMModemNumber, CString(L"555 0101"));
  EXPECT_FALSE(page->ReloadRequired()) << "the GSM number alone needs no rebuild";
  Enter();
  ASSERT_GT(page->BaudCombo().GetCount(), 1);
  // Any item but the current one: 0 becomes 1 and everything else becomes 0, which is why the list
  // must have at least two entries. This change comes last, so a flag that stayed set could not
  // disturb the checks before it.
  const int other = page->BaudCombo().GetCurSel() == 0 ? 1 : 0;
  ChooseItem(kBaud, other);
  Leave();
  EXPECT_TRUE(page->ReloadRequired()) << "a new baud rate does";
  EXPECT_EQ(Stored().Radio.BaudRate,
            CRadioFactory::BaudrateIdentifier(static_cast<UINT>(page->BaudCombo().GetItemData(other))));
}

TEST_F(GNSSRadioPage, LeavingWritesTheFurtherRecordsTooButFinishOnlyThePagesOwn)
{
  // The further record is announced before the page opens, with its own name and mount. Leaving
  // copies the radio settings into it, but its mount stays "Right Blade" and doesn't become that
  // of the page's own record.
  page->AddGPSRecord(L"Implement Right", L"GPS", L"Right Blade");
  Open();
  ASSERT_TRUE(ChooseRadio(DialUp));
  SetText(kGsmPin, L"2468");
  SetText(kGsmNumber, L"0170 2");
  Leave();
  const CString identifier = Selected().identifier;
  EXPECT_EQ(Stored().Radio.RadioType, identifier);
  const XMLGPS right = Stored(L"Implement Right");
  EXPECT_EQ(right.Radio.RadioType, identifier);
  EXPECT_EQ(right.Radio.GSMModemPIN, CString(L"2468"));
  EXPECT_EQ(right.MountedOn, CString(L"Right Blade"));

  Enter();
  // A PIN different from the one left above shows which records Finish reaches: the page's own
  // gets 1357, while the other still has 2468 from the earlier departure.
  SetText(kGsmPin, L"1357");
  EXPECT_TRUE(page->OnWizardFinish());
  EXPECT_EQ(Stored().Radio.GSMModemPIN, CString(L"1357"));
  EXPECT_EQ(Stored(L"Implement Right").Radio.GSMModemPIN, CString(L"2468")) << "Finish writes the page's own only";
}

TEST_F(GNSSRadioPage, TheExternalRadioPortFollowsTheSensorInput)
{
  struct Case {
    const char* name;
    const wchar_t* input;
    int recordPort;
    int port;
    int stopBits;
  };
  // Moving to port 100 resets the link: port 4 with 2 stop bits becomes port 100 with 1. A record
  // already on 100 keeps its 2. An input without an external radio drops port 100 for port 0,
  // again with 1 stop bit.
  const Case cases[] = {{"an input with an external radio", L"Pindlow", 4, 100, 1},
                        {"its record already on port 100 keeps its settings", L"Dostrel-SLR4", 100, 100, 2},
                        {"another input", L"Other", 100, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    XMLMachine parameters;
    // The parameters are read first and only the sensor input is changed, so that writing them
    // back leaves the rest as it was.
    file->ExtractMachineParameters(parameters);
    parameters.CurrentSensorInput = c.input;
    ASSERT_TRUE(file->ModifyMachineParameters(parameters));
    Create(L"Implement Left", [&](XMLGPS& gps) {
      gps.Radio.Serial.ComPortNum = static_cast<BYTE>(c.recordPort);
      // Two stop bits in every case serve as a marker: finding 1 after entry means that the link's
      // settings were replaced, and finding 2 that they were kept.
      gps.Radio.Serial.StopBits = 2;
    });
    Open();
    EXPECT_EQ(page->SerialConnection().ComPortNum, c.port);
    EXPECT_EQ(page->SerialConnection().StopBits, c.stopBits);
    Leave();
    EXPECT_EQ(Stored().Radio.Serial.ComPortNum, c.port);
  }
}

TEST_F(GNSSRadioPage, ChangingTheRadioKeepsTheChoicesTheNewRadioAlsoOffersAndOtherwiseTakesItsDefaults)
{
  Open();
  // The order matters: the index in this array, 0 for the port, 1 for the baud rate and 2 for the
  // format, selects the fallback rule below.
  VU21ComboBox* combos[3] = {&page->ConnectedToCombo(), &page->BaudCombo(), &page->FormatCombo()};
  int kept = 0, defaulted = 0;
  for (int r = 0; r < page->RadioTypeCombo().GetCount(); ++r) {
    // Before the change: the last item of each list chosen.
    ChooseItem(kBaud, page->BaudCombo().GetCount() - 1);
    DWORD before[3];
    for (int c = 0; c < 3; ++c) {
      // The baud rate was already chosen through ChooseItem(). The other two are set directly, and
      // SetCurSel() sends the page no notification, so the page has to read these choices from the
      // lists when the radio changes.
      if (c != 1)
        combos[c]->SetCurSel(combos[c]->GetCount() - 1);
      // The item data is kept and not the index, because the new radio's list may hold the same
      // choice at another place.
      before[c] = combos[c]->GetCurSelItemData();
    }
    ChooseItem(kRadioType, r);
    for (int c = 0; c < 3; ++c) {
      VU21ComboBox& combo = *combos[c];
      int offered = -1;
      for (int i = 0; i < combo.GetCount(); ++i)
        if (static_cast<DWORD>(combo.GetItemData(i)) == before[c])
          offered = i;
      // Without the old choice, the port takes the second item if there is one, the baud rate the
      // first and the format the last. With three items in each list that is 1, 0 and 2; with a
      // single item it is 0 for all.
      const int fallback = c == 0 ? (combo.GetCount() > 1 ? 1 : 0) : c == 1 ? 0 : combo.GetCount() - 1;
      EXPECT_EQ(combo.GetCurSel(), offered >= 0 ? offered : fallback) << "radio " << r << " combo " << c;
      // A list with a single item leaves nothing to choose, so it is expected to be disabled.
      EXPECT_EQ(combo.IsWindowEnabled() != FALSE, combo.GetCount() > 1) << "radio " << r << " combo " << c;
      (offered >= 0 ? kept : defaulted) += 1;
    }
  }
  EXPECT_GT(kept, 0);
  EXPECT_GT(defaulted, 0);
}

// The keypad of the "Set" button: the modal keypad's edit gets `text`, then `button` (OK or
// Cancel) is pressed; `seen` keeps what the keypad opened with.
std::function<void()> KeypadStep(const wchar_t* text, int button, std::vector<std::wstring>& seen)
{
  // The step runs later, while the keypad is open, so the vector taken by reference must outlive
  // the script. The text is kept as a pointer, which is fine for string literals.
  return [text, button, &seen] {
    HWND keypad = ::GetActiveWindow();
    HWND edit = ::GetDlgItem(keypad, IDC_KEYPAD_EDIT);
    wchar_t shown[128] = {};
    ::GetWindowTextW(edit, shown, 128);
    // Recorded before the text is replaced, so it is what the page handed to the keypad and not
    // what the step typed.
    seen.push_back(shown);
    ::SetWindowTextW(edit, text);
    ::SendMessageW(keypad, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
  };
}

TEST_F(GNSSRadioPage, TheSetKeypadTakesAnAddressWithAPortAndOpensAgainOnAnythingElseUntilCancelled)
{
  Open();
  ChooseItem(kBaseAddress, 3);
  std::vector<std::wstring> seen;
  {
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    // The first text has no slash and the second has nothing after it, so the keypad comes back
    // both times. The third has an address and a port and ends the loop, which makes three
    // openings for one click.
    script.Run({KeypadStep(L"no port", IDC_KEYPAD_OK, seen), KeypadStep(L"10.1.1.1/", IDC_KEYPAD_OK, seen),
                KeypadStep(L"10.2.3.4/2101", IDC_KEYPAD_OK, seen)});
    // The keypad is modal, so the click returns only after the last step has closed it. The values
    // can be checked straight away.
    ClickButton(CGNSSRadioDlg::kSet);
    EXPECT_FALSE(script.GaveUp());
  }
  ASSERT_EQ(seen.size(), 3u) << "the keypad opened again after each entry without a port";
  EXPECT_EQ(seen[0], L"0.0.0.0/0");
  CString text;
  page->BaseAddressCombo().GetLBText(3, text);
  EXPECT_EQ(text, CString(L"10.2.3.4/2101"));
  EXPECT_EQ(page->IPModem().Servers[3].Name, CString(L"10.2.3.4"));
  EXPECT_EQ(page->IPModem().Servers[3].Port, 2101);
  EXPECT_EQ(page->IPModem().ServerName, CString(L"10.2.3.4")) << "the entry becomes the current server";
  EXPECT_EQ(page->IPModem().ServerPort, 2101);

  seen.clear();
  ChooseItem(kBaseAddress, 3);
  {
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    // A valid address is typed before Cancel, so an unchanged entry can only be due to the button
    // and not to a rejected text.
    script.Run({KeypadStep(L"10.9.9.9/1", IDC_KEYPAD_CANCEL, seen)});
    ClickButton(CGNSSRadioDlg::kSet);
    EXPECT_FALSE(script.GaveUp());
  }
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], L"10.2.3.4/2101");
  EXPECT_EQ(page->IPModem().Servers[3].Name, CString(L"10.2.3.4")) << "Cancel leaves the entry as it was";
}

// A port typed past the int range is held at its end, as the 32-bit reader of the keypad's text
// holds it, and not wrapped round to another port.
TEST_F(GNSSRadioPage, ASetPortPastTheIntRangeIsHeldAtItsEnd)
{
  // The first number is 2^32 + 2101 and would wrap to 2101, a plausible port. The last is -2^32 +
  // 1 and would wrap to 1. The second is out of range by far more. Each must stop at the end of
  // the range on its side.
  const struct {
    const wchar_t* typed;
    int port;
  } cases[] = {{L"10.2.3.4/4294969397", INT_MAX},
               {L"10.2.3.4/99999999999", INT_MAX},
               {L"10.2.3.4/-4294967295", INT_MIN}};
  Open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ChooseItem(kBaseAddress, 3);
    std::vector<std::wstring> seen;
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run({KeypadStep(c.typed, IDC_KEYPAD_OK, seen)});
    ClickButton(CGNSSRadioDlg::kSet);
    EXPECT_FALSE(script.GaveUp());
    EXPECT_EQ(page->IPModem().Servers[3].Port, c.port);
    EXPECT_EQ(page->IPModem().ServerPort, c.port);
  }
}

TEST_F(GNSSRadioPage, TheNetworkButtonEditsACopyOfTheModemSettingsThatOkTakesBack)
{
  Open();
  ASSERT_TRUE(ChooseRadio(Network));
  struct Case {
    const char* name;
    UINT button;
    const wchar_t* expected;
  };
  // Both cases type the same user name and differ only in the button. Cancel comes first, while
  // the name is still empty; after OK there would be no telling whether Cancel had kept it out.
  const Case cases[] = {{"Cancel", CNetworkCorrectionsDlg::kCancel, L""}, {"OK", CNetworkCorrectionsDlg::kOk, L"rover7"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool opened = false;
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run({[&] {
      HWND dialog = ::GetActiveWindow();
      // Confirms that a dialog of its own is active. If the sheet were still the active window,
      // the step would be sending its text and button to the wrong window.
      opened = dialog != sheet->m_hWnd;
      ::SetWindowTextW(::GetDlgItem(dialog, CNetworkCorrectionsDlg::kNtripUser), L"rover7");
      ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED), 0);
    }});
    ClickButton(CGNSSRadioDlg::kNetwork);
    EXPECT_FALSE(script.GaveUp());
    EXPECT_TRUE(opened);
    EXPECT_EQ(page->IPModem().NTRIPUsername, CString(c.expected));
  }
  Leave();
  EXPECT_EQ(Stored().Radio.IPModem.NTRIPUsername, CString(L"rover7"));
}

TEST_F(GNSSRadioPage, TheExternalRadioDialogEditsACopyOfTheSerialLinkThatOkTakesBack)
{
  Open();
  struct Case {
    const char* name;
    UINT button;
    int dataBitsItem;
    int expected;
  };
  // The items start at 5 data bits, so item 2 is 7 and item 0 is 5. OK runs first and sets 7;
  // Cancel then picks 5 and must leave the 7 in place.
  const Case cases[] = {{"OK with 7 data bits", CExternalRadioDlg::kOk, 2, 7},
                        {"Cancel with 5", CExternalRadioDlg::kCancel, 0, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run({[&] {
      HWND dialog = ::GetActiveWindow();
      ::SendMessageW(::GetDlgItem(dialog, CExternalRadioDlg::kDataBits), CB_SETCURSEL,
                     static_cast<WPARAM>(c.dataBitsItem), 0);
      ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED), 0);
    }});
    page->EditExternalRadio();
    EXPECT_FALSE(script.GaveUp());
    EXPECT_EQ(page->SerialConnection().DataBits, c.expected);
  }
  Leave();
  EXPECT_EQ(Stored().Radio.Serial.DataBits, 7);
}

TEST_F(GNSSRadioPage, TheNetworkButtonRunsTheChecksFirst)
{
  Open();
  ASSERT_TRUE(ChooseRadio(DialUp));
  // No script is prepared here, because the refusal comes before the dialog would open. The
  // recorded message box is the only one expected.
  ClickButton(CGNSSRadioDlg::kNetwork);
  ASSERT_EQ(boxes.size(), 1u) << "no dialog: the empty PIN is refused first";
  EXPECT_EQ(boxes[0].text, L"Null value not allowed");
}

// A receiver's pages as a family lists them, under the running wizard: each page finds the record
// the one before it wrote, Next and Back go through the flipper, and a page that refuses Next
// stays with its message.
class GnssPagesInTheWizard : public setuptest::SetupWizardFixture {
protected:
  void OpenOnReceiverPages()
  {
    RegisterTestType();
    setuptest::TestPages().setupPages = [this](std::vector<CRigvanePage*>& pages, const CString&, SensorMountPoint,
                                               CMachineOptionsDlg*) {
      // The pages are made when the wizard asks for them and handed over in the list, so the
      // factory deletes them. The fixture's pointers are for looking only and are not valid before
      // the hook has run.
      comms = new CGPSCommsDlg;
      precisions = new CGPSPrecisionsDlg;
      radio = new CGNSSRadioDlg;
      comms->SetPlatformCodes(12, 1);
      pages.insert(pages.end(), {comms, precisions, radio});
    };
    StartWizard();
    OpenModeless();
    PressNext();
    ASSERT_EQ(ActivePage(), comms);
  }
  void SetText(CWnd* page, UINT id, const wchar_t* text)
  {
    ::SetWindowTextW(::GetDlgItem(page->m_hWnd, static_cast<int>(id)), text);
  }
  XMLGPS Record()
  {
    // Name and type are filled in first because they select the record to read.
    XMLGPS gps;
    gps.Name = L"Implement Left";
    gps.Type = L"GPS";
    // Either sign of a record is enough: a successful read, or at least one field marked as
    // present.
    EXPECT_TRUE(file->ExtractRecord(gps) || gps.PresentFields != 0);
    return gps;
  }
  CGPSCommsDlg* comms = nullptr;
  CGPSPrecisionsDlg* precisions = nullptr;
  CGNSSRadioDlg* radio = nullptr;
};

TEST_F(GnssPagesInTheWizard, TheReceiversPagesWriteOneRecordAndARefusingPageStays)
{
  OpenOnReceiverPages();
  PressNext();
  ASSERT_EQ(ActivePage(), precisions) << "the communications page never holds the user back";
  // A new record starts from the wizard's comms default (any type but serial, UDP or Bluetooth
  // opens on TCP/IP).
  EXPECT_EQ(Record().Comms.ConnectionType, CString(L"TCP")) << "it created the record on leaving";

  ::SetFocus(::GetDlgItem(precisions->m_hWnd, 13911));
  // The edit with ID 13911 holds the value stored as MaxRovingHRMS, as the checks below show. It
  // is given the focus before its text is removed, as when a user empties it.
  SetText(precisions, 13911, L"");
  PressNext();
  EXPECT_EQ(ActivePage(), precisions);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Null value not allowed");
  PressBack();
  EXPECT_EQ(ActivePage(), comms) << "Back goes without a check";
  // Back stores the empty edit as the number 2e-308 and doesn't skip the field, so code reading
  // this record has to know the marker and not take it for a length.
  EXPECT_EQ(Record().MaxRovingHRMS, 2e-308) << "and writes the empty marker";
  PressNext();
  ::SetFocus(::GetDlgItem(precisions->m_hWnd, 13911));
  SetText(precisions, 13911, L"0.05");
  PressNext();
  ASSERT_EQ(ActivePage(), radio);

  const int dialup = [&] {
    for (int i = 0; i < radio->RadioTypeCombo().GetCount(); ++i)
      if (TraitsOf(static_cast<DWORD>(radio->RadioTypeCombo().GetItemData(i))).dialup)
        return i;
    return -1;
  }();
  ASSERT_GE(dialup, 0);
  // Setting the selection by message doesn't notify the parent, so the notification is sent by
  // hand. Without it the page would not learn of the new radio and would not ask for a PIN.
  HWND combo = ::GetDlgItem(radio->m_hWnd, static_cast<int>(kRadioType));
  ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(dialup), 0);
  ::SendMessageW(radio->m_hWnd, WM_COMMAND, MAKEWPARAM(kRadioType, CBN_SELENDOK), reinterpret_cast<LPARAM>(combo));
  dlgtest::Pump();
  // The refusal on the precisions page is still in the list. Clearing it makes the count of one
  // below stand for this Next alone.
  boxes.clear();
  PressNext();
  EXPECT_EQ(ActivePage(), radio) << "a dial-up modem without PIN keeps the page";
  ASSERT_EQ(boxes.size(), 1u);
  SetText(radio, kGsmPin, L"1212");
  SetText(radio, kGsmNumber, L"0170 3");
  PressNext();
  EXPECT_NE(ActivePage(), radio);

  // Read once more at the end: the connection type from the first page, the precision from the
  // second and the PIN from the third must stand side by side, so no page may overwrite what
  // another wrote.
  const XMLGPS gps = Record();
  EXPECT_EQ(gps.Comms.ConnectionType, CString(L"TCP"));
  // The text is typed in the display unit and stored in metres. With a unit of 0.3048 m, for
  // example, 0.05 is stored as 0.01524. The tolerance allows for rounding in the conversion.
  EXPECT_NEAR(gps.MaxRovingHRMS, 0.05 * (CQuantityUnits::Instance()->LengthToMetres(1.0)), 1e-6);
  EXPECT_EQ(gps.Radio.GSMModemPIN, CString(L"1212"));
  EXPECT_TRUE(radio->ReloadRequired());
}

} // namespace gnssradiotest
