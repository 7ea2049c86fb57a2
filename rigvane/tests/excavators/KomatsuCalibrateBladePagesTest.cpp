// The machine interface's blade calibration pages in a wizard sheet on the headless screen: Next
// with a receiver shows the bar and the first tick shows the receiver's auto state once and the
// unrecognised-command message with every sheet button off; without a receiver Next changes
// nothing; Back on the first page stays, on a later one goes to the page before; Cancel asks to
// put Auto off; the text page shows its title and body. The test sends the ticks.
#include "rigvane/excavators/KomatsuCalibrateBladePages.h"

#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "dovrel/tests/dialogs/WizardSheetDriver.h"
#include "dovrel/tests/gnss/GPSTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace komatsu_calibration_pages_test {

using Blade = CKomatsuCalibrateBladeDlg;
using Grouser = CKomatsuCalibrateGrowserDlg;
using TextPage = CKomatsuCalibrateTextDlg;
constexpr UINT kOutOfReach = 0x7FFFFFFF;
const wchar_t* const kUnrecognised =
    L"The Blade Valve Automatic Calibration has failed because the GPS did not recognize an auto calibration "
    L"command.\r\nPlease check the GPS firmware version supports auto calibration.\r\nEnsure Auto is OFF "
    L"then exit "
    L"the calibration routine";

class KomatsuCalibratePagesTest : public dialogtest::DialogsFixture,
                                  protected dialogtest::WizardSheetDriver<CKomatsuCalibrateBladeWizard> {
protected:
  void SetUp() override
  {
    DialogsFixture::SetUp();
    file = gnsstest::MachineFileWith(gnsstest::SerialRecord(9, {115200}));
    receiver = std::make_unique<gnsstest::TestGPS>(L"Body", *file, nullptr);
  }
  void TearDown() override
  {
    DialogsFixture::TearDown();
    CloseSheet();
    receiver.reset();
  }
  void Open(std::vector<CKomatsuCalibratePage*> pages)
  {
    OpenSheet(pages, [this](CKomatsuCalibratePage& page) {
      page.m_sheet = sheet.get();
      page.m_timerPeriod = kOutOfReach;
    });
  }
  static void Tick(CWnd& page)
  {
    ::SendMessageW(page.m_hWnd, WM_TIMER, CKomatsuCalibratePage::kTimer, 0);
    dlgtest::Pump();
  }
  std::wstring Message(CWnd& page) const
  {
    wchar_t text[1024] = {};
    ::GetWindowTextW(Item(page, CKomatsuCalibratePage::kMessage), text, 1024);
    return text;
  }
  bool BarShown(CKomatsuCalibratePage& page) const
  {
    return ::IsWindowVisible(page.m_progress.m_hWnd) != FALSE;
  }

  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<gnsstest::TestGPS> receiver;
};

TEST_F(KomatsuCalibratePagesTest, ARunEndsAfterOneTickWithTheUnrecognisedCommand)
{
  for (const bool grouser : {false, true}) {
    SCOPED_TRACE(grouser);
    CloseSheet();
    Blade* page = grouser ? new Grouser(receiver.get(), 0) : new Blade(receiver.get(), 0);
    Open({page});
    EXPECT_EQ(Text(sheet->m_hWnd), L"Blade Valve Auto Calibration");
    EXPECT_EQ(Offered(), DWORD{PSWIZB_NEXT});
    EXPECT_FALSE(::IsWindowVisible(Item(*page, Blade::kAutoState)));
    EXPECT_FALSE(BarShown(*page));
    PressSheet(ID_WIZNEXT);
    EXPECT_EQ(sheet->GetActivePage(), page) << "Next stays on the page";
    EXPECT_TRUE(BarShown(*page));
    EXPECT_EQ(page->m_tickCount, 0);
    // The grouser run with the receiver's auto switch on (the unconnected receiver keeps the state).
    receiver->SetAutoManualControlStatus(grouser);
    Tick(*page);
    EXPECT_EQ(page->m_tickCount, 1);
    EXPECT_EQ(page->AutoStateShown(), grouser ? L"ON" : L"OFF");
    EXPECT_EQ(Message(*page), kUnrecognised);
    EXPECT_FALSE(BarShown(*page));
    EXPECT_EQ(Offered(), 0u) << "every sheet button off";
  }
}

TEST_F(KomatsuCalibratePagesTest, WithoutAReceiverNextChangesNothing)
{
  auto* page = new Blade(nullptr, 0);
  Open({page});
  PressSheet(ID_WIZNEXT);
  EXPECT_EQ(sheet->GetActivePage(), page);
  EXPECT_FALSE(BarShown(*page));
  EXPECT_EQ(Message(*page), L"");
  EXPECT_EQ(Offered(), DWORD{PSWIZB_NEXT});
}

TEST_F(KomatsuCalibratePagesTest, BackStaysOnTheFirstPageAndGoesToThePreviousOtherwise)
{
  auto* first = new Blade(receiver.get(), 0);
  auto* second = new TextPage(receiver.get(), L"Grouser", L"Lower the blade.", 1);
  Open({first, second});
  sheet->SetActivePage(1);
  dlgtest::Pump();
  ASSERT_EQ(sheet->GetActivePage(), second);
  EXPECT_EQ(Text(sheet->m_hWnd), L"Grouser");
  EXPECT_EQ(Message(*second), L"Lower the blade.");
  EXPECT_FALSE(BarShown(*second));
  // The text page's timer counts until the page goes.
  PressSheet(ID_WIZNEXT);
  Tick(*second);
  Tick(*second);
  EXPECT_EQ(second->m_tickCount, 2);
  EXPECT_EQ(sheet->GetActivePage(), second);
  EXPECT_EQ(second->OnWizardBack(), -1);
  dlgtest::Pump();
  EXPECT_EQ(sheet->GetActivePage(), first) << "previous index 1: the first page";
  EXPECT_EQ(first->OnWizardBack(), -1);
  dlgtest::Pump();
  EXPECT_EQ(sheet->GetActivePage(), first) << "the first page stays";
}

TEST_F(KomatsuCalibratePagesTest, CancelAsksToPutAutoOff)
{
  auto* page = new Blade(receiver.get(), 0);
  Open({page});
  EXPECT_TRUE(page->OnWizardCancel());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Ensure Auto switch is OFF then press Finish to exit.");
}

TEST(KomatsuCalibratePages, TheProgressPagesAreRuntimeClassesMadeByName)
{
  for (const char* name : {"CKomatsuCalibrateBladeDlg", "CKomatsuCalibrateGrowserDlg"}) {
    SCOPED_TRACE(name);
    CRuntimeClass* runtime = CRuntimeClass::FromName(name);
    ASSERT_NE(runtime, nullptr);
    std::unique_ptr<CObject> made(runtime->CreateObject());
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CKomatsuCalibratePage)));
  }
}

} // namespace komatsu_calibration_pages_test
