// The Miller formless controller's diagnostics page on a headless screen, made through
// GetDiagnosticPages on a host dialog: the frame bytes (changed bytes written as lower-case hex,
// unchanged ones left alone), the words decoded with the multipliers read on every tick, the
// paver-mode fields, and the edits written back to the controller as keys are typed.
#include "dovrel/machine_controllers/MillerFormless.h"
#include "dovrel/machine_controllers/MillerFormlessDiagnosticsDlg.h"
#include "dovrel/tests/support/CanTestLink.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/tests/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

// A named namespace: the test files are compiled together.
namespace miller_page_test {

using Page = CMillerFormlessDiagnosticsDlg;

void TypeInto(CWnd& dialog, UINT id, const wchar_t* text)
{
  dialog.GetDlgItem(id)->SetFocus();
  dlgtest::Pump();
  dlgtest::Key(VK_END);
  for (int i = 0; i < 16; ++i)
    dlgtest::Key(VK_BACK);
  for (const wchar_t* c = text; *c; ++c)
    dlgtest::Key(*c == L'.' ? VK_DECIMAL : *c == L'-' ? VK_SUBTRACT : *c);
}

std::wstring ItemText(CWnd& page, UINT id)
{
  CString text;
  page.GetDlgItemText(id, text);
  return text.GetString();
}

// The controller with its words reachable as the machine model writes them.
class PageMiller : public CMillerFormless {
public:
  using CMillerFormless::CMillerFormless;
  using CMillerFormless::PutFrameWord;
  using CMillerFormless::PutFrameWordLowFirst;
  void Receive(tagCAN_PACKET frame) { HandlePacket(frame); }
  void AllGood()
  {
    for (int side : {0, 1}) {
      Set3DSensorOK(static_cast<ImplementControlPosition>(side), true);
      SetGPSOn(static_cast<ImplementControlPosition>(side), true, false);
      Set5OrMoreSatellites(static_cast<ImplementControlPosition>(side), true);
    }
  }
};

class MillerFormlessDialogsTest : public dlgtest::DialogFixture {
protected:
  void SetUp() override
  {
    dlgtest::DialogFixture::SetUp();
    CQuantityUnits* units = CQuantityUnits::Instance();
    units->EnablePopUps(0); // typed text, not the pop-up keypad
    units->SetVerticalDistance(vdist_Meters);
    units->SetHorizontalDistance(hdist_Meters);
    units->SetGrade(grade_Percent);
    miller_.AllGood();
  }
  // The page made as the diagnostics window makes it, shown and ticked once.
  Page* MakePage()
  {
    dlgtest::CSampleDlg* host = Open(15006);
    std::vector<VU21TabDialog*> pages;
    miller_.GetDiagnosticPages(pages, host);
    EXPECT_EQ(pages.size(), 1u);
    auto* page = pages.empty() ? nullptr : dynamic_cast<Page*>(pages[0]);
    EXPECT_NE(page, nullptr);
    if (!page)
      return nullptr;
    EXPECT_TRUE(page->Create(Page::IDD, host));
    page->ShowWindow(SW_SHOW);
    dlgtest::Pump();
    Tick(*page);
    return page;
  }
  static void Tick(Page& page) { page.SendMessage(WM_TIMER, Page::kTimer, 0); }

