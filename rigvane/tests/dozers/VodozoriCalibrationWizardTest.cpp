// The Vodozori calibration wizards on the headless screen, with the receiver simulator on a
// pseudo-terminal as the machine's controller: the controller takes every calibration command,
// and reports a command's result only when the test has it send its information message. The
// page timers are set out of reach; the tests send the ticks.
#include "dovrel/gnss/GPS.h"
#include "pemrin/MessageBoxIds.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "rigvane/dozers/VodozoriCalibrationWizard.h"
#include "rigvane/dozers/VodozoriCalibrationWizardPages.h"
#include "rigvane/tests/calibration/ValveCalibrationTestSupport.h"
#include "platform/gui/PropSheet.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace vodozori_wizard_test {

constexpr UINT kOutOfReach = 0x7FFFFFFF;
constexpr const char* kCalibration = "set,/par/mc/dozer/blade/calibration_measured_value,";

std::wstring Str(UINT id)
{
  CString text;
  text.LoadString(id);
  return text.GetString();
}

// The wire form of one calibration command.
std::string Sent(int command, long long thousandths)
{
  char text[64];
  std::snprintf(text, sizeof text, "%s{%d,%lld}", kCalibration, command, thousandths);
  return text;
}

class VodozoriWizardTest : public valvecaltest::ValveCalibrationFixture {
protected:
  void SetUp() override
  {
    ValveCalibrationFixture::SetUp();
    // The fixture keeps the units and puts them back: the tests type metres.
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
    CQuantityUnits::Instance()->SetVerticalDistance(vdist_Meters);
  }
  void TearDown() override
  {
    if (wizard && wizard->GetSafeHwnd())
      wizard->DestroyWindow();
    dlgtest::Pump();
    wizard.reset();
    ValveCalibrationFixture::TearDown();
  }
  void Show(std::unique_ptr<CVodozoriCalibrationWizard> made)
  {
    wizard = std::move(made);
    wizard->m_timerPeriod = kOutOfReach;
    ASSERT_TRUE(wizard->Create());
    wizard->ShowWindow(SW_SHOW);
    dlgtest::Pump();
  }
  CVodozoriCalibrationPage& Current() { return *wizard->Page(wizard->GetActiveIndex()); }
  HWND Button(int id) const { return ::GetDlgItem(wizard->m_hWnd, id); }
  bool Usable(int id) const { return Button(id) && ::IsWindowVisible(Button(id)) && ::IsWindowEnabled(Button(id)); }
  DWORD Offered() const
  {
    return (Usable(ID_WIZBACK) ? PSWIZB_BACK : 0u) | (Usable(ID_WIZNEXT) ? PSWIZB_NEXT : 0u) |
           (Usable(ID_WIZFINISH) ? PSWIZB_FINISH : 0u);
  }
  void Press(int id)
  {
    ASSERT_TRUE(Usable(id)) << "sheet button " << id;
    dialogtest::ClickCentre(Button(id));
    dlgtest::Pump();
  }
  void TickPage()
  {
    CVodozoriCalibrationPage& page = Current();
    Tick(page, page.TimerId());
  }
  std::wstring PageMessage() { return Message(Current()); }
  std::wstring Title() const
  {
    wchar_t text[256] = {};
    ::GetWindowTextW(wizard->m_hWnd, text, 256);
    return text;
  }
  // The controller reports `value` as the result of `command` and the receiver has stored it.
  void Report(int command, double value)
  {
    gnsstest::SimMachineInfo info = sim->MachineInfo();
    info.CalibrationIndex = static_cast<std::uint8_t>(command);
    info.CalibrationValue = value;
    sim->SetMachineInfo(info);
    sim->Send(gnsstest::MachineInfoMessage(info));
    double stored = 0.0;
    ASSERT_TRUE(testsupport::WaitForQuickly(
        [&] { return gps->GetVodozoriBladeCalibrationData(command, stored) && std::fabs(stored - value) < 1e-9; },
        gnsstest::kPatience))
        << command;
  }
  // Everything sent before it has been heard once the controller hears a marker command.
  void Settle()
  {
    const size_t before = sim->CountOf(Sent(255, 0));
    ASSERT_TRUE(gps->SetVodozoriCalibration(255, 0.0, false));
    ASSERT_TRUE(testsupport::WaitForQuickly([&] { return sim->CountOf(Sent(255, 0)) > before; }, gnsstest::kPatience));
  }
  // Marks after everything sent so far has been heard: the wizard's sends go out without waiting.
  void Mark()
  {
    Settle();
    ValveCalibrationFixture::Mark();
  }
  // The calibration commands heard since the last Mark(), the markers left out.
  std::vector<std::string> CalibrationsSinceMark()
  {
    Settle();
    std::vector<std::string> heard;
    const std::vector<std::string> commands = sim->Commands();
    for (size_t i = mark; i < commands.size(); ++i)
      if (commands[i].find(kCalibration) != std::string::npos && commands[i].find(Sent(255, 0)) == std::string::npos)
        heard.push_back(commands[i].substr(commands[i].find(kCalibration)));
    return heard;
  }
  // Types into the measured value `i` of the current page, as the operator does.
  void Enter(int i, const wchar_t* text)
  {
    auto& page = dynamic_cast<CVodozoriCalibrationMeasurePage&>(Current());
    ::SetFocus(page.Edit(i).m_hWnd);
    dlgtest::Pump();
    ::SetWindowTextW(page.Edit(i).m_hWnd, text);
    dlgtest::Pump();
  }

