// The excavator frame/sensors page in the running setup wizard against the test hub: the sensor
// lists (a hub sensor that is not selectable only in the list of the role storing it, a stored
// node the hub does not offer kept with its own entry), the choice of a hub sensor filling the
// inclinometer record, the secondary boom switch, and a missing boom length keeping the page.
#include "rigvane/excavators/ExcavatorBoomAndSensorsDlg.h"

#include "dovrel/tests/support/hub/HubFactory.h"
#include "dovrel/tests/support/hub/TestHub.h"
#include "dovrel/vendrak/DataMessages.h"
#include "pemrin/QuantityUnits.h"
#include "rigvane/tests/excavators/ExcavatorPagesTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace excavator_frame_sensors_page_test {

using namespace std::chrono_literals;
using Page = CExcavatorBoomAndSensorsDlg;

// The test hub offers two attitude sensors, and a connected factory passes them to the page. Tests
// store node ids in the excavator record, open the page with a chosen sensor input, and check both
// the combo entries and the record that Next writes.
class ExcavatorFrameSensorsPageTest : public excavatorpagetest::ExcavatorPagesFixture {
protected:
  void SetUp() override
  {
    ExcavatorPagesFixture::SetUp();
    CQuantityUnits::Instance()->SetLength(length_Meters);
    // Node 12 selectable, node 13 not.
    hub.SetSensor(vendrak::SensorInfo(2, true, vendrak::kCapAttitude, "frame", "acs80", true, 12));
    // Both sensors are online and have the same capability, so the lists treat node 13 differently
    // because of its selectable flag, the second argument.
    hub.SetSensor(vendrak::SensorInfo(3, false, vendrak::kCapAttitude, "arm", "acs80", true, 13));
    factory = vendraktest::ConnectedFactory(hub, vendraktest::FreeUdpPort(), now, 20s);
    ASSERT_NE(factory, nullptr);
    // The sensor list must have arrived before a page opens, because the page builds its combo
    // entries from it.
    ASSERT_TRUE(vendraktest::RefreshSensorList(*factory, 20s));
  }
  void TearDown() override
  {
    // The page holds a plain pointer to the factory, so the wizard has to be gone before the
    // factory is destroyed.
    CloseWizard();
    factory.reset();
    ExcavatorPagesFixture::TearDown();
  }
  Page* Open(const wchar_t* sensorInput = L"Vendrak")
  {
    // The page is built inside the callback so that the sensor input and the factory are in place
    // before its window exists.
    return OpenOnMade<Page>([this, sensorInput] {
      // This member is shared by the pages, so each Open sets it and no value from an earlier test
      // lingers.
      CRigvanePage::m_sensorInput = sensorInput;
      auto* page = new Page();
      page->SetSensorFactory(factory.get());
      return page;
    });
  }
  static std::vector<std::wstring> Entries(VU21ComboBox& combo)
  {
    std::vector<std::wstring> texts;
    for (int i = 0; i < combo.GetCount(); ++i) {
      CString text;
      combo.GetLBText(i, text);
      texts.emplace_back(text.GetString());
    }
    return texts;
  }
  static std::wstring Selection(VU21ComboBox& combo)
  {
    CString text;
    // With nothing selected the text stays empty, as GetLBText must not be called with index -1.
    if (combo.GetCurSel() >= 0)
      combo.GetLBText(combo.GetCurSel(), text);
    return text.GetString();
  }
  void Choose(Page& page, UINT comboId, int index)
  {
    HWND combo = ::GetDlgItem(page.m_hWnd, static_cast<int>(comboId));
    ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    ::SendMessageW(page.m_hWnd, WM_COMMAND, MAKEWPARAM(comboId, CBN_SELENDOK), reinterpret_cast<LPARAM>(combo));
    // Handles the messages still waiting in the queue before the test looks at the page again.
    dlgtest::Pump();
  }

  vendraktest::TestHub hub;
  std::atomic<std::int64_t> now{1000};
  // Declared after the hub, so it would be destroyed before the hub even without the reset in
  // TearDown.
  std::unique_ptr<vendrak::CSensorFactory> factory;
};

TEST_F(ExcavatorFrameSensorsPageTest, AStoredNodeTheHubDoesNotOfferKeepsItsEntryAndItsNodeId)
{
  XMLExcavator stored;
  // The hub lists nodes 12 and 13 only, so 1005 can come from nowhere but the record.
  stored.BodySensor.NodeID = 1005;
  WriteExcavator(stored);
  Page* page = Open();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Text(SheetWindow()), L"Excavator Frame/Sensors");
  VU21ComboBox& body = page->Combo(Page::kBodyCombo);
  EXPECT_EQ(Selection(body), L"005 Body");
  // The text shows just "005", while the item data holds the full id together with a flag for a
  // node missing from the hub. The flag must be taken off before storing, and the check after Next
  // expects the plain 1005.
  EXPECT_EQ(body.GetItemData(body.GetCurSel()), 1005u | excavator_sensors::kNotOnHub);
  PressNext();
  ASSERT_EQ(ActivePage(), after);
  EXPECT_EQ(ReadExcavator().BodySensor.NodeID, 1005u);
}

