// The road-machine flow controller's diagnostics page on a headless screen, made through
// GetDiagnosticPages on a host dialog: the panel's bytes and the flow frames in hex with their
// counts, the flows as percentages, the switches and calibration text, both sides' valve state,
// and the multipliers, zero mode and fail-safe written back as keys are typed.
#include "dovrel/machine_controllers/Roadtec.h"
#include "dovrel/machine_controllers/RoadtecDiagnosticsDlg.h"
#include "dovrel/dialogs/ValveOffsetsDlg.h"
#include "dovrel/kordel/Kordel.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/tests/support/CanTestLink.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/tests/DialogTestSupport.h"

#include <gtest/gtest.h>

// A named namespace: the test files are compiled together.
namespace roadtec_page_test {

using Page = CRoadtecDiagnosticsDlg;

std::wstring ItemText(CWnd& page, UINT id)
{
  CString text;
  page.GetDlgItemText(id, text);
  return text.GetString();
}

class PageRoadtec : public CRoadtec {
public:
  using CRoadtec::CRoadtec;
  void Receive(tagCAN_PACKET frame) { HandlePacket(frame); }
};

class RoadtecPagesTest : public dlgtest::DialogFixture {
protected:
  // The page made as the diagnostics window makes it, shown and ticked once.
  Page* MakePage()
  {
    dlgtest::CSampleDlg* host = Open(15006);
    std::vector<VU21TabDialog*> pages;
    roadtec_.GetDiagnosticPages(pages, host);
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

  CXMLMachineFile file_;
  PageRoadtec roadtec_{file_};
};

TEST_F(RoadtecPagesTest, FramesFlowsSwitchesAndValvesAreShown)
{
  roadtec_.SetRaiseElevationValveGain(100);
  roadtec_.SetLowerElevationValveOffset(VALVE_RIGHT, 7);
  roadtec_.SetFailsafe(CRoadtec::kFailsafeFloat);
  roadtec_.Receive(CanFrame(0x0CF00D21, CAN_FLAG_EXTENDED, 8, {0x0A, 0x10, 0x11, 0x10, 0xAB, 0, 0, 0xFE}));
  roadtec_.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, 0.05, false);   // 100, raise
  roadtec_.SetCrossTrackError(static_cast<SteeringControlPosition>(5), -0.1); // 200 front
  Page* page = MakePage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->TabName(), L"Roadtec");
  EXPECT_EQ(ItemText(*page, 15346), L"0a");
  EXPECT_EQ(ItemText(*page, 15350), L"ab");
  EXPECT_EQ(ItemText(*page, 15353), L"fe");
  EXPECT_EQ(ItemText(*page, 15354), L"1");
  EXPECT_EQ(ItemText(*page, 15643), L"64") << "left rate 100";
  EXPECT_EQ(ItemText(*page, 15645), L"42") << "left mode raise | float";
  EXPECT_EQ(ItemText(*page, 15845), L"c8") << "front rate 200";
  EXPECT_EQ(ItemText(*page, Page::kRearBytes[2]), L"00");
  EXPECT_EQ(ItemText(*page, 15654), L"40%") << "100 of 250";
  EXPECT_EQ(ItemText(*page, 15536), L"80%") << "front 200 of 250";
  EXPECT_EQ(ItemText(*page, 15653), L"66");
  EXPECT_EQ(ItemText(*page, 15651), L"0") << "no link: nothing sent";
  EXPECT_EQ(page->IsDlgButtonChecked(Page::kAutoSideShift), BST_CHECKED);
  EXPECT_EQ(page->IsDlgButtonChecked(Page::kAutoLeft), BST_CHECKED);
  EXPECT_EQ(page->IsDlgButtonChecked(Page::kAutoRight), BST_CHECKED);
  EXPECT_EQ(page->IsDlgButtonChecked(Page::kRaiseLeft), BST_UNCHECKED);
  EXPECT_EQ(ItemText(*page, Page::kCalibration), L"OFF");
  EXPECT_EQ(ItemText(*page, 15652), L"100") << "left raise gain";
  EXPECT_EQ(ItemText(*page, 15663), L"7") << "right lower offset";

  // The calibration and the beyond-window state at the next tick.
  page->SetDlgItemText(15346, L"zz");
  roadtec_.StartCalibrationLower(VALVE_RIGHT);
  roadtec_.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, 0.2, false);
  Tick(*page);
  EXPECT_EQ(ItemText(*page, Page::kCalibration), L"Lower Right");
  EXPECT_EQ(page->IsDlgButtonChecked(15194), BST_CHECKED) << "left beyond the window";
  EXPECT_EQ(page->IsDlgButtonChecked(15200), BST_CHECKED) << "the override is on";
  EXPECT_EQ(ItemText(*page, 15760), L"07") << "the right frame carries the offset";
  EXPECT_EQ(ItemText(*page, 15346), L"0a") << "a control that differs from the value is written again";
  roadtec_.EndDiagnostics();
}

