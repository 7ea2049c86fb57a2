// The control box's diagnostics page on a headless screen, made by its driver and hosted on a
// dialog: the updates it takes only once open, the control-data words shown as signed numbers,
// the elevation sensor labels, the switch counts and their clearing, and the status boxes.
#include "dovrel/dialogs/KordelDiagnosticsDlg.h"
#include "dovrel/kordel/Kordel.h"
#include "DialogsTestSupport.h"
#include "dovrel/tests/support/kordel/KordelRig.h"
#include "pemrin/BitmapButton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// A dialog of this library's resources hosts the page.
constexpr UINT kHostTemplate = 15006;

class KordelDiagnosticsDlgTest : public dialogtest::DialogsFixture {
protected:
  // The driver's page, made on the host; opened unless `open` is false.
  CKordelDiagnosticsDlg* MakePage(bool open = true)
  {
    host_ = dlgtest::DialogFixture::Open(kHostTemplate);
    // Large enough for the whole page, so that a click lands on its control.
    host_->SetWindowPos(nullptr, 0, 0, 760, 560, SWP_NOZORDER);
    std::vector<VU21TabDialog*> pages;
    box_.GetDiagnosticPages(pages, host_);
    EXPECT_EQ(pages.size(), 1u);
    page_ = pages.empty() ? nullptr : dynamic_cast<CKordelDiagnosticsDlg*>(pages[0]);
    EXPECT_NE(page_, nullptr);
    if (page_ && open) {
      EXPECT_TRUE(page_->Create(CKordelDiagnosticsDlg::IDD, host_));
      page_->ShowWindow(SW_SHOW);
      dlgtest::Pump();
    }
    return page_;
  }
  void TearDown() override
  {
    if (page_ && page_->m_hWnd)
      page_->DestroyWindow();
    box_.EndDiagnostics();
    box_.CloseComms();
    DialogsFixture::TearDown();
  }
  // One sensor-data record with the status flags given, as the read thread hands it over.
  void Feed(DWORD flags, DWORD mode = 0x5004D)
  {
    kordel_SensorData data;
    data.flags = flags;
    page_->Update(data, mode);
    dlgtest::Pump();
  }
  std::wstring Shown(UINT id) { return Text(Item(*page_, id)); }
  bool Checked(UINT id) { return ::SendMessageW(Item(*page_, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

  kordeltest::Rig rig_;
  CKordel& box_ = rig_.driver;
  dlgtest::CSampleDlg* host_ = nullptr;
  CKordelDiagnosticsDlg* page_ = nullptr;
};

} // namespace

TEST_F(KordelDiagnosticsDlgTest, UpdatesReachThePageOnlyOnceItIsOpen)
{
  CKordelDiagnosticsDlg* page = MakePage(false);
  ASSERT_NE(page, nullptr);
  kordel_SensorData early;
  early.flags = 1u << 3;
  page->Update(early, 0);
  EXPECT_FALSE(page->Ready());
  ASSERT_TRUE(page->Create(CKordelDiagnosticsDlg::IDD, host_));
  dlgtest::Pump();
  EXPECT_TRUE(page->Ready());
  EXPECT_EQ(Shown(CKordelDiagnosticsDlg::kUpdates), L"0");
  EXPECT_EQ(Shown(15641), L"0"); // the early auto-left reading was not counted
  Feed(1u << 3, 0x5004D);
  EXPECT_EQ(Shown(CKordelDiagnosticsDlg::kUpdates), L"1");
  EXPECT_EQ(Shown(15641), L"1");
  EXPECT_EQ(Shown(CKordelDiagnosticsDlg::kMode), L"0x0005004d");
  EXPECT_EQ(Shown(CKordelDiagnosticsDlg::kStatus), L"0x00000008");
  EXPECT_EQ(page->TabName(), L"Qelv Kordel");
  page->DestroyWindow();
  EXPECT_FALSE(page->Ready());
  page->Update(early, 0); // nothing is posted to a closed page
  dlgtest::Pump();
}

TEST_F(KordelDiagnosticsDlgTest, ControlDataWordsShowAsSignedNumbers)
{
  ASSERT_NE(MakePage(), nullptr);
  const struct {
    unsigned short word;
    const wchar_t* shown;
  } cases[] = {{0x7FF4, L"-12"}, {0x0010, L"16"}, {0x3FFF, L"16383"}, {0x4000, L"-16384"}, {0x0000, L"0"}};
  int sends = 0;
  for (const auto& c : cases) {
    page_->NewSendControlDataA(c.word, c.word);
    ++sends;
    Feed(0);
    EXPECT_EQ(Shown(CKordelDiagnosticsDlg::kSlopeSent), c.shown) << c.word;
    EXPECT_EQ(Shown(CKordelDiagnosticsDlg::kElevationSent), c.shown) << c.word;
    EXPECT_EQ(Shown(CKordelDiagnosticsDlg::kSends), std::to_wstring(sends));
  }
}

TEST_F(KordelDiagnosticsDlgTest, ElevationSensorLabelsFollowTheSonicAndLaserBits)
{
  ASSERT_NE(MakePage(), nullptr);
  const struct {
    DWORD flags;
    const wchar_t *left, *right;
  } cases[] = {
      {0, L"2D Left", L"2D Right"},
      {(1u << 16) | (1u << 17), L"L Sonic", L"R Sonic"},
      {(1u << 18) | (1u << 19), L"L Laser", L"R Laser"},
      {(1u << 16) | (1u << 18) | (1u << 19), L"L Sonic", L"R Laser"},
  };
  for (const auto& c : cases) {
    Feed(c.flags);
    EXPECT_EQ(Shown(CKordelDiagnosticsDlg::kLeftLabel), c.left) << c.flags;
    EXPECT_EQ(Shown(CKordelDiagnosticsDlg::kRightLabel), c.right) << c.flags;
  }
}

TEST_F(KordelDiagnosticsDlgTest, SwitchReadingsAreCountedOnAndOffAndClearKeepsTheUpdateCount)
{
  ASSERT_NE(MakePage(), nullptr);
  page_->NewSendControlDataA(1, 1);
  const DWORD autoLeftAndReverse = (1u << 3) | (1u << 5);
  Feed(autoLeftAndReverse);
  Feed(autoLeftAndReverse);
  Feed(1u << 10); // momentary right only
  for (const CKordelDiagnosticsDlg::SwitchRow& row : CKordelDiagnosticsDlg::kSwitches) {
    const int on = row.bit == 3 || row.bit == 5 ? 2 : row.bit == 10 ? 1 : 0;
    EXPECT_EQ(Shown(row.on), std::to_wstring(on)) << row.bit;
    EXPECT_EQ(Shown(row.off), std::to_wstring(3 - on)) << row.bit;
    EXPECT_EQ(Checked(row.check), row.bit == 10) << row.bit;
    EXPECT_FALSE(::IsWindowEnabled(Item(*page_, row.check))) << row.bit;
  }
  ClickWindow(page_->Button(CKordelDiagnosticsDlg::kClear));
  for (const CKordelDiagnosticsDlg::SwitchRow& row : CKordelDiagnosticsDlg::kSwitches) {
    EXPECT_EQ(Shown(row.on), L"0") << row.bit;
    EXPECT_EQ(Shown(row.off), L"0") << row.bit;
  }
  EXPECT_EQ(Shown(CKordelDiagnosticsDlg::kSends), L"0");
  EXPECT_EQ(Shown(CKordelDiagnosticsDlg::kUpdates), L"3");
  Feed(1u << 3);
  EXPECT_EQ(Shown(15641), L"1");
  EXPECT_EQ(Shown(15640), L"0");
  EXPECT_EQ(Shown(CKordelDiagnosticsDlg::kUpdates), L"4");
}

TEST_F(KordelDiagnosticsDlgTest, StatusBitsTickTheirBoxesAndInvalidSlopesShowEmpty)
{
  ASSERT_NE(MakePage(), nullptr);
  const struct {
    unsigned bit;
    UINT check;
  } bits[] = {{1, 15202},  {0, 15168},  {2, 15224},  {12, 15166}, {16, 15227}, {17, 15228},
              {18, 15188}, {19, 15189}, {20, 15203}, {22, 15204}, {21, 15205}, {23, 15206},
              {24, 15171}, {25, 15172}, {30, 15213}, {31, 15214}, {13, 15181}};
  for (const auto& b : bits) {
    Feed(1u << b.bit);
    for (const auto& other : bits)
      EXPECT_EQ(Checked(other.check), other.bit == b.bit) << b.bit << " " << other.bit;
  }
  kordel_SensorData data;
  data.flags = 0;
  data.crossSlope = 0.1;
  data.imuStatus = 0x5;
  page_->Update(data, 0);
  dlgtest::Pump();
  EXPECT_EQ(Shown(CKordelDiagnosticsDlg::kCrossSlope), L""); // bit 0 clear: not shown
  EXPECT_TRUE(Checked(15183));
  EXPECT_FALSE(Checked(15182));
  EXPECT_TRUE(Checked(15184));
  EXPECT_EQ(Shown(CKordelDiagnosticsDlg::kIMUStatus), L"0x00000005");
  data.flags = 1;
  page_->Update(data, 0);
  dlgtest::Pump();
  EXPECT_NE(Shown(CKordelDiagnosticsDlg::kCrossSlope), L"");
}

TEST_F(KordelDiagnosticsDlgTest, TheDriverFeedsThePageWithTheBoxsSensorDataAndItsOwnControlData)
{
  ASSERT_TRUE(rig_.Open());
  ASSERT_NE(MakePage(), nullptr);
  const auto shows = [&](UINT id, const wchar_t* text) {
    return kordeltest::Await([&] {
      dlgtest::Pump();
      return Shown(id) == text;
    });
  };
  // Auto left on; neither sonic nor laser connected.
  ASSERT_TRUE(rig_.link->Push(kordeltest::KordelBox::SensorPacket(1u << 3)));
  ASSERT_TRUE(shows(CKordelDiagnosticsDlg::kUpdates, L"1"));
  EXPECT_EQ(Shown(CKordelDiagnosticsDlg::kLeftLabel), L"2D Left");
  EXPECT_EQ(Shown(CKordelDiagnosticsDlg::kRightLabel), L"2D Right");
  EXPECT_EQ(Shown(15641), L"1");
  // 12 mm down and a slope of -0.012 go out as the words 0x7FF4.
  box_.SendControlDataA(-0.012, std::atan(-0.012), 0.0);
  ASSERT_TRUE(rig_.link->Push(kordeltest::KordelBox::SensorPacket(1u << 3)));
  ASSERT_TRUE(shows(CKordelDiagnosticsDlg::kUpdates, L"2"));
  EXPECT_EQ(Shown(CKordelDiagnosticsDlg::kSlopeSent), L"-12");
  EXPECT_EQ(Shown(CKordelDiagnosticsDlg::kElevationSent), L"-12");
  EXPECT_EQ(Shown(CKordelDiagnosticsDlg::kSends), L"1");
  EXPECT_EQ(Shown(15641), L"2");
  ClickWindow(page_->Button(CKordelDiagnosticsDlg::kClear));
  EXPECT_EQ(Shown(15641), L"0");
  EXPECT_EQ(Shown(CKordelDiagnosticsDlg::kSends), L"0");
  EXPECT_EQ(Shown(CKordelDiagnosticsDlg::kUpdates), L"2");
}

TEST_F(KordelDiagnosticsDlgTest, UpdateOffsetsShowsTheBoxSetPointsAndLeavesUnsetOffsetsEmpty)
{
  rig_.box().SetValue(0x20, {0}, 300);
  rig_.box().SetValue(0x20, {1}, 450);
  ASSERT_TRUE(rig_.Open());
  ASSERT_NE(MakePage(), nullptr);
  for (UINT id : {CKordelDiagnosticsDlg::kLeftSetpoint, CKordelDiagnosticsDlg::kRightSetpoint,
                  CKordelDiagnosticsDlg::kCrossOffset, CKordelDiagnosticsDlg::kRotationOffset})
    EXPECT_EQ(Shown(id), L"") << id;
  ClickWindow(page_->Button(CKordelDiagnosticsDlg::kUpdateOffsets));
  // The set points come from the box; no elevation offset was taken yet, so those stay empty.
  EXPECT_NE(Shown(CKordelDiagnosticsDlg::kLeftSetpoint), L"");
  EXPECT_NE(Shown(CKordelDiagnosticsDlg::kRightSetpoint), L"");
  EXPECT_NE(Shown(CKordelDiagnosticsDlg::kLeftSetpoint), Shown(CKordelDiagnosticsDlg::kRightSetpoint));
  EXPECT_EQ(Shown(CKordelDiagnosticsDlg::kLeftOffset), L"");
  EXPECT_EQ(Shown(CKordelDiagnosticsDlg::kRightOffset), L"");
  EXPECT_NE(Shown(CKordelDiagnosticsDlg::kCrossOffset), L""); // the record's 0
}

namespace {

// Takes every new-data message waiting for the page and hands it over; the number taken.
int DispatchNewData(HWND page)
{
  int taken = 0;
  MSG msg{};
  while (::PeekMessageW(&msg, page, CKordelDiagnosticsDlg::kNewDataMessage,
                        CKordelDiagnosticsDlg::kNewDataMessage, PM_REMOVE)) {
    ++taken;
    ::DispatchMessageW(&msg);
  }
  return taken;
}

bool NewDataWaiting()
{
  MSG msg{};
  return ::PeekMessageW(&msg, nullptr, CKordelDiagnosticsDlg::kNewDataMessage,
                        CKordelDiagnosticsDlg::kNewDataMessage, PM_NOREMOVE) != FALSE;
}

} // namespace

TEST_F(KordelDiagnosticsDlgTest, PacketsArrivingWhileOneMessageWaitsAreAllCounted)
{
  ASSERT_NE(MakePage(), nullptr);
  // Seven packets before the page runs: auto left on in the first three, reverse in every odd one.
  const int packets = 7;
  for (int i = 0; i < packets; ++i) {
    kordel_SensorData data;
    data.flags = (i < 3 ? 1u << 3 : 0u) | (i % 2 ? 1u << 5 : 0u);
    page_->Update(data, 0x5004D);
  }
  EXPECT_EQ(DispatchNewData(page_->m_hWnd), 1); // one message for the seven
  EXPECT_EQ(Shown(CKordelDiagnosticsDlg::kUpdates), L"7");
  EXPECT_EQ(Shown(15641), L"3"); // auto left on
  EXPECT_EQ(Shown(15640), L"4"); // and off
  EXPECT_EQ(Shown(15755), L"3"); // reverse on
  EXPECT_EQ(Shown(15754), L"4");
  EXPECT_EQ(Shown(15758), L"0"); // auto right never on
  EXPECT_EQ(Shown(15757), L"7");
  // Once the page took the message, the next packet posts again.
  kordel_SensorData last;
  last.flags = 1u << 3;
  page_->Update(last, 0x5004D);
  page_->Update(last, 0x5004D);
  EXPECT_EQ(DispatchNewData(page_->m_hWnd), 1);
  EXPECT_EQ(Shown(CKordelDiagnosticsDlg::kUpdates), L"9");
  EXPECT_EQ(Shown(15641), L"5");
}

TEST_F(KordelDiagnosticsDlgTest, AClosedPageIsPostedNothing)
{
  ASSERT_NE(MakePage(), nullptr);
  Feed(1u << 3);
  ASSERT_EQ(Shown(15641), L"1");
  page_->DestroyWindow();
  dlgtest::Pump();
  kordel_SensorData data;
  data.flags = 1u << 3;
  page_->Update(data, 0);
  page_->NewSendControlDataA(1, 1);
  EXPECT_FALSE(page_->Ready());
  EXPECT_FALSE(NewDataWaiting());
}

TEST_F(KordelDiagnosticsDlgTest, AfterTheDriverEndsThePageItsPacketsReachNoPage)
{
  ASSERT_TRUE(rig_.Open());
  ASSERT_NE(MakePage(), nullptr);
  ASSERT_TRUE(rig_.link->Push(kordeltest::KordelBox::SensorPacket(1u << 3)));
  ASSERT_TRUE(kordeltest::Await([&] {
    dlgtest::Pump();
    return Shown(CKordelDiagnosticsDlg::kUpdates) == L"1";
  }));
  // The driver destroys and deletes its page; its read thread goes on decoding packets.
  box_.EndDiagnostics();
  page_ = nullptr;
  EXPECT_EQ(box_.DiagnosticsPage(), nullptr);
  ASSERT_TRUE(rig_.link->Push(kordeltest::KordelBox::SensorPacket(1u << 3)));
  ASSERT_TRUE(rig_.link->Push(kordeltest::KordelBox::SensorPacket(1u << 4)));
  // The second packet decoded means the first was handed to no page (a freed one would fail
  // under the address sanitizer).
  ASSERT_TRUE(kordeltest::Await([&] {
    kordel_SensorData s;
    box_.GetSensorData(s);
    return (s.flags & (1u << 4)) != 0;
  }));
  box_.SendControlDataA(-0.012, 0.0, 0.0);
  EXPECT_FALSE(NewDataWaiting());
}

// A box that holds no set point answers its no-value word: the page leaves the set point empty
// rather than showing it as -1 mm (-0.003 ft).
TEST_F(KordelDiagnosticsDlgTest, ABoxWithoutASetPointShowsItEmpty)
{
  rig_.box().SetValue(0x20, {0}, 0xFFFF);
  rig_.box().SetValue(0x20, {1}, 0x7FFF);
  ASSERT_TRUE(rig_.Open());
  ASSERT_NE(MakePage(), nullptr);
  ClickWindow(page_->Button(CKordelDiagnosticsDlg::kUpdateOffsets));
  EXPECT_EQ(Shown(CKordelDiagnosticsDlg::kLeftSetpoint), L"");
  EXPECT_EQ(Shown(CKordelDiagnosticsDlg::kRightSetpoint), L"");
  EXPECT_NE(Shown(CKordelDiagnosticsDlg::kCrossOffset), L""); // the page did update
}
