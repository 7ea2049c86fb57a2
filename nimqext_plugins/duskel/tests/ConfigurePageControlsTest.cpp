// The configure page's controls on a window made from the plug-in's own template, on the window
// layer's headless screen: what Reset and Load show, what Save takes back into the query object,
// the surface list's selection through a sort, and the values behind the Execute button.
#include "nimqext_plugins/duskel/ConfigurePageControls.h"

#include "GradingTestSupport.h"
#include "nimqext_plugins/common/tests/PluginPages.h"
#include "nimqext_plugins/duskel/DuskelQueryObject.h"
#include "nimqext_plugins/duskel/resources/DuskelResources.h"
#include "project/QJ3File.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/GeoTIN.h"
#include "testsupport/HostedDialogs.h"
#include "zentha/Geodesy.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The page's controls on the template, bound by the window's data exchange.
class CConfigureDlg : public plugintest::CPageInFrame<IDD_CONFIGURE_EXECUTE> {
public:
  BOOL OnInitDialog() override
  {
    CDialog::OnInitDialog();
    controls.Initialise();
    return TRUE;
  }
  gra_rpt::ConfigurePageControls controls;
  std::function<void(CConfigureDlg&)> onInit; // the host's hook, of this class

protected:
  void DoDataExchange(CDataExchange* pDX) override { controls.Exchange(pDX); }
};

using plugintest::ItemTextOf;

class ConfigurePageControlsTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(800, 600);
    project.AddTin(gradingtest::SquareTin(0, 10, 1, L"Topsoil"), 0xFFFF, qjfile_Visible, 0, 0);
    project.AddPlane(gradingtest::SquarePlane(0, 10, 3, L"base"), 0xFFFF, qjfile_Visible, 0, 0);

    source.m_formatIndex = 0;
    source.m_fileName = L"/home/op/grading.csv";
    source.m_exportUtc = true;
    gra_rpt::GradingParameters& p = source.Parameters();
    p.surfaceName = L"BASE";
    p.onGradeTolerance = 0.03;
    p.elevationOffset = -0.2;
    p.passCounts = 6;
    p.idleTriggerMs = 90000;
    p.speedRangeDivide = 2.25f;
    p.cellSize = 0.5f;
  }

  CConfigureDlg* Page()
  {
    CConfigureDlg* page = dialogs.Open({});
    EXPECT_NE(page->m_hWnd, nullptr);
    return page;
  }

  testsupport::HostedDialogs<CConfigureDlg> dialogs{plugintest::PumpPageMessages};
  CQJ3File project;
  gra_rpt::DuskelQueryObject source;
};

} // namespace

TEST_F(ConfigurePageControlsTest, LoadShowsTheObjectAndSaveTakesItBack)
{
  CConfigureDlg* page = Page();
  ASSERT_NE(page->m_hWnd, nullptr);
  gra_rpt::ConfigurePageControls& c = page->controls;
  c.Load(*page, source, &project);
  EXPECT_EQ(ItemTextOf(*page, IDC_TARGET_FILE), L"/home/op/grading.csv");
  EXPECT_EQ(page->IsDlgButtonChecked(IDC_EXPORT_UTC), static_cast<UINT>(BST_CHECKED));
  ASSERT_EQ(c.m_surfaces.GetItemCount(), 2);
  EXPECT_STREQ(c.m_surfaces.GetItemText(0, 0).GetString(), L"Tin");
  EXPECT_STREQ(c.m_surfaces.GetItemText(0, 1).GetString(), L"Topsoil");
  EXPECT_STREQ(c.m_surfaces.GetItemText(1, 0).GetString(), L"Plane");
  EXPECT_EQ(c.SelectedEntry(), 1) << "the saved name matched ignoring case";
  EXPECT_EQ(c.m_idleSeconds.m_value, 90.0);

  gra_rpt::DuskelQueryObject target;
  c.Save(*page, target);
  EXPECT_EQ(target.m_formatIndex, 0);
  EXPECT_STREQ(target.m_fileName.GetString(), L"/home/op/grading.csv");
  EXPECT_TRUE(target.m_exportUtc);
  const gra_rpt::GradingParameters& p = target.Parameters();
  EXPECT_STREQ(p.surfaceName.GetString(), L"base") << "the list's own spelling";
  gradingtest::ExpectSameNumbers(p, source.Parameters());
  EXPECT_TRUE(gra_rpt::ExecuteButtonsEnabled(c.Inputs(*page)));
}

