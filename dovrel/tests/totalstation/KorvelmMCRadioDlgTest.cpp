// The radio configuration dialogs of the machine-control station on a headless screen, driven by
// real clicks and keys, over a station whose radio answers as each test sets: the twenty
// channels and the firmware on opening, a refused channel, the connection test's output and its
// limit, the reset, the channel kept on OK, and the remote unit's channel, sensitivity and
// battery picture.
#include "dovrel/totalstation/KorvelmMCRadioDlg.h"
#include "dovrel/tests/support/totalstation/StationRig.h"
#include "dovrel/totalstation/KorvelmMC.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

using namespace tstest;

namespace {

// A machine-control station whose radio and remote unit answer from fields.
class AnsweringRadioStation : public CKorvelmMC {
public:
  using CKorvelmMC::CKorvelmMC;

  bool EstablishSerialConnection() override { return connects; }
  // The channel is filled in even when the answer is false. A dialog that ignored the result would
  // show channel 7 instead of the stored one, which the test of the unreadable radio would catch.
  bool GetRadioChannel(int& channel, bool) override
  {
    channel = radioChannel;
    return connects;
  }
  bool GetRadioVersionInfo(wchar_t* text, int size) override
  {
    std::wcsncpy(text, version.c_str(), static_cast<size_t>(size - 1));
    return connects;
  }
  // The call is logged before the answer is given, so a refused channel also appears in calls.
  bool SetRadioChannel(int channel) override
  {
    calls.push_back("channel " + std::to_string(channel));
    return channelTaken;
  }
  bool IsConnectedToRadio() override { return connects; }
  bool StartRadioConnectionTest() override
  {
    calls.push_back("test");
    return true;
  }
  int GetRadioTestOutput(wchar_t* text, int size) override
  {
    // One place is kept for the terminator, so at most size - 1 characters are handed over, and
    // the returned count leaves the terminator out. The same text is given again on every read.
    const int n = std::min(size - 1, static_cast<int>(testOutput.size()));
    std::wcsncpy(text, testOutput.c_str(), static_cast<size_t>(n));
    text[n] = 0;
    ++testReads;
    return n;
  }
  bool ResetRadio(bool) override
  {
    calls.push_back("reset");
    return true;
  }
  bool SetRadioRegistersToDefaults(unsigned long baud) override
  {
    calls.push_back("defaults " + std::to_string(baud));
    return true;
  }
  bool DisconnectFromRadio() override
  {
    calls.push_back("disconnect");
    return true;
  }
  bool Simulator() override { return simulator; }
  bool ConnectToRadio(wchar_t* const, unsigned long baud, bool) override
  {
    calls.push_back("connect " + std::to_string(baud));
    return connects;
  }
  bool GetVesbrikChannel(int& channel, bool) override
  {
    channel = unitChannel;
    return true;
  }
  // Keeps the value, so a later GetVesbrikChannel reads back what was set, as from a real unit.
  bool SetVesbrikChannel(int channel) override
  {
    calls.push_back("unit " + std::to_string(channel));
    unitChannel = channel;
    return true;
  }
  bool GetVesbrikSensitivity(int& value, bool) override
  {
    value = sensitivity;
    return true;
  }
  bool SetVesbrikSensitivity(int value) override
  {
    calls.push_back("sensitivity " + std::to_string(value));
    sensitivity = value;
    return true;
  }
  bool GetVesbrikBatteryStatus(int& level, bool) override
  {
    level = battery;
    return true;
  }

