// The snow groomer's boom and sensors page in the running setup wizard against the test hub: the
// three sensor lists (hub sensors with the hub mark, a sensor not listed only where it is stored,
// stored nodes the hub does not report, "Multiple" for a node two placements hold, other sensor
// inputs), the refill when the body or boom list opens, the record written when the page is left
// and a missing measurement keeping the page.
#include "rigvane/smallmachines/SnowGroomerBoomDlg.h"

#include "rigvane/tests/smallmachines/BoomSensorsPageTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace groomer_boom_page_test {

using namespace std::chrono_literals;
using namespace snowgroomer_boom;
using Page = CSnowGroomerBoomDlg;
using boompagetest::Texts;

class SnowGroomerBoomPageTest : public boompagetest::BoomSensorsPageFixture {
protected:
  Page* Open(const wchar_t* sensorInput = L"Vendrak") { return OpenPage<Page>(sensorInput); }
  void WriteGroomer(const XMLSnowGroomer& groomer) { ASSERT_TRUE(File().ModifyRecord(groomer, true)); }
  XMLSnowGroomer ReadGroomer()
  {
    XMLSnowGroomer groomer;
    EXPECT_TRUE(File().ExtractRecord(groomer));
    return groomer;
  }
  static XMLSnowGroomer Stored(DWORD body, DWORD boom, DWORD blade)
  {
    XMLSnowGroomer groomer;
    groomer.BodySensor.NodeID = body;
    groomer.BoomSensor.NodeID = boom;
    groomer.BladeSensor.NodeID = blade;
    return groomer;
  }
};

TEST_F(SnowGroomerBoomPageTest, TheListsOfferTheHubSensorsAndTheStoredNodes)
{
  const struct {
    const wchar_t* input;
    DWORD body, boom, blade;
    Texts bodyEntries, boomEntries, bladeEntries;
    std::wstring bodySelected;
    DWORD bodyData;
  } cases[] = {
      // The unlisted sensor only in the list storing it.
      {L"Vendrak", 12, 13, 0, {L"?", L"12 Body", L"14 "}, {L"?", L"12 Body", L"13 Boom", L"14 "},
       {L"?", L"12 Body", L"14 "}, L"12 Body", 12u | kOnHub},
      {L"Vendrak", 12, 12, 0, {L"?", L"12 Multiple", L"14 "}, {L"?", L"12 Multiple", L"14 "},
       {L"?", L"12 Multiple", L"14 "}, L"12 Multiple", 12u | kOnHub},
      // Stored nodes the hub does not report: plain, 1000 and more, negative.
      {L"Vendrak", 40, 1005, 0xFFFFFFFDu, {L"?", L"12 ", L"14 ", L"40 Body"}, {L"?", L"12 ", L"14 ", L"005 Boom"},
       {L"?", L"12 ", L"14 ", L"*93 Blade"}, L"40 Body", 40u},
      // Another sensor input: "?" and the stored node only, even one the hub reports.
      {L"Generic", 12, 0, 0xFFFFFFFFu, {L"?", L"12 Body"}, {L"?"}, {L"?"}, L"12 Body", 12u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << CStringA(c.input).GetString() << " " << c.body << " " << c.boom << " " << c.blade);
    WriteGroomer(Stored(c.body, c.boom, c.blade));
    Page* page = Open(c.input);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Text(SheetWindow()), L"Snow Groomer");
    EXPECT_EQ(Entries(page->List(Page::kBodyList)), c.bodyEntries);
    EXPECT_EQ(Entries(page->List(Page::kBoomList)), c.boomEntries);
    EXPECT_EQ(Entries(page->List(Page::kBladeList)), c.bladeEntries);
    EXPECT_EQ(Selection(page->List(Page::kBodyList)), c.bodySelected);
    EXPECT_EQ(SelectedData(page->List(Page::kBodyList)), c.bodyData);
    EXPECT_TRUE(ButtonShown(*page, Page::kBodyConfigure));
    EXPECT_EQ(ButtonShown(*page, Page::kBoomConfigure), c.boom != 0);
    CloseWizard();
  }
}

TEST_F(SnowGroomerBoomPageTest, StoredNodesTheHubDoesNotReportCarryTheirMark)
{
  WriteGroomer(Stored(1005, 0xFFFFFFFDu, 0));
  Page* page = Open();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(SelectedData(page->List(Page::kBodyList)), 1005u | kNotOnHub);
  EXPECT_EQ(SelectedData(page->List(Page::kBoomList)), 0xFFFFFFFDu | kNotOnHub);
  EXPECT_EQ(Selection(page->List(Page::kBladeList)), L"?");
  PressNext();
  ASSERT_EQ(ActivePage(), after);
  const XMLSnowGroomer groomer = ReadGroomer();
  EXPECT_EQ(groomer.BodySensor.NodeID, 1005u) << "stored without the list's mark";
  EXPECT_EQ(groomer.BoomSensor.NodeID, 0xFFFFFFFDu & ~(kOnHub | kNotOnHub));
  EXPECT_TRUE(groomer.DO1Used);
}