TEST_F(ExcavatorFrameSensorsPageTest, AHubSensorNotSelectableIsListedOnlyForTheRoleStoringIt)
{
  XMLExcavator stored;
  stored.BoomSensor.NodeID = 13;
  WriteExcavator(stored);
  Page* page = Open();
  ASSERT_NE(page, nullptr);
  // An entry is the node number, a space and the roles using it. No role uses node 12 yet, so its
  // text ends with the space.
  EXPECT_EQ(Entries(page->Combo(Page::kBodyCombo)), (std::vector<std::wstring>{L"?", L"12 "}));
  EXPECT_EQ(Entries(page->Combo(Page::kBoomCombo)), (std::vector<std::wstring>{L"?", L"12 ", L"13 Boom"}));
  EXPECT_EQ(Selection(page->Combo(Page::kBoomCombo)), L"13 Boom");
  EXPECT_EQ(Selection(page->Combo(Page::kBodyCombo)), L"?");
  // The Configure button shows for a chosen sensor and stays disabled.
  HWND configure = ::GetDlgItem(page->m_hWnd, Page::kBoomConfigure);
  EXPECT_TRUE(::IsWindowVisible(configure));
  EXPECT_FALSE(::IsWindowEnabled(configure));
  // The body is left at "?", so its button is hidden, in contrast to the boom's, which is visible
  // but disabled.
  EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(page->m_hWnd, Page::kBodyConfigure)));
}

TEST_F(ExcavatorFrameSensorsPageTest, ChoosingAHubSensorRecordsItsPlacementAndFillsTheRecord)
{
  WriteExcavator(XMLExcavator{});
  Page* page = Open();
  ASSERT_NE(page, nullptr);
  // Index 0 is "?", so index 1 is node 12, the one selectable sensor.
  Choose(*page, Page::kBodyCombo, 1);
  EXPECT_EQ(Selection(page->Combo(Page::kBodyCombo)), L"12 Body") << "the list shows the new placement";
  // The placement is known as soon as the choice is made, before Next writes anything to the file.
  EXPECT_EQ(CRigvanePage::SensorPlacements(12, false), L"Body");
  PressNext();
  ASSERT_EQ(ActivePage(), after);
  const XMLExcavator excavator = ReadExcavator();
  EXPECT_EQ(excavator.BodySensor.NodeID, 12u);
  // Name and type were not typed by anyone: they are the hub's own data for node 12, as listed in
  // SetUp.
  EXPECT_EQ(excavator.BodySensor.Name, L"frame");
  EXPECT_EQ(excavator.BodySensor.Type, L"acs80");
  EXPECT_EQ(excavator.BoomSensor.NodeID, 0u) << "a role left at \"?\" stores no sensor";
}

TEST_F(ExcavatorFrameSensorsPageTest, WithoutHubInputTheListsOfferOnlyTheStoredNode)
{
  XMLExcavator stored;
  stored.BodySensor.NodeID = 12;
  WriteExcavator(stored);
  // Node 12 is on the hub and selectable, yet with another input it is listed only because the
  // body stores it. The boom, which stores nothing, is left with "?".
  Page* page = Open(L"Generic");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Entries(page->Combo(Page::kBodyCombo)), (std::vector<std::wstring>{L"?", L"12 Body"}));
  EXPECT_EQ(Entries(page->Combo(Page::kBoomCombo)), std::vector<std::wstring>{L"?"});
}

TEST_F(ExcavatorFrameSensorsPageTest, TurningTheSecondaryBoomOffDisablesItsFieldsAndClearsItsFlag)
{
  XMLExcavator stored;
  // Bit 1 stands for the secondary boom and bit 0 is there to be preserved: 0x0003 without 0x0002
  // leaves 0x0001.
  stored.Flags = 0x0003;
  WriteExcavator(stored);
  Page* page = Open();
  ASSERT_NE(page, nullptr);
  HWND check = ::GetDlgItem(page->m_hWnd, Page::kSecondaryBoom);
  EXPECT_EQ(::SendMessageW(check, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(page->m_hWnd, Page::kSecondaryCombo)));
  // The picture follows the switch too, so it is checked before and after the click.
  EXPECT_EQ(page->BitmapShown(), Page::kSecondaryBitmap);
  // A real click runs the page's handler, which setting the check state by message would not do.
  Click(*page, Page::kSecondaryBoom);
  EXPECT_EQ(::SendMessageW(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page->m_hWnd, Page::kSecondaryCombo)));
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page->m_hWnd, Page::kSecondaryLength)));
  EXPECT_EQ(page->BitmapShown(), Page::kBitmap);
  PressNext();
  ASSERT_EQ(ActivePage(), after);
  EXPECT_EQ(ReadExcavator().Flags, 0x0001) << "bit 1 cleared, the others kept";
}

TEST_F(ExcavatorFrameSensorsPageTest, AnEmptyBoomLengthKeepsThePage)
{
  WriteExcavator(XMLExcavator{});
  Page* page = Open();
  ASSERT_NE(page, nullptr);
  HWND edit = ::GetDlgItem(page->m_hWnd, Page::kBoomLength);
  // The focus has to be in the edit before the Delete key is sent, or the boom length would stay
  // filled.
  ClickWindow(edit);
  ::SendMessageW(edit, EM_SETSEL, 0, -1);
  dlgtest::Key(VK_DELETE);
  PressNext();
  EXPECT_EQ(ActivePage(), page);
  // Exactly one box is expected, so a single missing value must not be reported twice.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Measurement information is not complete !");
}

} // namespace excavator_frame_sensors_page_test