TEST_F(ConfigurePageControlsTest, ResetClearsTheFileTheOptionAndTheSelection)
{
  CConfigureDlg* page = Page();
  ASSERT_NE(page->m_hWnd, nullptr);
  gra_rpt::ConfigurePageControls& c = page->controls;
  c.Load(*page, source, &project);
  c.Reset(*page, source, &project);
  EXPECT_EQ(c.m_formatIndex, -1);
  EXPECT_TRUE(c.m_fileName.IsEmpty());
  EXPECT_EQ(ItemTextOf(*page, IDC_TARGET_FILE), L"");
  EXPECT_EQ(page->IsDlgButtonChecked(IDC_EXPORT_UTC), static_cast<UINT>(BST_UNCHECKED));
  EXPECT_EQ(c.SelectedEntry(), -1);
  EXPECT_EQ(c.m_passCounts.m_value, 6) << "the edits keep showing the object's values";
  EXPECT_FALSE(gra_rpt::ExecuteButtonsEnabled(c.Inputs(*page)));

  // Saved with nothing selected: no surface name, no file.
  gra_rpt::DuskelQueryObject target;
  target.Parameters().surfaceName = L"old";
  c.Save(*page, target);
  EXPECT_TRUE(target.Parameters().surfaceName.IsEmpty());
  EXPECT_EQ(target.m_formatIndex, -1);

  // No project: an empty list; a format that was never chosen leaves the file box empty.
  source.m_formatIndex = -1;
  c.Load(*page, source, nullptr);
  EXPECT_EQ(c.m_surfaces.GetItemCount(), 0);
  EXPECT_EQ(ItemTextOf(*page, IDC_TARGET_FILE), L"");
}

TEST_F(ConfigurePageControlsTest, SortingByAColumnKeepsTheSelectedEntry)
{
  CConfigureDlg* page = Page();
  ASSERT_NE(page->m_hWnd, nullptr);
  gra_rpt::ConfigurePageControls& c = page->controls;
  source.Parameters().surfaceName = L"topsoil";
  c.Load(*page, source, &project);
  ASSERT_EQ(c.SelectedEntry(), 0);

  c.SortByColumn(1); // by name, ignoring case: "base", "Topsoil"
  EXPECT_STREQ(c.m_surfaces.GetItemText(0, 1).GetString(), L"base");
  EXPECT_STREQ(c.m_surfaces.GetItemText(1, 1).GetString(), L"Topsoil");
  EXPECT_EQ(c.SelectedEntry(), 0);
  EXPECT_EQ(c.m_surfaces.GetNextItem(-1, LVNI_SELECTED), 1);

  c.SortByColumn(0); // by type: "Plane", "Tin"
  EXPECT_STREQ(c.m_surfaces.GetItemText(0, 0).GetString(), L"Plane");
  EXPECT_EQ(c.SelectedEntry(), 0);
  gra_rpt::DuskelQueryObject target;
  c.Save(*page, target);
  EXPECT_STREQ(target.Parameters().surfaceName.GetString(), L"Topsoil");
}

// Zeros are values: a query saved with no pass counts, no idle trigger and no speed-range trigger
// shows them as numbers and can run as saved.
TEST_F(ConfigurePageControlsTest, ZerosLoadAsNumbersAndLetTheQueryRun)
{
  gra_rpt::GradingParameters& p = source.Parameters();
  p.passCounts = 0;
  p.idleTriggerMs = 0;
  p.speedRangeDivide = 0.0f;
  CConfigureDlg* page = Page();
  ASSERT_NE(page->m_hWnd, nullptr);
  gra_rpt::ConfigurePageControls& c = page->controls;
  c.Load(*page, source, &project);
  EXPECT_EQ(ItemTextOf(*page, IDC_PASS_COUNTS), L"0");
  EXPECT_EQ(ItemTextOf(*page, IDC_IDLE_TRIGGER), L"0.000");
  EXPECT_EQ(ItemTextOf(*page, IDC_SPEED_TRIGGER), L"0.000");
  EXPECT_TRUE(gra_rpt::ExecuteButtonsEnabled(c.Inputs(*page)));
  gra_rpt::DuskelQueryObject target;
  c.Save(*page, target);
  gradingtest::ExpectSameNumbers(target.Parameters(), p);
}
