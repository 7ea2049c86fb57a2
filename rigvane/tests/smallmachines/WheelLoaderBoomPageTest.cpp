// The wheel loader's boom and sensors pages in the running setup wizard against the test hub,
// chosen and typed with real clicks and keys: activation places the current bucket's tilt sensor
// under "Tilt bucket"; every choice refills the three lists; leaving writes the chosen sensors,
// the boom length and pivot height, sets the sensor-output flag and clears the second-antenna
// flag, and keeps the buckets; the bucket length field stores nothing; an empty bound field keeps
// the page. The hub variant lists the hub's sensors by name and stores the plain node. Both pages
// are made by their run-time classes.
#include "rigvane/smallmachines/WheelLoaderBoomDlg.h"

#include "rigvane/tests/smallmachines/BoomSensorsPageTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace wheelloader_boom_page_test {

using namespace wheelloader_boom;
using boompagetest::Texts;
using Page = CWheelLoaderBoomDlg;
using HubPage = CWheelLoaderBoomVendrakDlg;

class WheelLoaderBoomPageTest : public boompagetest::BoomSensorsPageFixture {
protected:
  void WriteLoader(const XMLWheelLoader& loader) { ASSERT_TRUE(File().ModifyRecord(loader, true)); }
  XMLWheelLoader ReadLoader()
  {
    XMLWheelLoader loader;
    EXPECT_TRUE(File().ExtractRecord(loader));
    return loader;
  }
  // A loader with the sensors stored on `body`, `boom` and `bucket`, the second antenna in use,
  // and two buckets: "Tilt 2" tilting with its tilt sensor on node 21 (the current one), and
  // "Fixed" with one on node 22.
  static XMLWheelLoader Stored(DWORD body, DWORD boom, DWORD bucket)
  {
    XMLWheelLoader loader;
    loader.OstrevelUsed = true;
    loader.BodySensor.NodeID = body;
    loader.BoomSensor.NodeID = boom;
    loader.BucketSensor.NodeID = bucket;
    loader.BoomLength = 2.25;
    loader.PivotHeight = 0.75;
    XMLWheelLoaderBucket tilting;
    tilting.Name = L"Tilt 2";
    tilting.Flags = 1;
    tilting.TiltSensor.NodeID = 21;
    tilting.Width = 2.8;
    XMLWheelLoaderBucket fixed;
    fixed.Name = L"Fixed";
    fixed.TiltSensor.NodeID = 22;
    loader.Buckets = {fixed, tilting};
    loader.CurrentBucket = L"Tilt 2";
    return loader;
  }
  static std::wstring Label(CWnd& page, UINT id)
  {
    CString text;
    page.GetDlgItemText(static_cast<int>(id), text);
    return text.GetString();
  }
};

TEST_F(WheelLoaderBoomPageTest, ActivationPlacesTheCurrentBucketsTiltSensor)
{
  // The hub reports both buckets' tilt sensors, so the lists show where each is placed.
  hub.SetSensor(vendrak::SensorInfo(5, true, vendrak::kCapAttitude, "tilt", "acs80", true, 21));
  hub.SetSensor(vendrak::SensorInfo(6, true, vendrak::kCapAttitude, "tilt2", "acs80", true, 22));
  Connect();
  const struct {
    const wchar_t* current;
    std::wstring node21, node22;
  } cases[] = {
      {L"Tilt 2", L"Tilt bucket", L""},
      {L"Fixed", L"", L"Tilt bucket"},
      {L"Gone", L"", L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CStringA(c.current).GetString());
    XMLWheelLoader stored = Stored(12, 0, 0);
    stored.CurrentBucket = c.current;
    WriteLoader(stored);
    Page* page = OpenPage<Page>(L"Vendrak");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Text(SheetWindow()), L"Loader Frame/Sensors");
    EXPECT_EQ(Label(*page, Page::kToolLabel), L"Bucket:");
    EXPECT_EQ(Label(*page, 14522), L"Pivot height (1)");
    EXPECT_EQ(Label(*page, 14188), L"Boom length (2)");
    EXPECT_EQ(std::wstring(CRigvanePage::SensorPlacements(21, false).GetString()), c.node21);
    EXPECT_EQ(std::wstring(CRigvanePage::SensorPlacements(22, false).GetString()), c.node22);
    EXPECT_EQ(Entries(page->List(Page::kBucketList)),
              (Texts{L"?", L"12 Body", L"14 ", L"21 " + c.node21, L"22 " + c.node22}));
    EXPECT_EQ(Selection(page->List(Page::kBodyList)), L"12 Body");
    CloseWizard();
  }
}

