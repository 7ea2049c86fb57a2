// The combo-selected panels on a headless screen: every panel given the largest one's size below
// the combo box, the first shown and the others hidden, the combo box's choice showing its panel,
// an empty control, and a panel whose template is missing failing the creation.
#include "velmora/dialogs/ComboSelDlgCtrl.h"

#include "velmora/resources/ChatPaneResource.h"
#include "velmora/resources/GridPropertiesResource.h"
#include "velmora/resources/SiteTransfersResource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace combo_sel_test {

// Child templates of two different sizes: one wider, the other taller.
constexpr UINT kWidePanel = IDD_GRID_SURFACES_TAB;
constexpr UINT kTallPanel = IDD_CHAT_LOG_VIEW;

class ComboSelDlgCtrlTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(800, 600);
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), L"host", WS_POPUP | WS_VISIBLE, CRect(50, 50, 750, 550),
                              nullptr, 0));
  }
  void TearDown() override { host.DestroyWindow(); }
  // The size a template's panel has on its own.
  CSize NaturalSize(UINT templateId)
  {
    CDialog probe;
    EXPECT_TRUE(probe.Create(templateId, &host));
    CRect r;
    probe.GetWindowRect(&r);
    probe.DestroyWindow();
    return r.Size();
  }
  // A child's rectangle in its parent's client coordinates.
  static CRect Placed(CWnd& child)
  {
    CRect r;
    child.GetWindowRect(&r);
    child.GetParent()->ScreenToClient(&r);
    return r;
  }
  static std::vector<std::wstring> Names(CComboBox& combo)
  {
    std::vector<std::wstring> names;
    for (int i = 0; i < combo.GetCount(); ++i) {
      CString text;
      combo.GetLBText(i, text);
      names.emplace_back(text.GetString());
    }
    return names;
  }
  static void Choose(CComboSelDlgCtrl& control, int entry)
  {
    control.Combo().SetCurSel(entry);
    control.SendMessage(WM_COMMAND, MAKEWPARAM(CComboSelDlgCtrl::kComboId, CBN_SELCHANGE),
                        reinterpret_cast<LPARAM>(control.Combo().GetSafeHwnd()));
  }

  CWnd host;
};

TEST_F(ComboSelDlgCtrlTest, PanelsTakeTheLargestSizeBelowTheComboAndTheFirstIsShown)
{
  const CSize wide = NaturalSize(kWidePanel), tall = NaturalSize(kTallPanel);
  ASSERT_GT(wide.cx, tall.cx);
  ASSERT_GT(tall.cy, wide.cy);
  CDialog presets, stream;
  CComboSelDlgCtrl control;
  control.AddDialog(&presets, kWidePanel, CString(L"Presets"));
  control.AddDialog(&stream, kTallPanel, UINT(IDS_SELECT_NAME));
  ASSERT_TRUE(control.Create(&host, 1000));

  const int w = wide.cx, h = tall.cy;
  const int comboHeight = Placed(control.Combo()).Height();
  EXPECT_EQ(Placed(control), CRect(0, 0, w + 6, h + comboHeight + 9)) << "at the parent's origin";
  EXPECT_EQ(Placed(control.Combo()), CRect(3, 3, 3 + w, 3 + comboHeight));
  for (CDialog* panel : {&presets, &stream}) {
    EXPECT_EQ(Placed(*panel), CRect(3, comboHeight + 6, 3 + w, comboHeight + 6 + h));
    EXPECT_TRUE(panel->GetExStyle() & WS_EX_CONTROLPARENT);
  }
  EXPECT_EQ(Names(control.Combo()), (std::vector<std::wstring>{L"Presets", L"Name"}));
  EXPECT_EQ(control.Combo().GetCurSel(), 0);
  EXPECT_EQ(control.CurrentPanel(), 0);
  EXPECT_TRUE(presets.IsWindowVisible());
  EXPECT_FALSE(stream.IsWindowVisible());
}

TEST_F(ComboSelDlgCtrlTest, TheComboChoosesTheShownPanelAndTheSameChoiceChangesNothing)
{
  CDialog first, second, third;
  CComboSelDlgCtrl control;
  control.AddDialog(&first, kWidePanel, CString(L"Presets"));
  control.AddDialog(&second, kTallPanel, CString(L"Control Panel"));
  control.AddDialog(&third, kWidePanel, CString(L"Stream"));
  ASSERT_TRUE(control.Create(&host, 1000));
  // The choices in turn, the last one repeated: which panel is current and shown after each.
  for (int chosen : {2, 1, 1, 0}) {
    SCOPED_TRACE(chosen);
    Choose(control, chosen);
    EXPECT_EQ(control.CurrentPanel(), chosen);
    int shown = 0;
    for (CDialog* panel : {&first, &second, &third})
      shown += panel->IsWindowVisible() ? 1 : 0;
    EXPECT_EQ(shown, 1) << "one panel at a time";
    EXPECT_TRUE((chosen == 0 ? first : chosen == 1 ? second : third).IsWindowVisible());
  }
}

TEST_F(ComboSelDlgCtrlTest, WithoutPanelsItIsAnEmptyComboInASmallWindow)
{
  CComboSelDlgCtrl control;
  ASSERT_TRUE(control.Create(&host, 1000));
  const int comboHeight = Placed(control.Combo()).Height();
  EXPECT_EQ(Placed(control), CRect(0, 0, 6, comboHeight + 9));
  EXPECT_EQ(control.Combo().GetCount(), 0);
  EXPECT_EQ(control.CurrentPanel(), -1);
}

TEST_F(ComboSelDlgCtrlTest, APanelWhoseTemplateIsMissingFailsTheCreation)
{
  CDialog good, missing;
  CComboSelDlgCtrl control;
  control.AddDialog(&good, kWidePanel, CString(L"Presets"));
  control.AddDialog(&missing, 59999, CString(L"Missing"));
  EXPECT_FALSE(control.Create(&host, 1000));
  EXPECT_EQ(control.CurrentPanel(), -1);
}

} // namespace combo_sel_test
