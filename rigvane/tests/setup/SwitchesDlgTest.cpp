// The switches page: the reverse switch the file's record names shown as one of three choices,
// the port enabled for the serial switch only, what leaving writes, and Next's port test over
// pseudo-terminals behind mapped COM names.
#include "rigvane/setup/SwitchesDlg.h"

#include "dovrel/propulsion/DSRReverseSwitch.h"
#include "dovrel/tests/laser/SorvikTxDialogsTestSupport.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/machine/NoReverseSwitch.h"
#include "rigvane/machine/ReverseSwitches.h"
#include "rigvane/tests/setup/GnssPagesTestSupport.h"
#include "testsupport/PtyLine.h"
#include "testsupport/TempFolder.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace switchestest {

constexpr UINT kPort = CSwitchesDlg::kPort;
constexpr UINT kPortLabel = CSwitchesDlg::kPortLabel;
constexpr UINT kNoSwitch = CSwitchesDlg::kNoSwitch;
constexpr UINT kSerialSwitch = CSwitchesDlg::kSerialSwitch;

// COM3 is a pseudo-terminal, every other COM name is mapped to a device that does not exist (the
// serial switch the page asks the factory for opens its port, and so does Next's port test).
class SwitchesPage : public gnsspagetest::GnssPageFixture<CSwitchesDlg> {
protected:
  // The COM names are mapped before the base fixture's setup, so a port opened from then on is
  // found through these mappings. COM1 to COM12 covers the nine ports the page lists and the port
  // 12 that one case stores.
  void SetUp() override
  {
    ASSERT_TRUE(temp.Made());
    const std::string missing = (temp.Path() / "missing").string();
    for (int n = 1; n <= 12; ++n)
      names.push_back(std::make_unique<testsupport::ScopedComName>(n, n == 3 ? three.SlavePath() : missing));
    GnssPageFixture::SetUp();
  }
  void TearDown() override
  {
    // The order matters: the base fixture is torn down first, then the factory with what it still
    // holds, and the name mappings go last, so that nothing which may have a port open outlives
    // the names it was opened by.
    GnssPageFixture::TearDown();
    CMachineFactory::DestroyInstance();
    names.clear();
  }
  testsupport::TempFolder temp{"switches-ports"};
  testsupport::PtyLine three;
  // Declared after the folder and the pseudo-terminal because members are destroyed in reverse
  // order: the mappings point at paths those two provide and must go before them.
  std::vector<std::unique_ptr<testsupport::ScopedComName>> names;