  // One switch for the serial connection, the radio's connection and the reading of its channel
  // and version. The remote unit's answers do not depend on it.
  bool connects = true;
  bool channelTaken = true;
  bool simulator = false;
  // Differs from the stored channel 4 in SetUp, as unitChannel 3 differs from the stored 2, so a
  // test can tell which source a dialog used.
  int radioChannel = 7;
  int unitChannel = 3;
  int sensitivity = 1;
  int battery = 900;
  int testReads = 0;
  std::wstring version = L"Program Version 2.07 Jan";
  std::wstring testOutput;
  // Commands in the order they came. Plain reads are not logged, so back() stays the last command
  // even if the dialog reads something after it.
  std::vector<std::string> calls;
};

// Wraps either dialog and replaces its Box, so a question or warning is recorded by its text id
// and answered at once. A real message box would block the test in its own message loop.
template <class Base> class BoxedDlg : public Base {
public:
  using Base::Base;
  std::vector<UINT> boxes;
  int answer = IDOK;

protected:
  int Box(UINT textId, UINT) override
  {
    boxes.push_back(textId);
    return answer;
  }
};
using RadioDlg = BoxedDlg<CKorvelmMCRadioDlg>;
using UnitDlg = BoxedDlg<CKorvelmMCRadioTovexDlg>;

std::wstring ItemText(CWnd& dlg, UINT id)
{
  CString text;
  dlg.GetDlgItemText(static_cast<int>(id), text);
  return text.GetString();
}

// Clicks the middle of the control. The ASSERT leaves only this helper, so after a missing button
// the calling test still runs on.
void Press(CWnd& dlg, UINT id)
{
  CWnd* button = dlg.GetDlgItem(static_cast<int>(id));
  ASSERT_TRUE(button && button->GetSafeHwnd());
  RECT r{};
  ::GetClientRect(button->m_hWnd, &r);
  dlgtest::Click(button->m_hWnd, r.right / 2, r.bottom / 2);
}

// Chooses a combo item with the keyboard as a user would: focus, arrow keys, Enter.
void ChooseWithKeys(CWnd& dlg, UINT id, int item)
{
  auto* combo = static_cast<CComboBox*>(dlg.GetDlgItem(static_cast<int>(id)));
  combo->SetFocus();
  dlgtest::Pump();
  // The arrows move from the present selection: index 6 to 9 takes three Down keys, a lower target
  // takes Up keys, and an equal one takes none. Channels passed on the way may also reach the
  // station, so tests look at the last call.
  const int from = combo->GetCurSel();
  const int steps = item - from;
  for (int i = 0; i < std::abs(steps); ++i)
    dlgtest::Key(steps > 0 ? VK_DOWN : VK_UP);
}

bool PumpUntil(const std::function<bool()>& done)
{
  // The messages are pumped inside the condition because the dialog lives on this thread: its
  // timers and posted messages would not be handled during a plain wait.
  return testsupport::WaitForQuickly(
      [&] {
        dlgtest::Pump();
        return done();
      },
      kPatience, std::chrono::milliseconds(5));
}

class KorvelmRadioDialogs : public dlgtest::DialogFixture {
protected:
  void SetUp() override
  {
    DialogFixture::SetUp();
    file.NewDocument();
    XMLTotalStation r = Record(L"TS1", L"Serial Radio");
    r.Channel = 4;
    r.RCChannel = 2;
    file.CreateRecord(r);
    station = std::make_unique<AnsweringRadioStation>(CString(L"TS1"), file, nullptr);
  }
  void TearDown() override
  {
    // The dialogs were given a raw pointer to the station, but they are locals of the test bodies
    // and have gone before the station is released here.
    DialogFixture::TearDown();
    station.reset();
  }
  template <class Dlg> void Show(Dlg& dlg)
  {
    // Set before Create, so the shortened pauses already hold while the dialog opens.
    dlg.SetPauses(0, 0);
    if constexpr (std::is_base_of_v<CKorvelmMCRadioTovexDlg, Dlg>)
      dlg.SetOpenDelay(1);
    ASSERT_TRUE(dlg.Create());
    dlg.ShowWindow(SW_SHOW);
    // Key presses go to the focused control, so the dialog is made active before a test types into
    // it.
    dlg.SetActiveWindow();
    dlgtest::Pump();
  }
  CXMLMachineFile file;
  std::unique_ptr<AnsweringRadioStation> station;
};

} // namespace