TEST_F(SnowGroomerBoomPageTest, ChoosingHubSensorsFillsTheRecordAndThePlacements)
{
  XMLSnowGroomer stored = Stored(0, 0, 0);
  stored.BodySensor.Name = L"old";
  WriteGroomer(stored);
  Page* page = Open();
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(ButtonShown(*page, Page::kBodyConfigure));
  // Chosen with real clicks: each list opened with a click, its entry clicked.
  ClickEntry(*page, Page::kBodyList, 1);
  EXPECT_TRUE(ButtonShown(*page, Page::kBodyConfigure));
  EXPECT_EQ(CRigvanePage::SensorPlacements(12, false), L"Body") << "the plain node is placed";
  ClickEntry(*page, Page::kBladeList, 2);
  DropDown(*page, Page::kBodyList);
  EXPECT_EQ(Selection(page->List(Page::kBodyList)), L"12 Body");
  EXPECT_EQ(Selection(page->List(Page::kBladeList)), L"14 Blade");
  PressNext();
  ASSERT_EQ(ActivePage(), after);
  const XMLSnowGroomer groomer = ReadGroomer();
  EXPECT_TRUE(groomer.DO1Used);
  EXPECT_EQ(groomer.BodySensor.NodeID, 12u);
  EXPECT_EQ(groomer.BodySensor.Name, L"front");
  EXPECT_EQ(groomer.BodySensor.Type, L"acs80");
  EXPECT_EQ(groomer.BoomSensor.NodeID, 0u);
  EXPECT_EQ(groomer.BladeSensor.NodeID, 14u);
  EXPECT_EQ(groomer.BladeSensor.Name, L"spare");
}

TEST_F(SnowGroomerBoomPageTest, LeavingWithEveryListOnNoSensorClearsTheNodesAndTheOutputFlag)
{
  XMLSnowGroomer stored = Stored(12, 13, 14);
  stored.DO1Used = true;
  WriteGroomer(stored);
  Page* page = Open();
  ASSERT_NE(page, nullptr);
  for (UINT id : {Page::kBodyList, Page::kBoomList, Page::kBladeList})
    Choose(*page, id, 0);
  EXPECT_FALSE(ButtonShown(*page, Page::kBodyConfigure));
  PressNext();
  ASSERT_EQ(ActivePage(), after);
  const XMLSnowGroomer groomer = ReadGroomer();
  EXPECT_FALSE(groomer.DO1Used);
  EXPECT_EQ(groomer.BodySensor.NodeID, 0u);
  EXPECT_EQ(groomer.BoomSensor.NodeID, 0u);
  EXPECT_EQ(groomer.BladeSensor.NodeID, 0u);
}

TEST_F(SnowGroomerBoomPageTest, OpeningTheBodyOrBoomListRefillsAllThreeButTheBladeListDoesNot)
{
  WriteGroomer(Stored(0, 0, 0));
  const struct {
    UINT list;
    bool refills;
  } cases[] = {{Page::kBodyList, true}, {Page::kBoomList, true}, {Page::kBladeList, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    hub.SetSensor(vendrak::SensorInfo(4, true, vendrak::kCapAttitude, "spare", "acs80", true, 14));
    Connect();
    Page* page = Open();
    ASSERT_NE(page, nullptr);
    Choose(*page, Page::kBodyList, 1);
    Choose(*page, Page::kBoomList, 2);
    // A sensor the hub reports after the page filled its lists.
    hub.SetSensor(vendrak::SensorInfo(4, true, vendrak::kCapAttitude, "spare", "acs80", true, 21));
    ASSERT_TRUE(vendraktest::RefreshSensorList(*factory, 20s));
    DropDown(*page, c.list);
    const Texts refilled{L"?", L"12 Body", L"21 "};
    // Unrefilled, the entries keep the texts of the first fill.
    const Texts kept{L"?", L"12 ", L"14 "};
    for (UINT id : {Page::kBodyList, Page::kBoomList, Page::kBladeList})
      EXPECT_EQ(Entries(page->List(id)), c.refills ? refilled : kept) << id;
    EXPECT_EQ(Selection(page->List(Page::kBodyList)), c.refills ? L"12 Body" : L"12 ");
    EXPECT_EQ(Selection(page->List(Page::kBoomList)), c.refills ? L"?" : L"14 ") << "node 14 is gone";
    CloseWizard();
  }
}

TEST_F(SnowGroomerBoomPageTest, AnEmptyMeasurementKeepsThePage)
{
  for (UINT field : {Page::kBoomLength, Page::kPivotHeight, Page::kPivotAhead}) {
    SCOPED_TRACE(field);
    boxes.clear();
    WriteGroomer(Stored(0, 0, 0));
    Page* page = Open();
    ASSERT_NE(page, nullptr);
    Retype(*page, field, L"");
    PressNext();
    EXPECT_EQ(ActivePage(), page);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Measurement information is not complete !");
    Retype(*page, field, L"2.5");
    PressNext();
    EXPECT_EQ(ActivePage(), after);
    CloseWizard();
  }
  const XMLSnowGroomer groomer = ReadGroomer();
  EXPECT_DOUBLE_EQ(groomer.BoomPivotAhead, 2.5);
}

TEST_F(SnowGroomerBoomPageTest, ThePictureIsPaintedAtItsOwnSizeWithItsBlueLeftOut)
{
  WriteGroomer(Stored(0, 0, 0));
  Page* page = Open();
  ASSERT_NE(page, nullptr);
  ::InvalidateRect(page->m_hWnd, nullptr, TRUE);
  ::UpdateWindow(page->m_hWnd);
  dlgtest::Pump();
  const RECT& frame = page->PictureRect();
  HDC dc = ::GetDC(page->m_hWnd);
  // The body (orange) at (70, 70) of the picture, the boom's end (black) near (139, 78), the
  // corner left out (the page's own colour, as just beside the picture).
  const COLORREF body = ::GetPixel(dc, frame.left + 70, frame.top + 70);
  const COLORREF corner = ::GetPixel(dc, frame.left, frame.top);
  const COLORREF beside = ::GetPixel(dc, frame.right + 1, frame.top);
  ::ReleaseDC(page->m_hWnd, dc);
  EXPECT_EQ(body, RGB(230, 110, 0));
  EXPECT_NE(corner, RGB(0, 0, 255));
  EXPECT_EQ(corner, beside);
}

} // namespace groomer_boom_page_test