  // Presses the sheet's Cancel and answers the confirmation: its caption, text and button texts
  // are kept in `seen`.
  void AnswerCancel(bool confirm, std::vector<std::wstring>& seen)
  {
    testsupport::ModalScript script(50, testsupport::ModalScript::Start::Dialog);
    script.Run({[&] {
      auto* box = dynamic_cast<VU21MessageBox*>(CWnd::FromHandle(::GetActiveWindow()));
      if (!box)
        return;
      CString caption;
      box->GetWindowText(caption);
      seen.push_back(std::wstring(caption.GetString()) + L"|" + Text(Item(*box, IDC_MESSAGE_TEXT)) + L"|" +
                     Text(box->YesOkButton()->m_hWnd) + L"|" + Text(box->CancelButtonOfBox()->m_hWnd));
      ClickWindow(confirm ? box->YesOkButton()->m_hWnd : box->CancelButtonOfBox()->m_hWnd);
    }});
    Press(IDCANCEL);
    script.Stop();
  }
  // Below 0 while the sheet runs, 0 once it was cancelled.
  bool Open() const { return ::SendMessageW(wizard->m_hWnd, PSM_GETRESULT, 0, 0) < 0; }

  std::unique_ptr<CVodozoriCalibrationWizard> wizard;
};

TEST(VodozoriCalibrationMatch, ADifferenceOfAThousandthDoesNotMatchASmallerOneDoes)
{
  const struct {
    double measured, reported;
    bool match;
  } cases[] = {
      {0.350, 0.350, true},   {0.3505, 0.350, true}, {1.0009, 1.000, true},  {0.351, 0.350, false},
      {1.001, 1.000, false},  {1.000, 1.001, false}, {-0.501, -0.5, false},  {12.345, 12.3441, true},
      {0.0, 0.002, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.measured << " vs " << c.reported);
    EXPECT_EQ(vodozori_cal::Matches(c.measured, c.reported), c.match);
  }
}

