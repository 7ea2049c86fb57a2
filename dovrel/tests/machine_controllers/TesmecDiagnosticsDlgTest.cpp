// The Tesmec diagnostics page on a headless screen, made through GetDiagnosticPages on a host
// dialog and refreshed by its timer message: frames and received data byte by byte, the words
// decoded back, the status letters and counts, and typed multipliers reaching the controller.
#include "dovrel/machine_controllers/TesmecDiagnosticsDlg.h"
#include "dovrel/machine_controllers/Tesmec.h"

#include "dovrel/tests/support/CanTestLink.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLMachineFile.h"
#include "dovrel/tests/support/can/ControllerPageSupport.h"
#include "pemrin/tests/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace tesmec_page_tests {
namespace {

using dovreltest::ItemText;
using dovreltest::TypeInto;
using Page = CTesmecDiagnosticsDlg;
// Positions 4 and 5 are the two that TesmecTest.cpp shows reaching the command bytes; errors set
// for 0 to 3 or 6 leave them unchanged.
const auto kFront = static_cast<SteeringControlPosition>(4);
const auto kRear = static_cast<SteeringControlPosition>(5);

// Opens HandlePacket to the tests, so a frame is decoded on the calling thread and no link has to
// be open.
class PageTesmec : public CTesmec {
public:
  using CTesmec::CTesmec;
  void Receive(tagCAN_PACKET frame) { HandlePacket(frame); }
};

class TesmecPageTest : public dlgtest::DialogFixture {
protected:
  void SetUp() override
  {
    dlgtest::DialogFixture::SetUp();
    // The units sit on a shared instance, not in the fixture, and must be metres before a page is
    // read, because the expected texts end in m.
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
    CQuantityUnits::Instance()->SetVerticalDistance(vdist_Meters);
    CQuantityUnits::Instance()->EnablePopUps(0);
  }
  // The caller has to store the result in page_, since Tick dereferences that pointer without a
  // check.
  Page* ShowPage()
  {
    host_ = Open(15006);
    return dovreltest::ShowControllerPage<Page>(tesmec_, host_);
  }
  // SendMessage returns after the page has handled the message, so the item texts can be read
  // straight after it without pumping.
  void Tick(UINT_PTR timer = Page::kTimer) { page_->SendMessage(WM_TIMER, timer, 0); }

  dlgtest::KeptUnits units_;
  CXMLMachineFile file_;
  // Constructed from file_, so it has to stay declared after it.
  PageTesmec tesmec_{file_};
  dlgtest::CSampleDlg* host_ = nullptr;
  Page* page_ = nullptr;
};

TEST_F(TesmecPageTest, ShowsFramesWordsStatusAndCounts)
{
  // The multiplier goes in before the errors, because a word is made when its value is set: -0.02
  // * 500 = -10 for the front and 0.1 * 500 = 50 for the rear.
  tesmec_.SetCrossTrackMultiplier(500);
  tesmec_.SetSteeringMultiplier(0);
  // The elevation word is negated: 0.012 * 1000 gives -12, which is 0xFFF4, sent low byte first as
  // F4 FF. The page undoes both steps and shows 0.012m again.
  tesmec_.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, 0.012, false);
  tesmec_.SetCrossTrackError(kFront, -0.02);
  tesmec_.SetCrossTrackError(kRear, 0.1);
  // Depth is negated as well: -1.5 * 1000 becomes 1500, or 0x05DC, so the second depth byte reads
  // 05.
  tesmec_.SetDepthOfCut(-1.5);
  // The flags fill bits 0 to 5 in argument order. Bits 0, 2, 3 and 5 are on here, giving 0x2D,
  // which the page spells as G, R, D and Bm.
  tesmec_.SetStatus(true, false, true, true, false, true);
  tesmec_.Receive(CanFrame(0x18FF1F00, CAN_FLAG_EXTENDED, 8, {0x7B, 0x00}));
  tesmec_.Receive(CanFrame(0x18FF0AD3, CAN_FLAG_EXTENDED, 8, {0, 0, 0x06, 0xFF, 0x96, 0x00}));

