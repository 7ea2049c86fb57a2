// The machine interface's blade calibration pages in a wizard sheet over a receiver that reaches
// the receiver simulator on loopback TCP, the controller's last calibration result coming in with
// its epochs: Next and the page's own timer (at the test's period) end the run at the first tick
// with the unrecognised-command message and every sheet button off, the auto state shown being
// the one the operator's switch sent to the receiver; the pages send no calibration command, so
// the simulator hears none and the receiver's stored result stays the controller's.
#include "rigvane/excavators/KomatsuCalibrateBladePages.h"

#include "dovrel/tests/dialogs/WizardSheetDriver.h"
#include "dovrel/tests/gnss/GPSTestSupport.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <string>

namespace komatsu_calibration_receiver_test {

using Blade = CKomatsuCalibrateBladeDlg;
using Grouser = CKomatsuCalibrateGrowserDlg;

class KomatsuCalibrateOnReceiver : public gnsstest::ReceiverOnTcp,
                                   protected dialogtest::WizardSheetDriver<CKomatsuCalibrateBladeWizard> {
protected:
  void SetUp() override { platform::gui::UseHeadlessDisplay(800, 600); }
  void Prepare(gnsstest::TestGPS& receiver) override
  {
    receiver.SetVodozoriMode(true);
    gnsstest::SimMachineInfo info;
    info.CalibrationIndex = 2;
    info.CalibrationValue = 0.375;
    sim->SetMachineInfo(info);
  }
  void TearDown() override
  {
    CloseSheet();
    ReceiverOnTcp::TearDown();
  }
  // The controller's result for entry 2 as the receiver holds it.
  bool StoredResult(double& value) const { return gps->GetVodozoriBladeCalibrationData(2, value); }
  std::wstring Message(CWnd& page) const
  {
    wchar_t text[1024] = {};
    ::GetWindowTextW(::GetDlgItem(page.m_hWnd, static_cast<int>(CKomatsuCalibratePage::kMessage)), text, 1024);
    return text;
  }
};

TEST_F(KomatsuCalibrateOnReceiver, ARunShowsTheSentAutoStateOnceAndLeavesTheStoredResult)
{
  Connect();
  double stored = 0.0;
  ASSERT_TRUE(testsupport::WaitFor([&] { return StoredResult(stored); }, gnsstest::kPatience));
  ASSERT_DOUBLE_EQ(stored, 0.375);
  CString unrecognised;
  ASSERT_TRUE(unrecognised.LoadString(Blade::kUnrecognised));

  for (const bool grouser : {false, true}) {
    SCOPED_TRACE(grouser);
    // The operator's auto switch, sent to the receiver: on for the grouser run.
    ASSERT_TRUE(gps->SetAutoManualControlStatus(grouser));
    Blade* page = grouser ? new Grouser(gps.get(), 0) : new Blade(gps.get(), 0);
    OpenSheet(std::vector<CKomatsuCalibratePage*>{page}, [this](CKomatsuCalibratePage& p) {
      p.m_sheet = sheet.get();
      p.m_timerPeriod = 1;
    });
    const std::size_t heard = sim->Commands().size();
    const std::size_t calibrationCommands = sim->CountOf("calibration");
    EXPECT_EQ(Offered(), DWORD{PSWIZB_NEXT});

    PressSheet(ID_WIZNEXT);
    EXPECT_EQ(sheet->GetActivePage(), page) << "Next stays on the page";
    // The page's own timer ends the run at its first tick.
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
          dlgtest::Pump();
          return page->m_tickCount >= 1;
        },
        gnsstest::kPatience));
    dlgtest::Pump();
    EXPECT_EQ(page->m_tickCount, 1) << "the timer is gone after the first tick";
    EXPECT_EQ(page->AutoStateShown(), grouser ? L"ON" : L"OFF");
    EXPECT_EQ(Message(*page), std::wstring(unrecognised.GetString()));
    EXPECT_FALSE(::IsWindowVisible(page->m_progress.m_hWnd));
    EXPECT_EQ(Offered(), 0u) << "every sheet button off";

    // Nothing went to the receiver: the controller's result is what the receiver holds.
    EXPECT_EQ(sim->CountOf("calibration"), calibrationCommands);
    EXPECT_EQ(sim->Commands().size(), heard) << "the run sent the receiver nothing";
    ASSERT_TRUE(StoredResult(stored));
    EXPECT_DOUBLE_EQ(stored, 0.375);
    CloseSheet();
  }
}

} // namespace komatsu_calibration_receiver_test
