// The elevation page in a wizard on the window layer's headless screen, over the active query's
// grid update object: the buttons the object's rule shows, the rule a click and Next store, the
// reset, and Execute on whatever is chosen.
#include "nimqext_plugins/lumbrak/ElevFilterSelectDlg.h"

#include "nimqext/tests/PagesTestSupport.h"
#include "nimqext_plugins/lumbrak/LumbrakQueryObject.h"
#include "nimqext_plugins/lumbrak/resources/LumbrakResources.h"

namespace {

using pagestest::Click;

constexpr int kButtons[] = {IDC_ELEVATION_ANY, IDC_ELEVATION_LOWER, IDC_ELEVATION_HIGHER};

class ElevationPage : public pagestest::PagesTest {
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
TEST_F(ElevationPage, TheObjectsRuleShowsAsOneButton)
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
TEST_F(ElevationPage, NextStoresTheClickedRuleWithoutTheTimeCondition)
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

TEST_F(ElevationPage, AResetPutsTheFirstButtonOnAndWaitsForAWindow)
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
