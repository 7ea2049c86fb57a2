// The laser-augmented receiver's diagnostics page, headless, driven by clicks on its controls and
// by the receiver's position messages.
#include "dovrel/gnss/LaserAugmentedDiagnosticsDlg.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/tests/gnss/GPSTestSupport.h"
#include "pemrin/tests/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace {

// A receiver that counts the gain and time correlation settings passed to it, then forwards them
// to the real methods, so a test can tell whether the page sent anything.
class PagedPzGPS : public CpzGPS {
public:
  // CGPS is a virtual base, so this most derived class has to construct it itself; the CGPS
  // arguments that CpzGPS passes on are ignored here.
  PagedPzGPS(const CString& name, CXMLMachineFile& file) : CGPS(name, file, nullptr), CpzGPS(name, file, nullptr) {}
  ~PagedPzGPS() override { SetGPSCommsState(COMMS_DISCONNECTED); }
  bool SetPZGpsConservatism(int gain) override
  {
    ++gainsSet;
    return CpzGPS::SetPZGpsConservatism(gain);
  }
  bool SetPZGpsTCor(float value) override
  {
    ++tcorsSet;
    return CpzGPS::SetPZGpsTCor(value);
  }
  // Hands the receiver one position-with-beam record directly, without a connection. The offsets
  // must match what the handler reads: heights at 16 and 24, code at 39, angle at 40 and
  // transmitter at 48, the last of the 49 bytes.
  void Epoch(double a, double b, std::uint8_t code, std::uint8_t tx)
  {
    std::uint8_t r[49] = {};
    std::memcpy(r + 16, &a, 8);
    std::memcpy(r + 24, &b, 8);
    r[39] = code;
    // The angle is left unset, since these tests look only at the other beam values.
    const double angle = JGPS_UnsetDouble;
    std::memcpy(r + 40, &angle, 8);
    r[48] = tx;
    JGPS_GPSTimeHandler(geo_llh{0.5, 0.1, 100.0}, r);
  }
  int gainsSet = 0;
  int tcorsSet = 0;
};

std::wstring TextOf(CWnd& page, int id)
{
  // Holds 127 characters and the terminator; longer text is cut.
  wchar_t buffer[128] = {};
  ::GetWindowTextW(::GetDlgItem(page.m_hWnd, id), buffer, 128);
  return buffer;
}

bool Enabled(CWnd& page, int id)
{
  return ::IsWindowEnabled(::GetDlgItem(page.m_hWnd, id)) != FALSE;
}

// A real click in the middle of a control.
void ClickOn(CWnd& page, int id)
{
  HWND control = ::GetDlgItem(page.m_hWnd, id);
  RECT r{};
  ::GetClientRect(control, &r);
  dlgtest::Click(control, (r.right - r.left) / 2, (r.bottom - r.top) / 2);
}

class LaserDiagnosticsPage : public dlgtest::DialogFixture {
protected:
  void SetUp() override
  {
    dlgtest::DialogFixture::SetUp();
    XMLGPS record;
    record.Name = L"Body";
    file = gnsstest::MachineFileWith(record);
    gps = std::make_unique<PagedPzGPS>(L"Body", *file);
    // The host is visible because IsWindowVisible reports a child as hidden whenever a parent is,
    // which would make the check on the bias button meaningless.
    host = ::CreateWindowExW(0, L"#32770", L"Host", WS_POPUP | WS_VISIBLE, 0, 0, 700, 500, nullptr, nullptr,
                             nullptr, nullptr);
  }
  void TearDown() override
  {
    // The page is null in a test that did not call Open. It goes before its host, which would
    // otherwise destroy the child window first.
    if (page && page->m_hWnd)
      page->DestroyWindow();
    page.reset();
    if (host)
      ::DestroyWindow(host);
    dlgtest::Pump();
    // The page was given a raw pointer to the receiver, so the receiver goes only after the page
    // is gone and the remaining window messages have been handled.
    gps.reset();
    dlgtest::DialogFixture::TearDown();
  }
  // Kept out of SetUp so that a test can change the receiver's parameters before the page is
  // created.
  void Open()
  {
    page = std::make_unique<CpzGPSDiagnosticsDlg>(gps.get(), nullptr);
    ASSERT_TRUE(page->Create(page->GetTemplateId(), CWnd::FromHandle(host)));
    page->ShowWindow(SW_SHOW);
    dlgtest::Pump();
  }

  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<PagedPzGPS> gps;
  std::unique_ptr<CpzGPSDiagnosticsDlg> page;
  HWND host = nullptr;
};

TEST_F(LaserDiagnosticsPage, OpenedWhileDisconnectedItShowsNoGainAndApplySendsNeither)
{
  Open();
  EXPECT_EQ(page->TabName(), L"pzGPS");
  EXPECT_EQ(TextOf(*page, 16182), L"PZGPS TX id :");
  EXPECT_EQ(TextOf(*page, CpzGPSDiagnosticsDlg::kApply), L"Apply");
  // INT_MAX stands for no gain and is shown as an empty field.
  EXPECT_EQ(page->m_gain.Value(), INT_MAX);
  EXPECT_EQ(TextOf(*page, CpzGPSDiagnosticsDlg::kGain), L"");
  EXPECT_EQ(TextOf(*page, CpzGPSDiagnosticsDlg::kTCor), L"");
  EXPECT_EQ(TextOf(*page, CpzGPSDiagnosticsDlg::kGainAtZero), L"2");
  EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(page->m_hWnd, CpzGPSDiagnosticsDlg::kApplyBias)));
  // With both fields empty, Apply must call neither setter, so both counters stay at zero.
  ClickOn(*page, CpzGPSDiagnosticsDlg::kApply);
  EXPECT_EQ(gps->gainsSet, 0);
  EXPECT_EQ(gps->tcorsSet, 0);
}