// Both sheets are wizards without Apply or Help, their pages in order with the help flag cleared,
// of the kinds and commands each position needs, only the last one final.
TEST(VodozoriCalibrationSheets, PagesInOrderOfTheirKindsWithTheirCommands)
{
  // Kind 1 and 2: send, wait; kind 3: first command; kind 4: its command.
  struct Row {
    int kind, first, second;
  };
  const std::vector<Row> stepA = {{1, -1, -1}, {4, 17, 0}, {2, 33, 33}, {1, 49, 49}, {1, -1, -1}};
  const std::vector<Row> stepB = {{1, -1, -1}, {4, 65, 0},   {2, -1, -1}, {3, 81, 0},
                                  {3, 97, 0},  {3, 113, 0},  {3, 129, 0}, {2, -1, -1},
                                  {3, 145, 0}, {1, 161, -1}, {1, -1, 161}, {1, -1, -1}};
  for (const bool b : {false, true}) {
    SCOPED_TRACE(b ? "Step B" : "Step A");
    const auto wizard = b ? MakeVodozoriCalStepB(nullptr, 0) : MakeVodozoriCalStepA(nullptr, 0);
    const std::vector<Row>& rows = b ? stepB : stepA;
    EXPECT_NE(wizard->m_psh.dwFlags & PSH_NOAPPLYNOW, 0u);
    EXPECT_EQ(wizard->m_psh.dwFlags & PSH_HASHELP, 0u);
    EXPECT_EQ(wizard->m_timerPeriod, 100u);
    ASSERT_EQ(wizard->PageTotal(), static_cast<int>(rows.size()));
    ASSERT_EQ(wizard->GetPageCount(), static_cast<int>(rows.size()));
    for (int i = 0; i < wizard->PageTotal(); ++i) {
      SCOPED_TRACE(i);
      CVodozoriCalibrationPage* page = wizard->Page(i);
      const Row& row = rows[static_cast<size_t>(i)];
      EXPECT_EQ(wizard->GetPage(i), page);
      EXPECT_EQ(page->Index(), i);
      EXPECT_EQ(page->IsFinal(), i + 1 == wizard->PageTotal());
      EXPECT_EQ(page->m_psp.dwFlags & PSP_HASHELP, 0u);
      EXPECT_EQ(page->m_pWizard, wizard.get());
      switch (row.kind) {
      case 1:
      case 2: {
        auto* step = dynamic_cast<CVodozoriCalibrationStepPage*>(page);
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(row.kind == 1, dynamic_cast<CVodozoriCalibration1Dlg*>(page) != nullptr);
        EXPECT_EQ(step->SendCommand(), row.first);
        EXPECT_EQ(step->AwaitedCommand(), row.second);
        break;
      }
      case 3:
        ASSERT_NE(dynamic_cast<CVodozoriCalibration3Dlg*>(page), nullptr);
        EXPECT_EQ(dynamic_cast<CVodozoriCalibration3Dlg*>(page)->Command(5), row.first + 5);
        break;
      case 4:
        ASSERT_NE(dynamic_cast<CVodozoriCalibration4Dlg*>(page), nullptr);
        EXPECT_EQ(dynamic_cast<CVodozoriCalibration4Dlg*>(page)->Command(0), row.first);
        break;
      }
    }
  }
}

