// The excavator hitch page in the running setup wizard against the test hub: the mounting choice
// writes its flag bits and shows or hides the bucket sensor and dogbone fields, the dogbone
// calibration button follows the stick and bucket sensors' online states on the page's timer
// (ticks sent by the test) and opens the dogbone calibration, and a file without an excavator
// record is left alone.
#include "rigvane/excavators/ExcavatorBucketSensorMountingDlg.h"

#include "dovrel/tests/support/hub/HubFactory.h"
#include "dovrel/tests/support/hub/TestHub.h"
#include "dovrel/vendrak/AttitudeSensor.h"
#include "dovrel/vendrak/DataMessages.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/QuantityUnits.h"
#include "rigvane/tests/excavators/ExcavatorPagesTestSupport.h"
#include "testsupport/ModalScript.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

namespace excavator_hitch_page_test {

using namespace std::chrono_literals;
using Page = CExcavatorBucketSensorMountingDlg;
// Node ids are not the hub's UIDs: the bucket sensor has UID 2 and node 12, the stick sensor UID 4
// and node 14. The record refers to nodes, the hub listing to both.
constexpr std::uint8_t kBucketNode = 12, kStickNode = 14;

// The hub lists a bucket and a stick inclinometer, and the record from Stored points at both by
// node id. Time is in the test's hands: the page looks at the sensors' states on its timer, so a
// test changes the hub, waits for the factory to notice, sends a tick and only then checks the
// button.
class ExcavatorHitchPageTest : public excavatorpagetest::ExcavatorPagesFixture {
protected:
  void SetUp() override
  {
    ExcavatorPagesFixture::SetUp();
    CQuantityUnits::Instance()->SetLength(length_Meters);
    List(2, kBucketNode, true);
    List(4, kStickNode, true);
    factory = vendraktest::ConnectedFactory(hub, vendraktest::FreeUdpPort(), now, 20s);
    ASSERT_NE(factory, nullptr);
    ASSERT_TRUE(vendraktest::RefreshSensorList(*factory, 20s));
  }
  void TearDown() override
  {
    CloseWizard();
    factory.reset();
    ExcavatorPagesFixture::TearDown();
  }
  void List(std::uint8_t uid, std::uint8_t node, bool online)
  {
    // Listing the same UID again with another online state is how a test takes a sensor offline
    // later.
    hub.SetSensor(vendrak::SensorInfo(uid, true, vendrak::kCapAttitude, "incl", "acs80", online, node));
  }
  XMLExcavator Stored(WORD flags)
  {
    XMLExcavator excavator;
    // The cases below show the bits in use: bit 0 for the dogbone linkage, bit 1 for the secondary
    // boom, bit 4 for a hanging bucket.
    excavator.Flags = flags;
    excavator.BucketSensor.NodeID = kBucketNode;
    excavator.StickSensor.NodeID = kStickNode;
    excavator.DogboneLen1 = excavator.DogboneLen2 = excavator.DogboneLen3 = excavator.DogboneLen4 = 0.4;
    return excavator;
  }
  Page* Open()
  {
    return OpenOnMade<Page>([this] {
      CRigvanePage::m_sensorInput = L"Vendrak";
      auto* page = new Page();
      page->SetSensorFactory(factory.get());
      // This is the longest period a Windows timer takes, about 24.8 days in milliseconds, so no
      // tick of its own disturbs a test. It has to be set before the page becomes active and
      // starts the timer.
      page->SetTimerPeriod(0x7FFFFFFF); // the test sends the ticks
      return page;
    });
  }
  void ChooseMounting(Page& page, DWORD mounting)
  {
    VU21ComboBox& combo = page.MountingCombo();
    // The entry is found by its item data, not its position, so the order of the list may change
    // without breaking the tests.
    for (int i = 0; i < combo.GetCount(); ++i)
      if (combo.GetItemData(i) == mounting)
        combo.SetCurSel(i);
    ::SendMessageW(page.m_hWnd, WM_COMMAND, MAKEWPARAM(Page::kMounting, CBN_SELENDOK),
                   reinterpret_cast<LPARAM>(combo.m_hWnd));
    dlgtest::Pump();
  }
  static bool Shown(Page& page, UINT id) { return ::IsWindowVisible(::GetDlgItem(page.m_hWnd, static_cast<int>(id))); }
  // The timer message is sent, not posted, so the page has handled the tick by the time the call
  // returns.
  static void Tick(Page& page)
  {
    ::SendMessageW(page.m_hWnd, WM_TIMER, Page::kTimer, 0);
    dlgtest::Pump();
  }

