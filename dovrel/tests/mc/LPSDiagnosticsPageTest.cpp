// The runtime total station's diagnostics page on a headless screen: its fifteen labelled boxes
// with the name row, the states before any data, the angles in degrees shown in the user's angle
// unit, the refresh by its own 200 ms timer (the test pumps the page's messages until the timer
// has shown a new record), and the page the station hands out, fed by the fake runtime while the
// port-data thread keeps storing records.
#include "dovrel/mc/LPSDiagnosticsDlg.h"
#include "dovrel/tests/mc/LPSTestSupport.h"

#include "pemrin/tests/DialogTestSupport.h"
#include "pemvis/TSElevationControlButton.h"
#include "platform/gui/WinUser.h"

#include <gtest/gtest.h>

#include <atomic>
#include <numbers>
#include <thread>

using lpstest::Meta;
using testsupport::WaitFor;
using testsupport::WaitForNotified;

namespace {

// The buffer starts zeroed, so a control that does not exist reads as an empty string. Text beyond
// 127 characters is cut.
std::wstring LpsPageText(CWnd& page, int id)
{
  wchar_t buffer[128] = {};
  ::GetWindowTextW(::GetDlgItem(page.m_hWnd, id), buffer, 128);
  return buffer;
}

// A window counts as visible only if its parents are too, which is why the host is created with
// WS_VISIBLE and the page is shown before this is asked.
bool LpsPageShows(CWnd& page, int id)
{
  return ::IsWindowVisible(::GetDlgItem(page.m_hWnd, id)) != FALSE;
}

// Pumps the page's messages (its timer among them) until `shown` holds.
template <class Condition> bool PumpUntil(Condition shown)
{
  return WaitForNotified(
      [&] {
        // Timer messages are delivered only when this thread pumps its queue. Waiting without the
        // pump would leave the page unrefreshed until the wait ran out.
        dlgtest::Pump();
        return shown();
      },
      mctest::kPatience, std::chrono::milliseconds(5));
}

class LPSDiagnosticsPage : public dlgtest::DialogFixture {
protected:
  void SetUp() override
  {
    dlgtest::DialogFixture::SetUp();
    // The units object is shared by the whole process, so the angle unit is set for each test here
    // and put back to degrees, minutes and seconds in TearDown.
    CQuantityUnits::Instance()->SetAngles(angles_Degrees);
    host = ::CreateWindowExW(0, L"#32770", L"Host", WS_POPUP | WS_VISIBLE, 0, 0, 700, 500, nullptr, nullptr,
                             nullptr, nullptr);
  }
  void TearDown() override
  {
    // Destroying the host takes any child page still open with it. The pump then handles the
    // messages this leaves behind, before the base fixture is torn down.
    if (host)
      ::DestroyWindow(host);
    dlgtest::Pump();
    CQuantityUnits::Instance()->SetAngles(angles_DMS);
    dlgtest::DialogFixture::TearDown();
  }
  void Open(CLPSDiagnosticsDlg& page)
  {
    ASSERT_TRUE(page.Create(page.GetTemplateId(), CWnd::FromHandle(host)));
    page.ShowWindow(SW_SHOW);
    dlgtest::Pump();
  }
  HWND host = nullptr;
};

TEST_F(LPSDiagnosticsPage, ShowsEveryBoxWithItsLabelAndTheNameRow)
{
  // The page keeps a pointer to the record, so the record is declared first and outlives it.
  mc::CSharedRecord<mc::CLPSPositionData> record;
  CLPSDiagnosticsDlg page("total_station", L"Implement Left", &record, nullptr);
  EXPECT_EQ(page.TabName(), L"Implement Left");
  EXPECT_EQ(page.ComponentName(), L"total_station");
  // A fatal check, because the loop below indexes Boxes() by the position in the label table.
  ASSERT_EQ(page.Boxes().size(), 15u);
  Open(page);
  // Listed in the order of Boxes(). In the rows whose values are read in these tests, the value
  // control has the id just below its label: the label 16350 belongs to the value 16349.
  const std::vector<std::pair<int, std::wstring>> labels = {
      {16348, L"Timestamp"},          {16350, L"System Status"}, {16352, L"Tracking Status"},
      {16354, L"Connection (Farnook)"}, {16356, L"Instrument Height"}, {16358, L"Station E"},
      {16360, L"Station N"},          {16362, L"Station Z"},     {16364, L"Position E"},
      {16366, L"Position N"},         {16368, L"Position Z"},    {16370, L"Horizonal Angle,"},
      {16372, L"Distance,"},          {16374, L"Vertical Angle"}, {16191, L"Name"},
  };
  for (std::size_t i = 0; i < labels.size(); ++i) {
    EXPECT_EQ(page.Boxes()[i]->LabelId(), labels[i].first);
    EXPECT_EQ(LpsPageText(page, labels[i].first), labels[i].second);
    EXPECT_TRUE(LpsPageShows(page, page.Boxes()[i]->ControlId())) << page.Boxes()[i]->ControlId();
  }
  EXPECT_EQ(LpsPageText(page, 16292), L"Status");
  EXPECT_EQ(LpsPageText(page, CLPSDiagnosticsDlg::kNameValue), L"total_station");
  // Before the component sent anything.
  EXPECT_EQ(LpsPageText(page, 16351), L"");
  EXPECT_EQ(LpsPageText(page, 16349), L"Offline");
  EXPECT_EQ(LpsPageText(page, 16353), L"Disconnected");
  EXPECT_EQ(LpsPageText(page, 16369), L"");
  // The Log button does nothing.
  page.SendMessage(WM_COMMAND, MAKEWPARAM(CLPSDiagnosticsDlg::kLogButton, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(page.m_hWnd, CLPSDiagnosticsDlg::kLogButton)));
  page.DestroyWindow();
}

TEST_F(LPSDiagnosticsPage, ItsOwnTimerShowsEachNewRecord)
{
  mc::CSharedRecord<mc::CLPSPositionData> record;
  CLPSDiagnosticsDlg page("ts", L"ts", &record, nullptr);
  page.SetRefreshPeriod(USER_TIMER_MINIMUM); // its ticks, not their period, are what is shown
  Open(page);
  mc::CLPSPositionData data;
  data.hasData = true;
  data.timestamp = 4711;
  data.trackingText = mc::LPSTrackingText(true, 1);
  data.errorText = mc::LPSErrorText(0);
  data.stationEasting = 2000.5;
  data.distance = 42.25;
  record.Store(data);
  // Nothing reads the record but the timer.
  EXPECT_EQ(LpsPageText(page, 16347), L"0");
  ASSERT_TRUE(PumpUntil([&] { return LpsPageText(page, 16347) == L"4711"; }));
  EXPECT_EQ(LpsPageText(page, 16351), L"Tracking");
  EXPECT_EQ(LpsPageText(page, 16349), L"Good");
  // Shown() gives the numbers behind the page, free of the rounding and units of the displayed
  // text.
  EXPECT_EQ(page.Shown().stationEasting, 2000.5);
  EXPECT_EQ(page.Shown().distance, 42.25);

  // A second record proves that the timer keeps firing and did not refresh the page just once. It
  // also takes the tracking status from a known code to one that reads as unknown.
  data.timestamp = 4712;
  data.trackingText = mc::LPSTrackingText(true, 12);
  record.Store(data);
  ASSERT_TRUE(PumpUntil([&] { return LpsPageText(page, 16347) == L"4712"; }));
  EXPECT_EQ(LpsPageText(page, 16351), L"Unknown");
  page.DestroyWindow();
}

TEST_F(LPSDiagnosticsPage, NinetyDegreesShowsAsTheRightAngleInTheUsersUnit)
{
  struct Case {
    units_Angles unit;
    std::wstring prefix;
  };
  // The same 90 degrees is 100 gons. For degrees, minutes and seconds only the leading 90 is
  // compared.
  for (const Case& c : {Case{angles_Degrees, L"90.0000"}, Case{angles_Gons, L"100.0000G"}, Case{angles_DMS, L"90"}}) {
    CQuantityUnits::Instance()->SetAngles(c.unit);
    mc::CSharedRecord<mc::CLPSPositionData> record;
    mc::CLPSPositionData data;
    data.horizontalAngle = 90.0;
    data.verticalAngle = 270.0;
    record.Store(data);
    CLPSDiagnosticsDlg page("ts", L"ts", &record, nullptr);
    Open(page);
    // Called directly, so this test does not depend on the timer.
    page.Refresh();
    auto* horizontal = dynamic_cast<CVerticalDegreesAngleEditBox*>(page.Boxes()[11].get());
    ASSERT_NE(horizontal, nullptr);
    // The record holds degrees, while the box holds radians in m_value and keeps the degrees in
    // LastValue(): 90 becomes pi/2, and the vertical 270 becomes 1.5 pi.
    EXPECT_DOUBLE_EQ(horizontal->m_value, std::numbers::pi / 2.0);
    EXPECT_DOUBLE_EQ(horizontal->LastValue(), 90.0);
    // rfind with position 0 matches only at the start of the text, so this is a test for a prefix.
    EXPECT_EQ(LpsPageText(page, 16369).rfind(c.prefix, 0), 0u) << LpsPageText(page, 16369);
    EXPECT_EQ(LpsPageText(page, 16369).find(L"'30"), std::wstring::npos);
    auto* vertical = dynamic_cast<CVerticalDegreesAngleEditBox*>(page.Boxes()[13].get());
    ASSERT_NE(vertical, nullptr);
    EXPECT_DOUBLE_EQ(vertical->m_value, 1.5 * std::numbers::pi);
    page.DestroyWindow();
  }
}

TEST_F(LPSDiagnosticsPage, TheButtonOfAStationOffTheImplementBearsItsName)
{
  struct Case {
    const wchar_t* name;
    const wchar_t* shown;
  };
  mc::DeploymentManager::Settings quiet;
  quiet.address = "127.0.0.1";
  quiet.restPort = 9;
  // The manager is never opened, as the button needs only the station's name.
  quiet.open = false;
  mc::DeploymentManager manager(quiet, std::make_unique<dovreltest::NullFileTransfer>());
  CXMLMachineFile file;
  file.NewDocument();
  for (const Case& c : {Case{L"Body", L"Body"}, Case{L"Implement Middle", L""}, Case{L"Implement Left", L""}}) {
    lpstest::RecordingLPS station(c.name, file, nullptr, &manager);
    ASSERT_NE(station.GetButton(CWnd::FromHandle(host), 4100), nullptr);
    CTSElevationControlButton* button = station.getElevationButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->TSState().own.name, CString(c.shown)) << c.name;
    // Done while the host window still exists, and before the station goes out of scope at the end
    // of the round.
    station.DeleteButton();
  }
}