TEST_F(KorvelmRadioDialogs, OpensOnTheRadiosChannelOfTwentyWithItsFirmware)
{
  RadioDlg dlg(station.get(), nullptr, 0);
  Show(dlg);
  auto* combo = static_cast<CComboBox*>(dlg.GetDlgItem(CKorvelmMCRadioDlg::kChannel));
  const auto items = dlgtest::ComboItems(*combo);
  ASSERT_EQ(items.size(), 20u);
  EXPECT_EQ(items.front(), L"1");
  EXPECT_EQ(items.back(), L"20");
  // Item indexes start at 0 and channels at 1, so channel 7 is index 6.
  EXPECT_EQ(combo->GetCurSel(), 6); // the radio's channel 7, not the stored 4
  // The version number is taken out of the longer text "Program Version 2.07 Jan".
  EXPECT_EQ(ItemText(dlg, CKorvelmMCRadioDlg::kFirmware), L"2.07");
  EXPECT_EQ(dlg.Output(), L"Radio connected...\r\n");
  EXPECT_EQ(ItemText(dlg, CKorvelmMCRadioDlg::kTest), L"Test");
  EXPECT_EQ(ItemText(dlg, CKorvelmMCRadioDlg::kReset), L"Reset");
  EXPECT_TRUE(dlg.boxes.empty());
  dlg.DestroyWindow();
}

TEST_F(KorvelmRadioDialogs, ARadioThatCannotBeReadGivesTheBoxAndTheStoredChannel)
{
  station->connects = false;
  RadioDlg dlg(station.get(), nullptr, 0);
  Show(dlg);
  EXPECT_EQ(dlg.boxes, std::vector<UINT>{15287});
  EXPECT_EQ(ItemText(dlg, CKorvelmMCRadioDlg::kFirmware), L" ");
  // Index 3 is the stored channel 4. The failed read still delivered 7, which would have been
  // index 6.
  EXPECT_EQ(static_cast<CComboBox*>(dlg.GetDlgItem(CKorvelmMCRadioDlg::kChannel))->GetCurSel(), 3);
  dlg.DestroyWindow();
}

TEST_F(KorvelmRadioDialogs, TheSimulatorHidesTheRadioControls)
{
  station->simulator = true;
  RadioDlg dlg(station.get(), nullptr, 0);
  Show(dlg);
  // IsWindowVisible is also false for a child of a hidden window, so this check means something
  // only because Show has made the dialog visible. The controls still exist and are merely hidden.
  for (UINT id : {CKorvelmMCRadioDlg::kFirmware, CKorvelmMCRadioDlg::kTest, CKorvelmMCRadioDlg::kReset,
                  CKorvelmMCRadioDlg::kOutput, CKorvelmMCRadioDlg::kOutputFrame})
    EXPECT_FALSE(dlg.GetDlgItem(static_cast<int>(id))->IsWindowVisible()) << id;
  dlg.DestroyWindow();
}

TEST_F(KorvelmRadioDialogs, AChannelChosenWithTheKeysIsSetOrRefusedAndRestored)
{
  RadioDlg dlg(station.get(), nullptr, 0);
  Show(dlg);
  ChooseWithKeys(dlg, CKorvelmMCRadioDlg::kChannel, 9);
  EXPECT_EQ(dlg.RememberedChannel(), 10);
  EXPECT_EQ(station->calls.back(), "channel 10");
  station->channelTaken = false;
  // Index 9 to 10 is a single key press, so exactly one channel is refused and exactly one box is
  // expected.
  ChooseWithKeys(dlg, CKorvelmMCRadioDlg::kChannel, 10);
  EXPECT_EQ(dlg.boxes, std::vector<UINT>{15155});
  EXPECT_EQ(station->calls.back(), "channel 11");
  // The refused item 10 does not stay selected: the list returns to index 9, which is the last
  // accepted channel, 10.
  EXPECT_EQ(static_cast<CComboBox*>(dlg.GetDlgItem(CKorvelmMCRadioDlg::kChannel))->GetCurSel(), 9);
  EXPECT_EQ(dlg.RememberedChannel(), 10);
  dlg.DestroyWindow();
}

