// The plug-in's own pages in a wizard on the window layer's headless screen, over the active
// query's grid update object: the buttons the elevation page shows for the object's rule, the
// rule a click and Next store, the reset, Execute on whatever is chosen; the results page filled
// from the object's run when it comes, with the wizard's Done alone.
#include "nimqext_plugins/lumbrak/ElevFilterSelectDlg.h"
#include "nimqext_plugins/lumbrak/ResultsSummaryDlg.h"

#include "GridTestSupport.h"

#include "nimqext/tests/PagesTestSupport.h"
#include "nimqext_plugins/lumbrak/LumbrakQueryObject.h"
#include "nimqext_plugins/lumbrak/resources/LumbrakResources.h"

#include <chrono>

namespace {

using pagestest::Click;

constexpr int kButtons[] = {IDC_ELEVATION_ANY, IDC_ELEVATION_LOWER, IDC_ELEVATION_HIGHER};

class OwnPages : public pagestest::PagesTest {
protected:
  void SetUp() override
  {
    pagestest::PagesTest::SetUp();
    query.object = std::make_unique<grd_upd::LumbrakQueryObject>();
  }
  grd_upd::LumbrakQueryObject& Lumbrak() { return static_cast<grd_upd::LumbrakQueryObject&>(Object()); }
  // The elevation page first, with a page after it to go on to.
  pagestest::HostedWizard& OpenPage(grd_upd::CWPElevFilterSelectDlg& page)
  {
    return Open({&page, &Make<nimq_ext::CWPMaterialSelectDlg>()});
  }
  static int Checked(grd_upd::CWPElevFilterSelectDlg& page)
  {
    int checked = 0;
    for (int id : kButtons)
      if (page.IsDlgButtonChecked(id) == BST_CHECKED)
        checked = checked == 0 ? id : -1;
    return checked;
  }
};

} // namespace

// A saved or new rule shows as exactly one button.
TEST_F(OwnPages, TheObjectsRuleShowsAsOneButton)
{
  const struct {
    std::uint32_t flags;
    int button;
  } cases[] = {{9, IDC_ELEVATION_ANY},    {1, IDC_ELEVATION_ANY},    {2, IDC_ELEVATION_LOWER},
               {4, IDC_ELEVATION_HIGHER}, {6, IDC_ELEVATION_HIGHER}, {5, IDC_ELEVATION_ANY},
               {8, IDC_ELEVATION_LOWER},  {0, IDC_ELEVATION_LOWER}};
  for (const auto& c : cases) {
    Lumbrak().SetElevationFlags(c.flags);
    auto& page = Make<grd_upd::CWPElevFilterSelectDlg>();
    page.m_flags |= nimq_ext::kPageLoadPending;
    pagestest::HostedWizard& wizard = OpenPage(page);
    EXPECT_EQ(Checked(page), c.button) << c.flags;
    EXPECT_EQ(page.m_flags & 0x3u, 0u);
    EXPECT_EQ(page.m_flags & 0x8u, 0x8u);
    wizard.DestroyWindow();
  }
}

// A new object updates with flags 9; leaving the page with Next (pressed by Execute) leaves 1, 2 or 4 without
// the time condition, whichever button the user clicked.
TEST_F(OwnPages, NextStoresTheClickedRuleWithoutTheTimeCondition)
{
  EXPECT_EQ(Lumbrak().ElevationFlags(), 9u);
  const struct {
    int click;
    std::uint32_t flags;
  } cases[] = {{0, 1}, {IDC_ELEVATION_LOWER, 2}, {IDC_ELEVATION_HIGHER, 4}, {IDC_ELEVATION_ANY, 1}};
  for (const auto& c : cases) {
    Lumbrak().SetElevationFlags(9);
    auto& page = Make<grd_upd::CWPElevFilterSelectDlg>();
    page.m_flags |= nimq_ext::kPageLoadPending;
    pagestest::HostedWizard& wizard = OpenPage(page);
    EXPECT_TRUE(wizard.Enabled(IDC_NQ_WIZ_EXECUTE));
    EXPECT_TRUE(wizard.Enabled(IDC_NQ_WIZ_SAVE_QUERY));
    if (c.click != 0)
      Click(::GetDlgItem(page.m_hWnd, c.click));
    EXPECT_EQ(Checked(page), c.click == 0 ? IDC_ELEVATION_ANY : c.click);
    EXPECT_EQ(Lumbrak().ElevationFlags(), 9u) << "nothing stored before Next";
    // Execute stands in for Next on this page and presses it.
    EXPECT_FALSE(wizard.Shown(ID_WIZNEXT));
    // Enter in the page presses Execute.
    ::SetFocus(::GetDlgItem(page.m_hWnd, c.click == 0 ? IDC_ELEVATION_ANY : c.click));
    platform::gui::InjectKeyPress(VK_RETURN);
    pagestest::Pump();
    ASSERT_EQ(wizard.GetActiveIndex(), 1);
    EXPECT_EQ(Lumbrak().ElevationFlags(), c.flags) << c.click;
    wizard.DestroyWindow();
  }
}