  dlgtest::KeptUnits units_;
  CXMLMachineFile file_;
  PageMiller miller_{file_};
};

TEST_F(MillerFormlessDialogsTest, BytesAreShownInHexAndOnlyChangedOnesAreWrittenAgain)
{
  miller_.PutFrameWord(CMoba::MOBA_CONTROL_REAR, 5, 0x0A0B);
  miller_.Receive(CanFrame(0x96, 0, 8, {0x0A, 0x00, 0x64, 0xFF}));
  Page* page = MakePage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->TabName(), L"Miller Formless");
  // Rear, front, elevation/thickness, error and the received slope frame.
  EXPECT_EQ(ItemText(*page, 15424), L"03");
  EXPECT_EQ(ItemText(*page, 15429), L"0a");
  EXPECT_EQ(ItemText(*page, 15430), L"0b");
  EXPECT_EQ(ItemText(*page, 15434), L"01");
  EXPECT_EQ(ItemText(*page, 15865), L"02");
  EXPECT_EQ(ItemText(*page, 15511), L"05");
  EXPECT_EQ(ItemText(*page, 15628), L"0a");
  EXPECT_EQ(ItemText(*page, 15631), L"ff");
  EXPECT_EQ(ItemText(*page, 15636), L"1") << "slope frames received";
  EXPECT_EQ(ItemText(*page, 15432), L"0") << "nothing sent";

  // An unchanged byte is not written again; a changed one is.
  page->SetDlgItemText(15424, L"zz");
  page->SetDlgItemText(15429, L"zz");
  miller_.PutFrameWord(CMoba::MOBA_CONTROL_REAR, 5, 0x1C0B);
  Tick(*page);
  EXPECT_EQ(ItemText(*page, 15424), L"zz");
  EXPECT_EQ(ItemText(*page, 15429), L"1c");
  EXPECT_EQ(ItemText(*page, 15430), L"0b");
  // Another timer changes nothing.
  miller_.PutFrameWord(CMoba::MOBA_CONTROL_REAR, 5, 0x2C0B);
  page->SendMessage(WM_TIMER, Page::kTimer + 1, 0);
  EXPECT_EQ(ItemText(*page, 15429), L"1c");
  miller_.EndDiagnostics();
}

TEST_F(MillerFormlessDialogsTest, WordsAreDecodedWithTheMultipliers)
{
  // Front elevation FF CE at multiplier 5000: -0.01 m.
  miller_.SetImplementElevation(IMPLEMENT_CONTROL_RIGHT, -0.01, false);
  miller_.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, 0.02, false);
  miller_.PutFrameWord(CMoba::MOBA_ELEVATION_THICKNESS, 1, 250);
  miller_.SetCrossTrackError(static_cast<SteeringControlPosition>(4), 0.1); // 200: shown -0.1 m
  miller_.SetImplementCrossSlope(IMPLEMENT_CONTROL_LEFT, std::atan(-0.01), false);
  miller_.SetImplementMainSlope(IMPLEMENT_CONTROL_LEFT, std::atan(0.025), false);
  miller_.Receive(CanFrame(0x96, 0, 8, {0, 0xFF, 0x9C}));
  Page* page = MakePage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(ItemText(*page, 15435), L"ff");
  EXPECT_EQ(ItemText(*page, 15436), L"ce");
  EXPECT_EQ(ItemText(*page, Page::kFrontElevation), L"-0.010m");
  EXPECT_EQ(ItemText(*page, Page::kRearElevation), L"0.020m");
  EXPECT_EQ(ItemText(*page, Page::kThickness), L"0.050m");
  EXPECT_EQ(ItemText(*page, Page::kFrontSteering), L"-0.100m");
  EXPECT_EQ(ItemText(*page, Page::kRearSteering), L"0.000m");
  // The main slope 00FA sent low byte first: atan(0.025).
  EXPECT_EQ(ItemText(*page, 15868), L"fa");
  EXPECT_EQ(ItemText(*page, 15869), L"00");
  EXPECT_EQ(ItemText(*page, Page::kMainSlope), L"2.50%");
  EXPECT_EQ(ItemText(*page, Page::kRearSecond), L"-1.00%") << "the rear cross slope";
  EXPECT_EQ(ItemText(*page, Page::kFrontSecond), L"0.00%");
  EXPECT_EQ(ItemText(*page, Page::kReceivedSlope), L"-1.00%");
  EXPECT_EQ(page->IsDlgButtonChecked(Page::kPaverMode), BST_UNCHECKED);

  // A multiplier of 0 leaves its quotient without a value; the others still decode.
  miller_.SetElevationMultiplierFront(0);
  Tick(*page);
  EXPECT_EQ(ItemText(*page, Page::kFrontElevation), L"");
  EXPECT_EQ(ItemText(*page, Page::kRearElevation), L"0.020m");

  // Paver mode: the second words are elevations.
  miller_.SetElevationMultiplierFront(5000);
  miller_.SetPaverMode(true);
  miller_.SetImplementElevation(static_cast<ImplementControlPosition>(4), 0.03, false);
  Tick(*page);
  EXPECT_EQ(page->IsDlgButtonChecked(Page::kPaverMode), BST_CHECKED);
  EXPECT_EQ(ItemText(*page, Page::kFrontSecond), L"0.030m");
  EXPECT_EQ(ItemText(*page, Page::kRearSecond), L"-0.020m") << "-100 over 5000";
  miller_.EndDiagnostics();
}

