// The Power Paver controller's diagnostics page on a headless screen, made through
// GetDiagnosticPages on a host dialog: the frame bytes as lower-case hex, the words and the
// distances they stand for with the multipliers read on every tick (0 counting as 1), the
// steering inputs, flags and counts, values that did not change left alone, and the edits
// written back to the controller as keys are typed.
#include "dovrel/machine_controllers/PowerCurberPageEdits.h"
#include "dovrel/machine_controllers/PowerPaver.h"
#include "dovrel/machine_controllers/PowerPaverDiagnosticsDlg.h"
#include "dovrel/tests/support/can/ControllerPageSupport.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLMachineFile.h"

#include <gtest/gtest.h>

// A named namespace: the test files are compiled together.
namespace power_paver_page_test {

using Page = CPowerPaverDiagnosticsDlg;
namespace edits = power_curber_page;

using dovreltest::ItemText;
using dovreltest::TypeInto;

class PowerPaverDialogsTest : public dlgtest::DialogFixture {
protected:
  void SetUp() override
  {
    dlgtest::DialogFixture::SetUp();
    CQuantityUnits* units = CQuantityUnits::Instance();
    units->EnablePopUps(0); // typed text, not the pop-up keypad
    units->SetVerticalDistance(vdist_Meters);
    units->SetHorizontalDistance(hdist_Meters);
  }
  // The page made as the diagnostics window makes it, shown and ticked once.
  Page* MakePage()
  {
    Page* page = dovreltest::ShowControllerPage<Page>(paver_, Open(15006));
    if (page)
      Tick(*page);
    return page;
  }
  static void Tick(Page& page) { page.SendMessage(WM_TIMER, Page::kTimer, 0); }

  dlgtest::KeptUnits units_;
  CXMLMachineFile file_;
  CPowerPaver paver_{file_};
};

TEST_F(PowerPaverDialogsTest, FramesWordsAndValuesAreShownAndOnlyChangesWrittenAgain)
{
  paver_.SetImplementElevation(static_cast<ImplementControlPosition>(3), 0.1, false);  // 650
  paver_.SetImplementElevation(static_cast<ImplementControlPosition>(0), -0.1, false); // 350
  paver_.SetCrossTrackError(static_cast<SteeringControlPosition>(4), -0.1);
  paver_.SetLegAngle(static_cast<SteeringControlPosition>(4), 2.0); // 624
  paver_.SetVelocity(1.0);
  Page* page = MakePage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->TabName(), L"Power Paver");
  struct Shown {
    UINT id;
    const wchar_t* text;
  };
  const Shown shown[] = {
      {15424, L"8a"},      {15425, L"02"},     {15426, L"5e"},     {15427, L"01"},  {15428, L"f4"},
      {15431, L"01"},      {15845, L"70"},     {15846, L"02"},     {15847, L"f4"},  {15848, L"01"},
      {15496, L"650"},     {15498, L"350"},    {15505, L"500"},    {15508, L"500"}, {15497, L"0.100m"},
      {15499, L"-0.100m"}, {15506, L"0.000m"}, {15853, L"624"},    {15858, L"500"}, {15854, L"2.000m"},
      {15855, L"0.100m"},  {15859, L"0.000m"}, {15909, L"196.85"}, {15863, L"no"},  {15756, L"no"},
      {15432, L"0"},       {15442, L"0"},      {15862, L"0"},
  };
  for (const Shown& s : shown)
    EXPECT_EQ(ItemText(*page, s.id), s.text) << s.id;

