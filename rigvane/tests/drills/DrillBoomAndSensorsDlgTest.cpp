// The drill's frame and sensors page in the running setup wizard with a sensor input other than
// the hub's: the lists hold "?" and the recorded nodes (none for 0 or -1, a node of four digits
// by its last three with the mark), leaving keeps the recorded nodes and turns a "?" into node
// 0, the secondary boom's list and fields only with a secondary boom, a missing drill record
// created with the typed lengths, and an empty boom length keeping the page.
#include "rigvane/drills/DrillBoomAndSensorsDlg.h"

#include "rigvane/tests/excavators/ExcavatorPagesTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace drill_boom_sensors_page_test {

using Page = CDrillBoomAndSensorsDlg;
constexpr DWORD kMark = 0x40000000;

class DrillBoomAndSensorsPageTest : public excavatorpagetest::ExcavatorPagesFixture {
protected:
  void SetUp() override
  {
    ExcavatorPagesFixture::SetUp();
    UseMetres();
  }
  void StoreDrill(WORD flags, DWORD body, DWORD boom, DWORD secondary)
  {
    XMLDrill drill;
    drill.Flags = flags;
    drill.BoomLength = 4.0;
    drill.SecondaryBoomLength = 2.0;
    drill.BodySensor.NodeID = body;
    drill.BoomSensor.NodeID = boom;
    drill.SecondaryBoomSensor.NodeID = secondary;
    ASSERT_TRUE(File().ModifyRecord(drill, true));
  }
  XMLDrill ReadDrill()
  {
    XMLDrill drill;
    EXPECT_TRUE(File().ExtractRecord(drill, 0));
    return drill;
  }
  static std::vector<std::wstring> Items(VU21ComboBox& list)
  {
    std::vector<std::wstring> items;
    for (int i = 0; i < list.GetCount(); ++i) {
      CString text;
      list.GetLBText(i, text);
      items.push_back(text.GetString());
    }
    return items;
  }
  static bool Shown(CWnd& page, UINT id)
  {
    return ::IsWindowVisible(::GetDlgItem(page.m_hWnd, static_cast<int>(id))) != FALSE;
  }
};

bool StartsWith(const std::wstring& text, const wchar_t* prefix)
{
  return text.rfind(prefix, 0) == 0;
}

} // namespace drill_boom_sensors_page_test

using namespace drill_boom_sensors_page_test;

TEST_F(DrillBoomAndSensorsPageTest, TheListsHoldTheRecordedNodesAndLeavingKeepsThem)
{
  StoreDrill(0x0002, 12, 1234, 4294967295u);
  Page* page = OpenOn<Page>();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Text(SheetWindow()), L"Drill Frame/Sensors");
  const std::vector<std::wstring> body = Items(page->List(Page::kBodyList));
  ASSERT_EQ(body.size(), 2u);
  EXPECT_EQ(body[0], L"?");
  EXPECT_TRUE(StartsWith(body[1], L"12")) << body[1];
  EXPECT_EQ(page->List(Page::kBodyList).GetCurSel(), 1);
  const std::vector<std::wstring> boom = Items(page->List(Page::kBoomList));
  ASSERT_EQ(boom.size(), 2u);
  EXPECT_TRUE(StartsWith(boom[1], L"234")) << boom[1];
  EXPECT_EQ(page->List(Page::kBoomList).GetItemData(1), 1234u | kMark);
  EXPECT_EQ(Items(page->List(Page::kSecondaryList)), std::vector<std::wstring>{L"?"}) << "no entry for -1";
  EXPECT_EQ(page->List(Page::kSecondaryList).GetCurSel(), 0);
  EXPECT_TRUE(Shown(*page, Page::kSecondaryList));
  EXPECT_TRUE(Shown(*page, Page::kSecondaryLength));
  EXPECT_TRUE(Shown(*page, Page::kBodyConfigure));
  EXPECT_FALSE(Shown(*page, Page::kSecondaryConfigure));

  Retype(*page, Page::kBoomLength, L"4.5");
  PressNext();
  ASSERT_EQ(ActivePage(), after);
  const XMLDrill drill = ReadDrill();
  EXPECT_DOUBLE_EQ(drill.BoomLength, 4.5);
  EXPECT_EQ(drill.BodySensor.NodeID, 12u);
  EXPECT_EQ(drill.BoomSensor.NodeID, 1234u) << "kept whole";
  EXPECT_EQ(drill.SecondaryBoomSensor.NodeID, 0u) << "\"?\" is node 0";
}

TEST_F(DrillBoomAndSensorsPageTest, WithoutASecondaryBoomItsListIsNeitherSelectedNorShown)
{
  StoreDrill(0x0000, 0, 16, 20);
  Page* page = OpenOn<Page>();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Items(page->List(Page::kBodyList)), std::vector<std::wstring>{L"?"}) << "no entry for 0";
  VU21ComboBox& secondary = page->List(Page::kSecondaryList);
  EXPECT_EQ(secondary.GetCount(), 2) << "filled all the same";
  EXPECT_LT(secondary.GetCurSel(), 0);
  for (UINT id : {Page::kSecondaryList, Page::kSecondaryListLabel, Page::kSecondaryLength,
                  Page::kSecondaryLengthLabel, Page::kSecondaryConfigure})
    EXPECT_FALSE(Shown(*page, id)) << id;
  PressNext();
  ASSERT_EQ(ActivePage(), after);
  EXPECT_EQ(ReadDrill().SecondaryBoomSensor.NodeID, 20u) << "no selection: left as it was";
}

TEST_F(DrillBoomAndSensorsPageTest, AMissingRecordIsCreatedWithTheTypedLengths)
{
  Page* page = OpenOn<Page>();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Text(::GetDlgItem(page->m_hWnd, Page::kBoomLength)).rfind(L"5", 0), 0u) << "the pages' default";
  Retype(*page, Page::kBoomLength, L"3.5");
  PressNext();
  ASSERT_EQ(ActivePage(), after);
  EXPECT_DOUBLE_EQ(ReadDrill().BoomLength, 3.5);

  // An empty boom length keeps the page.
  PressBack();
  ASSERT_EQ(ActivePage(), page);
  boxes.clear();
  Retype(*page, Page::kBoomLength, L"");
  PressNext();
  EXPECT_EQ(ActivePage(), page);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Measurement information is not complete !");
}