  page_ = ShowPage();
  ASSERT_NE(page_, nullptr);
  EXPECT_EQ(page_->TabName(), L"Tesmec");
  EXPECT_EQ(ItemText(*page_, Page::kCommandBytes), L"F4");
  EXPECT_EQ(ItemText(*page_, Page::kCommandBytes + 6), L"2D");
  EXPECT_EQ(ItemText(*page_, Page::kDepthBytes + 1), L"05");
  EXPECT_EQ(ItemText(*page_, Page::kBoomBytes), L"7B");
  EXPECT_EQ(ItemText(*page_, Page::kBodyBytes + 3), L"FF");
  EXPECT_EQ(ItemText(*page_, Page::kElevationWord), L"-12");
  EXPECT_EQ(ItemText(*page_, Page::kElevation), L"0.012m");
  EXPECT_EQ(ItemText(*page_, Page::kFrontWord), L"-10");
  EXPECT_EQ(ItemText(*page_, Page::kFrontCrossTrack), L"-0.020m") << "scaled back with the cross-track multiplier";
  EXPECT_EQ(ItemText(*page_, Page::kRearCrossTrack), L"0.100m");
  EXPECT_EQ(ItemText(*page_, Page::kStatus), L"G,R,D,Bm");
  EXPECT_EQ(ItemText(*page_, Page::kDepthWord), L"1500");
  EXPECT_EQ(ItemText(*page_, Page::kDepth), L"1.500m");
  EXPECT_EQ(ItemText(*page_, Page::kBoomCount), L"1");
  EXPECT_EQ(ItemText(*page_, Page::kBodyCount), L"1");
  // No link was opened and nothing was sent, so the command count stays at 0 while the two receive
  // counts have moved.
  EXPECT_EQ(ItemText(*page_, Page::kCommandCount), L"0");
  EXPECT_FALSE(ItemText(*page_, Page::kBoomPitch).empty());
  EXPECT_FALSE(ItemText(*page_, Page::kBodyRoll).empty());
  EXPECT_EQ(ItemText(*page_, Page::kElevationMultiplier), L"1000");
  EXPECT_EQ(ItemText(*page_, Page::kCrossTrackMultiplier), L"500");
  EXPECT_EQ(ItemText(*page_, 15863), L"") << "never filled";

  // The next tick of the page's timer shows changes; another timer changes nothing.
  tesmec_.SetOutOfDesign(IMPLEMENT_CONTROL_MAIN, true);
  tesmec_.Receive(CanFrame(0x18FF1F00, CAN_FLAG_EXTENDED, 8, {0x01, 0x00}));
  // An id other than kTimer. The controller already holds the new status and boom frame, so the
  // old texts show that the page has not redrawn.
  Tick(70);
  EXPECT_EQ(ItemText(*page_, Page::kStatus), L"G,R,D,Bm");
  EXPECT_EQ(ItemText(*page_, Page::kBoomBytes), L"7B");
  Tick();
  EXPECT_EQ(ItemText(*page_, Page::kStatus), L"G,R,Bm") << "out of design clears bit 3";
  EXPECT_EQ(ItemText(*page_, Page::kBoomBytes), L"01");
  EXPECT_EQ(ItemText(*page_, Page::kBoomCount), L"2");
  tesmec_.EndDiagnostics();
}

TEST_F(TesmecPageTest, TypedMultipliersReachTheController)
{
  page_ = ShowPage();
  ASSERT_NE(page_, nullptr);
  TypeInto(*page_, Page::kElevationMultiplier, L"100");
  EXPECT_EQ(tesmec_.ElevationMultiplier(), 100);
  TypeInto(*page_, Page::kCrossTrackMultiplier, L"250");
  EXPECT_EQ(tesmec_.CrossTrackMultiplier(), 250);
  TypeInto(*page_, Page::kSteeringMultiplier, L"-5");
  EXPECT_EQ(tesmec_.SteeringMultiplier(), -5);
  // The typed elevation multiplier makes the next word and scales it back.
  tesmec_.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, 45.0, false);
  // The value 45 is first limited to 30, then 30 * 100 is negated to -3000. Dividing by the same
  // typed multiplier brings back 30.000m, the limited value and not the 45 that was set.
  Tick();
  EXPECT_EQ(ItemText(*page_, Page::kElevationWord), L"-3000");
  EXPECT_EQ(ItemText(*page_, Page::kElevation), L"30.000m");
  tesmec_.EndDiagnostics();
}

} // namespace
} // namespace tesmec_page_tests