// Next on the grouser height the controller already reports moves on at once and sends
// nothing; a height a thousandth off is sent as it is typed, then again on every tick until the
// controller reports it, when the page moves on.
TEST_F(VodozoriWizardTest, GrouserHeightAlreadyReportedMovesOnElseIsResentEveryTickUntilTaken)
{
  Report(vodozori_cal::kGrouserHeightA, 0.350);
  Show(MakeVodozoriCalStepA(gps.get(), 0));
  EXPECT_EQ(Offered(), static_cast<DWORD>(PSWIZB_NEXT));
  EXPECT_EQ(Title(), Str(14118));
  Press(ID_WIZNEXT);
  ASSERT_EQ(wizard->GetActiveIndex(), 1);
  auto& height = dynamic_cast<CVodozoriCalibration4Dlg&>(Current());
  EXPECT_EQ(Title(), Str(14160));
  EXPECT_EQ(Text(Item(height, CVodozoriCalibration4Dlg::kLabel)), Str(13488));
  EXPECT_EQ(Offered(), static_cast<DWORD>(PSWIZB_BACK | PSWIZB_NEXT));
  EXPECT_DOUBLE_EQ(height.Edit(0).m_value, 0.350) << "the controller's value is shown";

  // Already reported: on without a send.
  Mark();
  Press(ID_WIZNEXT);
  EXPECT_EQ(wizard->GetActiveIndex(), 2);
  EXPECT_TRUE(CalibrationsSinceMark().empty());

  // A thousandth off: sent as typed, then every tick, one send a tick.
  Press(ID_WIZBACK);
  ASSERT_EQ(wizard->GetActiveIndex(), 1);
  Mark();
  Enter(0, L"0.351");
  Press(ID_WIZNEXT);
  EXPECT_EQ(wizard->GetActiveIndex(), 1);
  EXPECT_TRUE(height.TimerRunning());
  EXPECT_EQ(PageMessage(), Str(14276));
  EXPECT_TRUE(::IsWindowVisible(Item(height, CVodozoriCalibrationPage::kProgress)));
  for (int tick = 1; tick <= 3; ++tick) {
    TickPage();
    EXPECT_EQ(height.ProgressCount(), tick);
    EXPECT_EQ(wizard->GetActiveIndex(), 1);
  }
  EXPECT_EQ(CalibrationsSinceMark(), std::vector<std::string>(4, Sent(17, 351)));

  Report(vodozori_cal::kGrouserHeightA, 0.351);
  Mark();
  TickPage();
  EXPECT_EQ(wizard->GetActiveIndex(), 2);
  EXPECT_FALSE(height.TimerRunning());
  EXPECT_TRUE(CalibrationsSinceMark().empty());
  // The map keeps the value from before the wizard changed it.
  EXPECT_DOUBLE_EQ(wizard->FirstValues().at(17), 0.350);
}

// Leaving a waiting page stops its timer; coming back starts it from idle with the first text.
TEST_F(VodozoriWizardTest, LeavingAWaitingPageStopsItsTimerAndComingBackStartsFromIdle)
{
  Show(MakeVodozoriCalStepA(gps.get(), 0));
  Press(ID_WIZNEXT);
  auto& height = dynamic_cast<CVodozoriCalibration4Dlg&>(Current());
  Enter(0, L"0.4");
  Press(ID_WIZNEXT);
  ASSERT_TRUE(height.TimerRunning());
  TickPage();
  Press(ID_WIZBACK);
  EXPECT_EQ(wizard->GetActiveIndex(), 0);
  EXPECT_FALSE(height.TimerRunning());
  EXPECT_EQ(Offered(), static_cast<DWORD>(PSWIZB_NEXT));
  Press(ID_WIZNEXT);
  EXPECT_EQ(height.ProgressCount(), 0);
  EXPECT_EQ(PageMessage(), Str(13398));
  EXPECT_FALSE(::IsWindowVisible(Item(height, CVodozoriCalibrationPage::kProgress)));
}

// The positioning page of Step A and both first pages follow the blade type; any type beyond 3
// is the straight blade.
TEST_F(VodozoriWizardTest, BladeTypeChoosesTextsAndPictures)
{
  const struct {
    int type;
    UINT confirmA, confirmB, position, picture;
  } cases[] = {
      {0, 13276, 13278, 13779, 13116}, {1, 13276, 13278, 13781, 13119}, {2, 13277, 13279, 13780, 13117},
      {3, 13277, 13279, 13780, 13118}, {7, 13276, 13278, 13779, 13116},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    Show(MakeVodozoriCalStepA(nullptr, c.type));
    EXPECT_EQ(PageMessage(), Str(c.confirmA));
    wizard->SetActivePage(2);
    dlgtest::Pump();
    CVodozoriCalibrationPage& position = Current();
    EXPECT_EQ(position.Text().GetString(), Str(c.position));
    EXPECT_EQ(PageMessage().substr(0, 60), Str(c.position).substr(0, 60));
    EXPECT_EQ(position.PictureId(), c.picture);
    EXPECT_TRUE(position.PictureLoaded()) << "bitmap " << c.picture;
    EXPECT_EQ(Title(), Str(14194));
    wizard->DestroyWindow();
    Show(MakeVodozoriCalStepB(nullptr, c.type));
    EXPECT_EQ(Current().Text().GetString(), Str(c.confirmB));
    wizard->DestroyWindow();
  }
  EXPECT_NE(Str(13779).find(L"parrallel"), std::wstring::npos) << "the text stands as given";
}