TEST_F(KorvelmRadioDialogs, TheTestShowsTheRadiosOutputUpToItsLimitAndStopResetsTheRadio)
{
  RadioDlg dlg(station.get(), nullptr, 0);
  Show(dlg);
  // The test's ticks come from here: its own timer waits an hour.
  dlg.SetTestTick(3600 * 1000);
  // The closing "y" marks the end of the 100 characters. A read buffer of 100 or fewer places
  // would cut it off, and the check of the last character would fail.
  station->testOutput = std::wstring(99, L'x') + L"y";
  Press(dlg, CKorvelmMCRadioDlg::kTest);
  EXPECT_TRUE(dlg.TestRunning());
  EXPECT_EQ(ItemText(dlg, CKorvelmMCRadioDlg::kTest), L"Stop");
  EXPECT_EQ(station->calls.back(), "test");
  // Each tick of the test's timer appends what the radio put out; the oldest text goes first.
  for (int tick = 0; tick < 12; ++tick)
    dlg.SendMessage(WM_TIMER, CKorvelmMCRadioDlg::kTestTimer, 0);
  ASSERT_GE(station->testReads, 12);
  // Twelve ticks bring 1200 characters on top of the opening line, which is meant to exceed the
  // limit. The "y" at the end and the missing "Radio connected" show that the cut is made at the
  // front.
  EXPECT_EQ(dlg.Output().size(), CKorvelmMCRadioDlg::kOutputLimit);
  EXPECT_EQ(dlg.Output().back(), L'y');
  EXPECT_EQ(dlg.Output().find(L"Radio connected"), std::wstring::npos);
  EXPECT_EQ(ItemText(dlg, CKorvelmMCRadioDlg::kOutput), dlg.Output());
  // The same button now stops the test, which resets the radio and empties the output.
  Press(dlg, CKorvelmMCRadioDlg::kTest);
  EXPECT_FALSE(dlg.TestRunning());
  EXPECT_EQ(ItemText(dlg, CKorvelmMCRadioDlg::kTest), L"Test");
  EXPECT_EQ(station->calls.back(), "reset");
  EXPECT_TRUE(dlg.Output().empty());
  dlg.DestroyWindow();
}

TEST_F(KorvelmRadioDialogs, ResetAsksThenSetsTheDefaultsAndTheChosenChannel)
{
  RadioDlg dlg(station.get(), nullptr, 0);
  Show(dlg);
  dlg.answer = IDCANCEL;
  // Counted after opening, so the comparison covers only what the cancelled reset sends, which
  // must be nothing.
  const size_t before = station->calls.size();
  Press(dlg, CKorvelmMCRadioDlg::kReset);
  EXPECT_EQ(dlg.boxes, std::vector<UINT>{15721});
  EXPECT_EQ(station->calls.size(), before);
  dlg.answer = IDOK;
  Press(dlg, CKorvelmMCRadioDlg::kReset);
  // Only the last three commands count, and their order is part of the check. The channel is the 7
  // selected in the list, not the stored 4.
  const std::vector<std::string> tail(station->calls.end() - 3, station->calls.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"defaults 38400", "channel 7", "reset"}));
  EXPECT_EQ(dlg.Output(), L"Radio reset...\r\n");
  dlg.DestroyWindow();
}