  // An unchanged value is not written again; a changed one is.
  page->SetDlgItemText(15424, L"zz");
  page->SetDlgItemText(15426, L"zz");
  page->SetDlgItemText(15863, L"zz");
  paver_.SetImplementElevation(static_cast<ImplementControlPosition>(0), 0.2, false); // 800
  paver_.SetReversing(true);
  Tick(*page);
  EXPECT_EQ(ItemText(*page, 15424), L"zz");
  EXPECT_EQ(ItemText(*page, 15426), L"20");
  EXPECT_EQ(ItemText(*page, 15498), L"800");
  EXPECT_EQ(ItemText(*page, 15863), L"zz");
  EXPECT_EQ(ItemText(*page, 15756), L"yes");
  // Stopped: the page shows the four neutral words.
  paver_.SetStopped(true);
  Tick(*page);
  EXPECT_EQ(ItemText(*page, 15496), L"500");
  EXPECT_EQ(ItemText(*page, 15424), L"f4");
  EXPECT_EQ(ItemText(*page, 15863), L"yes");
  // Another timer changes nothing.
  paver_.SetStopped(false);
  page->SendMessage(WM_TIMER, Page::kTimer + 1, 0);
  EXPECT_EQ(ItemText(*page, 15863), L"yes");
  paver_.EndDiagnostics();
}

TEST_F(PowerPaverDialogsTest, TypedSettingsReachTheControllerAtOnce)
{
  paver_.SetTrackLength(3.0);
  paver_.SetNopzTimeout(2500);
  paver_.SetImplementElevation(static_cast<ImplementControlPosition>(3), 0.1, false); // 150 over 1500
  Page* page = MakePage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(ItemText(*page, edits::kElevationFront), L"1500");
  EXPECT_EQ(ItemText(*page, edits::kCrossTrackRear), L"800");
  EXPECT_EQ(ItemText(*page, edits::kSteeringFront), L"50");
  EXPECT_EQ(ItemText(*page, edits::kTrackLength), L"3.000");
  EXPECT_EQ(ItemText(*page, edits::kNopzTimeout), L"2500");
  EXPECT_EQ(ItemText(*page, 15497), L"0.100m");

  TypeInto(*page, edits::kElevationFront, L"1000");
  EXPECT_EQ(paver_.ElevationMultiplierFront(), 1000);
  Tick(*page);
  EXPECT_EQ(ItemText(*page, 15497), L"0.150m") << "150 over 1000 at the next tick";
  TypeInto(*page, edits::kElevationFront, L"0");
  Tick(*page);
  EXPECT_EQ(ItemText(*page, 15497), L"150.000m") << "a multiplier of 0 counts as 1";

  struct Case {
    UINT id;
    const wchar_t* typed;
    int (*read)(CPowerPaver&);
    int value;
  };
  const Case cases[] = {
      {edits::kElevationRear, L"1400", [](CPowerPaver& p) { return p.ElevationMultiplierRear(); }, 1400},
      {edits::kCrossTrackFront, L"810", [](CPowerPaver& p) { return p.CrossTrackMultiplierFront(); }, 810},
      {edits::kCrossTrackRear, L"790", [](CPowerPaver& p) { return p.CrossTrackMultiplierRear(); }, 790},
      {edits::kSteeringFront, L"60", [](CPowerPaver& p) { return p.SteeringMultiplierFront(); }, 60},
      {edits::kSteeringRear, L"70", [](CPowerPaver& p) { return p.SteeringMultiplierRear(); }, 70}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    TypeInto(*page, c.id, c.typed);
    EXPECT_EQ(c.read(paver_), c.value);
  }
  TypeInto(*page, edits::kTrackLength, L"2.5");
  EXPECT_EQ(paver_.TrackLength(), 2.5);
  TypeInto(*page, edits::kNopzTimeout, L"4000");
  EXPECT_EQ(paver_.NopzTimeout(), 4000u);
  // A typed multiplier steers the next command.
  paver_.SetLegAngle(static_cast<SteeringControlPosition>(4), 1.0); // 60
  Tick(*page);
  EXPECT_EQ(ItemText(*page, 15853), L"560");
  // A text that is no number leaves the value.
  page->GetDlgItem(edits::kSteeringRear)->SetFocus();
  dlgtest::Key(VK_END);
  dlgtest::Key(VK_SUBTRACT);
  EXPECT_EQ(ItemText(*page, edits::kSteeringRear), L"70-");
  EXPECT_EQ(paver_.SteeringMultiplierRear(), 70);
  paver_.EndDiagnostics();
}

} // namespace power_paver_page_test