// Step B's pages: titles, rows, pictures and the six commands of each coordinate page.
TEST_F(VodozoriWizardTest, StepBCoordinatePagesNameTheirRowsAndCommands)
{
  Show(MakeVodozoriCalStepB(nullptr, 0));
  ASSERT_EQ(wizard->PageTotal(), 12);
  const struct {
    int index;
    std::wstring title, first, second;
    UINT picture;
    int command;
  } cases[] = {
      {3, Str(14087), L"Left Tip", L"Right Tip", 13121, 81}, {4, Str(14162), L"Idler", L"Sprocket", 13123, 97},
      {5, L"GPS Antenna Position", L"Point 1", L"Point 2", 13120, 113},
      {6, Str(14171), L"Front", L"Rear", 13124, 129},        {8, Str(14203), L"Front", L"Rear", 13126, 145},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    wizard->SetActivePage(c.index);
    dlgtest::Pump();
    auto& page = dynamic_cast<CVodozoriCalibration3Dlg&>(Current());
    EXPECT_EQ(Title(), c.title);
    EXPECT_EQ(Text(Item(page, CVodozoriCalibration3Dlg::kFirstRow)), c.first);
    EXPECT_EQ(Text(Item(page, CVodozoriCalibration3Dlg::kSecondRow)), c.second);
    EXPECT_EQ(Text(Item(page, CVodozoriCalibration3Dlg::kHeadingY)), L"Y");
    EXPECT_EQ(page.PictureId(), c.picture);
    EXPECT_TRUE(page.PictureLoaded());
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(page.Command(i), c.command + i);
    EXPECT_EQ(page.TimerId(), static_cast<UINT_PTR>(c.index + 69));
  }
  EXPECT_EQ(Str(14162), L"Idler && Sprocket Position");
}

// With the clear flag the controller's old result is forgotten at the send: the page waiting for
// it does not take the old one, and moves on only when the controller reports again. Step B's
// last automatic page offers nothing and moves on by itself.
TEST_F(VodozoriWizardTest, ASendWithTheClearFlagMakesTheNextLookupUnsetUntilTheControllerReports)
{
  Report(33, 9.0);
  Show(MakeVodozoriCalStepA(gps.get(), 0));
  wizard->SetActivePage(2);
  dlgtest::Pump();
  EXPECT_EQ(Offered(), static_cast<DWORD>(PSWIZB_BACK | PSWIZB_NEXT));
  Mark();
  Press(ID_WIZNEXT);
  EXPECT_EQ(wizard->Value(33), vodozori_cal::kUnset);
  EXPECT_EQ(Offered(), 0u);
  TickPage();
  EXPECT_EQ(wizard->GetActiveIndex(), 2);
  EXPECT_EQ(CalibrationsSinceMark(), std::vector<std::string>{Sent(33, 3000)});
  Report(33, 3.0);
  TickPage();
  EXPECT_EQ(wizard->GetActiveIndex(), 3);
  EXPECT_DOUBLE_EQ(wizard->FirstValues().at(33), 3.0);

  wizard->DestroyWindow();
  Report(161, 1.0);
  Show(MakeVodozoriCalStepB(gps.get(), 0));
  wizard->SetActivePage(9);
  dlgtest::Pump();
  Mark();
  Press(ID_WIZNEXT);
  ASSERT_EQ(wizard->GetActiveIndex(), 10);
  EXPECT_EQ(Offered(), 0u);
  EXPECT_TRUE(Current().TimerRunning()) << "the page waits from the moment it shows";
  TickPage();
  EXPECT_EQ(wizard->GetActiveIndex(), 10);
  EXPECT_EQ(CalibrationsSinceMark(), std::vector<std::string>{Sent(161, 10000)});
  Report(161, 1.0);
  TickPage();
  EXPECT_EQ(wizard->GetActiveIndex(), 11);
  EXPECT_EQ(Offered(), static_cast<DWORD>(PSWIZB_BACK | PSWIZB_FINISH));
}

