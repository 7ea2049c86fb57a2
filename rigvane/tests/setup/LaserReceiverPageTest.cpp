// The laser receiver page in a running setup wizard, with real clicks: the stored sensitivity and
// channels it shows, what leaving it writes (the hidden port too), the clock option of a new
// machine and the radio port check on Next.
#include "dovrel/gnss/SorvikReceiverParams.h"
#include "dovrel/laser/SorvikReceiverDlgs.h"
#include "rigvane/setup/SorvikReceiverDlg.h"
#include "rigvane/tests/setup/SitePagesTestSupport.h"

#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

namespace {

using namespace sitepagestest;

// The page under test sits at index 1 of the wizard, so Active() is 1 while it holds the user and
// 2 once Next has been accepted. Tests seed the file before Open and read the laser record back
// after leaving.
class LaserReceiverPageTest : public SitePageFixture {
protected:
  // A laser-aided receiver "Implement Left" with the given laser record, antenna and radio port.
  void Receiver(const XMLSorvik& laser, const wchar_t* antenna = L"Halvex Lunvast", int radioPort = 1)
  {
    XMLGPS receiver;
    receiver.Name = L"Implement Left";
    receiver.Type = L"pzGPS";
    receiver.Antenna.Type = antenna;
    // Next refuses a laser port equal to this one. With the default of 1, a test that goes on by
    // Next needs another laser port.
    receiver.Radio.ComPortNum = radioPort;
    ASSERT_TRUE(file->CreateRecord(receiver));
    // The laser record is stored under the receiver's name, so the receiver has to be created
    // first.
    ASSERT_TRUE(file->ModifyRecord(CString(L"Implement Left"), laser, 0));
  }
  // Reads the file, not the page. A function that returns a value can't use ASSERT, so a failed
  // read is reported and the test goes on with the record as it stands.
  XMLSorvik Laser()
  {
    XMLSorvik laser;
    EXPECT_TRUE(file->ExtractRecord(CString(L"Implement Left"), laser, 0));
    return laser;
  }
};

// Stored values without an item of their own must still select something: a gain of 7 ends at
// Auto, 4 at Low, and channels of 5 at "1".
TEST_F(LaserReceiverPageTest, StoredGainAndChannelsSelectTheirItems)
{
  const struct {
    BYTE gain;
    WORD channels;
    const wchar_t* sensitivity;
    const wchar_t* channelText;
  } cases[] = {
      {9, 0xFFFF, L"Auto", L"All"},
      {7, 5, L"Auto", L"1"}, // not less than the number of items; no item of 5
      {4, 3, L"Low", L"3"},  // no item of 4
      {2, 1, L"High", L"1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "gain " << int(c.gain) << " channels " << c.channels);
    NewFile();
    XMLSorvik laser;
    laser.Gain = c.gain;
    laser.TXCompatibility = c.channels;
    laser.Port = 1;
    // 0x6 has bit 0 clear and bit 1 set, hence aided init unchecked and weighted elevations
    // checked.
    laser.Flags = 0x6; // bit 1 and a bit the page keeps
    Receiver(laser);
    Make<CSorvikReceiverDlg>();
    Open();
    EXPECT_EQ(Chosen(Page(), CSorvikReceiverDlg::kSensitivity), c.sensitivity);
    EXPECT_EQ(Chosen(Page(), CSorvikReceiverDlg::kChannels), c.channelText);
    EXPECT_EQ(Chosen(Page(), CSorvikReceiverDlg::kPort), L"Serial Port B");
    EXPECT_EQ(::IsDlgButtonChecked(Page(), CSorvikReceiverDlg::kAidedInit), BST_UNCHECKED);
    EXPECT_EQ(::IsDlgButtonChecked(Page(), CSorvikReceiverDlg::kWeightedElevations), BST_CHECKED);
    EXPECT_EQ(Text(SheetHwnd()), L"pzGPS Receiver");
    Close();
  }
}

// All the values changed here start out different from what is expected, so a control that isn't
// written shows up. Conservatism, HoldTime and LossStrategy stand for the fields that must pass
// through untouched.
TEST_F(LaserReceiverPageTest, LeavingWritesTheControlsAndKeepsTheOtherFields)
{
  XMLSorvik laser;
  laser.Gain = 1;
  laser.TXCompatibility = 2;
  laser.Port = 0;
  laser.Flags = 0x4;
  laser.Conservatism = 77;
  laser.HoldTime = 12.5;
  laser.LossStrategy = L"Hold";
  Receiver(laser);
  Make<CSorvikReceiverDlg>();
  Open();
  Pick(Page(), CSorvikReceiverDlg::kSensitivity, 4); // Auto
  Pick(Page(), CSorvikReceiverDlg::kChannels, 4);    // All
  Pick(Page(), CSorvikReceiverDlg::kPort, 3);
  ClickWindow(::GetDlgItem(Page(), CSorvikReceiverDlg::kAidedInit));
  Next();
  EXPECT_EQ(Active(), 2);
  const XMLSorvik written = Laser();
  EXPECT_EQ(written.Gain, 9);
  EXPECT_EQ(written.TXCompatibility, 0xFFFF);
  EXPECT_EQ(written.Port, 3);
  // 0x4 with bit 0 added by the click; the bit without a control stays.
  EXPECT_EQ(written.Flags, 0x5);
  EXPECT_EQ(written.Conservatism, 77);
  EXPECT_DOUBLE_EQ(written.HoldTime, 12.5);
  EXPECT_EQ(written.LossStrategy, L"Hold");
  EXPECT_TRUE(written.SynchronizeGPSClock) << "an existing machine keeps its clock option";

  // Leaving writes the record even when nothing was changed. Loading these bytes, opening the page
  // and going back must therefore give the same bytes, or a stored value doesn't survive its trip
  // through the controls.
  const std::string once = Bytes();
  Close();
  Reload(once);
  Make<CSorvikReceiverDlg>();
  Open();
  Back();
  EXPECT_EQ(Bytes(), once) << "write, read, write";
}

TEST_F(LaserReceiverPageTest, LaserAntennaHidesThePortButItIsStillWritten)
{
  XMLSorvik laser;
  laser.Port = 2;
  Receiver(laser, CSorvikReceiverDlg::kLaserAntenna);
  auto& page = Make<CSorvikReceiverDlg>();
  // Has to be set before Open, while the page has no window yet.
  page.m_receiverType = L"pzGPS";
  Open();
  EXPECT_FALSE(Shown(CSorvikReceiverDlg::kPort));
  EXPECT_EQ(ItemText(CSorvikReceiverDlg::kPortLabel), L"");
  EXPECT_TRUE(Shown(CSorvikReceiverDlg::kSensitivity));
  // Changes the file behind the open page. The combo still holds the 2 it read on opening, so
  // finding 2 afterwards, and not 3, proves that the hidden control was written and not skipped.
  laser.Port = 3;
  ASSERT_TRUE(file->ModifyRecord(CString(L"Implement Left"), laser, 0));
  Back();
  EXPECT_EQ(Laser().Port, 2) << "the hidden combo's selection is written over the file's";
}

// The option is cleared only for a new machine, and then for the Dostrel-SLR4 input or for either
// of the two dual mounts. The last two rows each miss one condition and keep the option on.
TEST_F(LaserReceiverPageTest, NewMachineOnTheControlBoxReceiverClearsTheClockOption)
{
  const struct {
    const wchar_t* input;
    const wchar_t* mount;
    bool newMachine;
    bool clock;
  } cases[] = {
      {L"Dostrel-SLR4", L"Implement Left", true, false}, {L"Serial", L"Dual Curber", true, false},
      {L"Serial", L"Dual Sensors", true, false},         {L"Serial", L"Implement Left", true, true},
      {L"Dostrel-SLR4", L"Implement Left", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << CStringA(c.input).GetString() << " " << CStringA(c.mount).GetString()
                                    << (c.newMachine ? " new" : " existing"));
    NewFile();
    XMLMachine header;
    // Read first and then changed, so the rest of the header stays as NewFile made it.
    ASSERT_TRUE(file->ExtractMachineParameters(header));
    header.CurrentPositionInput = c.input;
    header.CurrentMountPoint = c.mount;
    ASSERT_TRUE(file->ModifyMachineParameters(header));
    Receiver(XMLSorvik());
    Make<CSorvikReceiverDlg>();
    Open(c.newMachine);
    Next();
    EXPECT_EQ(Laser().SynchronizeGPSClock, c.clock);
    Close();
  }
}

// Laser and radio are both on port 2. The refusal must not be final: after another port is picked
// the same page lets Next through and stores the new port.
TEST_F(LaserReceiverPageTest, PortOfTheReceiversRadioStopsNext)
{
  XMLSorvik laser;
  laser.Port = 2;
  Receiver(laser, L"Halvex Lunvast", 2);
  Make<CSorvikReceiverDlg>();
  Open();
  Next();
  EXPECT_EQ(Active(), 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Port cannot be same as radio port !");
  // The mask picks out the icon bits and leaves the buttons aside.
  EXPECT_EQ(boxes[0].type & 0xF0u, static_cast<UINT>(MB_ICONSTOP));
  Pick(Page(), CSorvikReceiverDlg::kPort, 1);
  Next();
  EXPECT_EQ(Active(), 2);
  EXPECT_EQ(Laser().Port, 1);
}

// With no receiver in the file there is no radio port to clash with, so Next passes without a box.
TEST_F(LaserReceiverPageTest, WithoutAReceiverRecordTheDefaultsAreShownAndNextPasses)
{
  Make<CSorvikReceiverDlg>();
  Open();
  EXPECT_EQ(Chosen(Page(), CSorvikReceiverDlg::kSensitivity), L"Auto");
  EXPECT_EQ(Chosen(Page(), CSorvikReceiverDlg::kChannels), L"All");
  EXPECT_EQ(Chosen(Page(), CSorvikReceiverDlg::kPort), L"Serial Port C");
  Next();
  EXPECT_EQ(Active(), 2);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(LaserReceiverPageTest, AdvancedEditsTheHandOffRulesAndOkWritesThem)
{
  XMLSorvik laser;
  laser.LossStrategy = CSorvikReceiverParams::LossStrategyToString(SorvikLossPermanent);
  Receiver(laser);
  Make<CSorvikReceiverDlg>();
  Open();
  EXPECT_EQ(ItemText(CSorvikReceiverDlg::kAdvanced), L"Advanced...");
  testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
  // The dialog is modal, so the press on Advanced returns only after it has closed. The steps must
  // be queued beforehand; they run while the dialog is the active window, which is how they find
  // it.
  script.Run({[&] { Pick(::GetActiveWindow(), CSorvikHandoffDlg::kLossStrategy, 1); },
              [&] { sorviktxtest::Press(::GetActiveWindow(), sorvik_rx::kCancel); }});
  sorviktxtest::Press(Page(), CSorvikReceiverDlg::kAdvanced);
  EXPECT_FALSE(script.GaveUp());
  EXPECT_EQ(Laser().LossStrategy, CSorvikReceiverParams::LossStrategyToString(SorvikLossPermanent))
      << "Cancel";

  script.Run({[&] { Pick(::GetActiveWindow(), CSorvikHandoffDlg::kLossStrategy, 1); },
              [&] { sorviktxtest::Press(::GetActiveWindow(), sorvik_rx::kOk); }});
  sorviktxtest::Press(Page(), CSorvikReceiverDlg::kAdvanced);
  EXPECT_FALSE(script.GaveUp());
  // Checked while the page is still open: OK in the dialog writes the rule by itself, without
  // waiting for Next or Back. Item 1 of the combo is the Arrange strategy.
  EXPECT_EQ(Laser().LossStrategy, CSorvikReceiverParams::LossStrategyToString(SorvikLossArrange));
}

} // namespace