  void StoreSwitch(const CString& type, int port)
  {
    XMLReverseSwitch record;
    record.Type = type;
    record.ComPort = port;
    ASSERT_TRUE(file->CreateRecord(record));
  }
  // An empty result means that the file has no reverse switch record, which a default-filled
  // record could not show.
  std::optional<XMLReverseSwitch> StoredSwitch()
  {
    XMLReverseSwitch record;
    if (!file->ExtractRecord(record, 0))
      return std::nullopt;
    return record;
  }
  bool Checked(UINT id) { return ::SendMessageW(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
  bool Enabled(UINT id) { return ::IsWindowEnabled(Control(id)) != FALSE; }
  // The user's click on a radio button.
  void Choose(UINT id)
  {
    sorviktxtest::ClickCentre(Control(id));
    dlgtest::Pump();
  }
  // The list starts with COM1 at index 0, so port 6 is index 5. Setting the selection by message
  // sends the page no change notification and works on a disabled combo box too, which the tests
  // rely on when another switch is chosen.
  void ChoosePort(int port) { page->PortCombo().SetCurSel(port - 1); }
};

TEST_F(SwitchesPage, TheRecordsSwitchIsShownAndOnlyTheSerialSwitchEnablesThePort)
{
  struct Case {
    const char* name;
    const wchar_t* type; // null: no record
    int port;
    int choice;
    int shownPort;
  };
  // The port shown follows the record whatever its kind: type Pedal falls back to no switch but
  // still shows port 3. Port 12 is not among the nine entries, so the list falls back to port 1,
  // as it does without a record.
  const Case cases[] = {
      {"no record", nullptr, 0, CSwitchesDlg::kChoiceNone, 1},
      {"serial switch on port 4", L"DSR", 4, CSwitchesDlg::kChoiceSerial, 4},
      {"I2C switch", L"Kordel", 2, CSwitchesDlg::kChoiceI2C, 2},
      {"a switch of an unknown kind", L"Pedal", 3, CSwitchesDlg::kChoiceNone, 3},
      {"a port beyond the list", L"DSR", 12, CSwitchesDlg::kChoiceSerial, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    if (c.type)
      StoreSwitch(c.type, c.port);
    Open();
    EXPECT_EQ(page->Choice(), c.choice);
    EXPECT_TRUE(Checked(c.choice == 0 ? kNoSwitch : c.choice == 1 ? kSerialSwitch : CSwitchesDlg::kI2CSwitch));
    const bool serial = c.choice == CSwitchesDlg::kChoiceSerial;
    EXPECT_EQ(Enabled(kPort), serial);
    EXPECT_EQ(Enabled(kPortLabel), serial);
    // The port number is read from the item data, not from the index, which is one lower.
    EXPECT_EQ(static_cast<int>(page->PortCombo().GetCurSelItemData()), c.shownPort);
  }
  EXPECT_EQ(TextOf(kNoSwitch), L"No reverse detection");
  EXPECT_EQ(TextOf(kSerialSwitch), L"Serial reverse switch (DSR high/low)");
  EXPECT_EQ(TextOf(kPortLabel), L"Port :");
  EXPECT_NE(TextOfSheet().find(L"Machine Switches"), std::wstring::npos);
  // An assertion, because the next lines read index 8, which exists only when the list has all
  // nine entries.
  ASSERT_EQ(page->PortCombo().GetCount(), 9);
  CString text;
  page->PortCombo().GetLBText(8, text);
  EXPECT_EQ(text, CString(L"COM9:"));
}

TEST_F(SwitchesPage, LeavingWritesTheChosenSwitchAndOnlyTheSerialSwitchWritesItsPort)
{
  struct Case {
    const char* name;
    UINT button;
    CString type;
    int port;
  };
  // Each case starts with port 4 stored and then picks port 6, so the port found afterwards tells
  // whether leaving wrote it: 6 for the serial switch, 4 where the stored value was kept.
  const Case cases[] = {
      {"no reverse detection keeps the stored port", kNoSwitch, CNoReverseSwitch::StaticIdentifier(), 4},
      {"the serial switch writes the chosen port", kSerialSwitch, CDSRReverseSwitch::StaticIdentifier(), 6},
      {"the I2C switch keeps the stored port", CSwitchesDlg::kI2CSwitch, CI2CReverseSwitch::StaticIdentifier(), 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    StoreSwitch(L"DSR", 4);
    Open();
    Choose(c.button);
    EXPECT_EQ(Enabled(kPort), c.button == kSerialSwitch);
    // Picked after the switch, so in two of the cases the combo box is already disabled and its
    // selection must not reach the record.
    ChoosePort(6);
    Leave();
    const std::optional<XMLReverseSwitch> stored = StoredSwitch();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Type, c.type);
    EXPECT_EQ(stored->ComPort, c.port);
    Enter();
    EXPECT_EQ(page->Choice(), c.button == kNoSwitch ? 0 : c.button == kSerialSwitch ? 1 : 2) << "read back";
  }
}

TEST_F(SwitchesPage, AFileWithoutTheRecordGainsOne)
{
  Open();
  Choose(kSerialSwitch);
  // COM2 is mapped to a missing device, yet the record is expected: leaving writes the choice
  // without requiring that the port opens.
  ChoosePort(2);
  Leave();
  const std::optional<XMLReverseSwitch> stored = StoredSwitch();
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->Type, CDSRReverseSwitch::StaticIdentifier());
  EXPECT_EQ(stored->ComPort, 2);
}

// Next's port test.
using SwitchesPorts = SwitchesPage;

TEST_F(SwitchesPorts, NextTestsTheSerialSwitchsPortAgainstTheRadiosAndTheDevice)
{
  struct Case {
    const char* name;
    bool gpsRecord;
    int radioPort;
    int udpPort;
    int chosen;
    const wchar_t* refusal; // null: Next passes
  };
  // The cases also fix the order of the checks. COM5 has no device, so the two radio cases would
  // end in "Comm port not found !" if the port were opened before being compared with the radio's
  // ports. The first case passes with the same COM5 because without a GPS record nothing is
  // tested. Only COM3, the pseudo-terminal, can open.
  const Case cases[] = {
      {"no GPS record: no port test", false, 0, 0, 5, nullptr},
      {"the radio's own port", true, 5, -1, 5, L"Serial port is in use !"},
      {"the port of the radio's UDP link", true, 1, 5, 5, L"Port cannot be same as radio port !"},
      {"a port without a device", true, 1, -1, 5, L"Comm port not found !"},
      {"a free port that opens", true, 1, 7, 3, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    if (c.gpsRecord)
      Create(L"Cab", [&](XMLGPS& gps) {
        gps.Radio.ComPortNum = c.radioPort;
        gps.Radio.UDPComPortNum = c.udpPort;
      });
    Open();
    Choose(kSerialSwitch);
    ChoosePort(c.chosen);
    // Called directly rather than through a click, so that the answer itself can be checked: -1
    // keeps the wizard on the page.
    const LRESULT answer = page->OnWizardNext();
    if (c.refusal) {
      EXPECT_EQ(answer, -1);
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, c.refusal);
      // The mask 0xF0 keeps only the icon bits of the message box type, so the buttons do not
      // affect the comparison.
      EXPECT_EQ(boxes[0].type & 0xF0, static_cast<UINT>(MB_ICONSTOP));
    } else {
      EXPECT_EQ(answer, 1);
      EXPECT_TRUE(boxes.empty());
    }
  }
}

TEST_F(SwitchesPorts, NoSerialSwitchPassesNextWhateverThePort)
{
  // The radio and the stored switch share port 5, the clash that Next refuses for the serial
  // switch, so passing here depends on the chosen switch alone.
  Create(L"Cab", [](XMLGPS& gps) { gps.Radio.ComPortNum = 5; });
  StoreSwitch(L"DSR", 5);
  Open();
  Choose(kNoSwitch);
  EXPECT_EQ(page->OnWizardNext(), 1);
  EXPECT_TRUE(boxes.empty());
}

} // namespace switchestest