// An empty measured value keeps the page with the message, and nothing is awaited.
TEST_F(VodozoriWizardTest, AnEmptyMeasurementKeepsThePageWithItsMessage)
{
  const struct {
    bool stepB;
    int page;
    int filled; // values entered before Next
  } cases[] = {{false, 1, 0}, {true, 1, 0}, {true, 3, 0}, {true, 3, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stepB << " page " << c.page << " filled " << c.filled);
    boxes.clear();
    Show(c.stepB ? MakeVodozoriCalStepB(gps.get(), 0) : MakeVodozoriCalStepA(gps.get(), 0));
    wizard->SetActivePage(c.page);
    dlgtest::Pump();
    for (int i = 0; i < c.filled; ++i)
      Enter(i, L"1.25");
    Press(ID_WIZNEXT);
    EXPECT_EQ(wizard->GetActiveIndex(), c.page);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Measurement information is not complete !");
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));
    EXPECT_FALSE(Current().TimerRunning());
    wizard->DestroyWindow();
  }
}

// Each edit of a coordinate page goes to the controller as it changes, under its command; once
// the controller reports every value, Next moves on; a mismatch sends the first one, in edit order.
TEST_F(VodozoriWizardTest, CoordinateValuesAreSentAsTypedAndTheFirstMismatchResent)
{
  Show(MakeVodozoriCalStepB(gps.get(), 0));
  wizard->SetActivePage(3);
  dlgtest::Pump();
  Mark();
  const wchar_t* typed[] = {L"1.5", L"-2.25", L"0.125", L"4", L"5", L"6"};
  for (int i = 0; i < 6; ++i)
    Enter(i, typed[i]);
  const long long thousandths[] = {1500, -2250, 125, 4000, 5000, 6000};
  std::vector<std::string> expected;
  for (int i = 0; i < 6; ++i)
    expected.push_back(Sent(81 + i, thousandths[i]));
  EXPECT_EQ(CalibrationsSinceMark(), expected);

  for (int i = 0; i < 6; ++i)
    if (i != 2 && i != 4)
      Report(81 + i, thousandths[i] / 1000.0);
  Press(ID_WIZNEXT);
  auto& page = dynamic_cast<CVodozoriCalibration3Dlg&>(Current());
  ASSERT_EQ(page.Index(), 3);
  Mark();
  TickPage();
  EXPECT_TRUE(page.MatchFlag(0));
  EXPECT_FALSE(page.MatchFlag(2));
  EXPECT_FALSE(page.MatchFlag(4));
  Report(83, 0.125);
  TickPage();
  EXPECT_EQ(CalibrationsSinceMark(), (std::vector<std::string>{Sent(83, 125), Sent(85, 5000)}));
  Report(85, 5.0);
  TickPage();
  EXPECT_EQ(wizard->GetActiveIndex(), 4);
}

// Cancel asks first: "Back" keeps the wizard, "Cancel" sends command 0 and lets it close. The end
// of the menu request then sends back every value first seen (65, 81-150 here, in command order)
// and command 0 again; an end with OK sends only command 0.
TEST_F(VodozoriWizardTest, CancelOnStepBPageEightResendsTheFirstValuesThenCommandZero)
{
  std::vector<int> commands{65};
  for (int first : {81, 97, 113, 129, 145})
    for (int i = 0; i < 6; ++i)
      commands.push_back(first + i);
  for (int command : commands)
    Report(command, command / 100.0);
  Show(MakeVodozoriCalStepB(gps.get(), 0));
  // Every value is the controller's already: Next goes through to page 8 without a send.
  Mark();
  for (int page = 0; page < 8; ++page) {
    ASSERT_EQ(wizard->GetActiveIndex(), page);
    Press(ID_WIZNEXT);
  }
  ASSERT_EQ(wizard->GetActiveIndex(), 8);
  EXPECT_TRUE(CalibrationsSinceMark().empty());
  // A new value on page 8, taken by the controller: the first value seen stays the old one.
  Enter(0, L"7.5");
  Report(145, 7.5);

  std::vector<std::wstring> seen;
  Mark();
  AnswerCancel(false, seen);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], Str(14081) + L"|" + Str(13333) + L"|Cancel|Back");
  EXPECT_TRUE(Open());
  EXPECT_EQ(wizard->GetActiveIndex(), 8);
  EXPECT_TRUE(CalibrationsSinceMark().empty());

  AnswerCancel(true, seen);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(CalibrationsSinceMark(), std::vector<std::string>{Sent(0, 0)});
  EXPECT_FALSE(Open()) << "the wizard closed";

  Mark();
  wizard->EndMenuRequest(0);
  std::vector<std::string> expected;
  for (int command : commands)
    expected.push_back(Sent(command, command * 10));
  expected.push_back(Sent(0, 0));
  EXPECT_EQ(CalibrationsSinceMark(), expected);

  Mark();
  wizard->EndMenuRequest(1);
  EXPECT_EQ(CalibrationsSinceMark(), std::vector<std::string>{Sent(0, 0)});
}

