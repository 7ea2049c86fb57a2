// The drill's options page in the running setup wizard, the pages behind it rebuilt from the
// drill's own setup-page list: a rig without a swing boom skipping the swing-boom page both ways
// and one with it showing the page, the boxes written into the drill record's flags and read back,
// and the hub's sensor input pointing the sensor hub at the default address with ports 3000 and
// 3001 when the file has no hub record. A page whose lists offer nothing stores its defaults
// ("Hublen", "None", "DO1") or the file's choices, and sensor input "DO1" never points the hub
// anywhere, not even with the position through the hub.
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
  // moved on to the options page; with `bare`, a page without entries in its lists, so that the
  // wizard's choices are the page's own.
  Page* Open(bool bare = false)
  {
    RegisterTestType();
    setuptest::TestPages().optionsPage = [this, bare](const CString& sensor, SensorMountPoint mount) {
      made = bare ? new Page() : static_cast<Page*>(rig->GetOptionsPage(sensor, mount));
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

TEST_F(DrillOptionsPageTest, WithoutListedChoicesTheDefaultsAreStoredAndDO1NeverReconfiguresTheHub)
{
  struct Case {
    const char* what;
    const wchar_t *position, *control, *sensor; // in the file (empty: none)
    const wchar_t *storedPosition, *storedControl, *storedSensor;
    bool hub; // the sensor hub pointed at the default address
  };
  const Case cases[] = {
      {"no choices in the file: the defaults", L"", L"", L"", L"Hublen", L"None", L"DO1", false},
      {"position through the hub, sensor input DO1", L"Vendrak", L"None", L"DO1", L"Vendrak", L"None", L"DO1",
       false},
      {"position through the hub, another sensor input", L"Vendrak", L"None", L"Other", L"Vendrak", L"None",
       L"Other", true},
      {"the hub's sensor input", L"Hublen", L"None", L"Vendrak", L"Hublen", L"None", L"Vendrak", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    file.reset();
    hubCalls.clear();
    StoreFlags(0);
    XMLMachine parameters;
    File().ExtractMachineParameters(parameters);
    parameters.CurrentPositionInput = c.position;
    parameters.CurrentControlType = c.control;
    parameters.CurrentSensorInput = c.sensor;
    ASSERT_TRUE(File().ModifyMachineParameters(parameters));
    Page* page = Open(true);
    ASSERT_NE(page, nullptr);
    PressNext();
    EXPECT_NE(ActivePage(), page) << "the page was left";
    XMLMachine stored;
    ASSERT_TRUE(File().ExtractMachineParameters(stored));
    EXPECT_EQ(stored.CurrentPositionInput, CString(c.storedPosition));
    EXPECT_EQ(stored.CurrentControlType, CString(c.storedControl));
    EXPECT_EQ(stored.CurrentSensorInput, CString(c.storedSensor));
    EXPECT_EQ(!hubCalls.empty(), c.hub);
    if (c.hub && !hubCalls.empty()) {
      EXPECT_EQ(hubCalls.back().address, machine_network::ControlBoxAddress());
      EXPECT_EQ(hubCalls.back().tcp, 3000);
      EXPECT_EQ(hubCalls.back().udp, 3001);
    }
    CloseWizard();
  }
}
