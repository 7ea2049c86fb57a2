// The drill's frame and sensors page in the running setup wizard with a sensor input other than
// the hub's: the lists hold "?" and the recorded nodes (none for 0 or -1, a node of four digits
// by its last three with the mark), leaving keeps the recorded nodes and turns a "?" into node
// 0, the secondary boom's list and fields only with a secondary boom, a missing drill record
// created with the typed lengths, and an empty boom length keeping the page. Against the test
// hub: an online sensor offered to every mount, an offline one only where it is recorded, a
// recorded node the hub lacks kept, choices kept through refills, and leaving recording the hub
// sensor's name and type (the node alone for a sensor the factory does not hold).
#include "rigvane/drills/DrillBoomAndSensorsDlg.h"

#include "dovrel/tests/support/hub/HubFactory.h"
#include "dovrel/tests/support/hub/TestHub.h"
#include "dovrel/vendrak/DataMessages.h"
#include "rigvane/tests/excavators/ExcavatorPagesTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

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

// ---- The page against the test hub ----

namespace drill_boom_sensors_page_test {

using namespace std::chrono_literals;

// The hub lists node 12 online ("frame") and node 13 offline ("arm"), and a sensor without a node.
class DrillBoomAndSensorsOnTheHubTest : public DrillBoomAndSensorsPageTest {
protected:
  void SetUp() override
  {
    DrillBoomAndSensorsPageTest::SetUp();
    sensorInput = CRigvanePage::m_sensorInput;
    hub.SetSensor(vendrak::SensorInfo(2, true, vendrak::kCapAttitude, "frame", "acs80", true, 12));
    hub.SetSensor(vendrak::SensorInfo(3, true, vendrak::kCapAttitude, "arm", "acs80", false, 13));
    hub.SetSensor(vendrak::SensorInfo(4, true, vendrak::kCapAttitude, "spare", "acs80", true, 0));
    factory = vendraktest::ConnectedFactory(hub, vendraktest::FreeUdpPort(), now, 20s);
    ASSERT_NE(factory, nullptr);
    ASSERT_TRUE(vendraktest::RefreshSensorList(*factory, 20s));
  }
  void TearDown() override
  {
    CloseWizard();
    factory.reset();
    CRigvanePage::m_sensorInput = sensorInput;
    DrillBoomAndSensorsPageTest::TearDown();
  }
  Page* OpenOnTheHub()
  {
    return OpenOnMade<Page>([this] {
      CRigvanePage::m_sensorInput = L"Vendrak";
      auto* page = new Page();
      page->SetSensorFactory(factory.get());
      return page;
    });
  }
  static std::vector<DWORD> Nodes(VU21ComboBox& list)
  {
    std::vector<DWORD> nodes;
    for (int i = 1; i < list.GetCount(); ++i)
      nodes.push_back(static_cast<DWORD>(list.GetItemData(i)) & 0xFFFFu);
    return nodes;
  }
  static DWORD Chosen(VU21ComboBox& list)
  {
    return list.GetCurSel() < 0 ? 0xFFFFFFFFu
                                : static_cast<DWORD>(list.GetItemData(list.GetCurSel())) & 0xFFFFu;
  }
  void Choose(Page& page, UINT listId, int index)
  {
    HWND list = ::GetDlgItem(page.m_hWnd, static_cast<int>(listId));
    ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    ::SendMessageW(page.m_hWnd, WM_COMMAND, MAKEWPARAM(listId, CBN_SELENDOK), reinterpret_cast<LPARAM>(list));
    dlgtest::Pump();
  }
  void DropDown(Page& page, UINT listId)
  {
    HWND list = ::GetDlgItem(page.m_hWnd, static_cast<int>(listId));
    ::SendMessageW(page.m_hWnd, WM_COMMAND, MAKEWPARAM(listId, CBN_DROPDOWN), reinterpret_cast<LPARAM>(list));
    dlgtest::Pump();
  }

  vendraktest::TestHub hub;
  std::atomic<std::int64_t> now{1000};
  std::unique_ptr<vendrak::CSensorFactory> factory;
  CString sensorInput;
};

} // namespace drill_boom_sensors_page_test

TEST_F(DrillBoomAndSensorsOnTheHubTest,
       OnlineSensorsEverywhereAnOfflineOneOnlyWhereRecordedAndAStoredNodeKept)
{
  // Body on the offline 13, boom on 12, the secondary boom on 77, which the hub does not list.
  StoreDrill(0x0002, 13, 12, 77);
  Page* page = OpenOnTheHub();
  ASSERT_NE(page, nullptr);
  VU21ComboBox& body = page->List(Page::kBodyList);
  VU21ComboBox& boom = page->List(Page::kBoomList);
  VU21ComboBox& secondary = page->List(Page::kSecondaryList);
  EXPECT_EQ(Nodes(body), (std::vector<DWORD>{12, 13})) << "the offline sensor where it is recorded";
  EXPECT_EQ(Nodes(boom), (std::vector<DWORD>{12})) << "the offline sensor nowhere else; no node 0";
  EXPECT_EQ(Nodes(secondary), (std::vector<DWORD>{12, 77})) << "the recorded node the hub lacks kept";
  EXPECT_EQ(Chosen(body), 13u);
  EXPECT_EQ(Chosen(boom), 12u);
  EXPECT_EQ(Chosen(secondary), 77u);

  // A choice survives the refills a selection and a drop-down make.
  Choose(*page, Page::kBoomList, 0);
  Choose(*page, Page::kSecondaryList, 1);
  DropDown(*page, Page::kBodyList);
  EXPECT_EQ(Chosen(body), 13u);
  EXPECT_EQ(Chosen(boom), 0u) << "\"?\"";
  EXPECT_EQ(Chosen(secondary), 12u);
  EXPECT_EQ(Nodes(secondary), (std::vector<DWORD>{12, 77})) << "the recorded node stays offered";

  // Leaving fills each chosen mount's record from the hub's sensor behind it.
  PressNext();
  ASSERT_EQ(ActivePage(), after);
  const XMLDrill drill = ReadDrill();
  // The offline sensor has no sensor of the factory behind it: its node alone is kept.
  EXPECT_EQ(drill.BodySensor.NodeID, 13u);
  EXPECT_TRUE(drill.BodySensor.Name.IsEmpty());
  EXPECT_EQ(drill.BoomSensor.NodeID, 0u) << "\"?\" is node 0";
  EXPECT_EQ(drill.SecondaryBoomSensor.NodeID, 12u);
  EXPECT_EQ(drill.SecondaryBoomSensor.Name, CString(L"frame"));
  EXPECT_EQ(drill.SecondaryBoomSensor.Type, CString(L"acs80"));
}
