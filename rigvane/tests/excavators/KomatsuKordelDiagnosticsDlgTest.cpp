// The control box's advanced dozer data tab of the maker's machine: the record's words in their
// fields with their scaling (the controller's defaults as they come), the kept check box given
// back and taken on close, and the new-model check box passing its state to the receiver.
#include "rigvane/excavators/KomatsuKordelDiagnosticsDlg.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/kordel/KordelPackets.h"
#include "dovrel/tests/support/kordel/KordelRig.h"
#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "dovrel/tests/gnss/GPSTestSupport.h"
#include "rigvane/tests/excavators/DiagnosticsTabHost.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <memory>

namespace komatsu_kordel_diagnostics_test {

using Tab = CKomatsuKordelDiagnosticsDlg;

TEST(KomatsuKordelDiagnostics, TheRecordsWordsAreScaledIntoTheirFields)
{
  Tab tab(nullptr, nullptr, false, nullptr);
  kordel_AdvDozerData record; // the controller's defaults
  record.SetWord(2, 1234);
  record.SetWord(8, -5);
  record.SetWord(10, 77);
  record.SetWord(56, 7); // 32-bit 7 at 56
  record.SetWord(58, 0);
  record.SetWord(60, -1); // 32-bit 65535 at 60
  record.SetWord(62, 0);
  tab.Show(record);
  const struct {
    UINT field;
    double shown;
  } cases[] = {{13498, 12.34},  {13505, -0.05},  {13491, 1000.0}, {13492, 400.0}, {13493, 0.0},
               {13499, 1000.0}, {13500, -400.0}, {13736, 77},     {13710, 2200},  {13712, -2549},
               {13943, -545},   {13951, -2471},  {13559, -1000},  {13947, 21},    {13948, 3 * 65535}};
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(tab.Value(c.field), c.shown) << c.field;
}

class KomatsuKordelTabTest : public dialogtest::DialogsFixture {
protected:
  void SetUp() override
  {
    DialogsFixture::SetUp();
    file = gnsstest::MachineFileWith(gnsstest::SerialRecord(9, {115200}));
    receiver = std::make_unique<gnsstest::TestGPS>(L"Body", *file, nullptr);
    host = std::make_unique<excavatortest::DiagnosticsTabHost>();
    ASSERT_NE(host->Window(), nullptr);
  }
  void TearDown() override
  {
    host.reset();
    dlgtest::Pump();
    receiver.reset();
    DialogsFixture::TearDown();
  }
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<gnsstest::TestGPS> receiver;
  std::unique_ptr<excavatortest::DiagnosticsTabHost> host;
};

TEST_F(KomatsuKordelTabTest, TheKeptCheckComesBackAndTheNewModelSwitchReachesTheReceiver)
{
  Tab tab(nullptr, receiver.get(), true, nullptr);
  ASSERT_TRUE(tab.Create(Tab::IDD, host->Parent()));
  tab.ShowWindow(SW_SHOW);
  dlgtest::Pump();
  EXPECT_EQ(tab.TabName(), L"Komatsu");
  EXPECT_EQ(::SendMessageW(Item(tab, Tab::kKeptCheck), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(::SendMessageW(Item(tab, Tab::kNewModel), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  ClickWindow(Item(tab, Tab::kNewModel));
  dlgtest::Pump();
  EXPECT_TRUE(receiver->KFNewModel());
  ClickWindow(Item(tab, Tab::kKeptCheck));
  dlgtest::Pump();
  tab.DestroyWindow();
  EXPECT_FALSE(tab.KeptCheck()) << "the state at close is kept";
}

// On the control box's emulator: each packet of advanced dozer data the box sends is shown by the
// tab's own timer (at the test's period), the scaled words as the driver decoded them.
TEST_F(KomatsuKordelTabTest, TheTabsTimerShowsEachPacketTheBoxSends)
{
  kordeltest::Rig rig;
  ASSERT_TRUE(rig.Open());
  Tab tab(&rig.driver, receiver.get(), false, nullptr);
  tab.SetRefreshPeriod(1);
  ASSERT_TRUE(tab.Create(Tab::IDD, host->Parent()));
  tab.ShowWindow(SW_SHOW);
  for (const std::uint8_t seed : {1, 9}) {
    SCOPED_TRACE(int(seed));
    std::vector<std::uint8_t> data(70);
    for (std::size_t i = 0; i < data.size(); ++i)
      data[i] = static_cast<std::uint8_t>(seed + 3 * i);
    kordel_AdvDozerData sent;
    ASSERT_TRUE(kordel::DecodeAdvDozerData(data, sent));
    ASSERT_TRUE(rig.link->Push(kordel::Frame(kordel::PACKET_AdvDozerData, data)));
    const double shown = sent.Word(2) / 100.0;
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
          dlgtest::Pump();
          return tab.Value(13498) == shown;
        },
        std::chrono::seconds(10), std::chrono::milliseconds(1)))
        << "shown " << tab.Value(13498) << ", sent " << shown;
    EXPECT_DOUBLE_EQ(tab.Value(13736), sent.Word(10));
    EXPECT_DOUBLE_EQ(tab.Value(13491), sent.Word(18) / 10.0);
    EXPECT_DOUBLE_EQ(tab.Value(13559), sent.Word(68));
  }
  tab.DestroyWindow();
  rig.driver.CloseComms();
}

} // namespace komatsu_kordel_diagnostics_test
