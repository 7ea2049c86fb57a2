// The machine-control station's diagnostics tab on a headless screen: the station's set-up on
// opening, the target's values on each tracked position and their blanking when the prism is
// lost, and the smoothing changed only through OK on the numeric keypad (typed with real keys).
#include "dovrel/totalstation/KorvelmDiagnosticsDlg.h"
#include "dovrel/tests/support/totalstation/StationRig.h"
#include "dovrel/totalstation/KorvelmMC.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

using namespace tstest;

namespace {

// A machine-control station that is connected, with a set-up and a target given by the test.
class DiagnosedStation : public CKorvelmMC {
public:
  using CKorvelmMC::CKorvelmMC;
  // Puts the station into the connected state by setting it directly, without OpenComms, so a test
  // decides each value the page will read. Call it before OpenTab, because the tests expect the
  // page to be filled from these values on opening.
  void Pretend(const geo_nee& station, double height, const geo_hvd& target, const geo_nee& grid)
  {
    SetCommsState(COMMS_CONNECTED);
    {
      // The lock covers just the two set-up fields and ends with this block. A std::mutex is not
      // recursive, so holding it across SetTargetHVD or SetCurrentGrid would deadlock if either of
      // them takes it.
      std::lock_guard<std::mutex> hold(m_targetLock);
      m_station = station;
      m_dInstrumentHeight = height;
    }
    SetTargetHVD(target);
    SetCurrentGrid(grid);
    // Set last, so a reader that sees the flag finds target and grid already in place.
    m_bPositionValid.store(true);
  }
  void Disconnect() { SetCommsState(COMMS_DISCONNECTED); }
};

std::wstring TextOf(CWnd& page, UINT id)
{
  CString text;
  page.GetDlgItemText(static_cast<int>(id), text);
  return text.GetString();
}

class KorvelmDiagnostics : public dlgtest::DialogFixture {
protected:
  void SetUp() override
  {
    dlgtest::DialogFixture::SetUp();
    // CQuantityUnits is one shared instance, so the change to metres below would outlast the test.
    // KeptUnits is therefore created before that change and released as the last step of TearDown.
    units = std::make_unique<dlgtest::KeptUnits>();
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
    // "#32770" is the system's own dialog class, so the host needs no class registration. The tab
    // page becomes its child in OpenTab.
    host = ::CreateWindowExW(0, L"#32770", L"Host", WS_POPUP | WS_VISIBLE, 0, 0, 700, 500, nullptr, nullptr,
                             nullptr, nullptr);
    file.NewDocument();
    // The record must be in the file before the station is built, and its name must match the one
    // given to the station.
    file.CreateRecord(Record(L"MC1", L"Serial Radio"));
    station = std::make_unique<DiagnosedStation>(CString(L"MC1"), file, nullptr);
  }
  void TearDown() override
  {
    // The station ends its diagnostics and goes while the host window still exists. Destroying the
    // host first would take the page's window away under the station, since Windows destroys
    // children with their parent.
    station->EndDiagnostics();
    station->Disconnect();
    station.reset();
    if (host)
      ::DestroyWindow(host);
    dlgtest::Pump();
    dlgtest::DialogFixture::TearDown();
    units.reset();
  }
  // Gets the station's single page and creates it inside the host. The returned pointer is
  // borrowed: the tests never delete it.
  CKorvelmDiagnosticsDlg* OpenTab()
  {
    std::vector<VU21TabDialog*> pages;
    station->GetDiagnosticPages(pages, nullptr);
    EXPECT_EQ(pages.size(), 1u);
    auto* page = static_cast<CKorvelmDiagnosticsDlg*>(pages.back());
    EXPECT_TRUE(page->Create(page->GetTemplateId(), CWnd::FromHandle(host)));
    page->ShowWindow(SW_SHOW);
    // Handles the messages that creating and showing the page left in the queue, so callers read a
    // settled page.
    dlgtest::Pump();
    return page;
  }
  std::unique_ptr<dlgtest::KeptUnits> units;
  HWND host = nullptr;
  CXMLMachineFile file;
  std::unique_ptr<DiagnosedStation> station;
};

constexpr double kHalfPi = std::numbers::pi / 2.0;

} // namespace