  vendraktest::TestHub hub;
  std::atomic<std::int64_t> now{1000};
  std::unique_ptr<vendrak::CSensorFactory> factory;
};

TEST_F(ExcavatorHitchPageTest, TheMountingChoiceWritesItsBitsAndShowsItsFields)
{
  // Each case starts from 0x0003. On the hitch, bit 0 is cleared, giving 0x0002; on the dogbone
  // nothing changes; hanging clears bit 0 and sets bit 4, giving 0x0012. Bit 1 belongs to another
  // page's setting and survives all three.
  const struct {
    DWORD mounting;
    WORD flags;
    bool sensorShown;
    bool dogboneShown;
  } cases[] = {{Page::kOnHitch, 0x0002, true, false},
               {Page::kOnDogbone, 0x0003, true, true},
               {Page::kHanging, 0x0012, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mounting);
    // Closing at the top ends the previous case's wizard before the file is rewritten. The last
    // one is left to TearDown.
    CloseWizard();
    WriteExcavator(Stored(0x0003)); // dogbone linkage and secondary boom
    Page* page = Open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Text(SheetWindow()), L"Excavator Hitch");
    ChooseMounting(*page, c.mounting);
    EXPECT_EQ(Shown(*page, Page::kSensor), c.sensorShown);
    EXPECT_EQ(Shown(*page, Page::kSensorLabel), c.sensorShown);
    // A sample of the dogbone controls, with lengths, a label and the angle difference, stands for
    // the group.
    for (UINT id : {Page::kLengths[0], Page::kLengths[3], Page::kLengthLabels[1], Page::kDifference})
      EXPECT_EQ(Shown(*page, id), c.dogboneShown) << id;
    PressNext();
    ASSERT_EQ(ActivePage(), after);
    EXPECT_EQ(ReadExcavator().Flags, c.flags);
  }
}

TEST_F(ExcavatorHitchPageTest, TheCalibrationButtonFollowsTheStickSensor)
{
  WriteExcavator(Stored(0x0001));
  Page* page = Open();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->TimerRunning());
  EXPECT_EQ(page->SensorCombo().GetItemData(page->SensorCombo().GetCurSel()), kBucketNode);
  // The button is brought up to date on a tick, so one is sent before its state is read.
  Tick(*page);
  HWND calibrate = ::GetDlgItem(page->m_hWnd, Page::kCalibrate);
  EXPECT_TRUE(::IsWindowVisible(calibrate)) << "both sensors online, on the dogbone";
  EXPECT_TRUE(::IsWindowEnabled(calibrate));
  {
    // Kept to show that cancelling the calibration leaves the file unchanged to the last
    // character.
    const std::wstring before = FileText();
    std::wstring opened;
    // The calibration is modal, so the click does not return until the dialog closes. The steps
    // that read its title and cancel it must therefore be set up before the click.
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run({[&] {
      opened = Text(::GetActiveWindow());
      ::SendMessageW(::GetActiveWindow(), WM_COMMAND, IDCANCEL, 0);
    }});
    ClickWindow(calibrate);
    // If the dialog had never come up, the script would have given up, and the title below would
    // be empty.
    EXPECT_FALSE(script.GaveUp());
    EXPECT_EQ(opened, L"Dogbone Calibration") << "the button opens the dogbone calibration";
    EXPECT_EQ(FileText(), before);
  }

  List(4, kStickNode, false);
  ASSERT_TRUE(vendraktest::RefreshSensorList(*factory, 20s));
  // The new state reaches the sensor object some time after the refresh, so the test waits for it.
  // A tick sent too early would still find the stick online.
  ASSERT_TRUE(testsupport::WaitForQuickly(
      [&] {
        auto* stick = factory->GetInclinometerSensorByNodeID(kStickNode);
        return stick && !stick->IsOnline();
      },
      20s));
  // The hub's change alone does not touch the page; this tick makes it look again.
  Tick(*page);
  EXPECT_FALSE(::IsWindowVisible(calibrate)) << "an offline stick sensor hides it";
  PressNext();
  ASSERT_EQ(ActivePage(), after);
  EXPECT_FALSE(page->TimerRunning()) << "the timer runs only while the page is active";
  // The test never sets this angle, so the expected value is the record's default, taken from a
  // new Stored record.
  EXPECT_EQ(ReadExcavator().DogboneA2, Stored(0x0001).DogboneA2) << "the angle difference is kept";
}

TEST_F(ExcavatorHitchPageTest, WithoutAnExcavatorRecordNothingIsWritten)
{
  // Called only for its effect: the setup file exists, but no excavator record is written to it.
  File();
  Page* page = Open();
  ASSERT_NE(page, nullptr);
  // What the wizard's first page wrote is in; the page under test adds nothing.
  const std::wstring before = FileText();
  PressNext();
  ASSERT_EQ(ActivePage(), after);
  // Comparing the whole text catches any added record or changed value, not only an excavator
  // record.
  EXPECT_EQ(FileText(), before);
}

} // namespace excavator_hitch_page_test