TEST_F(WheelLoaderBoomPageTest, ClickedChoicesRefillTheListsAndAreWrittenWhenLeaving)
{
  WriteLoader(Stored(0, 13, 40));
  // As read back: the buckets' derived values filled in.
  const XMLWheelLoader stored = ReadLoader();
  Page* page = OpenPage<Page>(L"Vendrak");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Entries(page->List(Page::kBoomList)), (Texts{L"?", L"12 ", L"13 Boom", L"14 "}));
  EXPECT_EQ(Selection(page->List(Page::kBucketList)), L"40 Attachment") << "a stored node the hub does not report";
  EXPECT_FALSE(ButtonShown(*page, Page::kBodyConfigure));
  ClickEntry(*page, Page::kBodyList, 1);
  EXPECT_TRUE(ButtonShown(*page, Page::kBodyConfigure));
  // The choice refilled every list: the bucket list, which never refills when it opens, names
  // the new placement too.
  EXPECT_EQ(Entries(page->List(Page::kBucketList)), (Texts{L"?", L"12 Body", L"14 ", L"40 Attachment"}));
  ClickEntry(*page, Page::kBucketList, 2);
  EXPECT_EQ(Selection(page->List(Page::kBucketList)), L"14 Attachment");
  EXPECT_EQ(Selection(page->List(Page::kBodyList)), L"12 Body") << "the refill kept the other choices";
  ClickEntry(*page, Page::kBoomList, 0);
  EXPECT_FALSE(ButtonShown(*page, Page::kBoomConfigure));
  Retype(*page, Page::kBoomLength, L"2.5");
  Retype(*page, Page::kPivotHeight, L"1.25");
  PressNext();
  ASSERT_EQ(ActivePage(), after);

  const XMLWheelLoader loader = ReadLoader();
  EXPECT_TRUE(loader.DO1Used);
  EXPECT_FALSE(loader.OstrevelUsed);
  EXPECT_EQ(loader.BodySensor.NodeID, 12u);
  EXPECT_EQ(loader.BodySensor.Name, L"front");
  EXPECT_EQ(loader.BodySensor.Type, L"acs80");
  EXPECT_EQ(loader.BoomSensor.NodeID, 0u);
  EXPECT_EQ(loader.BucketSensor.NodeID, 14u);
  EXPECT_EQ(loader.BucketSensor.Name, L"spare");
  EXPECT_DOUBLE_EQ(loader.BoomLength, 2.5);
  EXPECT_DOUBLE_EQ(loader.PivotHeight, 1.25);
  EXPECT_EQ(loader.Buckets, stored.Buckets);
  EXPECT_EQ(loader.CurrentBucket, stored.CurrentBucket);
}

TEST_F(WheelLoaderBoomPageTest, LeavingWithNoSensorsClearsBothFlags)
{
  XMLWheelLoader stored = Stored(12, 14, 0);
  stored.DO1Used = true;
  WriteLoader(stored);
  Page* page = OpenPage<Page>(L"Vendrak");
  ASSERT_NE(page, nullptr);
  ClickEntry(*page, Page::kBodyList, 0);
  ClickEntry(*page, Page::kBoomList, 0);
  PressNext();
  ASSERT_EQ(ActivePage(), after);
  const XMLWheelLoader loader = ReadLoader();
  EXPECT_FALSE(loader.DO1Used);
  EXPECT_FALSE(loader.OstrevelUsed);
  EXPECT_EQ(loader.BodySensor.NodeID, 0u);
  EXPECT_EQ(loader.BoomSensor.NodeID, 0u);
}