TEST_F(MillerFormlessDialogsTest, TypedSettingsReachTheControllerAtOnce)
{
  miller_.SetTrackLength(3.0);
  miller_.SetNopzTimeout(2500);
  Page* page = MakePage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(ItemText(*page, Page::kElevationFront), L"5000");
  EXPECT_EQ(ItemText(*page, Page::kCrossTrackRear), L"2000");
  EXPECT_EQ(ItemText(*page, Page::kSteeringFront), L"1500");
  EXPECT_EQ(ItemText(*page, Page::kTrackLength), L"3.000");
  EXPECT_EQ(ItemText(*page, Page::kNopzTimeout), L"2500");

  miller_.SetImplementElevation(IMPLEMENT_CONTROL_RIGHT, 0.01, false); // 50
  Tick(*page);
  EXPECT_EQ(ItemText(*page, Page::kFrontElevation), L"0.010m");
  TypeInto(*page, Page::kElevationFront, L"4000");
  EXPECT_EQ(miller_.ElevationMultiplierFront(), 4000);
  Tick(*page);
  EXPECT_EQ(ItemText(*page, Page::kFrontElevation), L"0.013m") << "50 over 4000 at the next tick";

  struct Case {
    UINT id;
    const wchar_t* typed;
    int (CMillerFormless::*read)();
    int value;
  };
  const Case cases[] = {{Page::kElevationRear, L"4500", &CMillerFormless::ElevationMultiplierRear, 4500},
                        {Page::kCrossTrackFront, L"2100", &CMillerFormless::CrossTrackMultiplierFront, 2100},
                        {Page::kCrossTrackRear, L"1900", &CMillerFormless::CrossTrackMultiplierRear, 1900},
                        {Page::kSteeringFront, L"1600", &CMillerFormless::SteeringMultiplierFront, 1600},
                        {Page::kSteeringRear, L"1700", &CMillerFormless::SteeringMultiplierRear, 1700}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    TypeInto(*page, c.id, c.typed);
    EXPECT_EQ((miller_.*c.read)(), c.value);
  }
  TypeInto(*page, Page::kTrackLength, L"2.5");
  EXPECT_EQ(miller_.TrackLength(), 2.5);
  TypeInto(*page, Page::kNopzTimeout, L"4000");
  EXPECT_EQ(miller_.NopzTimeout(), 4000u);
  // A text that is no number, or a negative time-out, leaves the value.
  page->GetDlgItem(Page::kSteeringRear)->SetFocus();
  dlgtest::Key(VK_END);
  dlgtest::Key(VK_SUBTRACT);
  EXPECT_EQ(ItemText(*page, Page::kSteeringRear), L"1700-");
  EXPECT_EQ(miller_.SteeringMultiplierRear(), 1700);
  page->SetDlgItemText(Page::kNopzTimeout, L"6000");
  EXPECT_EQ(miller_.NopzTimeout(), 6000u);
  page->SetDlgItemText(Page::kNopzTimeout, L"-5");
  EXPECT_EQ(miller_.NopzTimeout(), 6000u);
  miller_.EndDiagnostics();
}

} // namespace miller_page_test