TEST_F(RoadtecPagesTest, CalibrationTexts)
{
  const wchar_t* expected[] = {L"OFF",        L"ON",         L"Offset Left", L"Offset Right", L"Raise Left",
                               L"Lower Left", L"Raise Right", L"Lower Right", L"Unknown"};
  for (int mode = 0; mode < 9; ++mode)
    EXPECT_EQ(Page::CalibrationText(mode), CString(expected[mode])) << mode;
  EXPECT_EQ(Page::CalibrationText(-1), CString(L"Unknown"));
}

TEST_F(RoadtecPagesTest, TypedSettingsReachTheController)
{
  roadtec_.SetZeroMode(2);
  roadtec_.SetFailsafe(CRoadtec::kFailsafeFloat);
  Page* page = MakePage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(ItemText(*page, Page::kSideShiftMultiplier), L"2000");
  EXPECT_EQ(ItemText(*page, Page::kElevationMultiplier), L"2000");
  auto* zero = static_cast<CComboBox*>(page->GetDlgItem(Page::kZeroMode));
  auto* failsafe = static_cast<CComboBox*>(page->GetDlgItem(Page::kFailsafe));
  ASSERT_NE(zero, nullptr);
  ASSERT_NE(failsafe, nullptr);
  EXPECT_EQ(dlgtest::ComboItems(*zero), (std::vector<std::wstring>{L"Block", L"Extend", L"Retract", L"Float"}));
  EXPECT_EQ(zero->GetCurSel(), 2);
  EXPECT_EQ(dlgtest::ComboItems(*failsafe), (std::vector<std::wstring>{L"Block", L"Float"}));
  EXPECT_EQ(failsafe->GetCurSel(), 1);

  page->GetDlgItem(Page::kElevationMultiplier)->SetFocus();
  dlgtest::Pump();
  dlgtest::Key(VK_END);
  dlgtest::Key(VK_BACK);
  EXPECT_EQ(roadtec_.ElevationMultiplier(), 200.0);
  dlgtest::Key(VK_DECIMAL);
  dlgtest::Key('5');
  EXPECT_EQ(roadtec_.ElevationMultiplier(), 200.5);
  page->GetDlgItem(Page::kSideShiftMultiplier)->SetFocus();
  dlgtest::Pump();
  dlgtest::Key(VK_END);
  dlgtest::Key(VK_SUBTRACT);
  EXPECT_EQ(roadtec_.SideShiftMultiplier(), 2000.0) << "no number: the value stays";

  // The combos by keys: the zero mode one down, the fail-safe one up.
  zero->SetFocus();
  dlgtest::Pump();
  dlgtest::Key(VK_DOWN);
  EXPECT_EQ(roadtec_.ZeroMode(), 3);
  failsafe->SetFocus();
  dlgtest::Pump();
  dlgtest::Key(VK_UP);
  EXPECT_EQ(roadtec_.Failsafe(), 0);
  roadtec_.EndDiagnostics();
}

// The valve offsets entry hands out the offsets dialog bound to this controller's valves; its end
// with OK takes the external-switches choice from the advanced page, with Cancel leaves it.
TEST_F(RoadtecPagesTest, ValveOffsetsEntryTakesTheAdvancedPagesChoiceOnOK)
{
  CKordel box;
  roadtec_.SetKordel(&box);
  std::vector<MenuTree> menus;
  ASSERT_EQ(roadtec_.GetControlMenuIDs(600, menus), 601);
  for (int result : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(result == IDOK ? "OK" : "Cancel");
    roadtec_.SetUseExternalSwitches(true); // the advanced page starts with it on
    CWnd* window = nullptr;
    UINT unused = 0;
    ASSERT_TRUE(roadtec_.MenuRequest(600, &window, nullptr, 0, unused));
    ASSERT_NE(dynamic_cast<CValveOffsetsDlg*>(window), nullptr);
    roadtec_.SetUseExternalSwitches(false);
    bool changed = false;
    ASSERT_TRUE(roadtec_.EndMenuRequest(600, result, changed));
    EXPECT_EQ(changed, result == IDOK);
    EXPECT_EQ(roadtec_.ExternalAuto(), result == IDOK);
    EXPECT_EQ(box.UseOwnSwitches(), result == IDOK) << "the box follows the choice";
  }
  roadtec_.SetKordel(nullptr);
}

} // namespace roadtec_page_test