TEST_F(WheelLoaderBoomPageTest, TheBucketLengthFieldStoresNothing)
{
  // The same visit twice, the second with a bucket length typed: the files are the same.
  std::wstring written[2];
  for (int typed = 0; typed < 2; ++typed) {
    WriteLoader(Stored(12, 0, 0));
    Page* page = OpenPage<Page>(L"Vendrak");
    ASSERT_NE(page, nullptr);
    if (typed)
      Retype(*page, Page::kBucketLength, L"7.5");
    PressNext();
    ASSERT_EQ(ActivePage(), after);
    written[typed] = FileText();
    CloseWizard();
  }
  EXPECT_EQ(written[1], written[0]);
  EXPECT_EQ(written[1].find(L"7.5"), std::wstring::npos);
}

TEST_F(WheelLoaderBoomPageTest, AnEmptyBoundMeasurementKeepsThePage)
{
  const struct {
    UINT field;
    bool keeps;
  } cases[] = {{Page::kBoomLength, true}, {Page::kPivotHeight, true}, {Page::kBucketLength, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    boxes.clear();
    WriteLoader(Stored(0, 0, 0));
    Page* page = OpenPage<Page>(L"Vendrak");
    ASSERT_NE(page, nullptr);
    Retype(*page, c.field, L"");
    PressNext();
    if (c.keeps) {
      EXPECT_EQ(ActivePage(), page);
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, L"Measurement information is not complete !");
    } else {
      EXPECT_EQ(ActivePage(), after);
      EXPECT_TRUE(boxes.empty());
    }
    CloseWizard();
  }
}

TEST_F(WheelLoaderBoomPageTest, TheHubPageListsTheHubsSensorsByNameAndStoresThePlainNode)
{
  // Whatever the sensor input: the unlisted sensor only where it is stored, a stored node the hub
  // does not report by its number.
  for (const wchar_t* input : {L"Vendrak", L"Generic"}) {
    SCOPED_TRACE(CStringA(input).GetString());
    WriteLoader(Stored(13, 40, 0));
    HubPage* page = OpenPage<HubPage>(input);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Entries(page->List(Page::kBodyList)), (Texts{L"?", L"front(12)", L"arm(13)", L"spare(14)"}));
    EXPECT_EQ(Entries(page->List(Page::kBoomList)), (Texts{L"?", L"front(12)", L"spare(14)", L"(40)"}));
    EXPECT_EQ(Entries(page->List(Page::kBucketList)), (Texts{L"?", L"front(12)", L"spare(14)"}));
    EXPECT_EQ(SelectedData(page->List(Page::kBodyList)), 13u) << "the plain node";
    EXPECT_EQ(Selection(page->List(Page::kBoomList)), L"(40)");
    ClickEntry(*page, Page::kBucketList, 2);
    EXPECT_FALSE(ButtonShown(*page, Page::kBucketConfigure)) << "a choice only hides its button";
    EXPECT_EQ(std::wstring(CRigvanePage::SensorPlacements(14, false).GetString()), L"") << "nor places it";
    PressNext();
    ASSERT_EQ(ActivePage(), after);
    const XMLWheelLoader loader = ReadLoader();
    EXPECT_EQ(loader.BodySensor.NodeID, 13u);
    EXPECT_EQ(loader.BoomSensor.NodeID, 40u);
    EXPECT_EQ(loader.BucketSensor.NodeID, 14u);
    EXPECT_EQ(loader.BucketSensor.Name, XMLWheelLoader().BucketSensor.Name) << "only the node is stored";
    EXPECT_FALSE(loader.OstrevelUsed);
    CloseWizard();
  }
}

TEST(WheelLoaderBoomPageClass, BothPagesAreMadeByTheirRuntimeClassNames)
{
  for (const char* name : {"CWheelLoaderBoomDlg", "CWheelLoaderBoomVendrakDlg"}) {
    SCOPED_TRACE(name);
    CRuntimeClass* runtime = CRuntimeClass::FromName(name);
    ASSERT_NE(runtime, nullptr);
    std::unique_ptr<CObject> made(runtime->CreateObject());
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CRigvanePage)));
    EXPECT_NE(dynamic_cast<CWheelLoaderBoomDlg*>(made.get()), nullptr);
  }
  std::unique_ptr<CObject> hub(CRuntimeClass::FromName("CWheelLoaderBoomVendrakDlg")->CreateObject());
  EXPECT_NE(dynamic_cast<CWheelLoaderBoomVendrakDlg*>(hub.get()), nullptr);
}

} // namespace wheelloader_boom_page_test