// Without a receiver nothing is ever reported: a waiting page never moves on, a measured value
// is never taken, and a confirmed Cancel still leaves.
TEST_F(VodozoriWizardTest, WithoutAReceiverAWaitingPageNeverMovesOnAndCancelLeaves)
{
  Show(MakeVodozoriCalStepA(nullptr, 0));
  Press(ID_WIZNEXT);
  Enter(0, L"0.3");
  Press(ID_WIZNEXT);
  for (int i = 0; i < 3; ++i)
    TickPage();
  EXPECT_EQ(wizard->GetActiveIndex(), 1);
  EXPECT_FALSE(wizard->Send(17, 0.3, false));
  EXPECT_TRUE(wizard->FirstValues().empty());
  std::vector<std::wstring> seen;
  AnswerCancel(true, seen);
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_FALSE(Open());
}

// A measured value typed on a page and left with Back before the controller reported it is
// still the page's value when the operator comes back: Next waits for the controller to take
// it, resending it, rather than moving on with the controller's old value. Untouched values
// still show the controller's.
TEST_F(VodozoriWizardTest, ATypedValueLeftWithBackIsStillThePagesValueOnNext)
{
  Report(vodozori_cal::kGrouserHeightA, 0.350);
  for (int i = 0; i < 6; ++i)
    Report(81 + i, i + 1.0);
  const struct {
    bool stepB;
    int page, typedIndex;
    const wchar_t* typed;
    double value;
    int command, otherIndex;
    double other;
  } cases[] = {
      {false, 1, 0, L"0.351", 0.351, vodozori_cal::kGrouserHeightA, -1, 0.0},
      {true, 3, 2, L"0.75", 0.75, 83, 1, 2.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stepB << " page " << c.page);
    Show(c.stepB ? MakeVodozoriCalStepB(gps.get(), 0) : MakeVodozoriCalStepA(gps.get(), 0));
    wizard->SetActivePage(c.page - 1);
    dlgtest::Pump();
    Press(ID_WIZNEXT);
    ASSERT_EQ(wizard->GetActiveIndex(), c.page);
    auto& page = dynamic_cast<CVodozoriCalibrationMeasurePage&>(Current());
    Enter(c.typedIndex, c.typed);
    Press(ID_WIZBACK);
    ASSERT_EQ(wizard->GetActiveIndex(), c.page - 1);
    Press(ID_WIZNEXT);
    ASSERT_EQ(wizard->GetActiveIndex(), c.page);
    EXPECT_DOUBLE_EQ(page.Edit(c.typedIndex).m_value, c.value) << "the typed value is kept";
    if (c.otherIndex >= 0) {
      EXPECT_DOUBLE_EQ(page.Edit(c.otherIndex).m_value, c.other) << "the controller's value is shown";
    }
    Press(ID_WIZNEXT);
    EXPECT_EQ(wizard->GetActiveIndex(), c.page) << "Next waits for the controller to take the typed value";
    EXPECT_TRUE(page.TimerRunning());
    wizard->DestroyWindow();
  }
}

} // namespace vodozori_wizard_test