TEST(LPSDiagnosticsNames, AreWidenedCharacterByCharacter)
{
  EXPECT_EQ(CLPSDiagnosticsDlg::Widen("total_station"), L"total_station");
  // Bytes above 0x7F must map to the same code point. Widened through a signed char, 0xE9 would be
  // sign-extended and no longer be U+00E9.
  EXPECT_EQ(CLPSDiagnosticsDlg::Widen(std::string("\xE9t\xFF", 3)), std::wstring(L"\u00E9t\u00FF"));
  EXPECT_EQ(CLPSDiagnosticsDlg::Widen(""), L"");
}

// The page of a station on the fake runtime.
class LPSStationPage : public lpstest::LPSRuntimeFixture {
protected:
  void SetUp() override
  {
    // This fixture does not derive from DialogFixture, so it selects the headless display itself,
    // before any window is created.
    platform::gui::UseHeadlessDisplay(800, 600);
    CQuantityUnits::Instance()->SetAngles(angles_Degrees);
    lpstest::LPSRuntimeFixture::SetUp();
    host = ::CreateWindowExW(0, L"#32770", L"Host", WS_POPUP | WS_VISIBLE, 0, 0, 700, 500, nullptr, nullptr,
                             nullptr, nullptr);
  }
  void TearDown() override
  {
    // The station's pages are ended first, while their host window and the runtime behind them are
    // still there.
    station->EndDiagnostics();
    if (host)
      ::DestroyWindow(host);
    dlgtest::Pump();
    CQuantityUnits::Instance()->SetAngles(angles_DMS);
    lpstest::LPSRuntimeFixture::TearDown();
  }
  HWND host = nullptr;
};

