// The on-screen knob's announcing (clicks between two ticks make one message), its placing
// against an anchor; the trencher attachments' points, radius, adapter, record and factory; the
// screed the cutting head stands on.
#include "dovrel/implement/CuttingHead.h"
#include "dovrel/implement/ImplementComponent.h"
#include "dovrel/implement/KnobEmuButtonDlg.h"
#include "dovrel/implement/OrientationSensor.h"
#include "dovrel/implement/TrencherAttachment.h"
#include "dovrel/implements/TrencherKinds.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/tests/support/implement/ImplementFixtures.h"
#include "dovrel/tests/support/implement/KnobOwner.h"
#include "pemrin/machinefile/XMLBoomRecords.h"
#include "pemrin/tests/DialogTestSupport.h"

#include <gtest/gtest.h>

using namespace implementtest;

namespace {

// Drives a knob without waiting for real time. Press clicks one of its buttons, Tick hands it a
// timer message, and what it announced is then read from the KnobOwner it was made with.
class Knob : public dlgtest::DialogFixture {
protected:
  // SendMessageW returns only once the knob has handled the timer message. The pump afterwards
  // lets messages still waiting in the queue arrive before a test looks at the owner's counts.
  static void Tick(CKnobEmuButtonDlg& knob)
  {
    ::SendMessageW(knob.m_hWnd, WM_TIMER, CKnobEmuButtonDlg::kTimerId, 0);
    dlgtest::Pump();
  }
  static void Press(CKnobEmuButtonDlg& knob, UINT id)
  {
    // The id must be that of a child window that exists: the result of GetDlgItem is used without
    // a check, so the knob has to be created before it is pressed.
    HWND button = knob.GetDlgItem(static_cast<int>(id))->m_hWnd;
    RECT r{};
    ::GetClientRect(button, &r);
    // The click lands in the middle of the button's client area, so it does not depend on the
    // button's size.
    dlgtest::Click(button, r.right / 2, r.bottom / 2);
  }
};

} // namespace

TEST_F(Knob, ClicksBetweenTwoTicksMakeOneMessageWithTheCount)
{
  KnobOwner owner;
  // Made with new because destroying the window also deletes the object. A knob on the stack would
  // be deleted although it never came from the heap.
  auto* knob = new CKnobEmuButtonDlg(&owner, false);
  ASSERT_TRUE(knob->CreateVertical());
  knob->Show(100, 100);
  Tick(*knob);
  // The first tick announces the count even though it is still 0, so every later expectation
  // starts with that 0. Only after it does an unchanged count stay silent.
  ASSERT_EQ(owner.counts, (std::vector<int>{0}));
  for (int i = 0; i < 3; ++i)
    Press(*knob, CKnobEmuButtonDlg::kUp);
  Tick(*knob);
  Tick(*knob); // nothing new: no message
  EXPECT_EQ(owner.counts, (std::vector<int>{0, 3}));
  Press(*knob, CKnobEmuButtonDlg::kDown);
  Tick(*knob);
  // The message carries the running total, not the change since the last one: 3 up and then 1 down
  // gives 2, not -1.
  EXPECT_EQ(owner.counts.back(), 2);
  EXPECT_EQ(owner.lastMessage, CKnobEmuButtonDlg::kKnobMessage);
  knob->DestroyWindow(); // the object goes with its window
  owner.DestroyWindow();
}

TEST_F(Knob, TheSecondKnobHasItsOwnMessageAndAnAnchorPlacesIt)
{
  KnobOwner owner;
  // The flag is what selects the message: with true the owner receives kSecondKnobMessage, with
  // false kKnobMessage. An owner of two knobs can tell them apart by it.
  auto* knob = new CKnobEmuButtonDlg(&owner, true);
  ASSERT_TRUE(knob->CreateHorizontal());
  EXPECT_TRUE(knob->Horizontal());
  knob->Show(nullptr); // nothing happens
  CWnd anchor;
  anchor.CreateEx(0, L"Static", L"anchor", WS_POPUP | WS_VISIBLE, 400, 300, 80, 20, nullptr, nullptr, nullptr);
  knob->Show(&anchor);
  CRect own, a;
  knob->GetWindowRect(&own);
  anchor.GetWindowRect(&a);
  EXPECT_EQ(own.right, a.left);
  // The knob's right edge touches the anchor's left edge, and it is centred on the anchor's
  // height, then moved 3 down. The anchor spans 300 to 320, so a knob 100 high would have its top
  // at (620 - 100) / 2 + 3 = 263.
  EXPECT_EQ(own.top, (a.top + a.bottom - own.Height()) / 2 + 3);
  EXPECT_TRUE(knob->IsWindowVisible());
  knob->Hide();
  EXPECT_FALSE(knob->IsWindowVisible());
  // Hiding keeps the window, so the timer message can still be sent to it.
  Tick(*knob);
  EXPECT_EQ(owner.lastMessage, CKnobEmuButtonDlg::kSecondKnobMessage);
  knob->DestroyWindow();
  anchor.DestroyWindow();
  owner.DestroyWindow();
}