TEST_F(KorvelmRadioDialogs, OkKeepsTheChosenChannelAndTheDialogDisconnectsWhenItGoes)
{
  {
    // The inner block ends the dialog's life before the check below, because the disconnect is
    // expected once the dialog is gone, while the station lives on to log it.
    RadioDlg dlg(station.get(), nullptr, 0);
    Show(dlg);
    ChooseWithKeys(dlg, CKorvelmMCRadioDlg::kChannel, 14);
    Press(dlg, CKorvelmMCRadioDlg::kOk);
    EXPECT_EQ(station->Channel(), 15);
    // OK may already have destroyed the window, so it is destroyed here only if it still exists.
    if (dlg.m_hWnd)
      dlg.DestroyWindow();
  }
  EXPECT_EQ(station->calls.back(), "disconnect");
}

TEST(KorvelmRadioBattery, TheBatteryPictureChangesAt829And839And845)
{
  // Readings on both sides of each limit, such as 838 giving 4 and 839 giving 2, so a comparison
  // that is off by one fails.
  const std::pair<int, int> cases[] = {{0, 128}, {828, 128}, {829, 4}, {838, 4},
                                       {839, 2}, {844, 2},   {845, 1}, {1000, 1}};
  for (const auto& [reading, code] : cases)
    EXPECT_EQ(CKorvelmMCRadioTovexDlg::BatteryCode(reading), code) << reading;
}

TEST_F(KorvelmRadioDialogs, TheRemoteUnitsDialogReadsTheUnitOnceItIsUp)
{
  // 840 lies between 839 and 844, so the battery code expected below is 2.
  station->battery = 840;
  station->sensitivity = 0;
  UnitDlg dlg(station.get(), nullptr, 0);
  Show(dlg);
  EXPECT_FALSE(dlg.GetDlgItem(CKorvelmMCRadioDlg::kTest)->IsWindowVisible());
  EXPECT_FALSE(dlg.GetDlgItem(CKorvelmMCRadioDlg::kReset)->IsWindowVisible());
  EXPECT_TRUE(dlg.GetDlgItem(CKorvelmMCRadioTovexDlg::kUnitChannel)->IsWindowVisible());
  // The unit is read after Create has returned, on the short delay set in Show, so the test pumps
  // until the dialog reports that it has opened.
  ASSERT_TRUE(PumpUntil([&] { return dlg.Opened(); }));
  EXPECT_EQ(station->calls.front(), "connect 38400");
  // The stored remote channel 2 is set again and read back.
  EXPECT_NE(std::find(station->calls.begin(), station->calls.end(), "unit 2"), station->calls.end());
  // The unit started on channel 3, so a 2 here fits the stored channel having been set before the
  // reading.
  EXPECT_EQ(dlg.UnitChannel(), 2);
  auto* unit = static_cast<CComboBox*>(dlg.GetDlgItem(CKorvelmMCRadioTovexDlg::kUnitChannel));
  EXPECT_EQ(dlgtest::ComboItems(*unit).size(), 6u);
  EXPECT_EQ(ItemText(dlg, CKorvelmMCRadioTovexDlg::kSensitivity), L"Low");
  EXPECT_EQ(dlg.ShownBatteryCode(), 2);
  EXPECT_EQ(dlg.ShownBatteryImage(), 10024u);
  EXPECT_EQ(dlg.Output(), L"Radio connected...\r\nTovex connected...\r\n");
  // The sensitivity toggles with a click.
  Press(dlg, CKorvelmMCRadioTovexDlg::kSensitivity);
  // The sensitivity started at 0, shown as "Low", so one click sends 1 and the text becomes
  // "High".
  EXPECT_EQ(station->calls.back(), "sensitivity 1");
  EXPECT_EQ(ItemText(dlg, CKorvelmMCRadioTovexDlg::kSensitivity), L"High");
  Press(dlg, CKorvelmMCRadioDlg::kOk);
  EXPECT_EQ(station->RCChannel(), 2);
  EXPECT_EQ(station->StoredSensitivity(), 1);
  // The radio's channel is stored on OK even though nobody touched its list: the record's 4
  // becomes 7.
  EXPECT_EQ(station->Channel(), 7);
  if (dlg.m_hWnd)
    dlg.DestroyWindow();
}