TEST_F(LPSStationPage, TheStationsPageFollowsTheComponentWhileRecordsStream)
{
  ASSERT_TRUE(ConnectStation(*station));
  std::vector<VU21TabDialog*> pages;
  station->GetDiagnosticPages(pages, nullptr);
  ASSERT_EQ(pages.size(), 1u);
  auto* page = dynamic_cast<CLPSDiagnosticsDlg*>(pages[0]);
  ASSERT_NE(page, nullptr);
  // Without a name of its own the tab is the component's.
  EXPECT_EQ(page->TabName(), L"total_station");
  page->SetRefreshPeriod(USER_TIMER_MINIMUM); // refreshes as often as the platform's timers fire
  ASSERT_TRUE(page->Create(page->GetTemplateId(), CWnd::FromHandle(host)));
  page->ShowWindow(SW_SHOW);

  // The port-data thread stores record after record while the page refreshes on the UI thread.
  std::atomic<bool> stop{false};
  std::atomic<int> sent{0};
  std::thread sender([&] {
    Meta meta;
    meta.horizontal = 90.0f;
    meta.distance = 15.0f;
    while (!stop.load()) {
      // Timestamps run from 1000 to 1999 and then start over, so any record from this thread
      // satisfies the check for at least 1000 below.
      meta.timestamp = 1000 + static_cast<unsigned long long>(sent.load() % 1000);
      // The result is kept in a variable so that both records go out in each round. Only a round
      // in which both were accepted is counted.
      const bool position = runtime.SendRecord("orvan", lpstest::kPositionPort, lpstest::Position(1.0, 2.0, 3.0, 6));
      if (runtime.SendRecord("orvan", lpstest::kMetaPort, meta.Bytes()) && position)
        sent.fetch_add(1);
      // The box's pace, not a wait: the records keep coming while the page refreshes.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  const bool shown = PumpUntil([&] {
    // The two station calls are made for their reading alone, on this thread while the sender
    // causes new records to be stored. Their results are ignored. Asking for more than 20 rounds
    // makes sure that the two really overlap.
    TS_Measurement m;
    station->ReadAngles(m);
    CString message;
    station->PositionDataValid(message, false);
    return LpsPageText(*page, 16351) == L"Tracking" && page->Shown().timestamp >= 1000 &&
           LpsPageText(*page, 16369).rfind(L"90.0000", 0) == 0 && sent.load() > 20;
  });
  // The sender is stopped and joined before the ASSERT below. An early return with the thread
  // still joinable would end the program, and the thread uses locals of this test by reference.
  stop.store(true);
  sender.join();
  ASSERT_TRUE(shown) << LpsPageText(*page, 16351) << " " << page->Shown().timestamp << " "
                     << LpsPageText(*page, 16369) << " " << sent.load();
  // The station and position values are the same in every record, so these checks do not depend on
  // which one the page showed last.
  EXPECT_EQ(LpsPageText(*page, 16359).rfind(L"1000", 0), 0u) << LpsPageText(*page, 16359);
  EXPECT_EQ(LpsPageText(*page, 16353), L"Connected");
  EXPECT_EQ(LpsPageText(*page, 16365).rfind(L"1", 0), 0u) << LpsPageText(*page, 16365);

  // A station with a name of its own shows it on the tab.
  station->SetHasAName();
  pages.clear();
  station->GetDiagnosticPages(pages, nullptr);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0]->TabName(), L"Implement Left");
  // TearDown calls this again, so ending the diagnostics twice has to be harmless.
  station->EndDiagnostics();
}

} // namespace
