// The laser receiver's diagnostics page on a headless screen, bound to the hub's receiver: its
// texts, and every refresh clearing all 32 indicators whatever they showed.
#include "dovrel/dialogs/HobriskDiagnosticsDlg.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "dovrel/vendrak/HubSensors.h"

#include <gtest/gtest.h>

namespace {

class HobriskDiagnosticsDlgTest : public dlgtest::DialogFixture {
protected:
  void SetUp() override
  {
    dlgtest::DialogFixture::SetUp();
    host = ::CreateWindowExW(0, L"#32770", L"Host", WS_POPUP | WS_VISIBLE, 0, 0, 500, 400, nullptr, nullptr,
                             nullptr, nullptr);
  }
  void TearDown() override
  {
    if (host)
      ::DestroyWindow(host);
    dlgtest::Pump();
    dlgtest::DialogFixture::TearDown();
  }
  static std::wstring TextOf(HWND dialog, UINT id)
  {
    wchar_t text[128] = {};
    ::GetDlgItemTextW(dialog, static_cast<int>(id), text, 128);
    return text;
  }
  static void SetAll(HWND dialog, UINT state)
  {
    for (UINT id : CHobriskDiagnosticsDlg::RadioIds())
      ::CheckDlgButton(dialog, static_cast<int>(id), state);
    for (UINT id : CHobriskDiagnosticsDlg::CheckIds())
      ::CheckDlgButton(dialog, static_cast<int>(id), state);
  }
  static int CheckedCount(HWND dialog)
  {
    int n = 0;
    for (UINT id : CHobriskDiagnosticsDlg::RadioIds())
      n += ::IsDlgButtonChecked(dialog, static_cast<int>(id)) == BST_CHECKED;
    for (UINT id : CHobriskDiagnosticsDlg::CheckIds())
      n += ::IsDlgButtonChecked(dialog, static_cast<int>(id)) == BST_CHECKED;
    return n;
  }
  HWND host = nullptr;
};

TEST_F(HobriskDiagnosticsDlgTest, EveryRefreshOfTheHubReceiverClearsAllIndicators)
{
  vendrak::sensor::CHobriskSensor laser(nullptr, vendrak::SensorInfo(3, true, vendrak::kCapHobrisk, "name", "", true));
  CHobriskDiagnosticsDlg page(&laser, nullptr);
  EXPECT_EQ(page.TabName(), L"");
  EXPECT_EQ(CHobriskDiagnosticsDlg::RadioIds().size() + CHobriskDiagnosticsDlg::CheckIds().size(), 32u);
  ASSERT_TRUE(page.Create(CHobriskDiagnosticsDlg::IDD, CWnd::FromHandle(host)));
  page.ShowWindow(SW_SHOW);
  dlgtest::Pump();
  const HWND d = page.m_hWnd;
  EXPECT_EQ(TextOf(d, 16152), L"Laser Height:");
  EXPECT_EQ(TextOf(d, 15965), L"Centered");
  EXPECT_EQ(TextOf(d, 15949), L"Unknown");
  EXPECT_EQ(TextOf(d, 15162), L"Backlight On");
  for (int refresh = 0; refresh < 2; ++refresh) {
    SetAll(d, BST_CHECKED);
    ASSERT_EQ(CheckedCount(d), 32);
    ::SendMessageW(d, WM_TIMER, CHobriskDiagnosticsDlg::kRefreshTimer, 0);
    EXPECT_EQ(CheckedCount(d), 0) << "refresh " << refresh;
  }
  page.DestroyWindow();
}

// A page on another source leaves what its indicators show.
TEST_F(HobriskDiagnosticsDlgTest, ARefreshWithoutTheHubReceiverLeavesTheIndicators)
{
  CHobriskDiagnosticsDlg page(static_cast<ILaserSensor*>(nullptr), nullptr);
  ASSERT_TRUE(page.Create(CHobriskDiagnosticsDlg::IDD, CWnd::FromHandle(host)));
  dlgtest::Pump();
  SetAll(page.m_hWnd, BST_CHECKED);
  ::SendMessageW(page.m_hWnd, WM_TIMER, CHobriskDiagnosticsDlg::kRefreshTimer, 0);
  EXPECT_EQ(CheckedCount(page.m_hWnd), 32);
  page.DestroyWindow();
}

} // namespace