TEST_F(OwnPages, AResetPutsTheFirstButtonOnAndWaitsForAWindow)
{
  Lumbrak().SetElevationFlags(4);
  auto& page = Make<grd_upd::CWPElevFilterSelectDlg>();
  page.ResetState();
  EXPECT_EQ(page.m_flags & 0x1u, 0x1u) << "no window yet";
  OpenPage(page);
  EXPECT_EQ(page.m_flags & 0x1u, 0u);
  EXPECT_EQ(Checked(page), IDC_ELEVATION_ANY);
  EXPECT_TRUE(page.Serialise(true));
  EXPECT_EQ(Checked(page), IDC_ELEVATION_HIGHER);
  page.ResetState();
  EXPECT_EQ(Checked(page), IDC_ELEVATION_ANY);
  EXPECT_EQ(Lumbrak().ElevationFlags(), 4u) << "a reset changes the controls only";
}

// The results page, last of the wizard, shows the object's run when it comes and leaves the
// wizard only its Done button.
TEST_F(OwnPages, TheResultsPageShowsTheRunAndOffersDone)
{
  gridtest::TestGrid grid;
  grd_upd::LumbrakQueryObject& object = Lumbrak();
  object.SetGrid(&grid.adapter);
  for (int i = 0; i <= 4; ++i)
    grd_upd::ProcessGridRecord(gridtest::EdgeAt(gridtest::kCreated + 1000u * i, 2.0 + i, 20.0), object);
  grd_upd::ProcessGridRecord(gridtest::PrimaryRecord(gridtest::kCreated + 6000, {0.0, 1.0, 1.0}), object);
  object.m_elapsedTime = 0.4f;
  auto& results = Make<grd_upd::CWPResultsSummaryDlg>();
  pagestest::HostedWizard& wizard = Open({&Make<nimq_ext::CWPMaterialSelectDlg>(), &results});
  wizard.SetActivePage(1);
  pagestest::Pump();
  ASSERT_EQ(wizard.GetActiveIndex(), 1);
  EXPECT_EQ(pagestest::Text(results.m_hWnd, IDC_RESULT_STATUS), L"Grid update completed successfully.");
  EXPECT_EQ(pagestest::Text(results.m_hWnd, IDC_RESULT_DURATION), L"Build duration: < 1s");
  EXPECT_EQ(pagestest::Text(results.m_hWnd, IDC_TOTAL_POSITIONS), L"Total Positions:  6");
  EXPECT_EQ(pagestest::Text(results.m_hWnd, IDC_DROPPED_POSITIONS), L"Dropped Positions:  1");
  EXPECT_EQ(pagestest::Text(results.m_hWnd, IDC_DROP_REASONS), L"Invalid POI's");
  EXPECT_TRUE(wizard.Shown(ID_WIZFINISH));
  for (int id : {ID_WIZBACK, ID_WIZNEXT, IDCANCEL, IDC_NQ_WIZ_EXECUTE})
    EXPECT_FALSE(wizard.Shown(id)) << id;
  object.SetGrid(nullptr);
}