TEST_F(KorvelmDiagnostics, ShowsTheSetUpAndTheTargetAndBlanksTheObservationWhenLost)
{
  // 10 m at 30 degrees above the horizon: 8.660 m across, 5 m up.
  station->Pretend({1000.0, 2000.0, 100.0}, 1.5, {0.5, kHalfPi - std::numbers::pi / 6.0, 10.0},
                   {1008.0, 2004.0, 105.0});
  CKorvelmDiagnosticsDlg* page = OpenTab();
  EXPECT_EQ(page->TabName(), L"MC1");
  EXPECT_DOUBLE_EQ(page->m_north.m_value, 1000.0);
  EXPECT_DOUBLE_EQ(page->m_elevation.m_value, 100.0);
  EXPECT_DOUBLE_EQ(page->m_height.m_value, 1.5);
  // The vertical angle counts from the zenith: 90 - 30 = 60 degrees, so 10 * sin 60 = 8.660254
  // across and 10 * cos 60 = 5 up.
  EXPECT_NEAR(page->m_horizontalDistance.m_value, 8.660254, 1e-6);
  EXPECT_NEAR(page->m_heightDifference.m_value, 5.0, 1e-9);
  EXPECT_DOUBLE_EQ(page->m_targetNorth.m_value, 1008.0);
  EXPECT_EQ(TextOf(*page, CKorvelmDiagnosticsDlg::kSmoothing), L"0");

  station->NotifyAll(PSM_TRACKING_LOST, 0, 0);
  dlgtest::Pump();
  for (double v : {page->m_horizontal.m_value, page->m_vertical.m_value, page->m_slope.m_value,
                   page->m_horizontalDistance.m_value, page->m_heightDifference.m_value})
    EXPECT_EQ(v, GEO_UNSET);
  EXPECT_DOUBLE_EQ(page->m_targetNorth.m_value, 1008.0); // the grid position stays
  EXPECT_EQ(TextOf(*page, CKorvelmDiagnosticsDlg::kSlope), L"");

  // The target is not set again before tracking returns, so the 10.0 expected below must come from
  // the station, which still holds it. The new smoothing is checked after the same notice.
  station->setHorizontalSmoothing(4);
  station->NotifyAll(PSM_TRACKING_GAINED, 0, 0);
  dlgtest::Pump();
  EXPECT_DOUBLE_EQ(page->m_slope.m_value, 10.0);
  EXPECT_EQ(TextOf(*page, CKorvelmDiagnosticsDlg::kSmoothing), L"4");
}

namespace {

// Types `keys` on the keypad that a click on the smoothing opens; the keypad's text starts as the
// current smoothing.
void TypeSmoothing(CKorvelmDiagnosticsDlg& page, std::vector<int> keys)
{
  CWnd* smoothing = page.GetDlgItem(CKorvelmDiagnosticsDlg::kSmoothing);
  ASSERT_TRUE(smoothing);
  RECT r{};
  ::GetClientRect(smoothing->m_hWnd, &r);
  // The script has to be running before the click: the keypad is modal, so the click does not
  // return until it closes. The last key must therefore close it, as Enter or Escape does.
  testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
  std::vector<std::function<void()>> steps;
  for (int key : keys)
    steps.push_back([key] { dlgtest::Key(key); });
  script.Run(steps);
  dlgtest::Click(smoothing->m_hWnd, r.right / 2, r.bottom / 2);
  EXPECT_FALSE(script.GaveUp());
}

} // namespace

TEST_F(KorvelmDiagnostics, TheKeypadsOkSetsTheTypedSmoothing)
{
  // A level sight has a vertical angle of 90 degrees, so 5 m at horizontal angle 0 ends at north 5
  // with no height difference.
  station->Pretend({0, 0, 0}, 0.0, {0, kHalfPi, 5.0}, {5, 0, 0});
  station->setHorizontalSmoothing(3);
  CKorvelmDiagnosticsDlg* page = OpenTab();
  // Backspace removes the starting "3", so Enter confirms "12" and not "312".
  TypeSmoothing(*page, {VK_BACK, '1', '2', VK_RETURN});
  EXPECT_EQ(station->getHorizontalSmoothing(), 12);
  EXPECT_EQ(TextOf(*page, CKorvelmDiagnosticsDlg::kSmoothing), L"12");
}

TEST_F(KorvelmDiagnostics, AKeypadLeftWithoutOkKeepsTheSmoothing)
{
  station->Pretend({0, 0, 0}, 0.0, {0, kHalfPi, 5.0}, {5, 0, 0});
  station->setHorizontalSmoothing(3);
  CKorvelmDiagnosticsDlg* page = OpenTab();
  // The keypad holds "7" when Escape closes it, so a 3 in both the station and the page shows that
  // the typed value was dropped.
  TypeSmoothing(*page, {VK_BACK, '7', VK_ESCAPE});
  EXPECT_EQ(station->getHorizontalSmoothing(), 3);
  EXPECT_EQ(TextOf(*page, CKorvelmDiagnosticsDlg::kSmoothing), L"3");
}