TEST_F(LaserDiagnosticsPage, TheGainModeEnablesEitherTheGainOrTheVariableGainFields)
{
  Open();
  // The page opens in fixed gain mode, so the gain field is enabled and the variable gain fields
  // are not.
  EXPECT_TRUE(Enabled(*page, CpzGPSDiagnosticsDlg::kGain));
  for (int id : std::initializer_list<int>{CpzGPSDiagnosticsDlg::kGainAtZero, CpzGPSDiagnosticsDlg::kGainStep,
                 CpzGPSDiagnosticsDlg::kVelocityStep, 16184})
    EXPECT_FALSE(Enabled(*page, id)) << id;
  ClickOn(*page, CpzGPSDiagnosticsDlg::kVariableGain);
  EXPECT_EQ(page->m_nGainMode, 1);
  EXPECT_FALSE(Enabled(*page, CpzGPSDiagnosticsDlg::kGain));
  for (int id : std::initializer_list<int>{CpzGPSDiagnosticsDlg::kGainAtZero, CpzGPSDiagnosticsDlg::kGainStep,
                 CpzGPSDiagnosticsDlg::kVelocityStep, 16184})
    EXPECT_TRUE(Enabled(*page, id)) << id;
  // Apply keeps the chosen mode in the receiver's gain record.
  ClickOn(*page, CpzGPSDiagnosticsDlg::kApply);
  EXPECT_TRUE(gps->GainSettings().GainVariable);
  ClickOn(*page, CpzGPSDiagnosticsDlg::kFixedGain);
  EXPECT_TRUE(Enabled(*page, CpzGPSDiagnosticsDlg::kGain));
}

TEST_F(LaserDiagnosticsPage, TheDriverViewLeavesTheCodeEmptyWhileNotAidedAndShowsTheTransmitter)
{
  Open();
  gps->Epoch(100.5, 100.25, 0, 2);
  // Epoch only stores the values in the receiver; this notification is what makes the page show
  // them. Messages are pumped before the fields are read, so that queued updates are done.
  gps->NotifyAll(PSM_NEW_POSITION_FAST, 0, 0);
  dlgtest::Pump();
  EXPECT_EQ(TextOf(*page, CpzGPSDiagnosticsDlg::kCode), L"");
  EXPECT_EQ(TextOf(*page, CpzGPSDiagnosticsDlg::kTransmitter), L"2");
  EXPECT_EQ(TextOf(*page, CpzGPSDiagnosticsDlg::kLength), L"2");
  EXPECT_DOUBLE_EQ(page->m_heightA.m_value, 100.5);
  EXPECT_EQ(TextOf(*page, CpzGPSDiagnosticsDlg::kBias), L"");
  // Only the code differs from the first epoch, so the 7 that appears can come from nothing else.
  // Code 0 was shown as an empty field.
  gps->Epoch(100.5, 100.25, 7, 2);
  gps->NotifyAll(PSM_NEW_POSITION_FAST, 0, 0);
  dlgtest::Pump();
  EXPECT_EQ(TextOf(*page, CpzGPSDiagnosticsDlg::kCode), L"7");
}

TEST_F(LaserDiagnosticsPage, TheReceiverAddsItsOwnPageAfterTheBasePages)
{
  // The test does not delete these pages itself; it ends with EndDiagnostics on the receiver that
  // made them.
  std::vector<VU21TabDialog*> pages;
  gps->GetDiagnosticPages(pages, nullptr);
  ASSERT_FALSE(pages.empty());
  EXPECT_NE(dynamic_cast<CpzGPSDiagnosticsDlg*>(pages.back()), nullptr);
  // Asked again, the page is made anew.
  std::vector<VU21TabDialog*> again;
  gps->GetDiagnosticPages(again, nullptr);
  EXPECT_NE(dynamic_cast<CpzGPSDiagnosticsDlg*>(again.back()), nullptr);
  gps->EndDiagnostics();
}

TEST_F(LaserDiagnosticsPage, TheClockCheckBoxSynchronisesAtOnce)
{
  // Set before the page opens, so that the box starts cleared and the first click turns
  // synchronisation on.
  gps->ReceiverParams()->m_bSynchronizeClock = false;
  Open();
  ClickOn(*page, CpzGPSDiagnosticsDlg::kSyncClock);
  // The receiver has the new setting straight after the click, with no click on Apply.
  EXPECT_TRUE(gps->GetSynchroniseClockToEventMarker());
  ClickOn(*page, CpzGPSDiagnosticsDlg::kSyncClock);
  EXPECT_FALSE(gps->GetSynchroniseClockToEventMarker());
}

} // namespace