// Two knobs up at once (the trim calibration's left and right): each announces its own turns,
// whatever count the other announced last.
TEST_F(Knob, TwoKnobsEachAnnounceTheirOwnTurns)
{
  KnobOwner leftOwner, rightOwner;
  auto* left = new CKnobEmuButtonDlg(&leftOwner, false);
  auto* right = new CKnobEmuButtonDlg(&rightOwner, true);
  ASSERT_TRUE(left->CreateVertical());
  ASSERT_TRUE(right->CreateVertical());
  left->Show(100, 100);
  right->Show(300, 100);
  const auto tickBoth = [&] {
    Tick(*left);
    Tick(*right);
  };
  tickBoth();
  Press(*right, CKnobEmuButtonDlg::kUp);
  tickBoth();
  // Left goes from 0 to 1 just after right announced 1. If the last announced count were shared
  // between the knobs, left's 1 would look unchanged and its message would be lost.
  Press(*left, CKnobEmuButtonDlg::kUp); // the count the right knob announced last
  tickBoth();
  tickBoth(); // nothing new on either
  Press(*right, CKnobEmuButtonDlg::kDown);
  Press(*right, CKnobEmuButtonDlg::kDown);
  Press(*left, CKnobEmuButtonDlg::kDown);
  // Right goes from 1 to -1 with two clicks and left from 1 back to 0, each in one message. Counts
  // may go below zero.
  tickBoth();
  EXPECT_EQ(leftOwner.counts, (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(rightOwner.counts, (std::vector<int>{0, 1, -1}));
  left->DestroyWindow();
  right->DestroyWindow();
  leftOwner.DestroyWindow();
  rightOwner.DestroyWindow();
}

TEST(Trencher, TheWheelRegistersItsEdgesBelowTheHubAndItsFrontAndRear)
{
  auto file = MachineFileWith(L"");
  XMLTrencher record;
  // The radius has to be in the file before the attachment is made, since the new wheel is
  // expected to have taken it from there.
  record.WheelRadius = 0.8;
  ASSERT_TRUE(file->CreateRecord(record));
  // The factory returns a bare pointer that the caller owns, hence the unique_ptr. No component is
  // needed to make an attachment.
  std::unique_ptr<TrencherAttachment> wheel(AttachmentFactory::CreateAttachment(L"CuttingWheel", nullptr, L"Wheel", *file));
  ASSERT_NE(wheel, nullptr);
  EXPECT_EQ(wheel->Identifier(), L"CuttingWheel");
  EXPECT_EQ(wheel->Radius(), 0.8);
  EXPECT_EQ(wheel->BitmapID(), 15096u);
  EXPECT_FALSE(wheel->SingleEdge());
  EXPECT_FALSE(wheel->SlopeFixed());
  EXPECT_EQ(wheel->GetPrimaryPOIName(), CImplement::kMiddle);
  const struct {
    const wchar_t* name;
    // Offsets from the hub for a radius of 0.8: the three edge points lie one radius below it,
    // left and right 1 to either side, while front and rear are at hub height, one radius ahead
    // and behind.
    double north, east, elev;
  } points[] = {{L"Implement Middle", 0, 0, -0.8}, {L"Implement Left", 0, -1, -0.8}, {L"Implement Right", 0, 1, -0.8},
                {L"CuttingWheelFront", 0.8, 0, 0}, {L"CuttingWheelRear", -0.8, 0, 0}};
  for (const auto& p : points) {
    CGeoPoint at;
    ASSERT_TRUE(wheel->GetPOI(p.name, at, false)) << p.name;
    EXPECT_NEAR(at.Northing(), p.north, kTight) << p.name;
    EXPECT_NEAR(at.Easting(), p.east, kTight) << p.name;
    EXPECT_NEAR(at.Elevation(), p.elev, kTight) << p.name;
  }
  std::vector<CString> names;
  wheel->GetPOINames(names);
  // Only three names are listed although GetPOI answers for all five points above, so the list is
  // not the full set of names that can be asked for.
  EXPECT_EQ(names.size(), 3u);
  wheel->SetRadius(1.1);
  wheel->BuildXML(*file);
  XMLTrencher back;
  ASSERT_TRUE(file->ExtractRecord(back, 0, nullptr));
  // The first record now gives 1.1, so BuildXML must not leave the old 0.8 in front of the new
  // value.
  EXPECT_EQ(back.WheelRadius, 1.1);
}

TEST(Trencher, AnUnknownTypeFallsBackToTheStandardOneAndThenToTheFirstRegistered)
{
  auto file = MachineFileWith(L"");
  std::unique_ptr<TrencherAttachment> made(AttachmentFactory::CreateAttachment(L"Rocksaw", nullptr, L"W", *file));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Identifier(), L"StandardTrencher");
  EXPECT_EQ(made->Radius(), 1.0); // the record's default without a record
  int made2 = 0;
  // Adding a name that is already registered replaces its creator. This one holds a reference to a
  // local counter, so it must be out of the shared registry before the test ends, which RemoveType
  // below sees to.
  AttachmentFactory::AddType(L"StandardTrencher",
                             [&made2](ImplementComponent* c, CString n, CXMLMachineFile& f) -> TrencherAttachment* {
                               ++made2;
                               return new TrencherAttachment(c, n, f);
                             });
  std::unique_ptr<TrencherAttachment> standard(AttachmentFactory::CreateAttachment(L"Rocksaw", nullptr, L"W", *file));
  EXPECT_EQ(made2, 1);
  // The identifier comes from the object the creator made, not from the name it was registered or
  // asked for under.
  EXPECT_EQ(standard->Identifier(), L"TrencherAttachment");
  AttachmentFactory::RemoveType(L"StandardTrencher");
  std::unique_ptr<TrencherAttachment> again(AttachmentFactory::CreateAttachment(L"Rocksaw", nullptr, L"W", *file));
  EXPECT_EQ(again->Identifier(), L"CuttingWheel"); // the first in name order
  // The library's own registration comes back for the tests after this one.
  AttachmentFactory::AddType(L"StandardTrencher",
                             [](ImplementComponent* c, CString n, CXMLMachineFile& f) -> TrencherAttachment* {
                               return new StandardTrencher(c, n, f);
                             });
}

TEST(Trencher, AnOrientationSourceBecomesTheCrossSlopeSensor)
{
  auto file = MachineFileWith(L"");
  CuttingWheel wheel(nullptr, L"Wheel", *file);
  SimulatedOrientation source;
  source.EnterSimulationMode(true);
  source.SetSimulatedCrossSlope(0.07);
  wheel.SetOrientationSensor(nullptr);
  // Without a source the wheel still returns a sensor, one that calls itself None, so callers can
  // use the pointer without a null check.
  EXPECT_EQ(wheel.CrossSlopeSensor()->Identifier(), L"None");
  wheel.SetOrientationSensor(&source);
  ASSERT_EQ(wheel.CrossSlopeSensor()->Identifier(), L"SlopeFromOrientationAdapter");
  EXPECT_EQ(wheel.CrossSlopeSensor()->Name(), L"OrientationAdapter");
  double slope = 0;
  ASSERT_TRUE(wheel.CrossSlopeSensor()->GetSlope(slope));
  // Compared exactly: the adapter passes the source's slope on without any arithmetic.
  EXPECT_EQ(slope, 0.07);
  wheel.SetOrientationSensor(&source); // replaces (and deletes) the first adapter
  EXPECT_EQ(wheel.CrossSlopeSensor()->Identifier(), L"SlopeFromOrientationAdapter");
}

TEST(Screed, TheCuttingHeadStandsOnAScreedWithItsOption)
{
  auto file = MachineFileWith(L"");
  CCuttingHead head(L"Drum", *file);
  EXPECT_EQ(head.Identifier(), L"Cutting Head");
  EXPECT_FALSE(head.SlopeFixed());
  EXPECT_EQ(head.BitmapID(), 15097u);
  EXPECT_EQ(head.DesignCrossSlope(), 0.0);
  EXPECT_TRUE(head.OptionFlag());
  EXPECT_EQ(head.RightMainSlopeSensor()->Identifier(), L"None");
  CSlopeSensor right(L"Right", SLOPE_AXIS_MAIN);
  head.SetRightMainSlopeSensor(&right);
  EXPECT_EQ(head.RightMainSlopeSensor(), &right);
  // Null does not leave the head without a sensor: the None one takes the place of the sensor set
  // before, which stays the caller's.
  head.SetRightMainSlopeSensor(nullptr);
  EXPECT_EQ(head.RightMainSlopeSensor()->Identifier(), L"None");
  CScreed screed(L"Screed", *file);
  EXPECT_EQ(screed.Identifier(), L"Screed");
  // The fixed slope is where the two differ: a plain screed reports it as fixed, the cutting head
  // does not.
  EXPECT_TRUE(screed.SlopeFixed());
}
