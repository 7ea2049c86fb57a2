// The drill's options page in the running setup wizard, the pages behind it rebuilt from the
// drill's own setup-page list: a rig without a swing boom skipping the swing-boom page both ways
// and one with it showing the page, the boxes written into the drill record's flags and read back,
// and the hub's sensor input pointing the sensor hub at the default address with ports 3000 and
// 3001 when the file has no hub record.
#include "rigvane/drills/DrillOptionsDlg.h"
#include "rigvane/tests/drills/DrillTestSupport.h"

#include "rigvane/drills/DrillBoomAndSensorsDlg.h"
#include "rigvane/drills/DrillHeadsDlg.h"
#include "rigvane/drills/DrillSwingBoomDlg.h"
#include "rigvane/setup/MachineNetworkSettings.h"
#include "rigvane/tests/excavators/ExcavatorPagesTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace drill_options_page_test {

using Page = CDrillOptionsDlg;

class DrillOptionsPageTest : public excavatorpagetest::ExcavatorPagesFixture {
protected:
  void SetUp() override
  {
    ExcavatorPagesFixture::SetUp();
    UseMetres();
    rig = drilltest::DrillFromRecord(XMLDrill());
  }
  void StoreFlags(WORD flags)
  {
    XMLDrill drill;
    drill.BoomLength = 4.0;
    drill.Flags = flags;
    ASSERT_TRUE(File().ModifyRecord(drill, true));
  }
  WORD StoredFlags()
  {
    XMLDrill drill;
    EXPECT_TRUE(File().ExtractRecord(drill, 0));
    return drill.Flags;
  }
  // The wizard with the drill's options page (a recording hub) and the drill's setup pages,
  // moved on to the options page.
  Page* Open()
  {
    RegisterTestType();
    setuptest::TestPages().optionsPage = [this](const CString& sensor, SensorMountPoint mount) {
      made = static_cast<Page*>(rig->GetOptionsPage(sensor, mount));
      made->SetHubConnector([this](const CString& address, std::uint16_t tcp, std::uint16_t udp) {
        hubCalls.push_back({address, tcp, udp});
      });
      return made;
    };
    setuptest::TestPages().setupPages = [this](std::vector<CRigvanePage*>& pages, const CString& sensor,
                                               SensorMountPoint mount, CMachineOptionsDlg* options) {
      rig->GetSetupPages(pages, sensor, mount, options);
    };
    StartWizard(L"Rig 1", false);
    OpenModeless();
    PressNext();
    EXPECT_EQ(ActivePage(), made) << "Next on the first page goes to the options page";
    return made;
  }
  void Tick(Page& page, UINT box, bool on)
  {
    HWND button = ::GetDlgItem(page.m_hWnd, static_cast<int>(box));
    if ((::SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED) != on)
      Click(page, box);
  }
  template <class Kind> bool On() { return dynamic_cast<Kind*>(ActivePage()) != nullptr; }

  struct HubCall {
    CString address;
    std::uint16_t tcp, udp;
  };
  std::vector<HubCall> hubCalls;
  std::unique_ptr<drilltest::OpenDrill> rig;
  Page* made = nullptr; // the wizard's
};

} // namespace drill_options_page_test

using namespace drill_options_page_test;

TEST_F(DrillOptionsPageTest, WithoutASwingBoomTheSwingPageIsSkippedBothWays)
{
  StoreFlags(0x0002);
  Page* page = Open();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Text(SheetWindow()), L"Drill Options");
  EXPECT_EQ(::SendMessageW(::GetDlgItem(page->m_hWnd, Page::kSecondaryBoom), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(::SendMessageW(::GetDlgItem(page->m_hWnd, Page::kSwingBoom), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  PressNext();
  // Mounting, heights, frame and sensors, then straight to the feeders.
  for (int i = 0; i < 3 && !On<CDrillBoomAndSensorsDlg>(); ++i)
    PressNext();
  ASSERT_TRUE(On<CDrillBoomAndSensorsDlg>());
  PressNext();
  EXPECT_TRUE(On<CDrillHeadsDlg>()) << "the swing-boom page skipped";
  PressBack();
  EXPECT_TRUE(On<CDrillBoomAndSensorsDlg>()) << "and skipped going back";
  EXPECT_EQ(StoredFlags(), 0x0002);
}

TEST_F(DrillOptionsPageTest, TickingTheSwingBoomShowsItsPageAndStoresTheFlags)
{
  StoreFlags(0x0000);
  Page* page = Open();
  ASSERT_NE(page, nullptr);
  Tick(*page, Page::kSwingBoom, true);
  Tick(*page, Page::kSecondaryBoom, true);
  PressNext();
  EXPECT_EQ(StoredFlags(), 0x0006) << "secondary boom and swing";
  for (int i = 0; i < 3 && !On<CDrillBoomAndSensorsDlg>(); ++i)
    PressNext();
  ASSERT_TRUE(On<CDrillBoomAndSensorsDlg>());
  PressNext();
  EXPECT_TRUE(On<CDrillSwingBoomDlg>());
  // The hub's sensor input without a hub record: the default address, ports 3000 and 3001.
  ASSERT_FALSE(hubCalls.empty());
  EXPECT_EQ(hubCalls.back().address, machine_network::ControlBoxAddress());
  EXPECT_EQ(hubCalls.back().tcp, 3000);
  EXPECT_EQ(hubCalls.back().udp, 3001);
}
